// The floating bar that holds the note palette during step recording. Its content is the
// registered palette component (interfaces/NotePalette.h); the bar is the component's host.
#pragma once

#include <functional>

#include "framework/ui/DockingBars.h"
#include "framework/ui/NotePaletteComponent.h"
#include "interfaces/NotePalette.h"

class CNotePaletteBar : public CTbToolBar {
 public:
  // How components are made (COM creation unless a test puts another).
  using Factory = CNotePaletteComponent::Factory;
  static void SetFactory(Factory factory);

  CNotePaletteBar();
  ~CNotePaletteBar() override;
  // Creates the bar's window in `owner` and the registered component in it; FALSE (and no window)
  // when none is registered or it cannot be made, attached or viewed.
  BOOL Create(CFrameWnd* owner, UINT id);
  // The owner reads the palette and tells the plug-ins when the user changed it.
  void OnStateChanged(std::function<void()> handler) { m_stateChanged = std::move(handler); }

  HRESULT GetState(NotePaletteState* state) { return m_component.GetState(state); }
  HRESULT SetState(const NotePaletteState& state) { return m_component.SetState(state); }
  HRESULT SetDynamics(int dynamics) { return m_component.SetDynamics(dynamics); }
  CFrameWnd* GetOwnerFrame() const { return m_owner; }

  void OnBarFloated() override;
  void OnBarDocked() override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

 private:
  class Host final : public INotePaletteHost {
   public:
    explicit Host(CNotePaletteBar* bar) : m_bar(bar) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP HideRequest() override;
    STDMETHODIMP StateChanged(int flag) override;
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }

   private:
    CNotePaletteBar* m_bar;
  };
  CNotePaletteComponent m_component;
  CFrameWnd* m_owner = nullptr;
  Host m_host{this};
  std::function<void()> m_stateChanged;
};
