// The clipboard, data objects, drop targets and drag and drop.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/ClipboardRefusal.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"

using namespace zep::ui;

namespace {

// Returns a new movable block that the caller owns. An empty source still gets a one-byte block,
// so null means a null source or a failed allocation.
HGLOBAL CopyGlobal(HGLOBAL src) {
  if (!src) return nullptr;
  SIZE_T n = GlobalSize(src);
  HGLOBAL dst = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
  if (!dst) return nullptr;
  void* d = GlobalLock(dst);
  const void* s = GlobalLock(src);
  if (d && s && n) memcpy(d, s, n);
  GlobalUnlock(src);
  GlobalUnlock(dst);
  return dst;
}

// The caller owns the new block. An empty array gives a one-byte block with nothing copied into
// it, so that the format still has a handle.
HGLOBAL GlobalFromBytes(const QByteArray& b) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(b.size() ? b.size() : 1));
  if (void* p = GlobalLock(h)) {
    if (b.size()) memcpy(p, b.constData(), static_cast<size_t>(b.size()));
    GlobalUnlock(h);
  }
  return h;
}

// The array is a deep copy, so the block may be freed afterwards; a block that cannot be locked
// gives an empty one. Its length is the block's size, so a text's closing NUL is included, and the
// CF_TEXT callers pass constData() on as a C string that ends there.
QByteArray BytesOfGlobal(HGLOBAL h) {
  SIZE_T n = GlobalSize(h);
  const void* p = GlobalLock(h);
  QByteArray b(static_cast<const char*>(p), static_cast<qsizetype>(p ? n : 0));
  GlobalUnlock(h);
  return b;
}

// Registered formats: one table for the process.
std::mutex g_fmtLock;
// Lower-cased name to id. Callers hold g_fmtLock for as long as they use either map or an iterator
// into it.
std::map<std::string, UINT>& FormatIds() {
  static std::map<std::string, UINT> m;
  return m;
}
// Id to the name as first registered, with its upper and lower case kept. RegisterClipboardFormat
// fills both maps under one lock.
std::map<UINT, std::string>& FormatNames() {
  static std::map<UINT, std::string> m;
  return m;
}

std::string FormatName(UINT f) {
  if (f == CF_TEXT) return "text/plain";
  std::lock_guard<std::mutex> g(g_fmtLock);
  auto it = FormatNames().find(f);
  return it == FormatNames().end() ? std::string() : it->second;
}

// A registered format Foo becomes application/x-zep-clip;format="Foo", the form that FromMime
// takes apart again. An id that was never registered gives an empty string, and callers skip such
// a format.
QString MimeOf(UINT f) {
  if (f == CF_TEXT) return "text/plain";
  std::string n = FormatName(f);
  return n.empty() ? QString() : "application/x-zep-clip;format=\"" + QString::fromUtf8(n.c_str()) + "\"";
}

// ---- a data object over a list of formats ----

struct Entry {
  FORMATETC fe;
  // Owned by the DataObject that holds the entry. Copying an Entry copies only the handle or
  // pointer, so just one of the copies may be released.
  STGMEDIUM med;
};

