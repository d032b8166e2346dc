/*
 * Connects the frame's block area interface to the track view. Settings go to both the base class
 * and the view, while tool and grid are read from the view's roll when there is one and from the
 * base class otherwise. A null m_view is allowed throughout.
 */
#include "main/shell/TrackWindowArea.h"

#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/Frame.h"

// The roll's grid can differ from the base class's copy, so it is copied over before each
// calculation. The qualified call skips this class's SetGridValue and leaves the view alone.
int CTrackWindowArea::GridStep(CBrevanoDoc* song, int tick) {
  // The frame's grid arithmetic over the view's own grid value.
  CFrameBlockArea::SetGridValue(GetGridValue());
  return CFrameBlockArea::GridStep(song, tick);
}

int CTrackWindowArea::SnapToGrid(CBrevanoDoc* song, int tick) {
  CFrameBlockArea::SetGridValue(GetGridValue());
  return CFrameBlockArea::SnapToGrid(song, tick);
}

int CTrackWindowArea::GetTool() const {
  CTrkBlkRoll* roll = m_view ? m_view->GetRoll() : nullptr;
  return roll ? roll->GetTool() : CFrameBlockArea::GetTool();
}

void CTrackWindowArea::SetTool(int tool) {
  CFrameBlockArea::SetTool(tool);
  if (m_view) m_view->SelectTool(tool);
}

void CTrackWindowArea::Zoom(int button) {
  CFrameBlockArea::Zoom(button);
  // The base class gets every button, the view only 102 to 105 and only when enabled: 102 and 103
  // zoom horizontally, 104 and 105 vertically.
  if (!m_view || button < 102 || button > 105 || !m_view->IsButtonEnabled(static_cast<UINT>(button))) return;
  if (button < 104) m_view->ZoomHorizontally(button == 102);
  else m_view->ZoomVertically(button == 104);
}

void CTrackWindowArea::RefreshWaves() {
  if (CTrkBlkRoll* roll = m_view ? m_view->GetRoll() : nullptr) roll->RebuildPeakCaches();
}

WORD CTrackWindowArea::GetGridValue() const {
  CTrkBlkRoll* roll = m_view ? m_view->GetRoll() : nullptr;
  return roll ? roll->m_grid : CFrameBlockArea::GetGridValue();
}

void CTrackWindowArea::SetGridValue(WORD value) {
  CFrameBlockArea::SetGridValue(value);
  if (m_view) m_view->SetGrid(value);
}

BOOL CTrackWindowArea::ImportAudioAt(const std::vector<std::string>& files, POINT frameClientPoint) {
  CTrkBlkRoll* roll = m_view ? m_view->GetRoll() : nullptr;
  if (!roll || !roll->m_hWnd || files.empty()) return FALSE;
  CWnd* frame = m_view->GetParentFrame();
  CPoint point(frameClientPoint);
  if (frame) frame->ClientToScreen(&point);
  // The point goes from frame client to screen to roll client coordinates.
  roll->ScreenToClient(&point);
  CTrkParamView* rows = m_view->GetParamView();
  // Rows are looked up by scrolled position: y 40 with a scroll origin of 300 asks for row
  // position 340. A point on no track imports nothing.
  POSITION track = rows ? rows->Tree().TrackAtY(point.y + roll->GetScrollOrigin().y) : nullptr;
  if (!track) return FALSE;
  return m_view->ImportAudio(files, roll->Snap(roll->TickAtClientX(point.x)), track);
}

void CTrackWindowArea::SetBackgroundColour(COLORREF colour) {
  CFrameBlockArea::SetBackgroundColour(colour);
  if (CTrkBlkRoll* roll = m_view ? m_view->GetRoll() : nullptr) roll->SetBackgroundColor(colour);
}
