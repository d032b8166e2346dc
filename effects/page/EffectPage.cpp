#include "effects/page/EffectPage.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "effects/page/ValueControl.h"
#include "interfaces/EffectParams.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/PropertyPage.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Module.h"

namespace zep::fx {

namespace {

// Resources are looked up in this deliverable first: every deliverable numbers its page alike.
class ThisModuleResources {
 public:
  ThisModuleResources() : previous_(AfxGetResourceHandle()) {
    AfxSetResourceHandle(AfxModuleOfAddress(reinterpret_cast<const void*>(&CreateEffectPage)));
  }
  ~ThisModuleResources() { AfxSetResourceHandle(previous_); }

 private:
  HINSTANCE previous_;
};

LPOLESTR TaskString(const std::string& text) {
  auto* s = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!s) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) s[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
  s[text.size()] = 0;
  return s;
}

class EffectPropertyPage;

class PageDialog final : public CDialog {
 public:
  explicit PageDialog(EffectPropertyPage* page) : page_(page) {}
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // A page has no OK or Cancel of its own: Enter and Escape must not end it.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  EffectPropertyPage* page_;
};

class EffectPropertyPage final : public zep::com::Object<IPropertyPage> {
 public:
  EffectPropertyPage(const EffectInfo& info, const EffectPageLayout& layout)
      : info_(info), layout_(layout), dialog_(this) {
    for (int i = 0; i < layout.tableCount; ++i) {
      auto c = std::make_unique<FxTableControl>();
      c->SetTable(layout.tables[i].texts, layout.tables[i].textCount, layout.tables[i].indexOffset);
      controls_.push_back({std::move(c), layout.tables[i].param});
    }
    for (int i = 0; i < layout.floatCount; ++i) {
      auto c = std::make_unique<FxFloatControl>();
      c->SetFormat(layout.floats[i].format, layout.floats[i].scale, layout.floats[i].offset);
      controls_.push_back({std::move(c), layout.floats[i].param});
    }
  }
  ~EffectPropertyPage() override {
    if (dialog_.m_hWnd) dialog_.DestroyWindow();
    if (fx_) fx_->Release();
    if (site_) site_->Release();
  }