// Walks a private copy of the format list, so changes to the data object during an enumeration do
// not disturb it. It starts with one reference, which belongs to whoever asked for it.
class FormatEnum final : public IEnumFORMATETC {
 public:
  explicit FormatEnum(std::vector<FORMATETC> f) : fmts_(std::move(f)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) { *ppv = this; AddRef(); return S_OK; }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG r = --refs_;
    if (!r) delete this;
    return r;
  }
  // S_OK means that all n were delivered. With three formats, Next(2) gives two and S_OK, and the
  // next Next(2) gives one and S_FALSE. Loops that ask for one at a time can therefore stop at the
  // first result that is not S_OK.
  STDMETHODIMP Next(ULONG n, FORMATETC* out, ULONG* got) override {
    ULONG k = 0;
    while (k < n && pos_ < fmts_.size()) out[k++] = fmts_[pos_++];
    if (got) *got = k;
    return k == n ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG n) override {
    pos_ += n;
    return pos_ <= fmts_.size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override { pos_ = 0; return S_OK; }
  STDMETHODIMP Clone(IEnumFORMATETC** pp) override {
    auto* c = new FormatEnum(fmts_);
    // The copy goes on from the current position, not from the start.
    c->pos_ = pos_;
    *pp = c;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::vector<FORMATETC> fmts_;
  size_t pos_ = 0;
};

// Holds formats with their media and owns those media. It lives either alone, deleted by its last
// Release, or as the inner part of a COleDataSource, in which case the last Release deletes the
// source and the source's destructor deletes this object.
class DataObject final : public IDataObject {
 public:
  std::vector<Entry> entries;
  // Back pointer without a reference; null for a free-standing object. The source clears it before
  // it goes.
  COleDataSource* owner = nullptr;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) { *ppv = this; AddRef(); return S_OK; }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG r = --refs;
    if (!r) {
      if (owner) delete owner;  // the source goes with its last reference
      else delete this;
    }
    return r;
  }
  ~DataObject() { Clear(); }
  void Clear() {
    for (Entry& e : entries) ReleaseStgMedium(&e.med);
    entries.clear();
  }
  // The media need only overlap: a request for global memory or stream matches an entry stored as
  // either, and the first one added wins. The pointer is good only until entries changes.
  Entry* FindEntry(const FORMATETC* fe) {
    for (Entry& e : entries)
      if (e.fe.cfFormat == fe->cfFormat && (e.fe.tymed & fe->tymed)) return &e;
    return nullptr;
  }
  STDMETHODIMP GetData(FORMATETC* fe, STGMEDIUM* m) override {
    if (!fe || !m) return E_POINTER;
    Entry* e = FindEntry(fe);
    if (!e) return DV_E_FORMATETC;
    *m = STGMEDIUM{};
    m->tymed = e->med.tymed;
    m->pUnkForRelease = nullptr;
    switch (e->med.tymed) {
      case TYMED_HGLOBAL:
        // The reader gets a block of its own to free, so the stored one stays valid for later
        // calls.
        m->hGlobal = CopyGlobal(e->med.hGlobal);
        return m->hGlobal ? S_OK : E_OUTOFMEMORY;
      case TYMED_ISTREAM: {
        // The reader gets its own reference at the start of the data.
        m->pstm = e->med.pstm;
        m->pstm->AddRef();
        LARGE_INTEGER zero{};
        // The stream itself is shared, not copied, so this also moves the position for a reader
        // that got it earlier.
        m->pstm->Seek(zero, 0, nullptr);
        return S_OK;
      }
      case TYMED_ISTORAGE:
        m->pstg = e->med.pstg;
        m->pstg->AddRef();
        return S_OK;
      default:
        return DV_E_TYMED;
    }
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* fe) override { return fe && FindEntry(fe) ? S_OK : DV_E_FORMATETC; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  // With release set, the object takes the medium over and the caller must not free it. Otherwise
  // the caller keeps its own, and the object stores a copy of the memory or adds a reference to
  // the stream or storage.
  STDMETHODIMP SetData(FORMATETC* fe, STGMEDIUM* m, BOOL release) override {
    if (!fe || !m) return E_POINTER;
    Entry e{*fe, *m};
    if (!release) {
      if (m->tymed == TYMED_HGLOBAL) e.med.hGlobal = CopyGlobal(m->hGlobal);
      else if (m->tymed == TYMED_ISTREAM) m->pstm->AddRef();
      else if (m->tymed == TYMED_ISTORAGE) m->pstg->AddRef();
    }
    // Replacing needs the same format and exactly the same tymed, stricter than FindEntry. One
    // format can thus be held both as global memory and as a stream, in two entries.
    for (Entry& old : entries)
      if (old.fe.cfFormat == fe->cfFormat && old.fe.tymed == fe->tymed) {
        ReleaseStgMedium(&old.med);
        old = e;
        return S_OK;
      }
    entries.push_back(e);
    return S_OK;
  }
  STDMETHODIMP EnumFormatEtc(DWORD dir, IEnumFORMATETC** pp) override {
    if (dir != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> f;
    for (const Entry& e : entries) f.push_back(e.fe);
    *pp = new FormatEnum(f);
    return S_OK;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IUnknown**) override { return OLE_E_ADVISENOTSUPPORTED; }
  std::atomic<ULONG> refs{1};
};

// Data from another program (or another drag source): its mime data as formats.
DataObject* FromMime(const QMimeData* mime) {
  // The new object's first reference goes to the caller.
  auto* d = new DataObject;
  for (const QString& f : mime->formats()) {
    UINT cf = 0;
    if (f == "text/plain") cf = CF_TEXT;
    else if (f.startsWith("application/x-zep-clip;format=\"")) {
      // The prefix is 31 characters long, up to and including the opening quote. From format="Foo"
      // this leaves Foo", and the chop drops the closing quote.
      QString name = f.mid(31);
      name.chop(1);
      cf = RegisterClipboardFormat(name.toUtf8().constData());
    }
    // Mime types with no counterpart among the formats are left out.
    if (!cf) continue;
    // CF_TEXT data ends with a NUL that mime text does not carry, so one is added. Registered
    // formats pass through byte for byte.
    QByteArray bytes = cf == CF_TEXT ? QByteArray(zep::ui::ToAnsi(mime->text()).c_str()) + QByteArray(1, '\0') : mime->data(f);
    FORMATETC fe{static_cast<CLIPFORMAT>(cf), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = GlobalFromBytes(bytes);
    // TRUE hands the new block to the object, so it is not freed here.
    d->SetData(&fe, &m, TRUE);
  }
  return d;
}

// Mime data that carries our data object within the process.
class ObjectMime : public QMimeData {
 public:
  // The reference lasts as long as the mime data. Qt deletes that when the clipboard contents are
  // replaced or the drag ends, and this may be what finally frees the object.
  explicit ObjectMime(IDataObject* o) : obj(o) { obj->AddRef(); }
  ~ObjectMime() override { obj->Release(); }
  IDataObject* obj;
};

// Offers an object in two ways: code in this process can recognise ObjectMime and use the object
// itself, while other programs read the bytes. Those bytes are rendered here, at once, so data set
// on the object later does not reach them. Formats without global memory are only available
// through the object.
QMimeData* MimeFor(IDataObject* obj) {
  auto* mime = new ObjectMime(obj);
  IEnumFORMATETC* en = nullptr;
  if (SUCCEEDED(obj->EnumFormatEtc(DATADIR_GET, &en))) {
    FORMATETC fe;
    while (en->Next(1, &fe, nullptr) == S_OK) {
      if (!(fe.tymed & TYMED_HGLOBAL)) continue;
      QString type = MimeOf(fe.cfFormat);
      if (type.isEmpty()) continue;
      STGMEDIUM m{};
      FORMATETC want = fe;
      // A format may list several media; asking for this one alone makes sure that the result can
      // be read as a global block.
      want.tymed = TYMED_HGLOBAL;
      if (FAILED(obj->GetData(&want, &m))) continue;
      QByteArray b = BytesOfGlobal(m.hGlobal);
      if (fe.cfFormat == CF_TEXT) mime->setText(zep::ui::FromAnsi(b.constData()));
      else mime->setData(type, b);
      ReleaseStgMedium(&m);
    }
    en->Release();
  }
  return mime;
}

// ---- the clipboard state ----

std::recursive_mutex g_clipLock;
std::map<UINT, HGLOBAL> g_clip;       // rendered formats, owned by the clipboard
IDataObject* g_clipObject = nullptr;  // the object of OleSetClipboard, referenced
bool g_clipOpen = false;
HWND g_clipOwner = nullptr;
// Atomic, since AfxRefuseClipboard sets it without taking the lock.
std::atomic<bool> g_clipRefused{false};

// Call with g_clipLock held. Handles that GetClipboardData gave out die here.
void ClearLocal() {
  for (auto& [f, h] : g_clip) GlobalFree(h);
  g_clip.clear();
  if (g_clipObject) {
    g_clipObject->Release();
    g_clipObject = nullptr;
  }
}

void Mirror() {
  // Other programs see the formats through the toolkit's clipboard.
  if (!QCoreApplication::instance() || !OnUiThread()) return;
  // Created only after the thread check, because the toolkit's clipboard belongs to the UI thread.
  // Its ownership passes to the clipboard in setMimeData.
  auto* mime = new QMimeData;
  for (auto& [f, h] : g_clip) {
    QString type = MimeOf(f);
    if (type.isEmpty()) continue;
    QByteArray b = BytesOfGlobal(h);
    if (f == CF_TEXT) mime->setText(zep::ui::FromAnsi(b.constData()));
    else mime->setData(type, b);
  }
  QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace

// A medium with pUnkForRelease belongs to that object, so only the reference to it is dropped and
// the handle is left alone. Without it, the handle is freed according to its kind. The struct is
// zeroed at the end, so a second call on it does nothing.
void ReleaseStgMedium(STGMEDIUM* m) {
  if (!m) return;
  if (m->pUnkForRelease) {
    m->pUnkForRelease->Release();
  } else {
    switch (m->tymed) {
      case TYMED_HGLOBAL: if (m->hGlobal) GlobalFree(m->hGlobal); break;
      case TYMED_ISTREAM: if (m->pstm) m->pstm->Release(); break;
      case TYMED_ISTORAGE: if (m->pstg) m->pstg->Release(); break;
      default: break;
    }
  }
  *m = STGMEDIUM{};
}

// Names are compared without regard to case, and a repeated name gives the id it already has.
// After "Foo", registering "FOO" returns the same id, and the stored name stays "Foo". A null or
// empty name gives 0, which is not a valid format.
UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> g(g_fmtLock);
  std::string key = name;
  for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  auto it = FormatIds().find(key);
  if (it != FormatIds().end()) return it->second;
  // Ids count up from 0xC000 in the order of registration: the first is 0xC000, the third 0xC002.
  // This works because entries are never removed. The numbers hold for this process only, which is
  // why names, not ids, go into the mime types.
  UINT id = 0xC000 + static_cast<UINT>(FormatIds().size());
  FormatIds()[key] = id;
  FormatNames()[id] = name;
  return id;
}

int GetClipboardFormatName(UINT f, LPSTR buf, int n) {
  // Ids below 0xC000 are predefined formats and have no registered name. The check matters for
  // CF_TEXT, for which FormatName would return its mime type.
  std::string s = f >= 0xC000 ? FormatName(f) : std::string();
  if (!buf || n <= 0 || s.empty()) return 0;
  // One byte is kept for the NUL. A buffer of 5 for "Rich Text" receives "Rich" and the result is
  // 4; the NUL is not counted.
  int c = std::min(n - 1, static_cast<int>(s.size()));
  memcpy(buf, s.data(), static_cast<size_t>(c));
  buf[c] = 0;
  return c;
}

// Only one opening at a time, even by the same owner: a second call fails until CloseClipboard.
// The lock is held just for this call; the flag is what lasts between the two.
BOOL OpenClipboard(HWND owner) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (g_clipOpen || g_clipRefused) return FALSE;
  g_clipOpen = true;
  g_clipOwner = owner;
  return TRUE;
}
BOOL CloseClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (!g_clipOpen) return FALSE;
  g_clipOpen = false;
  // Changes reach other programs only here, so a series of SetClipboardData calls shows up as one
  // update.
  Mirror();
  return TRUE;
}
BOOL EmptyClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (!g_clipOpen) return FALSE;
  ClearLocal();
  if (QCoreApplication::instance() && OnUiThread()) QGuiApplication::clipboard()->clear();
  return TRUE;
}
// On success the clipboard owns the handle and the caller must not free it. On failure, with the
// clipboard not open or a null handle, it stays with the caller.
HANDLE SetClipboardData(UINT f, HANDLE h) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (!g_clipOpen || !h) return nullptr;
  auto it = g_clip.find(f);
  if (it != g_clip.end()) GlobalFree(it->second);
  g_clip[f] = h;
  return h;
}
// Looks at the rendered formats first, then at the object set by OleSetClipboard, then at another
// program's data. What it returns stays the clipboard's property: the caller reads or copies it
// but does not free it, and it is gone once the clipboard is emptied.
HANDLE GetClipboardData(UINT f) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  auto it = g_clip.find(f);
  if (it != g_clip.end()) return it->second;
  if (g_clipObject) {
    FORMATETC fe{static_cast<CLIPFORMAT>(f), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (SUCCEEDED(g_clipObject->GetData(&fe, &m)) && m.tymed == TYMED_HGLOBAL) {
      g_clip[f] = m.hGlobal;  // rendered once, owned by the clipboard
      return m.hGlobal;
    }
    // While an object is set, it alone decides; the toolkit's clipboard is not asked.
    return nullptr;
  }
  // Another program's data.
  if (QCoreApplication::instance() && OnUiThread() && !QGuiApplication::clipboard()->ownsClipboard()) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QString type = MimeOf(f);
    if (mime && !type.isEmpty()) {
      if (f == CF_TEXT && mime->hasText()) {
        HGLOBAL h = GlobalFromBytes(QByteArray(zep::ui::ToAnsi(mime->text()).c_str()) + QByteArray(1, '\0'));
        g_clip[f] = h;
        return h;
      }
      if (mime->hasFormat(type)) {
        HGLOBAL h = GlobalFromBytes(mime->data(type));
        g_clip[f] = h;
        return h;
      }
    }
  }
  return nullptr;
}
// Follows the same search order as GetClipboardData but renders nothing. Streams and storages
// count as available here, although GetClipboardData hands out global memory only.
BOOL IsClipboardFormatAvailable(UINT f) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (g_clip.count(f)) return TRUE;
  if (g_clipObject) {
    FORMATETC fe{static_cast<CLIPFORMAT>(f), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE};
    return g_clipObject->QueryGetData(&fe) == S_OK;
  }
  if (QCoreApplication::instance() && OnUiThread() && !QGuiApplication::clipboard()->ownsClipboard()) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QString type = MimeOf(f);
    return mime && !type.isEmpty() && (f == CF_TEXT ? mime->hasText() : mime->hasFormat(type));
  }
  return FALSE;
}
int CountClipboardFormats() {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  return static_cast<int>(g_clip.size());
}
// Start with 0 and pass back each result; 0 marks the end. With 0xC000 and 0xC002 held, the calls
// give 0xC000, 0xC002 and 0. The map is sorted, so the format passed in need not be present any
// more.
UINT EnumClipboardFormats(UINT f) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  auto it = f ? g_clip.upper_bound(f) : g_clip.begin();
  return it == g_clip.end() ? 0 : it->first;
}

