/*
 * Turns chord and lyric events into editable data and back, and supplies the property pages that
 * edit them. The database object creates one data object per kind on first use and hands that same
 * object out through GetEditPage, so it is the state the database and a page share. A caller loads
 * an event with SetEventData, lets the page edit it and, after the page's Apply, collects a new
 * event with GetEventData. Edits stay in the dialog until Apply, while a chord set on the data
 * object appears at once in an open page that follows it.
 */
#include "plugins/zwdatabase/ZWDatabase.h"

#include <cstring>
#include <string>

#include "plugins/arrange/chord/ChordNames.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/com/PropertyPage.h"
#include "platform/win32/CodePage.h"

namespace zwdatabase {

namespace {

// Copies UTF-8 text into task memory that the receiver must free with CoTaskMemFree; null when the
// allocation fails. The extra element is the terminator: "Chord" takes 6 elements.
WCHAR* TaskText(const char* text) {
  const std::u16string wide = zep::ToUtf16(text, CP_UTF8);
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return copy;
}

bool IsChordRecord(const tagMPEVENT* event) {
  return event && (event->kind & 0x100000) && chord::IsChordEvent(event->data, event->length);
}

// One byte is enough: a lyric record holding just the 5 is an empty lyric, which is also what
// LyricEvent writes for one.
bool IsLyricRecord(const tagMPEVENT* event) {
  return event && event->kind == MPEVENT_META && event->data && event->length >= 1 && event->data[0] == 5;
}

// The lyric being entered, in the ANSI code page: empty until set.
class LyricData : public zep::com::Object<IZWLyricData> {
 public:
  // The caller owns the copy and frees it with CoTaskMemFree. An empty lyric still yields a
  // one-byte string, so null means failure.
  STDMETHODIMP GetLyric(char** text) override {
    if (!text) return E_POINTER;
    *text = static_cast<char*>(CoTaskMemAlloc(m_text.size() + 1));
    if (!*text) return E_OUTOFMEMORY;
    std::memcpy(*text, m_text.c_str(), m_text.size() + 1);
    return S_OK;
  }
  STDMETHODIMP SetLyric(const char* text, DWORD length) override {
    if (!text && length) return E_POINTER;
    // A text ends at its first zero byte.
    m_text.assign(text ? text : "", length);
    // Cuts what follows the terminator: four bytes "la" plus two zeros are stored as two
    // characters. GetLyric's result carries no length, so later bytes would be lost to its readers
    // anyway.
    m_text.resize(std::strlen(m_text.c_str()));
    return S_OK;
  }

 private:
  std::string m_text;
};

class ChordDialog;

// The chord being entered: C major without bass until set. A page showing it follows it.
class ChordData : public zep::com::Object<IZWChordData> {
 public:
  STDMETHODIMP GetChord(BYTE bytes[4]) override {
    if (!bytes) return E_POINTER;
    std::memcpy(bytes, m_bytes, 4);
    return S_OK;
  }
  // Defined after ChordDialog, since it calls into that class, which is only declared at this
  // point.
  STDMETHODIMP SetChord(const BYTE bytes[4]) override;
  // Not owned. The page sets it in TakeData and must clear it in DropData, because this object can
  // outlive the page's dialog.
  ChordDialog* m_shownBy = nullptr;