  // IPropertyPage
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    ThisModuleResources res;
    if (dialog_.m_hWnd) return E_UNEXPECTED;
    if (!dialog_.Create(layout_.dialog, CWnd::FromHandle(parent))) return E_FAIL;
    if (rect) dialog_.MoveWindow(rect);
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    if (dialog_.m_hWnd) dialog_.DestroyWindow();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    ThisModuleResources res;
    char title[256] = {};
    LoadString(AfxGetResourceHandle(), kPageTitleString, title, sizeof(title));
    SIZE size{0, 0};
    if (const AfxDialogTemplate* t = AfxFindDialogTemplate(layout_.dialog)) {
      const CSize base = AfxDialogBaseUnits(*t);
      size = {t->cx * base.cx / 4, t->cy * base.cy / 8};
    }
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = TaskString(title);
    info->size = size;
    info->pszDocString = nullptr;  // the deliverables carry neither a document string nor help
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    if (count == 0 || count > 16) return E_UNEXPECTED;
    if (!objects || !objects[0]) return E_POINTER;
    IFxParams* fx = nullptr;
    HRESULT hr = objects[0]->QueryInterface(IID_IFxParams, reinterpret_cast<void**>(&fx));
    if (fx_) fx_->Release();
    fx_ = SUCCEEDED(hr) ? fx : nullptr;
    return hr;
  }
  STDMETHODIMP Show(UINT cmd) override {
    if (dialog_.m_hWnd) dialog_.ShowWindow(static_cast<int>(cmd));
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    if (!rect) return E_POINTER;
    if (dialog_.m_hWnd) dialog_.MoveWindow(rect);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
  STDMETHODIMP Apply() override {
    if (!fx_ || !dialog_.m_hWnd) return S_OK;  // nothing shown, nothing to write
    EffectParamBlock current;
    HRESULT hr = fx_->GetAll(&current);
    if (FAILED(hr)) return hr;
    EffectParamBlock wanted = current;
    if (Typed()) wanted.values[0] = TypeCodeOf(info_, SelectedType());
    for (const Bound& b : controls_) wanted.values[b.param + 1] = b.control->GetValue();
    if (wanted.values[0] != current.values[0]) {
      hr = fx_->SetAll(&wanted);  // another type: the whole set at once
      if (FAILED(hr)) return hr;
    } else {
      for (LONG i = 0; i < 16; ++i) {
        if (wanted.values[i + 1] == current.values[i + 1]) continue;
        hr = fx_->SetOne(i, wanted.values[i + 1]);
        if (FAILED(hr)) return hr;  // the page stays dirty: the effect did not take it
      }
    }
    SetDirty(false, false);
    return S_OK;
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    if (!msg || !dialog_.m_hWnd) return S_FALSE;
    return dialog_.PreTranslateMessage(msg) ? S_OK : S_FALSE;
  }

  // The dialog's side.
  void OnInit() {
    if (!fx_) return;
    if (Typed() && types_.Attach(::GetDlgItem(dialog_.m_hWnd, static_cast<int>(kTypeComboId))))
      for (int i = 0; i < layout_.typeCount; ++i) types_.AddString(layout_.typeNames[i]);
    RefreshAll();
    fx_->SetOne(-1, reinterpret_cast<LONG_PTR>(dialog_.m_hWnd));
  }
  bool OnControlMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    for (const Bound& b : controls_) {
      if (b.control->OnMessage(message, wParam, lParam)) {
        handled = true;
        break;
      }
    }
    bool restored = false;
    if (message == WM_COMMAND && LOWORD(wParam) == kRestorePresetId && HIWORD(wParam) == BN_CLICKED) {
      RestorePreset();
      restored = true;
    }
    if (Typed() && message == WM_COMMAND && types_.m_hWnd && reinterpret_cast<HWND>(lParam) == types_.m_hWnd &&
        HIWORD(wParam) == CBN_SELCHANGE) {
      SelectType(SelectedType());  // a new type loads its preset at once
      RestorePreset();
      restored = true;
    }
    // A typed page stays modified after loading a preset, as after any change.
    if (handled || (restored && Typed())) SetDirty(true, true);
    return handled || restored;
  }
  // Values of the effect's block posted by the effect: element, value; -1 for all.
  void OnBlockValue(WPARAM which, LPARAM value) {
    if (!fx_ || !Typed()) return;
    const auto element = static_cast<LONG_PTR>(which);
    if (element == -1) {
      RefreshAll();
    } else if (element == 0) {
      const uint32_t index = PresetIndexOf(info_, static_cast<int32_t>(value));
      if (index != preset_) {
        SelectType(index);
        RestorePreset();
      }
    } else if (element >= 1 && element <= 16) {
      if (FxValueControl* c = ControlOf(static_cast<int>(element) - 1)) c->SetValue(static_cast<int>(value));
    }
  }
  void OnEffectChanged(WPARAM which, LPARAM value) {
    if (!fx_) return;
    if (which == static_cast<WPARAM>(-1)) {
      RefreshAll();
      SetDirty(false, false);
      return;
    }
    for (uint32_t k = 0; k < info_.paramCount; ++k) {
      if (info_.map[k].dmoIndex != which || info_.map[k].blockIndex == 0) continue;
      if (FxValueControl* c = ControlOf(info_.map[k].blockIndex - 1)) c->SetValue(static_cast<int>(value));
    }
  }
  void OnDestroy() {
    if (fx_) fx_->SetOne(-1, 0);
    for (const Bound& b : controls_) b.control->Unbind();
    if (types_.m_hWnd) types_.Detach();
  }
  bool OnEnter(HWND edit) {
    for (const Bound& b : controls_) {
      if (b.control->Edit() != edit) continue;
      b.control->ApplyText();
      dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(edit), EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
      return true;
    }
    return false;
  }

 private:
  struct Bound {
    std::unique_ptr<FxValueControl> control;
    int param;
  };