HRESULT OleSetClipboard(IDataObject* obj) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (g_clipRefused) return CLIPBRD_E_CANT_OPEN;
  ClearLocal();
  if (obj) {
    // The clipboard holds a reference of its own until ClearLocal; the caller keeps the one it
    // came with.
    obj->AddRef();
    g_clipObject = obj;
    // The mime data adds a second reference, so the object can outlive g_clipObject until the
    // toolkit lets the mime data go.
    if (QCoreApplication::instance() && OnUiThread()) QGuiApplication::clipboard()->setMimeData(MimeFor(obj));
  }
  return S_OK;
}

void AfxRefuseClipboard(BOOL refuse) { g_clipRefused = refuse != FALSE; }

// The caller gets a reference to release in either case: to the very object that was set, or to a
// new one filled here.
HRESULT OleGetClipboard(IDataObject** pp) {
  if (!pp) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (g_clipObject) {
    g_clipObject->AddRef();
    *pp = g_clipObject;
    return S_OK;
  }
  // A snapshot of the rendered formats (or of another program's data).
  DataObject* d = nullptr;
  // The toolkit is asked only when nothing is held locally and the contents come from elsewhere;
  // our own contents are already in g_clip.
  if (g_clip.empty() && QCoreApplication::instance() && OnUiThread() && !QGuiApplication::clipboard()->ownsClipboard() &&
      QGuiApplication::clipboard()->mimeData()) {
    d = FromMime(QGuiApplication::clipboard()->mimeData());
  } else {
    d = new DataObject;
    for (auto& [f, h] : g_clip) {
      FORMATETC fe{static_cast<CLIPFORMAT>(f), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM m{};
      m.tymed = TYMED_HGLOBAL;
      // Copied, so the snapshot stays valid when the clipboard is emptied or a format replaced.
      m.hGlobal = CopyGlobal(h);
      d->SetData(&fe, &m, TRUE);
    }
  }
  *pp = d;
  return S_OK;
}

// Makes the clipboard independent of its object, for example before the code that supplies the
// data goes away. Without an object there is nothing to render and the call succeeds.
HRESULT OleFlushClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  if (!g_clipObject) return S_OK;
  // Every format on global memory is rendered; the object is let go.
  IDataObject* obj = g_clipObject;
  IEnumFORMATETC* en = nullptr;
  // Collected aside and not in g_clip, because ClearLocal frees what g_clip holds and must run
  // only after the object has delivered its data.
  std::map<UINT, HGLOBAL> rendered;
  if (SUCCEEDED(obj->EnumFormatEtc(DATADIR_GET, &en))) {
    FORMATETC fe;
    while (en->Next(1, &fe, nullptr) == S_OK) {
      if (!(fe.tymed & TYMED_HGLOBAL)) continue;
      FORMATETC want = fe;
      want.tymed = TYMED_HGLOBAL;
      STGMEDIUM m{};
      if (SUCCEEDED(obj->GetData(&want, &m))) rendered[fe.cfFormat] = m.hGlobal;
    }
    en->Release();
  }
  ClearLocal();
  g_clip = rendered;
  Mirror();
  return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* obj) {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  return obj && obj == g_clipObject ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------- drag and drop

namespace {
// The entry holds a reference to the target and owns the filter; RevokeDragDrop gives up both.
struct DropReg {
  IDropTarget* target;
  QObject* filter;
};
std::map<HWND, DropReg> g_drops;

DWORD KeyState(Qt::MouseButtons b, Qt::KeyboardModifiers m) { return static_cast<DWORD>(MouseKeyFlags(b, m)); }
DWORD EffectsOf(Qt::DropActions a) {
  DWORD e = 0;
  if (a & Qt::CopyAction) e |= DROPEFFECT_COPY;
  if (a & Qt::MoveAction) e |= DROPEFFECT_MOVE;
  if (a & Qt::LinkAction) e |= DROPEFFECT_LINK;
  return e;
}
// Qt takes a single action, so with several bits set move goes before copy and copy before link:
// DROPEFFECT_COPY | DROPEFFECT_MOVE gives MoveAction.
Qt::DropAction ActionOf(DWORD e) {
  if (e & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (e & DROPEFFECT_COPY) return Qt::CopyAction;
  if (e & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Turns Qt's drag events on one widget into calls on the IDropTarget registered for its window.
// The data object is obtained at the enter event and kept in current, with one reference, until
// the leave or the drop.
class DropFilter : public QObject {
 public:
  explicit DropFilter(HWND h) : hwnd(h) {}
  HWND hwnd;
  IDataObject* current = nullptr;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto it = g_drops.find(hwnd);
    // No target registered: the event goes on to the widget.
    if (it == g_drops.end()) return false;
    IDropTarget* t = it->second.target;
    auto* w = static_cast<QWidget*>(o);
    // Qt gives positions relative to the widget, while IDropTarget expects screen coordinates.
    auto screen = [w](QPointF p) {
      QPoint g = w->mapToGlobal(p.toPoint());
      return POINTS{static_cast<SHORT>(g.x()), static_cast<SHORT>(g.y())};
    };
    switch (e->type()) {
      case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(e);
        if (current) current->Release();
        // A drag from this process carries the source's own object, so the target sees its streams
        // and storages too. Other drags are converted from their mime data.
        auto* om = dynamic_cast<const ObjectMime*>(de->mimeData());
        current = om ? om->obj : FromMime(de->mimeData());
        // FromMime already returns a reference for us; the object inside the mime data needs one
        // added, so that both cases end with one Release.
        if (om) current->AddRef();
        // Goes in as the effects the source allows and comes back as the target's choice. Zero
        // means that the target does not want the data here.
        DWORD eff = EffectsOf(de->possibleActions());
        t->DragEnter(current, KeyState(de->buttons(), de->modifiers()), screen(de->position()), &eff);
        if (eff) { de->setDropAction(ActionOf(eff)); de->accept(); }
        else de->ignore();
        return true;
      }
      case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        DWORD eff = EffectsOf(de->possibleActions());
        t->DragOver(KeyState(de->buttons(), de->modifiers()), screen(de->position()), &eff);
        if (eff) { de->setDropAction(ActionOf(eff)); de->accept(); }
        else de->ignore();
        return true;
      }
      case QEvent::DragLeave:
        t->DragLeave();
        if (current) { current->Release(); current = nullptr; }
        return true;
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        DWORD eff = EffectsOf(de->possibleActions());
        IDataObject* obj = current;
        // Covers a drop with no object left from an enter event.
        if (!obj) {
          auto* om = dynamic_cast<const ObjectMime*>(de->mimeData());
          obj = om ? om->obj : FromMime(de->mimeData());
          if (om) obj->AddRef();
        }
        t->Drop(obj, KeyState(de->buttons(), de->modifiers()), screen(de->position()), &eff);
        // Drops the one reference that current, or the branch above, held. No leave event follows
        // a drop, so this is the last chance.
        obj->Release();
        current = nullptr;
        if (eff) { de->setDropAction(ActionOf(eff)); de->accept(); }
        else de->ignore();
        return true;
      }
      default:
        return false;
    }
  }
};
}  // namespace