 private:
  BYTE m_bytes[4] = {0x31, 0, chord::kNoBass, chord::kNoBass};
};

class Database : public zep::com::Object<IZWDatabase> {
 public:
  ~Database() override {
    if (m_data) m_data->Release();
    if (m_lyric) m_lyric->Release();
  }
  // Its records are the chords; lyrics are ordinary meta events that only its page edits.
  STDMETHODIMP IsKind(const tagMPEVENT* event, int* kind) override {
    if (!event || !kind) return E_POINTER;
    // The kind is both question and answer: kZWKindAny is narrowed to kZWKindChord on a match, and
    // S_FALSE leaves it as it came.
    if (*kind != kZWKindChord && *kind != kZWKindAny) return S_FALSE;
    if (!IsChordRecord(event)) return S_FALSE;
    *kind = kZWKindChord;
    return S_OK;
  }
  STDMETHODIMP GetText(const tagMPEVENT* event, WCHAR** value, WCHAR** type) override {
    if (!event || !value) return E_POINTER;
    *value = nullptr;
    if (type) *type = nullptr;
    CString name;
    if (!IsChordRecord(event) || !chord::FormatChordName(name, event->data, event->length)) return E_FAIL;
    *value = TaskText(name);
    if (type) *type = TaskText("Chord");
    // Both requested strings are returned or neither. After one failed allocation the other is
    // freed, and CoTaskMemFree accepts the null one.
    if (*value && (!type || *type)) return S_OK;
    CoTaskMemFree(*value);
    *value = nullptr;
    if (type) {
      CoTaskMemFree(*type);
      *type = nullptr;
    }
    return E_OUTOFMEMORY;
  }
  STDMETHODIMP GetEditPage(int kind, CLSID* page, IUnknown** object) override {
    if (!page || !object) return E_POINTER;
    *object = nullptr;
    if (kind == kZWKindLyric) {
      *page = kLyricPage;
      // This reference belongs to the caller; the database keeps its own until it is destroyed.
      Lyric()->AddRef();
      *object = Lyric();
      return S_OK;
    }
    if (kind != kZWKindChord) return E_INVALIDARG;
    *page = kChordPage;
    Data()->AddRef();
    *object = Data();
    return S_OK;
  }
  STDMETHODIMP SetEventData(int kind, const tagMPEVENT* event) override {
    if (kind == kZWKindLyric) {
      if (!IsLyricRecord(event)) return E_INVALIDARG;
      // Skips the leading 5: the record [5, 'l', 'a'] has length 3 and passes on 2 text bytes.
      return Lyric()->SetLyric(reinterpret_cast<const char*>(event->data + 1), event->length - 1);
    }
    if (kind != kZWKindChord) return E_INVALIDARG;
    if (!IsChordRecord(event)) return E_INVALIDARG;
    // The chord's four bytes start at offset 4 of the record. IsChordRecord has to accept the
    // record before they are read.
    return Data()->SetChord(event->data + 4);
  }
  STDMETHODIMP GetEventData(int kind, tagMPEVENT* event) override {
    if (!event) return E_POINTER;
    if (kind == kZWKindLyric) return LyricEvent(event);
    if (kind != kZWKindChord) return E_INVALIDARG;
    BYTE bytes[4];
    Data()->GetChord(bytes);
    *event = tagMPEVENT{};
    event->kind = 0x100000;
    event->format = MPTIME_TICKS;
    event->length = chord::kChordRecordLength;
    // The record is task memory that passes to the caller with the event. The event is overwritten
    // without freeing data it held before, so the caller must release that first.
    event->data = static_cast<BYTE*>(CoTaskMemAlloc(chord::kChordRecordLength));
    if (!event->data) return E_OUTOFMEMORY;
    chord::WriteChordRecord(event->data, bytes[0], bytes[1], bytes[2], bytes[3]);
    return S_OK;
  }
  STDMETHODIMP GetKinds(ZWKindInfo** kinds, int* count) override {
    if (!kinds || !count) return E_POINTER;
    *kinds = nullptr;
    *count = 0;
    auto* array = static_cast<ZWKindInfo*>(CoTaskMemAlloc(sizeof(ZWKindInfo)));
    if (!array) return E_OUTOFMEMORY;
    // Only chords are announced as a kind, although GetEditPage, SetEventData and GetEventData
    // also accept kZWKindLyric.
    array[0].kind = kZWKindChord;
    array[0].conductorOnly = TRUE;
    array[0].name = TaskText("Chord");
    if (!array[0].name) {
      CoTaskMemFree(array);
      return E_OUTOFMEMORY;
    }
    *kinds = array;
    *count = 1;
    return S_OK;
  }

