// The registered note palette inside a bar: made from the class the registry names (the first
// subkey of kNotePaletteKey), attached to the bar's window with the bar's host and let go with
// the bar. The main frame's palette bar and the editors' bars each hold one.
#pragma once

#include "interfaces/NotePalette.h"
#include "platform/afx/ui/Wnd.h"

class CNotePaletteComponent {
 public:
  // How the component is made (COM creation unless a test puts another).
  using Factory = HRESULT (*)(const CLSID& clsid, REFIID iid, void** out);

  CNotePaletteComponent() = default;
  ~CNotePaletteComponent() { Release(); }
  CNotePaletteComponent(const CNotePaletteComponent&) = delete;
  CNotePaletteComponent& operator=(const CNotePaletteComponent&) = delete;

  // FALSE, holding nothing, when no palette is registered or it cannot be made, attached to the
  // window or viewed.
  BOOL Connect(INotePaletteHost* host, HWND window, Factory create = nullptr);
  void Release();
  INotePaletteView* View() const { return m_view; }

  HRESULT GetState(NotePaletteState* state) const { return m_view ? m_view->GetState(state) : E_FAIL; }
  HRESULT SetState(const NotePaletteState& state) const { return m_view ? m_view->SetState(&state) : E_FAIL; }
  HRESULT SetDynamics(int dynamics) const { return m_view ? m_view->SetDynamics(dynamics) : E_FAIL; }
  void OnFloated() const {
    if (m_view) m_view->OnFloated();
  }
  void OnDocked(DWORD barStyle) const {
    if (m_view) m_view->OnDocked(barStyle);
  }
  // The size the palette asks for in a layout mode; 0 x 0 without one.
  CSize LayoutSize(DWORD mode) const;

 private:
  INotePalette* m_palette = nullptr;
  INotePaletteView* m_view = nullptr;
};