// One target per window, and the window must have a widget. The reference taken here lasts until
// RevokeDragDrop.
HRESULT RegisterDragDrop(HWND h, IDropTarget* t) {
  WndRecord* r = Find(h);
  if (!r || !r->widget || !t) return E_INVALIDARG;
  if (g_drops.count(h)) return ZEP_HR(0x80040101);  // DRAGDROP_E_ALREADYREGISTERED
  t->AddRef();
  auto* f = new DropFilter(h);
  r->widget->installEventFilter(f);
  r->widget->setAcceptDrops(true);
  g_drops[h] = {t, f};
  return S_OK;
}

HRESULT RevokeDragDrop(HWND h) {
  auto it = g_drops.find(h);
  if (it == g_drops.end()) return ZEP_HR(0x80040100);  // DRAGDROP_E_NOTREGISTERED
  it->second.target->Release();
  // Deleting a QObject also takes it off the widgets it was filtering.
  delete it->second.filter;
  // Drops stay enabled for a window that accepts files, since FileDropFilter still needs the
  // events. The widget may already be gone, hence the check.
  if (WndRecord* r = Find(h); r && r->widget) r->widget->setAcceptDrops((r->exStyle & WS_EX_ACCEPTFILES) != 0);
  g_drops.erase(it);
  return S_OK;
}