 private:
  // Creates the chord on first use and keeps one reference, which the destructor releases. Later
  // calls return the same object, so a page and the event methods work on one chord.
  IZWChordData* Data() {
    if (!m_data) {
      m_data = new ChordData;
      m_data->AddRef();
    }
    return m_data;
  }
  IZWLyricData* Lyric() {
    if (!m_lyric) {
      m_lyric = new LyricData;
      m_lyric->AddRef();
    }
    return m_lyric;
  }
  // The lyric as a type-5 meta event: [5, text bytes].
  HRESULT LyricEvent(tagMPEVENT* event) {
    char* text = nullptr;
    if (FAILED(Lyric()->GetLyric(&text)) || !text) return E_OUTOFMEMORY;
    const size_t length = std::strlen(text);
    *event = tagMPEVENT{};
    event->kind = MPEVENT_META;
    event->format = MPTIME_TICKS;
    // Counts the leading 5 but no terminator: "la" gives length 3.
    event->length = static_cast<DWORD>(length + 1);
    event->data = static_cast<BYTE*>(CoTaskMemAlloc(length + 1));
    if (event->data) {
      event->data[0] = 5;
      std::memcpy(event->data + 1, text, length);
    }
    // The intermediate copy is freed whether or not the event's own allocation succeeded.
    CoTaskMemFree(text);
    return event->data ? S_OK : E_OUTOFMEMORY;
  }
  IZWChordData* m_data = nullptr;
  IZWLyricData* m_lyric = nullptr;
};

// The page's window: six lists over the chord's four bytes.
class ChordDialog : public CDialog {
 public:
  // Takes the address of the page's site pointer, not its value, because the site is set after the
  // dialog object is constructed and may be replaced.
  explicit ChordDialog(IPropertyPageSite** site) : m_site(site) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (UINT id : {kRootCombo, kBassRootCombo}) {
      CComboBox* c = Combo(id);
      if (!c) continue;
      // Row numbers equal the stored root values, so the placeholder has to fill row 0. The same
      // holds for the accidental lists below.
      for (int i = 0; i < chord::kRootNames; ++i) c->AddString(i == 0 ? "-" : chord::GetRootName(static_cast<unsigned>(i)));
    }
    for (UINT id : {kAccidentalCombo, kBassAccidentalCombo}) {
      CComboBox* c = Combo(id);
      if (!c) continue;
      for (int i = 0; i < chord::kAccidentals; ++i)
        c->AddString(i == chord::kNatural ? "-" : chord::GetAccidentalName(static_cast<unsigned>(i)));
    }
    for (UINT id : {kTypeCombo, kBassTypeCombo}) {
      CComboBox* c = Combo(id);
      if (!c) continue;
      // This extra first row shifts the bass types down by one: type 0 sits in row 1. Show adds
      // the one and Read takes it off.
      if (id == kBassTypeCombo) c->AddString("(note)");
      for (int i = 0; i < chord::kChordTypes; ++i) {
        const char* name = chord::GetChordTypeName(static_cast<unsigned>(i));
        c->AddString(*name ? name : "M");
      }
    }
    return TRUE;
  }
  CComboBox* Combo(UINT id) { return static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id))); }
  // The first byte packs the root in its low four bits and the accidental in the high four: 0x31
  // selects root row 1 and accidental row 3. A bass byte other than kNoBass is packed alike.
  void Show(const BYTE b[4]) {
    Select(kRootCombo, b[0] & 0x0F);
    Select(kAccidentalCombo, b[0] >> 4);
    Select(kTypeCombo, b[1]);
    const bool bass = b[2] != chord::kNoBass;
    Select(kBassRootCombo, bass ? b[2] & 0x0F : 0);
    Select(kBassAccidentalCombo, bass ? b[2] >> 4 : chord::kNatural);
    Select(kBassTypeCombo, b[3] == chord::kNoBass ? 0 : b[3] + 1);
  }
  void Read(BYTE b[4]) {
    b[0] = static_cast<BYTE>(Selected(kRootCombo, 1) | (Selected(kAccidentalCombo, chord::kNatural) << 4));
    b[1] = static_cast<BYTE>(Selected(kTypeCombo, 0));
    // Row 0 means no bass, and then both bass bytes become kNoBass whatever the other two bass
    // lists show.
    const int bassRoot = Selected(kBassRootCombo, 0);
    b[2] = bassRoot ? static_cast<BYTE>(bassRoot | (Selected(kBassAccidentalCombo, chord::kNatural) << 4)) : chord::kNoBass;
    const int bassType = Selected(kBassTypeCombo, 0);
    b[3] = bassRoot && bassType ? static_cast<BYTE>(bassType - 1) : chord::kNoBass;
  }

 protected:
  void Select(UINT id, int index) {
    // Setting a selection from code sends no CBN_SELCHANGE, so showing a chord does not mark the
    // page dirty.
    if (CComboBox* c = Combo(id)) c->SetCurSel(index);
  }
  int Selected(UINT id, int otherwise) {
    CComboBox* c = Combo(id);
    const int sel = c ? c->GetCurSel() : -1;
    // The fallback applies when the list is missing or has no selection; row 0 is a real choice
    // and is returned as 0.
    return sel < 0 ? otherwise : sel;
  }
  afx_msg void OnChange(UINT) {
    if (*m_site) (*m_site)->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }
  DECLARE_MESSAGE_MAP()

 private:
  IPropertyPageSite** m_site;
};