  bool Typed() const { return layout_.typeNames != nullptr; }
  // The type shown: combo box selection and labels follow the stored preset position.
  void SelectType(uint32_t index) {
    preset_ = index;
    if (types_.m_hWnd) types_.SetCurSel(static_cast<int>(index));
    for (int i = 0; i < layout_.labelCount; ++i) dialog_.SetDlgItemText(static_cast<int>(kFirstLabelId) + i, layout_.labels[i]);
  }
  // The combo box's choice; a single-type page has no combo box and keeps its one type.
  uint32_t SelectedType() const {
    return types_.m_hWnd ? static_cast<uint32_t>(std::max(types_.GetCurSel(), 0)) : preset_;
  }
  FxValueControl* ControlOf(int param) {
    for (const Bound& b : controls_)
      if (b.param == param) return b.control.get();
    return nullptr;
  }
  void SetDirty(bool dirty, bool tell) {
    if (dirty_ == dirty) return;
    dirty_ = dirty;
    if (tell && site_) site_->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE : 0);
  }
  void ShowBlock(const EffectParamBlock& block) {
    for (const Bound& b : controls_) b.control->SetValue(block.values[b.param + 1]);
  }
  // Reads the effect's block and shows it: preset position, labels, every control.
  void RefreshAll() {
    EffectParamBlock block;
    if (FAILED(fx_->GetAll(&block))) return;
    SelectType(PresetIndexOf(info_, block.values[0]));
    for (int i = 0; i < layout_.tableCount; ++i) {
      const TableControlDesc& d = layout_.tables[i];
      int lo, hi;
      PageControlRange(info_, d, &lo, &hi);
      controls_[i].control->Bind(::GetDlgItem(dialog_.m_hWnd, static_cast<int>(d.slider)),
                                 ::GetDlgItem(dialog_.m_hWnd, static_cast<int>(d.edit)), lo, hi, d.showText);
      if (d.readOnly) controls_[i].control->SetEditable(false);
    }
    for (int i = 0; i < layout_.floatCount; ++i) {
      const FloatControlDesc& d = layout_.floats[i];
      int lo, hi;
      PageControlRange(info_, d, &lo, &hi);
      controls_[layout_.tableCount + i].control->Bind(::GetDlgItem(dialog_.m_hWnd, static_cast<int>(d.slider)),
                                                      ::GetDlgItem(dialog_.m_hWnd, static_cast<int>(d.edit)), lo, hi,
                                                      d.showText);
      if (d.readOnly) controls_[layout_.tableCount + i].control->SetEditable(false);
    }
    ShowBlock(block);
  }
  void RestorePreset() {
    if (!fx_ || preset_ >= info_.presetCount) return;
    const EffectParamBlock& preset = info_.presets[preset_];
    if (FAILED(fx_->SetAll(&preset))) return;
    SetDirty(false, false);
    ShowBlock(preset);
  }

  const EffectInfo& info_;
  const EffectPageLayout& layout_;
  PageDialog dialog_;
  CComboBox types_;
  std::vector<Bound> controls_;
  IFxParams* fx_ = nullptr;
  IPropertyPageSite* site_ = nullptr;
  bool dirty_ = false;
  uint32_t preset_ = 0;
};

BOOL PageDialog::OnInitDialog() {
  page_->OnInit();
  return TRUE;
}

LRESULT PageDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      page_->OnControlMessage(message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      if (page_->OnControlMessage(message, wParam, lParam)) return 0;
      break;
    case WM_FX_DMO_PARAM:
      page_->OnEffectChanged(wParam, lParam);
      return 0;
    case WM_FX_BLOCK_VALUE:
      page_->OnBlockValue(wParam, lParam);
      return 0;
    case WM_DESTROY:
      page_->OnDestroy();
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL PageDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && page_->OnEnter(pMsg->hwnd)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

}  // namespace

HRESULT CreateEffectPage(const EffectInfo& info, const EffectPageLayout& layout, IUnknown* outer, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The effect object of this deliverable posts its notifications through the window layer.
  SetPagePoster(&::PostMessage);
  auto* page = new (std::nothrow) EffectPropertyPage(info, layout);
  if (!page) return E_OUTOFMEMORY;
  page->AddRef();
  HRESULT hr = page->QueryInterface(riid, ppv);
  page->Release();
  return hr;
}

}  // namespace zep::fx
