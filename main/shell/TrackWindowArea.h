// The block area the main frame's commands reach once the track window fills the splitter: tool,
// zoom, grid, background colour, scroll lock and dropped audio go to the track window's block
// view; the settings it has no word for stay with the frame's own copy.
#pragma once

#include "main/shell/FrameCommands.h"

class CTrkBlkView;

class CTrackWindowArea : public CFrameBlockArea {
 public:
  void Attach(CTrkBlkView* view) { m_view = view; }
  CTrkBlkView* GetView() const { return m_view; }

  int GridStep(CBrevanoDoc* song, int tick) override;
  int SnapToGrid(CBrevanoDoc* song, int tick) override;
  int GetTool() const override;
  void SetTool(int tool) override;
  void Zoom(int button) override;
  void RefreshWaves() override;
  WORD GetGridValue() const override;
  void SetGridValue(WORD value) override;
  BOOL ImportAudioAt(const std::vector<std::string>& files, POINT frameClientPoint) override;
  void SetBackgroundColour(COLORREF colour) override;

 private:
  CTrkBlkView* m_view = nullptr;
};