STDMETHODIMP ChordData::SetChord(const BYTE bytes[4]) {
  if (!bytes) return E_POINTER;
  std::memcpy(m_bytes, bytes, 4);
  // Without a window the bytes are just stored, and ShowData reads them when the page is next
  // activated.
  if (m_shownBy && m_shownBy->GetSafeHwnd()) m_shownBy->Show(m_bytes);
  return S_OK;
}

// The range covers all ids from kRootCombo to kBassTypeCombo, so the six list ids must lie between
// these two.
BEGIN_MESSAGE_MAP(ChordDialog, CDialog)
  ON_CONTROL_RANGE(CBN_SELCHANGE, kRootCombo, kBassTypeCombo, &ChordDialog::OnChange)
END_MESSAGE_MAP()

// What the two pages share: the dialog made on activation in the parent's rectangle, the page
// site, the title and size, the data object taken by SetObjects and what Apply commits.
class PageBase : public zep::com::Object<IPropertyPage> {
 public:
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    if (m_site) m_site->Release();
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    // Makes this module's resources current, so that the dialog template is looked up here and not
    // in the host. It must precede the window calls.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog& dialog = Dialog();
    // A page that already has a window refuses a second activation. Create runs OnInitDialog
    // before it returns, so the lists are filled when ShowData selects rows.
    if (dialog.GetSafeHwnd() || !dialog.Create(Template(), CWnd::FromHandle(parent))) return E_UNEXPECTED;
    if (rect) dialog.MoveWindow(rect, TRUE);
    ShowData();
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (Dialog().GetSafeHwnd()) Dialog().DestroyWindow();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    info->pszTitle = TaskText(Title());
    info->pszDocString = TaskText("");
    info->pszHelpFile = TaskText("");
    info->size = Size();
    info->dwHelpContext = 0;
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    // The old object is let go before the arguments are checked, so a rejected call also leaves
    // the page without data.
    DropData();
    if (count == 0) return S_OK;
    if (count != 1 || !objects || !objects[0]) return E_INVALIDARG;
    return TakeData(objects[0]);
  }
  STDMETHODIMP Show(UINT cmd) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Any command other than SW_HIDE, such as one asking for a maximized window, becomes a plain
    // SW_SHOW.
    if (Dialog().GetSafeHwnd()) Dialog().ShowWindow(cmd == SW_HIDE ? SW_HIDE : SW_SHOW);
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (rect && Dialog().GetSafeHwnd()) Dialog().MoveWindow(rect, TRUE);
    return S_OK;
  }
  // S_OK is the answer for dirty; the page keeps no record of changes and gives it even when
  // nothing was edited.
  STDMETHODIMP IsPageDirty() override { return S_OK; }
  STDMETHODIMP Apply() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Commit();
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 protected:
  // Releases only the site. Each derived page must drop its data in its own destructor, since
  // DropData no longer reaches the derived class from here.
  ~PageBase() override {
    if (m_site) m_site->Release();
  }
  virtual CDialog& Dialog() = 0;
  virtual UINT Template() const = 0;
  virtual const char* Title() const = 0;
  virtual SIZE Size() const = 0;
  // The data object's state shown in the dialog just made.
  virtual void ShowData() = 0;
  virtual HRESULT TakeData(IUnknown* object) = 0;
  virtual void DropData() = 0;
  // What the dialog shows becomes the data object's.
  virtual HRESULT Commit() = 0;
  IPropertyPageSite* m_site = nullptr;
};

class ChordPage : public PageBase {
 public:
  ~ChordPage() override {
    if (m_dialog.GetSafeHwnd()) m_dialog.DestroyWindow();
    DropData();
  }

