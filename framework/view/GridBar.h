// The editor's grid setting on its channel toolbar: a grid-length combo (whole to sixty-fourth,
// entry 7 off) and a tuplet combo (plain, dotted, tuplets). The value is length + 7 * group,
// bit 15 set when the grid is off with the length and group kept below it.
#pragma once

#include "framework/ui/EditorBars.h"
#include "framework/ui/ImageCombo.h"

inline constexpr WORD kGridOff = 0x8000;

class CGridBar : public CToolTipToolBar {
 public:
  BOOL CreateCombos(UINT lengthId, UINT tupletId);
  void SetGrid(WORD value);
  WORD GetGrid();
  void GridUp();
  void GridDown();
  void TupletGridUp();
  void TupletGridDown();

  WORD m_grid = 3;
  CImageCombo m_length;
  CImageCombo m_tuplet;

 private:
  // Selects entry index of combo and tells the frame as a user's choice would.
  void Step(CImageCombo& combo, int index);
};
