// The note palette component: a row of cells inside the bar that holds it (note values, dot,
// tuplet, the eight dynamics, gate), the state the cells show, and the calls of INotePalette and
// INotePaletteView. A change the user makes is reported to the bar (StateChanged 0); a double
// click on a note value asks an editor's bar for that grid (INotePaletteHost2).
#pragma once

#include <vector>

#include "interfaces/NotePalette.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Module.h"

namespace zep::notepalette {

// {6C0B7E21-3F4D-4A8E-9B51-2D7A0C4E91F3}
inline constexpr CLSID kNotePaletteClass = {0x6C0B7E21, 0x3F4D, 0x4A8E, {0x9B, 0x51, 0x2D, 0x7A, 0x0C, 0x4E, 0x91, 0xF3}};

// The velocity each dynamics step gives (ppp ... fff).
int VelocityOfDynamics(int dynamics);

// One cell of the palette and what a click on it does.
enum class CellKind { Note, Dot, Tuplet, Dynamics, Gate };
struct PaletteCell {
  CellKind kind;
  int value;  // the note value or dynamics step
  CRect rect;
};
// The cells laid out in a row, or in a column for a vertical bar.
std::vector<PaletteCell> LayOutCells(bool vertical);
CSize LayoutExtent(bool vertical);
// The state after a click on a cell (right: the tuplet and gate step back).
NotePaletteState Clicked(NotePaletteState state, const PaletteCell& cell, bool right);

// What the cells show and whom a click tells: the note palette, or a page of the staff palette.
class PaletteCellsOwner {
 public:
  virtual ~PaletteCellsOwner() = default;
  virtual const NotePaletteState& State() const = 0;
  // The user's change: kept, shown and told to the bar.
  virtual void Change(const NotePaletteState& state) = 0;
  virtual void AskGrid(int note, int tuplet) = 0;
};

class CPaletteWnd : public CWnd {
 public:
  explicit CPaletteWnd(PaletteCellsOwner* owner) : m_owner(owner) {}
  BOOL CreateIn(HWND parent);
  void Relayout(bool vertical);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  const PaletteCell* CellAt(CPoint point) const;
  void Press(CPoint point, bool right);
  PaletteCellsOwner* m_owner;
  std::vector<PaletteCell> m_cells = LayOutCells(false);
  bool m_vertical = false;
  CFont m_font;
};

class CNotePaletteComponent final : public zep::com::Object<INotePalette, INotePaletteView>, public PaletteCellsOwner {
 public:
  CNotePaletteComponent();
  ~CNotePaletteComponent() override;

  STDMETHODIMP Attach(IUnknown* bar, HWND window) override;
  STDMETHODIMP Detach() override;
  STDMETHODIMP OnFloated() override;
  STDMETHODIMP OnDocked(DWORD barStyle) override;
  STDMETHODIMP GetState(NotePaletteState* state) override;
  STDMETHODIMP SetState(const NotePaletteState* state) override;
  STDMETHODIMP GetLayoutSize(DWORD mode, SIZE* size) override;
  STDMETHODIMP SetDynamics(int dynamics) override;
  STDMETHODIMP GetAutoHide(BOOL* follows) override;

  const NotePaletteState& State() const override { return m_state; }
  void Change(const NotePaletteState& state) override;
  void AskGrid(int note, int tuplet) override;

 private:
  void ReleaseHosts();
  NotePaletteState m_state;
  INotePaletteHost* m_host = nullptr;
  INotePaletteHost2* m_host2 = nullptr;
  CPaletteWnd m_window{this};
};

HRESULT CreateNotePalette(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace zep::notepalette