 protected:
  CDialog& Dialog() override { return m_dialog; }
  UINT Template() const override { return kChordDialog; }
  const char* Title() const override { return "Chord"; }
  SIZE Size() const override { return SIZE{640, 220}; }
  void ShowData() override {
    BYTE bytes[4] = {0x31, 0, chord::kNoBass, chord::kNoBass};
    if (m_data) m_data->GetChord(bytes);
    m_dialog.Show(bytes);
  }
  HRESULT TakeData(IUnknown* object) override {
    // The reference QueryInterface adds is the one DropData releases.
    const HRESULT hr = object->QueryInterface(IID_IZWChordData, reinterpret_cast<void**>(&m_data));
    if (SUCCEEDED(hr)) Follow(&m_dialog);
    return hr;
  }
  void DropData() override {
    // Must come before the release: Follow needs m_data, and the data object must not keep a
    // pointer to this dialog.
    Follow(nullptr);
    if (m_data) m_data->Release();
    m_data = nullptr;
  }
  HRESULT Commit() override {
    if (!m_data) return E_UNEXPECTED;
    if (!m_dialog.GetSafeHwnd()) return S_OK;
    BYTE bytes[4];
    m_dialog.Read(bytes);
    // SetChord shows the stored bytes again in the following dialog, which tidies the lists: a
    // bass type picked without a bass root returns to "(note)".
    return m_data->SetChord(bytes);
  }

 private:
  // The page shows the data object's chord whenever it is set, e.g. from an event.
  void Follow(ChordDialog* dialog) {
    // The cast reaches m_shownBy, which the interface does not expose; with null m_data it yields
    // null and nothing happens.
    if (auto* data = dynamic_cast<ChordData*>(m_data)) data->m_shownBy = dialog;
  }
  IZWChordData* m_data = nullptr;
  ChordDialog m_dialog{&m_site};
};

// One edit over the lyric's text; the edit holds it in UTF-8, the data object in the ANSI code
// page.
class LyricPage : public PageBase {
 public:
  ~LyricPage() override {
    if (m_dialog.GetSafeHwnd()) m_dialog.DestroyWindow();
    DropData();
  }

 protected:
  CDialog& Dialog() override { return m_dialog; }
  UINT Template() const override { return kLyricDialog; }
  const char* Title() const override { return "Lyric"; }
  SIZE Size() const override { return SIZE{280, 150}; }
  void ShowData() override {
    char* text = nullptr;
    // With no data object or no text the edit is left as it was created.
    if (!m_data || FAILED(m_data->GetLyric(&text)) || !text) return;
    m_dialog.SetDlgItemText(static_cast<int>(kLyricEdit), zep::AnsiToUtf8(text).c_str());
    CoTaskMemFree(text);
  }
  HRESULT TakeData(IUnknown* object) override {
    return object->QueryInterface(IID_IZWLyricData, reinterpret_cast<void**>(&m_data));
  }
  void DropData() override {
    if (m_data) m_data->Release();
    m_data = nullptr;
  }
  HRESULT Commit() override {
    if (!m_data) return E_UNEXPECTED;
    // Before activation there is nothing to read, so Apply succeeds and the stored lyric stays as
    // it is.
    if (!m_dialog.GetSafeHwnd()) return S_OK;
    CString text;
    m_dialog.GetDlgItemText(static_cast<int>(kLyricEdit), text);
    const std::string ansi = zep::Utf8ToAnsi(static_cast<LPCSTR>(text));
    return m_data->SetLyric(ansi.c_str(), static_cast<DWORD>(ansi.size()));
  }

 private:
  IZWLyricData* m_data = nullptr;
  CDialog m_dialog;
};

}  // namespace

HRESULT CreateDatabase(IUnknown* outer, REFIID riid, void** ppv) { return zep::com::CreateObject<Database>(outer, riid, ppv); }
HRESULT CreateChordPage(IUnknown* outer, REFIID riid, void** ppv) { return zep::com::CreateObject<ChordPage>(outer, riid, ppv); }
HRESULT CreateLyricPage(IUnknown* outer, REFIID riid, void** ppv) { return zep::com::CreateObject<LyricPage>(outer, riid, ppv); }

}  // namespace zwdatabase