// The pointer is borrowed: no reference is added, and it is good while the registration stands.
IDropTarget* AfxRegisteredDropTarget(HWND window) {
  const auto it = g_drops.find(window);
  return it == g_drops.end() ? nullptr : it->second.target;
}

namespace {
AfxDragDropHandler g_dragHandler = nullptr;
void* g_dragContext = nullptr;
}  // namespace

// Replaces the interactive drag in DoDragDrop until it is called again with a null handler. The
// context is passed back unchanged and must stay valid for that time.
void AfxHandleDragDrop(AfxDragDropHandler handler, void* context) {
  g_dragHandler = handler;
  g_dragContext = context;
}

// Returns after the drop or the cancellation. Both results are success codes, so callers must
// compare with DRAGDROP_S_DROP or look at *effect; FAILED() does not reveal a cancelled drag.
HRESULT DoDragDrop(IDataObject* obj, IDropSource*, DWORD ok, DWORD* effect) {
  if (!obj || !effect) return E_INVALIDARG;
  if (g_dragHandler) {
    *effect = g_dragHandler(g_dragContext, obj, ok) & ok;
    return *effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
  }
  EnsureApp();
  QWidget* src = QApplication::widgetAt(QCursor::pos());
  // The widget under the cursor counts as the source, or the application when there is none. The
  // drag object takes over the mime data.
  auto* drag = new QDrag(src ? static_cast<QObject*>(src) : qApp);
  drag->setMimeData(MimeFor(obj));
  Qt::DropActions actions;
  if (ok & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (ok & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (ok & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  // exec runs an event loop of its own, so the two notifications must stay paired around it.
  NotifyModal(nullptr, true);
  Qt::DropAction done = drag->exec(actions);
  NotifyModal(nullptr, false);
  *effect = done == Qt::IgnoreAction ? DROPEFFECT_NONE : EffectsOf(done);
  return *effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

namespace {
// What an HDROP points to. It travels in the wParam of WM_DROPFILES, and the receiver owns it from
// then on.
struct DropFiles {
  std::vector<std::string> paths;  // ANSI bytes
  POINT pt;
};

class FileDropFilter : public QObject {
 public:
  explicit FileDropFilter(HWND h) : hwnd(h) {}
  HWND hwnd;
  bool eventFilter(QObject* o, QEvent* e) override {
    // Both filters can sit on one widget. Giving way here means that the order in which they were
    // installed does not matter.
    if (g_drops.count(hwnd)) return false;  // a registered drop target takes the drop
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* de = static_cast<QDropEvent*>(e);
      if (!de->mimeData()->hasUrls()) return false;
      de->setDropAction(Qt::CopyAction);
      de->accept();
      return true;
    }
    if (e->type() != QEvent::Drop) return false;
    auto* de = static_cast<QDropEvent*>(e);
    if (!de->mimeData()->hasUrls()) return false;
    auto* files = new DropFiles;
    // URLs that are not local files have no path to report and are left out.
    for (const QUrl& u : de->mimeData()->urls())
      if (u.isLocalFile()) files->paths.push_back(zep::ui::ToAnsi(u.toLocalFile()));
    QPoint p = de->position().toPoint();
    // Relative to the widget, unlike the screen position that a registered target receives.
    files->pt = POINT{p.x(), p.y()};
    (void)o;
    de->acceptProposedAction();
    // The receiver frees the handle with DragFinish.
    if (!::PostMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(files), 0)) delete files;
    return true;
  }
};
}  // namespace

namespace zep::ui {
// Installs or removes the file filter of a window. Repeating the current setting adds no second
// filter.
void SetAcceptFiles(WndRecord* rec, bool accept) {
  if (!rec->widget) return;
  static std::map<HWND, FileDropFilter*> filters;
  // A drop posted to a window that goes before it is handled frees its file list.
  static const bool registered = (AfxSetPostedPayloadFree(WM_DROPFILES, [](WPARAM w, LPARAM) {
    delete reinterpret_cast<DropFiles*>(w);
  }), true);
  (void)registered;
  auto it = filters.find(rec->hwnd);
  if (accept && it == filters.end()) {
    auto* f = new FileDropFilter(rec->hwnd);
    f->setParent(rec->widget);
    rec->widget->installEventFilter(f);
    filters[rec->hwnd] = f;
  } else if (!accept && it != filters.end()) {
    delete it->second;
    filters.erase(it);
  }
  // Turning files off must not cut off a registered drop target, which depends on the same widget
  // flag.
  rec->widget->setAcceptDrops(accept || g_drops.count(rec->hwnd));
}
}  // namespace zep::ui

// Index 0xFFFFFFFF asks for the number of files. With no buffer, the result is the path's length
// without the NUL, so a caller allocates one byte more. Otherwise it is the number of bytes
// copied: a path of 10 bytes and n = 5 give 4 bytes, a NUL and the result 4.
UINT DragQueryFile(HDROP h, UINT i, LPSTR buf, UINT n) {
  auto* d = reinterpret_cast<DropFiles*>(h);
  if (!d) return 0;
  if (i == 0xFFFFFFFF) return static_cast<UINT>(d->paths.size());
  if (i >= d->paths.size()) return 0;
  const std::string& p = d->paths[i];
  if (!buf || n == 0) return static_cast<UINT>(p.size());
  size_t c = std::min<size_t>(p.size(), n - 1);
  memcpy(buf, p.data(), c);
  buf[c] = 0;
  return static_cast<UINT>(c);
}
BOOL DragQueryPoint(HDROP h, LPPOINT pt) {
  auto* d = reinterpret_cast<DropFiles*>(h);
  if (!d || !pt) return FALSE;
  *pt = d->pt;
  return TRUE;
}
// Must be called once per handle by whoever received it; the paths and the point are gone
// afterwards.
void DragFinish(HDROP h) { delete reinterpret_cast<DropFiles*>(h); }

// ---------------------------------------------------------------- COleDataSource

struct COleDataSource::Impl {
  IDataObject* data = nullptr;  // a DataObject
  DataObject* D() const { return static_cast<DataObject*>(data); }
};

// The DataObject starts with one reference, which stands for the creator of the source. Through
// the owner link, the last Release on the object also ends the source, so a source that is
// released this way must be on the heap.
COleDataSource::COleDataSource() : m_pImpl(new Impl) {
  auto* d = new DataObject;
  d->owner = this;
  m_pImpl->data = d;
}

// Reached directly or from the last DataObject::Release. Owner is cleared first, so that a later
// last Release does not delete this source again.
COleDataSource::~COleDataSource() {
  DataObject* d = m_pImpl->D();
  d->owner = nullptr;
  // With 3 references, this gives up the creator's and leaves 2, and the object lives on alone
  // with its data. With 1, or 0 when coming from Release, nobody else holds it and it is deleted.
  if (d->refs > 1) d->Release();  // others keep their own references
  else delete d;
  delete m_pImpl;
}

// The source takes over the handle. An optional fe supplies aspect and index, but its format and
// medium are overruled, so the entry matches what is stored.
void COleDataSource::CacheGlobalData(CLIPFORMAT f, HGLOBAL h, LPFORMATETC fe) {
  FORMATETC e = fe ? *fe : FORMATETC{f, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  e.cfFormat = f;
  e.tymed = TYMED_HGLOBAL;
  STGMEDIUM m{};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = h;
  m_pImpl->D()->SetData(&e, &m, TRUE);
}

// Takes over the medium, as CacheGlobalData does with its handle; the caller must not release it.
void COleDataSource::CacheData(CLIPFORMAT f, LPSTGMEDIUM m, LPFORMATETC fe) {
  if (!m) return;
  FORMATETC e = fe ? *fe : FORMATETC{f, nullptr, DVASPECT_CONTENT, -1, m->tymed};
  e.cfFormat = f;
  e.tymed = m->tymed;
  m_pImpl->D()->SetData(&e, m, TRUE);
}

void COleDataSource::Empty() { m_pImpl->D()->Clear(); }

// The caller must not touch the source afterwards. On the UI thread the count goes from 1 to 3,
// with the clipboard and its mime data, and back to 2. If the clipboard is refused, no reference
// is added and the Release here can delete the source.
void COleDataSource::SetClipboard() {
  OleSetClipboard(m_pImpl->data);
  // The clipboard's reference is the one the creator held.
  m_pImpl->D()->Release();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT, IDropSource* src) {
  DWORD eff = DROPEFFECT_NONE;
  ::DoDragDrop(m_pImpl->data, src, effects, &eff);
  return eff;
}

void COleDataSource::FlushClipboard() { OleFlushClipboard(); }

COleDataSource* COleDataSource::GetClipboardOwner() {
  std::lock_guard<std::recursive_mutex> g(g_clipLock);
  // Gives null for an object of some other class and for an empty clipboard; a DataObject without
  // a source gives a null owner.
  auto* d = dynamic_cast<DataObject*>(g_clipObject);
  return d ? d->owner : nullptr;
}

// Borrowed: a caller who keeps the pointer adds a reference.
IDataObject* COleDataSource::GetDataObject() { return m_pImpl->data; }
void COleDataSource::InternalRelease() { m_pImpl->D()->Release(); }

// ---------------------------------------------------------------- COleDataObject

void COleDataObject::Attach(IDataObject* p, BOOL autoRelease) {
  // Lets go of the former object first. With autoRelease, the caller's reference passes to this
  // class; none is added here.
  Release();
  m_lpDataObject = p;
  m_bAutoRelease = autoRelease;
}
IDataObject* COleDataObject::Detach() {
  IDataObject* p = m_lpDataObject;
  m_lpDataObject = nullptr;
  return p;
}
void COleDataObject::Release() {
  if (m_lpEnum) { m_lpEnum->Release(); m_lpEnum = nullptr; }
  if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}
BOOL COleDataObject::AttachClipboard() {
  IDataObject* p = nullptr;
  if (FAILED(OleGetClipboard(&p))) return FALSE;
  // OleGetClipboard returned a reference, and TRUE makes this class the one to release it.
  Attach(p, TRUE);
  return TRUE;
}
BOOL COleDataObject::IsDataAvailable(CLIPFORMAT f, LPFORMATETC fe) {
  if (!m_lpDataObject) return FALSE;
  FORMATETC e = fe ? *fe : FORMATETC{f, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE};
  e.cfFormat = f;
  return m_lpDataObject->QueryGetData(&e) == S_OK;
}
// The caller owns the returned block and frees it; null means that the format is not there as
// global memory.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT f, LPFORMATETC fe) {
  STGMEDIUM m{};
  FORMATETC e = fe ? *fe : FORMATETC{f, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  e.cfFormat = f;
  e.tymed = TYMED_HGLOBAL;
  if (!m_lpDataObject || FAILED(m_lpDataObject->GetData(&e, &m))) return nullptr;
  // The block belongs to another object and would go with it, so the caller gets a copy.
  if (m.pUnkForRelease) {
    HGLOBAL copy = CopyGlobal(m.hGlobal);
    ReleaseStgMedium(&m);
    return copy;
  }
  return m.hGlobal;
}
BOOL COleDataObject::GetData(CLIPFORMAT f, LPSTGMEDIUM m, LPFORMATETC fe) {
  FORMATETC e = fe ? *fe : FORMATETC{f, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE};
  e.cfFormat = f;
  return m_lpDataObject && SUCCEEDED(m_lpDataObject->GetData(&e, m));
}
// Starts again from the first format. Without an object there is no enumerator, and GetNextFormat
// returns FALSE at once.
void COleDataObject::BeginEnumFormats() {
  if (m_lpEnum) { m_lpEnum->Release(); m_lpEnum = nullptr; }
  if (m_lpDataObject) m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnum);
}
BOOL COleDataObject::GetNextFormat(LPFORMATETC fe) {
  return m_lpEnum && fe && m_lpEnum->Next(1, fe, nullptr) == S_OK;
}

// ---------------------------------------------------------------- COleDropTarget

struct COleDropTarget::Impl final : public IDropTarget {
  COleDropTarget* owner = nullptr;
  // Attached from DragEnter to DragLeave or Drop, so the handlers see the same object throughout a
  // drag.
  COleDataObject data;
  DROPEFFECT last = DROPEFFECT_NONE;
  std::atomic<ULONG> refs{1};
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget) { *ppv = this; AddRef(); return S_OK; }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Does not delete at zero: the owning COleDropTarget controls the lifetime, and references do
  // not extend it.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  CPoint Client(POINTS pt) {
    CPoint p(pt.x, pt.y);
    ::ScreenToClient(owner->m_hWnd, &p);
    return p;
  }
  STDMETHODIMP DragEnter(IDataObject* obj, DWORD keys, POINTS pt, DWORD* eff) override {
    // Balances the release that Attach with TRUE will make; the reference of the calling code is
    // not touched.
    obj->AddRef();
    data.Attach(obj, TRUE);
    DROPEFFECT allowed = *eff;
    // The mask keeps a handler within what the source allows: if it answers copy and move (3) and
    // only copy (1) is allowed, the result is 1.
    last = owner->OnDragEnter(CWnd::FromHandle(owner->m_hWnd), &data, keys, Client(pt)) & allowed;
    *eff = last;
    return S_OK;
  }
  STDMETHODIMP DragOver(DWORD keys, POINTS pt, DWORD* eff) override {
    DROPEFFECT allowed = *eff;
    last = owner->OnDragOver(CWnd::FromHandle(owner->m_hWnd), &data, keys, Client(pt)) & allowed;
    *eff = last;
    return S_OK;
  }
  STDMETHODIMP DragLeave() override {
    owner->OnDragLeave(CWnd::FromHandle(owner->m_hWnd));
    data.Release();
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject* obj, DWORD keys, POINTS pt, DWORD* eff) override {
    if (!data.m_lpDataObject) {
      obj->AddRef();
      data.Attach(obj, TRUE);
    }
    CWnd* w = CWnd::FromHandle(owner->m_hWnd);
    CPoint p = Client(pt);
    DROPEFFECT allowed = *eff;
    // Asked once more, because keys or position may have changed since the last move.
    DROPEFFECT want = owner->OnDragOver(w, &data, keys, p) & allowed;
    DROPEFFECT r = owner->OnDropEx(w, &data, want, allowed, p);
    // -1 from OnDropEx means not handled, and it is what the base class returns. Then OnDrop
    // decides, and the effect is reported only if it returns TRUE.
    if (r == static_cast<DROPEFFECT>(-1)) r = owner->OnDrop(w, &data, want, p) ? want : DROPEFFECT_NONE;
    *eff = r;
    data.Release();
    return S_OK;
  }
};

COleDropTarget::COleDropTarget() : m_pImpl(new Impl) { m_pImpl->owner = this; }
COleDropTarget::~COleDropTarget() {
  // Must come before the delete, because the registration still points to m_pImpl and its Release
  // does not keep it alive.
  Revoke();
  delete m_pImpl;
}
BOOL COleDropTarget::Register(CWnd* w) {
  if (!w || !w->m_hWnd) return FALSE;
  if (FAILED(RegisterDragDrop(w->m_hWnd, m_pImpl))) return FALSE;
  // Set only after success, so that Revoke does not undo a registration made by another target.
  m_hWnd = w->m_hWnd;
  return TRUE;
}
void COleDropTarget::Revoke() {
  if (m_hWnd) RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
}
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
// -1 sends the drop on to OnDrop, so a derived class needs to override only one of the two.
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return static_cast<DROPEFFECT>(-1); }
IDropTarget* COleDropTarget::GetDropTarget() { return m_pImpl; }
