/*
 * Connects a plug-in document to its host, relays requests to its views and stores its state. Host
 * notifications keep the current track and block handles up to date, and view requests travel as
 * window messages or update hints. CPersistDoc writes a compound file holding a parameter stream,
 * filled by Serialize, and whatever SaveElements adds; loading takes the same path back. Serialize
 * also works against a memory file, which lets parameters be kept and restored without the host's
 * stream. Block lists are saved as track and block indices and turned back into handles on
 * loading.
 */
#include "framework/doc/PlugDoc.h"

#include <map>
#include <memory>

#include "platform/afx/StreamFile.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"

IMPLEMENT_DYNCREATE(CPlugDoc, CPlugSysDoc)
IMPLEMENT_DYNCREATE(CPersistDoc, CPlugDoc)

namespace {

// The tone generator named when the host cannot tell one.
const GUID kDefaultToneGenerator = {0xDCAA99B9, 0xD001, 0x4A91, {0xA9, 0xD7, 0x3E, 0x5E, 0x1F, 0x3F, 0x05, 0x16}};

constexpr DWORD kChangeBits = 0x10000 | 0x40000 | 0x80000 | 0x200000;
// This bit is also part of kChangeBits, so a deletion passes the first filter in OnHostNotify.
constexpr DWORD kBlockDeleted = 0x40000;
constexpr DWORD kCreateExclusive = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;  // 0x1012
constexpr DWORD kOpenExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;                   // 0x12
const OLECHAR kParamsStream[] = u"DOCPARAMS";

// A compound file on the memory block behind a stream.
HRESULT StorageOnStream(IStream* stream, bool create, IStorage** out) {
  *out = nullptr;
  // Only a stream that lives on a global memory block can give one; other streams fail here.
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromStream(stream, &block)) || !block) return E_FAIL;
  ILockBytes* bytes = nullptr;
  // FALSE leaves the memory block with the stream, so releasing the byte array does not free it.
  if (FAILED(CreateILockBytesOnHGlobal(block, FALSE, &bytes)) || !bytes) return E_FAIL;
  HRESULT hr = create ? StgCreateDocfileOnILockBytes(bytes, kCreateExclusive, 0, out)
                      : StgOpenStorageOnILockBytes(bytes, nullptr, kOpenExclusive, nullptr, 0, out);
  bytes->Release();
  return SUCCEEDED(hr) && *out ? S_OK : E_FAIL;
}

template <class F>
void ForEachView(const CDocument* doc, F&& f) {
  // Views without a window are passed over, as the callers send them window messages.
  for (POSITION p = doc->GetFirstViewPosition(); p;)
    if (CView* v = doc->GetNextView(p); v && v->m_hWnd) f(v);
}

}  // namespace

// ---------------------------------------------------------------- CPlugDoc

CPlugDoc::CPlugDoc() = default;
CPlugDoc::~CPlugDoc() = default;

HRESULT CPlugDoc::OnConnect(IUnknown* host, DWORD, DWORD, DWORD* occasions) {
  if (occasions) *occasions = 0;
  // The query's result is not checked: the connection succeeds without these services, and users
  // of m_pServices2 test it for null.
  if (host) host->QueryInterface(IID_IMPClientServices2, reinterpret_cast<void**>(&m_pServices2));
  return S_OK;
}

// The second slot's object is shut down through its first own method (after IUnknown's three).
struct ISecondarySlot : public IUnknown {
  // The position matters: the object is reached by a plain cast, so this must stay the first
  // method after those of IUnknown.
  STDMETHOD(Shutdown)() = 0;
};

void CPlugDoc::OnDisconnect() {
  if (m_pSecondary) {
    // Shutdown needs a live object, so it comes before the release.
    static_cast<ISecondarySlot*>(m_pSecondary)->Shutdown();
    m_pSecondary->Release();
    m_pSecondary = nullptr;
  }
  if (m_pServices2) m_pServices2->Release();
  m_pServices2 = nullptr;
}

HRESULT CPlugDoc::GetHostInterface(REFIID iid, void** out) {
  // The base class answers first; only what it does not know is looked for here, with a reference
  // added for the caller.
  if (SUCCEEDED(CPlugSysDoc::GetHostInterface(iid, out))) return S_OK;
  if (iid == IID_IMPClientServices2 && m_pServices2) {
    m_pServices2->AddRef();
    *out = m_pServices2;
    return S_OK;
  }
  return E_NOINTERFACE;
}

