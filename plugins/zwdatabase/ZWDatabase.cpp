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

WCHAR* TaskText(const char* text) {
  const std::u16string wide = zep::ToUtf16(text, CP_UTF8);
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return copy;
}

bool IsChordRecord(const tagMPEVENT* event) {
  return event && (event->kind & 0x100000) && chord::IsChordEvent(event->data, event->length);
}

class ChordDialog;

// The chord being entered: C major without bass until set. A page showing it follows it.
class ChordData : public zep::com::Object<IZWChordData> {
 public:
  STDMETHODIMP GetChord(BYTE bytes[4]) override {
    if (!bytes) return E_POINTER;
    std::memcpy(bytes, m_bytes, 4);
    return S_OK;
  }
  STDMETHODIMP SetChord(const BYTE bytes[4]) override;
  ChordDialog* m_shownBy = nullptr;

 private:
  BYTE m_bytes[4] = {0x31, 0, chord::kNoBass, chord::kNoBass};
};

class Database : public zep::com::Object<IZWDatabase> {
 public:
  ~Database() override {
    if (m_data) m_data->Release();
  }
  STDMETHODIMP IsKind(const tagMPEVENT* event, const int* kind) override {
    if (!event || !kind) return E_POINTER;
    return *kind == kZWKindChord && IsChordRecord(event) ? S_OK : S_FALSE;
  }
  STDMETHODIMP GetText(const tagMPEVENT* event, WCHAR** text, DWORD) override {
    if (!event || !text) return E_POINTER;
    *text = nullptr;
    CString name;
    if (!IsChordRecord(event) || !chord::FormatChordName(name, event->data, event->length)) return E_FAIL;
    *text = TaskText(name);
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetEditPage(int kind, CLSID* page, IUnknown** object) override {
    if (!page || !object) return E_POINTER;
    *object = nullptr;
    if (kind != kZWKindChord) return E_INVALIDARG;
    *page = kChordPage;
    Data()->AddRef();
    *object = Data();
    return S_OK;
  }
  STDMETHODIMP SetEventData(int kind, const tagMPEVENT* event) override {
    if (kind != kZWKindChord) return E_INVALIDARG;
    if (!IsChordRecord(event)) return E_INVALIDARG;
    return Data()->SetChord(event->data + 4);
  }
  STDMETHODIMP GetEventData(int kind, tagMPEVENT* event) override {
    if (!event) return E_POINTER;
    if (kind != kZWKindChord) return E_INVALIDARG;
    BYTE bytes[4];
    Data()->GetChord(bytes);
    *event = tagMPEVENT{};
    event->kind = 0x100000;
    event->format = MPTIME_TICKS;
    event->length = chord::kChordRecordLength;
    event->data = static_cast<BYTE*>(CoTaskMemAlloc(chord::kChordRecordLength));
    if (!event->data) return E_OUTOFMEMORY;
    chord::WriteChordRecord(event->data, bytes[0], bytes[1], bytes[2], bytes[3]);
    return S_OK;
  }
  STDMETHODIMP GetKindInfo(int index, ZWKindInfo* info) override {
    if (!info) return E_POINTER;
    if (index != 0) return E_FAIL;
    info->kind = kZWKindChord;
    info->conductorOnly = TRUE;
    info->name = TaskText("Chord");
    return info->name ? S_OK : E_OUTOFMEMORY;
  }

 private:
  IZWChordData* Data() {
    if (!m_data) {
      m_data = new ChordData;
      m_data->AddRef();
    }
    return m_data;
  }
  IZWChordData* m_data = nullptr;
};

// The page's window: six lists over the chord's four bytes.
class ChordDialog : public CDialog {
 public:
  explicit ChordDialog(IPropertyPageSite** site) : m_site(site) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (UINT id : {kRootCombo, kBassRootCombo}) {
      CComboBox* c = Combo(id);
      if (!c) continue;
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
      if (id == kBassTypeCombo) c->AddString("(note)");
      for (int i = 0; i < chord::kChordTypes; ++i) {
        const char* name = chord::GetChordTypeName(static_cast<unsigned>(i));
        c->AddString(*name ? name : "M");
      }
    }
    return TRUE;
  }
  CComboBox* Combo(UINT id) { return static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id))); }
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
    const int bassRoot = Selected(kBassRootCombo, 0);
    b[2] = bassRoot ? static_cast<BYTE>(bassRoot | (Selected(kBassAccidentalCombo, chord::kNatural) << 4)) : chord::kNoBass;
    const int bassType = Selected(kBassTypeCombo, 0);
    b[3] = bassRoot && bassType ? static_cast<BYTE>(bassType - 1) : chord::kNoBass;
  }

 protected:
  void Select(UINT id, int index) {
    if (CComboBox* c = Combo(id)) c->SetCurSel(index);
  }
  int Selected(UINT id, int otherwise) {
    CComboBox* c = Combo(id);
    const int sel = c ? c->GetCurSel() : -1;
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
  if (m_shownBy && m_shownBy->GetSafeHwnd()) m_shownBy->Show(m_bytes);
  return S_OK;
}

