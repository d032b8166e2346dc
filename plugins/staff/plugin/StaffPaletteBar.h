// The staff window's note palette bar: a dockable bar holding the registered staff palette
// component, passing the page's requests to it and its calls back to the page. Without a
// component the accessors answer the page's defaults.
#pragma once

#include "framework/doc/PlugSysDoc.h"
#include "framework/ui/PaletteBar.h"
#include "interfaces/StaffPalette.h"

class CMPStaffPropPage;

namespace zep::staff {

class CNotePaletteBar : public CPaletteToolBar {
 public:
  explicit CNotePaletteBar(CPlugSysDoc* document) : m_document(document) {}
  ~CNotePaletteBar() override;
  void SetOwnerPage(CMPStaffPropPage* page) { m_page = page; }

  // Forwarded to the component (a created one).
  HRESULT GetInputSetting(StaffInputSetting* setting) { return m_palette->GetInputSetting(setting); }
  HRESULT SetInputSetting(const StaffInputSetting& setting) { return m_palette->SetInputSetting(&setting); }
  HRESULT GetDrumInputSetting(StaffInputSetting* setting) { return m_palette->GetDrumInputSetting(setting); }
  HRESULT SetDrumInputSetting(const StaffInputSetting& setting) { return m_palette->SetDrumInputSetting(&setting); }
  HRESULT GetNoteSetting(StaffNoteSetting* setting) { return m_palette->GetNoteSetting(setting); }
  HRESULT GetPair(int* first, int* second) { return m_palette->GetPair(first, second); }
  HRESULT GetObject(void** object) { return m_palette->GetObject(object); }
  // 0 without a component.
  int GetPage();
  int SetPage(int page);
  BOOL SetDynamics(int index);
  // 1 when there is no component or it does not answer.
  int GetHideWithFrame();
  // Nothing without the second interface.
  void SetTuplet(int index);
  bool HasPalette() const { return m_palette != nullptr; }
  bool HasTuplets() const { return m_palette2 != nullptr; }

  void OnBarFloated() override;
  void OnBarDocked() override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  void FocusOwner() override;
  DECLARE_MESSAGE_MAP()

 private:
  // The bar's callback interface; its counts are the bar's, which outlives the component.
  class Site final : public IStaffPaletteSite {
   public:
    explicit Site(CNotePaletteBar* bar) : m_bar(bar) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GridChanged(int length, int group) override;
    STDMETHODIMP DockRequest() override;
    STDMETHODIMP SettingChanged() override;

   private:
    CNotePaletteBar* m_bar;
  };

  IStaffPaletteControl* m_control = nullptr;
  IStaffPalette* m_palette = nullptr;
  CPlugSysDoc* m_document;
  CMPStaffPropPage* m_page = nullptr;
  IStaffPalette2* m_palette2 = nullptr;
  Site m_site{this};
};

}  // namespace zep::staff