void CPlugDoc::OnHostNotify(const tagMPNOTIFY* r) {
  CPlugSysDoc::OnHostNotify(r);
  if (r->kind != MPNOTIFY_EDIT || r->level != MPLEVEL_BLOCK || !(r->code & kChangeBits)) return;
  // The first pair of handles names the block as it was before the change, so it is compared with
  // the current position.
  if (r->first.track != m_posCurTrack || r->first.block != m_posCurBlock) return;
  if (r->code & kBlockDeleted) {
    m_posCurTrack = m_posCurBlock = nullptr;
    return;
  }
  // A moved block stays the current one under its new handles.
  if (m_posCurTrack && r->second.track) m_posCurTrack = r->second.track;
  // A null new handle means keeping the old one, so a change that reports only a new track leaves
  // the block handle alone.
  if (m_posCurBlock && r->second.block) m_posCurBlock = r->second.block;
}

int CPlugDoc::QueryViews1(int time) {
  // A negative cell means no answer yet. Each view gets the address of cell to write to, and once
  // one has stored zero or more the rest are not asked; -1 comes back when none answers.
  LONG cell = -1;
  ForEachView(this, [&](CView* v) {
    if (cell < 0) v->SendMessage(WM_VIEW_TIMETOX, static_cast<WPARAM>(time), reinterpret_cast<LPARAM>(&cell));
  });
  return cell;
}

int CPlugDoc::QueryViews2(int x) {
  // Works like QueryViews1: the first view to store a non-negative value decides the result.
  LONG cell = -1;
  ForEachView(this, [&](CView* v) {
    if (cell < 0) v->SendMessage(WM_VIEW_XTOTIME, static_cast<WPARAM>(x), reinterpret_cast<LPARAM>(&cell));
  });
  return cell;
}

BOOL CPlugDoc::NotifyViews(int code) {
  tagMPNOTIFY r{};
  r.kind = MPNOTIFY_VIEWCODE;
  // Only the low byte travels, so 0x1FF arrives as 0xFF.
  r.value = static_cast<DWORD>(code) & 0xFF;
  // The message lives on the stack, so a view may use it only during the update.
  CMPmsg msg(r);
  UpdateAllViews(nullptr, 0, &msg);
  return TRUE;
}

BOOL CPlugDoc::SetStatusText(int pane, const char* text) {
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    CFrameWnd* frame = v && v->m_hWnd ? v->GetParentFrame() : nullptr;
    auto* bar = frame ? dynamic_cast<CStatusBar*>(frame->GetMessageBar()) : nullptr;
    // The first view whose frame has a status bar settles the result; later views are not tried.
    if (bar) return bar->SetPaneText(pane, text, TRUE);
  }
  return FALSE;
}

int CPlugDoc::SyncViewsScroll(int flags) {
  ForEachView(this, [&](CView* v) { v->SendMessage(WM_VIEW_SYNCSCROLL, 0, static_cast<LPARAM>(flags & 0xFF)); });
  return 0;
}

int CPlugDoc::InvalidateViewsRange(int a, int b, int c) {
  // Packs a into the low word and b into the high word: a = 3 and b = 5 give 0x00050003. Each
  // keeps just its low 16 bits, so larger or negative values do not survive as they are.
  const auto lp = static_cast<LPARAM>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xFFFF));
  ForEachView(this, [&](CView* v) { v->SendMessage(WM_VIEW_INVALIDATERANGE, static_cast<WPARAM>(c & 0xFF), lp); });
  return 0;
}

// The record must span MPDATA_WINDOW_SIZE bytes, the size passed along with it.
BOOL CPlugDoc::SetSongValueC2188B21(const void* record) { return SetSongData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, record); }

int CPlugDoc::GetChannelToneGenerator(int port, UINT channel, GUID* info) {
  // The caller gets a usable identifier whether or not the host answers, which is why the result
  // is a constant 1; info must not be null.
  if (!m_pServices2 || FAILED(m_pServices2->GetPortChannelInfo(port, channel, info))) *info = kDefaultToneGenerator;
  return 1;
}

