// The piano roll's note palette bar: a dockable bar holding the registered palette component,
// passing the frame's requests to it and its calls back to the frame. The drum editor's frame
// has the same bar.
#pragma once

#include "framework/ui/NotePaletteComponent.h"
#include "framework/ui/PaletteBar.h"
#include "interfaces/NotePalette.h"

namespace zep::piano {

// What the bar asks of the frame that owns it.
class PaletteBarOwner {
 public:
  virtual ~PaletteBarOwner() = default;
  virtual CFrameWnd* PaletteFrame() = 0;
  // The palette asks to be docked.
  virtual void DockPaletteBar() = 0;
  // The user changed the palette.
  virtual void BroadcastPalette() = 0;
  virtual void SetGridFromPalette(int length, int group) = 0;
};

class CNotePaletteBar : public CPaletteToolBar {
 public:
  CNotePaletteBar() = default;
  ~CNotePaletteBar() override;
  // The bar's window in the owner's frame and the component inside it; FALSE (and no window)
  // when no palette is registered or the component refuses to be attached or shown.
  BOOL Create(PaletteBarOwner* owner, UINT id);

  HRESULT GetState(NotePaletteState* state) { return m_component.GetState(state); }
  HRESULT SetState(const NotePaletteState& state) { return m_component.SetState(state); }
  HRESULT SetVelocityStep(int step) { return m_component.SetDynamics(step); }
  // Whether the floating palette follows the frame's activation (TRUE without a component).
  BOOL FollowsActivation();
  bool HasComponent() const { return m_component.View() != nullptr; }

  void OnBarFloated() override;
  void OnBarDocked() override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  void FocusOwner() override;
  DECLARE_MESSAGE_MAP()

 private:
  // The parts the component calls; their counts are the bar's, which outlives the component.
  class Host final : public INotePaletteHost, public INotePaletteHost2 {
   public:
    explicit Host(CNotePaletteBar* bar) : m_bar(bar) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP HideRequest() override;
    STDMETHODIMP StateChanged(int flag) override;
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP SetGrid(int length, int group) override;

   private:
    CNotePaletteBar* m_bar;
  };

  CNotePaletteComponent m_component;
  PaletteBarOwner* m_owner = nullptr;
  Host m_host{this};
};

}  // namespace zep::piano
