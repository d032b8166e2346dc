// The staff palette component: nine pages inside the staff window's palette bar, chosen on a
// strip of page buttons. Page 0 holds the note input cells (note values, dot, tuplet, dynamics,
// gate), page 8 the same cells for percussion notes with the percussion items under them; pages
// 1 to 7 pick what a pen click enters besides notes: grace notes, note commands and groupings
// (1), score marks by kind (2 to 6) and conductor marks (7). A change
// of either input setting is told to the bar (SettingChanged); a double click on a note value
// sets the staff window's grid (GridChanged).
#pragma once

#include <vector>

#include "interfaces/StaffPalette.h"
#include "plugins/notepalette/NotePalette.h"

namespace zep::notepalette {

// {3E8A6F52-0B7D-4C19-A2E4-7F15C93D0B68}
inline constexpr CLSID kStaffPaletteClass = {0x3E8A6F52, 0x0B7D, 0x4C19, {0xA2, 0xE4, 0x7F, 0x15, 0xC9, 0x3D, 0x0B, 0x68}};

// The cells' state of an input setting and back (the add-note byte stays the setting's).
NotePaletteState CellsState(const StaffInputSetting& setting);
StaffInputSetting InputOfCells(const NotePaletteState& state, BYTE addNote);

// A tool page's cells: what each enters.
struct ToolCell {
  StaffNoteSetting setting;
  CRect rect;
};
std::vector<ToolCell> ToolCells(int page);

class CStaffPaletteComponent;

// The palette's window: the page strip, then the cells of the page shown.
class CStaffPaletteWnd : public CWnd {
 public:
  explicit CStaffPaletteWnd(CStaffPaletteComponent* owner);
  BOOL CreateIn(HWND parent);
  void ShowPage();
  CSize Extent() const;
  CPaletteWnd m_cells;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CStaffPaletteComponent* m_owner;
  CFont m_font;
};

class CStaffPaletteComponent final : public zep::com::Object<IStaffPaletteControl, IStaffPalette, IStaffPalette2>,
                                     public PaletteCellsOwner {
 public:
  CStaffPaletteComponent();
  ~CStaffPaletteComponent() override;

  STDMETHODIMP Attach(IUnknown* site, HWND barWindow) override;
  STDMETHODIMP Detach() override;
  STDMETHODIMP Shown() override;
  STDMETHODIMP SetBarStyle(DWORD style) override;
  STDMETHODIMP GetInputSetting(StaffInputSetting* setting) override;
  STDMETHODIMP SetInputSetting(const StaffInputSetting* setting) override;
  STDMETHODIMP CalcSize(DWORD mode, SIZE* size) override;
  STDMETHODIMP SetPage(int page) override;
  STDMETHODIMP GetPage(int* page) override;
  STDMETHODIMP GetNoteSetting(StaffNoteSetting* setting) override;
  STDMETHODIMP GetPair(int* first, int* second) override;
  STDMETHODIMP SetDynamics(int index) override;
  STDMETHODIMP Reserved1() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved2() override { return E_NOTIMPL; }
  STDMETHODIMP GetDrumInputSetting(StaffInputSetting* setting) override;
  STDMETHODIMP GetObject(void** object) override;
  STDMETHODIMP GetHideWithFrame(int* hide) override;
  STDMETHODIMP SetDrumInputSetting(const StaffInputSetting* setting) override;
  STDMETHODIMP SetTuplet(int index) override;

  // The cells of page 0 or 8.
  const NotePaletteState& State() const override { return m_page == kStaffPalettePercussionPage ? m_drumCells : m_cells; }
  void Change(const NotePaletteState& state) override;
  void AskGrid(int note, int tuplet) override;
  void ChoosePage(int page);
  void ChooseTool(const StaffNoteSetting& setting);
  int Page() const { return m_page; }
  const StaffNoteSetting& Tool() const { return m_tool; }

 private:
  void TellChanged();
  NotePaletteState m_cells, m_drumCells;
  BYTE m_addNote = 255;
  int m_page = 0;
  StaffNoteSetting m_tool;
  IStaffPaletteSite* m_site = nullptr;
  CStaffPaletteWnd m_window{this};
};

HRESULT CreateStaffPalette(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace zep::notepalette