// ---------------------------------------------------------------- CPersistDoc

CPersistDoc::CPersistDoc() = default;
CPersistDoc::~CPersistDoc() = default;

void* CPersistDoc::FindInterface(REFIID iid) {
  // Persistence is served by the member m_persist, not by the document itself, so both identifiers
  // lead to that part.
  if (iid == IID_IPersistStream || iid == IID_IPersist) return static_cast<IPersistStream*>(&m_persist);
  return CPlugDoc::FindInterface(iid);
}

STDMETHODIMP CPersistDoc::PersistPart::GetClassID(CLSID* clsid) {
  Doc()->GetClassID(clsid);
  return S_OK;
}

STDMETHODIMP CPersistDoc::PersistPart::Load(IStream* stream) {
  // The call comes in through COM, so the module's state is set before Serialize can look up
  // classes or resources.
  AFX_MANAGE_STATE(Doc()->m_pModuleState);
  return Doc()->LoadFromStream(stream);
}

STDMETHODIMP CPersistDoc::PersistPart::Save(IStream* stream, BOOL clear) {
  AFX_MANAGE_STATE(Doc()->m_pModuleState);
  return Doc()->SaveToStream(stream, clear);
}

STDMETHODIMP CPersistDoc::PersistPart::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = Doc()->GetSizeMax();
  return S_OK;
}