BEGIN_MESSAGE_MAP(ChordDialog, CDialog)
  ON_CONTROL_RANGE(CBN_SELCHANGE, kRootCombo, kBassTypeCombo, &ChordDialog::OnChange)
END_MESSAGE_MAP()

class ChordPage : public zep::com::Object<IPropertyPage> {
 public:
  ~ChordPage() override {
    if (m_dialog.GetSafeHwnd()) m_dialog.DestroyWindow();
    Follow(nullptr);
    if (m_data) m_data->Release();
    if (m_site) m_site->Release();
  }
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    if (m_site) m_site->Release();
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_dialog.GetSafeHwnd() || !m_dialog.Create(kChordDialog, CWnd::FromHandle(parent))) return E_UNEXPECTED;
    if (rect) m_dialog.MoveWindow(rect, TRUE);
    BYTE bytes[4] = {0x31, 0, chord::kNoBass, chord::kNoBass};
    if (m_data) m_data->GetChord(bytes);
    m_dialog.Show(bytes);
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_dialog.GetSafeHwnd()) m_dialog.DestroyWindow();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    info->pszTitle = TaskText("Chord");
    info->pszDocString = TaskText("");
    info->pszHelpFile = TaskText("");
    info->size = SIZE{640, 220};
    info->dwHelpContext = 0;
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    Follow(nullptr);
    if (m_data) m_data->Release();
    m_data = nullptr;
    if (count == 0) return S_OK;
    if (count != 1 || !objects || !objects[0]) return E_INVALIDARG;
    const HRESULT hr = objects[0]->QueryInterface(IID_IZWChordData, reinterpret_cast<void**>(&m_data));
    if (SUCCEEDED(hr)) Follow(&m_dialog);
    return hr;
  }
  STDMETHODIMP Show(UINT cmd) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_dialog.GetSafeHwnd()) m_dialog.ShowWindow(cmd == SW_HIDE ? SW_HIDE : SW_SHOW);
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (rect && m_dialog.GetSafeHwnd()) m_dialog.MoveWindow(rect, TRUE);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return S_OK; }
  // What the lists show becomes the data object's chord.
  STDMETHODIMP Apply() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_data) return E_UNEXPECTED;
    if (!m_dialog.GetSafeHwnd()) return S_OK;
    BYTE bytes[4];
    m_dialog.Read(bytes);
    return m_data->SetChord(bytes);
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  // The page shows the data object's chord whenever it is set, e.g. from an event.
  void Follow(ChordDialog* dialog) {
    if (auto* data = dynamic_cast<ChordData*>(m_data)) data->m_shownBy = dialog;
  }
  IPropertyPageSite* m_site = nullptr;
  IZWChordData* m_data = nullptr;
  ChordDialog m_dialog{&m_site};
};

}  // namespace

HRESULT CreateDatabase(IUnknown* outer, REFIID riid, void** ppv) { return zep::com::CreateObject<Database>(outer, riid, ppv); }
HRESULT CreateChordPage(IUnknown* outer, REFIID riid, void** ppv) { return zep::com::CreateObject<ChordPage>(outer, riid, ppv); }

}  // namespace zwdatabase