HRESULT CPersistDoc::SaveToStream(IStream* stream, BOOL clear) {
  if (!stream) return E_POINTER;
  IStorage* storage = nullptr;
  if (FAILED(StorageOnStream(stream, true, &storage))) return E_FAIL;
  IStream* params = nullptr;
  HRESULT hr = storage->CreateStream(kParamsStream, kCreateExclusive, 0, 0, &params);
  if (SUCCEEDED(hr) && params) {
    CStreamFile file(params);
    CArchive ar(&file, CArchive::store, 4096);
    try {
      Serialize(ar);
      // Close writes out the buffered rest and can throw too, so it belongs inside the try.
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
      // The parameters did not reach the song: the caller must not take this for a save.
      hr = STG_E_WRITEFAULT;
    }
    params->Release();
  } else {
    hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) hr = SaveElements(storage);
  // The document counts as saved only when both the parameters and the elements were written;
  // after a failure it stays modified.
  if (SUCCEEDED(hr) && clear) SetModifiedFlag(FALSE);
  storage->Release();
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT CPersistDoc::LoadFromStream(IStream* stream) {
  if (!stream) return E_POINTER;
  IStorage* storage = nullptr;
  if (FAILED(StorageOnStream(stream, false, &storage))) return E_FAIL;
  IStream* params = nullptr;
  // A missing parameter stream is no error: the present values stay and the elements are still
  // loaded.
  if (SUCCEEDED(storage->OpenStream(kParamsStream, nullptr, kOpenExclusive, 0, &params)) && params) {
    CStreamFile file(params);
    CArchive ar(&file, CArchive::load, 4096);
    try {
      Serialize(ar);
      ar.Close();
    } catch (CException* e) {
      // A damaged stream keeps what was read before the damage.
      e->Delete();
      ar.Abort();
    }
    params->Release();
  }
  LoadElements(storage);
  // Cleared last, so that changes made while loading do not mark the document as modified.
  SetModifiedFlag(FALSE);
  storage->Release();
  return S_OK;
}

void CPersistDoc::SaveParams() {
  m_params.SetLength(0);
  m_params.SeekToBegin();
  CArchive ar(&m_params, CArchive::store, 4096);
  try {
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    // An emptied file makes LoadParams do nothing, so a half-written set is not read back.
    m_params.SetLength(0);
  }
}

void CPersistDoc::LoadParams() {
  // Nothing has been kept, so the current parameters stay.
  if (m_params.GetLength() == 0) return;
  m_params.SeekToBegin();
  CArchive ar(&m_params, CArchive::load, 4096);
  try {
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    // Members that Serialize had already read keep their new values.
    e->Delete();
    ar.Abort();
  }
}

namespace {

// Index tables of the song's tracks and blocks, built inside one read bracket.
struct SongIndex {
  struct Track {
    POSITION handle;
    DWORD index;
    std::map<POSITION, DWORD> blockIndex;
    std::map<DWORD, POSITION> blockHandle;
  };
  std::map<POSITION, Track*> byHandle;
  std::map<DWORD, Track*> byIndex;
  std::vector<std::unique_ptr<Track>> tracks;

  explicit SongIndex(CPlugSysDoc* doc) {
    CDocAccess read(doc);
    if (!read.IsOpen()) return;
    POSITION t = nullptr, tNext = nullptr;
    _MPTRACKINFO tr{};
    DWORD ti = 0;
    for (BOOL ok = doc->GetFirstTrack(&t, &tr, &tNext, 31); ok && t;
         ok = tNext ? doc->GetNextTrack(&t, &tr, &tNext, 31) : FALSE) {
      // The name comes in task memory and is not needed here, so it is freed on each round before
      // the record is filled again.
      CoTaskMemFree(tr.name);
      tr.name = nullptr;
      auto track = std::make_unique<Track>();
      track->handle = t;
      track->index = ti;
      POSITION b = nullptr, bNext = nullptr;
      _MPBLOCKINFO br{};
      DWORD bi = 0;
      for (BOOL okb = doc->GetFirstBlock(t, &b, &br, &bNext, 31); okb && b;
           okb = bNext ? doc->GetNextBlock(t, &b, &br, &bNext, 31) : FALSE) {
        CoTaskMemFree(br.name);
        br.name = nullptr;
        track->blockIndex[b] = bi;
        track->blockHandle[bi] = b;
        ++bi;
        if (!bNext) break;
      }
      // The maps hold plain pointers to the track. They stay valid when the vector takes ownership
      // or grows, because only the unique_ptr moves, not the track it points to.
      byHandle[t] = track.get();
      byIndex[ti] = track.get();
      tracks.push_back(std::move(track));
      ++ti;
      if (!tNext) break;
    }
  }
};

}  // namespace

void CPersistDoc::SaveComboItems(CArchive& ar, const CBlockListEntry* entries, int count, int selection) {
  SongIndex index(this);
  std::vector<std::pair<DWORD, DWORD>> pairs;
  for (int i = 0; i < count; ++i) {
    auto t = index.byHandle.find(entries[i].track);
    // An entry whose track or block is no longer in the song is left out.
    if (t == index.byHandle.end()) continue;
    auto b = t->second->blockIndex.find(entries[i].block);
    if (b == t->second->blockIndex.end()) continue;
    pairs.push_back({t->second->index, b->second});
  }
  // The count is taken after that filtering, so it matches the pairs that follow. Three entries,
  // one of them gone, with no selection write 2, two index pairs and 0xFFFFFFFF, which loads as -1
  // again.
  ar << static_cast<DWORD>(pairs.size());
  for (const auto& p : pairs) ar << p.first << p.second;
  ar << static_cast<DWORD>(selection);
}

void CPersistDoc::SaveComboItems(CArchive& ar, CComboBox* box) {
  std::vector<CBlockListEntry> entries;
  // Without a box or its window an empty list and the selection -1 are written, so the archive
  // keeps the layout LoadComboItems expects.
  int selection = -1;
  if (box && box->m_hWnd) {
    for (int i = 0; i < box->GetCount(); ++i)
      if (auto* e = static_cast<const CBlockListEntry*>(box->GetItemDataPtr(i))) entries.push_back(*e);
    selection = box->GetCurSel();
  }
  SaveComboItems(ar, entries.data(), static_cast<int>(entries.size()), selection);
}

void CPersistDoc::LoadComboItems(CArchive& ar) {
  m_restoredBlocks.RemoveAll();
  SongIndex index(this);
  DWORD count = 0;
  ar >> count;
  for (DWORD i = 0; i < count; ++i) {
    DWORD ti = 0, bi = 0;
    // Both numbers are read before either is looked up; skipping an unknown pair thus leaves the
    // archive at the next one.
    ar >> ti >> bi;
    auto t = index.byIndex.find(ti);
    if (t == index.byIndex.end()) continue;
    auto b = t->second->blockHandle.find(bi);
    if (b == t->second->blockHandle.end()) continue;
    m_restoredBlocks.AddTail(CBlockListEntry{t->second->handle, b->second});
  }
  DWORD selection = 0;
  ar >> selection;
  m_nRestoredSel = static_cast<int>(selection);
}
