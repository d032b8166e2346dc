// The mixer's two panes: sixteen channel strips of the current port and the master section.
// Both draw their controls themselves (program display, five assignable knobs and pan,
// mute and solo, the fader with its level meter) and hand every change to the document as a
// parameter word; they redraw when the document posts that values changed.
#pragma once

#include <vector>

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixCtl.h"
#include "plugins/partblend/ui/RollView.h"

// Where a strip's parts lie, in pixels from the strip's top left.
namespace mixlayout {
inline constexpr int kStripWidth = 53, kMasterWidth = 100;
inline constexpr int kKnobTop = 38, kKnobStep = 34, kKnobRadius = 12, kKnobs = 6;  // five knobs, then pan
inline constexpr int kMuteTop = 246, kSoloTop = 264, kButtonHeight = 16;
inline constexpr int kFaderTop = 288, kFaderHeight = 127, kThumbHeight = 10;
// The master fader's window: its track and thumb pictures (22 wide, the thumb's centre on
// kFaderTop for 127), centred in the master section.
inline constexpr int kMasterFaderWidth = 22, kMasterFaderLeft = 50 - kMasterFaderWidth / 2;
inline constexpr int kMasterFaderTop = kFaderTop - kThumbHeight / 2;
// A strip's fader window, as wide as the master's, centred in the strip.
inline constexpr int kFaderWidth = kMasterFaderWidth, kFaderLeft = kStripWidth / 2 - kFaderWidth / 2,
                     kFaderWindowTop = kMasterFaderTop;
inline constexpr int kMasterButtonLeft = 8, kMasterButtonWidth = 84;
// A strip's MUTE and SOLO windows lie this far inside its edges.
inline constexpr int kStripButtonInset = 6;
// A knob's window: its pictures' size, and the centre it turns around, in the window.
inline constexpr int kKnobWidth = 26, kKnobHeight = 25, kKnobLeft = kStripWidth / 2 - 13;
inline constexpr POINT kKnobCentre = {13, 12};
// A strip's level meter beside its fader: 32 levels of 3 rows up to the fader's lowest value.
// A strip's program display.
inline constexpr RECT kProgramRect = {1, 18, kStripWidth - 1, 32};
inline constexpr int kMeterLeft = kStripWidth - 8, kMeterWidth = 4, kMeterHeight = 96,
                     kMeterTop = kFaderTop + kFaderHeight - kMeterHeight;
// The height the panes draw: the fader, its value and a margin below.
inline constexpr int kCanvasHeight = kFaderTop + kFaderHeight + 32;
// The value a fader shows at a y inside its track, and the other way round: the thumb's centre
// travels the track's height, a pixel a value.
inline int FaderValue(int y) {
  return mixcontrols::FaderValueFromPoint(y - kFaderTop + kThumbHeight / 2, kThumbHeight, kFaderHeight, 127);
}
inline int FaderY(int value) { return kFaderTop + mixcontrols::FaderThumbPosition(value, kFaderHeight, 127); }
// The master section's entry k (0..4: the set's five names; 5 the pan row's), in the pane.
inline RECT MasterEntryRect(int k) {
  static constexpr RECT kEntries[6] = {{19, 36, 86, 46},   {20, 70, 87, 80},   {19, 105, 86, 115},
                                       {19, 140, 86, 150}, {19, 175, 86, 185}, {19, 210, 86, 220}};
  return kEntries[k < 0 ? 0 : k > 5 ? 5 : k];
}
}  // namespace mixlayout

class CMixPane : public CRollView {
 public:
  // The master section's controls, as the status line and the window name them.
  static constexpr int kMasterFaderId = 5350, kMasterMuteId = 5332, kMasterSoloId = 5333;
  BOOL Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, BOOL master, UINT id = 0);
  void ReadValues();
  // The arrow and step commands, for the channel pane's current control; FALSE when not taken.
  BOOL Navigate(UINT command);
  // What the status line says of a control (its identifier; the master's fader 5350, its MUTE
  // 5332 and SOLO 5333): its name and value, empty for any other.
  CString StatusText(int id) const;
  int CurrentControl() const override { return m_current; }
  MIXSTRIP m_strips[16] = {};
  MIXMASTER m_master{};
  // What the meters show (0..32), falling after each note.
  int m_meters[16] = {};
  BOOL m_isMaster = FALSE;
  // The control the keys act on (an identifier of the channel pane's grid, 0 for none) and the
  // strip it lies in, drawn selected.
  int m_current = 0;
  int m_selected = -1;
  // The channel pane scrolls sideways when its strips do not fit; both panes scroll up and
  // down when they are lower than their controls.
  mixcontrols::ScrollAxis m_scroll, m_vscroll;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  // On a strip's program display: the channel's voice in the "Packed Voice" dialog.
  void EditVoice(int channel);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  // The vertical bar is the splitter's, shared by both panes.
  CScrollBar* GetScrollBarCtrl(int bar) const override;
  afx_msg LRESULT OnRefresh(WPARAM changed, LPARAM);
  afx_msg LRESULT OnTrackChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnPortsChanged(WPARAM, LPARAM);
  // The master section's controls: their new values and the focus they get; the current one.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg LRESULT OnCurrentControl(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  enum class Part { None, Knob, Fader, Mute, Solo, SetName, Program };
  // The part under a point and its strip (channel) and knob.
  Part HitTest(CPoint point, int* channel, int* knob) const;
  void Send(int channel, int number, int value);
  // A channel control's identifier and back.
  static int ControlId(Part part, int channel, int knob);
  static Part PartOf(int id, int* channel, int* knob);
  void MakeCurrent(int id);
  // The control's text on the status line of the mixer's window.
  void ShowStatus(int id);
  void ScrollTo(int position);
  void ScrollToVert(int position);
  // A point of the window on the panes' canvas (the vertical scroll added).
  CPoint Canvas(CPoint p) const { return CPoint(p.x, p.y + m_vscroll.position); }
  // Sends a MUTE or SOLO value when the channel (the port) has a MIDI track there; otherwise the
  // button stays off.
  void SendButton(Part part, int channel, int value);
  void DrawStrip(CDC& dc, int channel, int left);
  void DrawMaster(CDC& dc);
  // The control window of an identifier (the master's ALL MUTE, ALL SOLO and fader, a strip's
  // MUTE and SOLO; null for another), and the windows placed at their rectangles less the scroll.
  CBaseCtl* Control(int id);
  void PlaceControls();
  // A strip's control windows show the strip's values.
  void ShowStripValues(int channel);
  void ChooseSet(CPoint point);
  void EditSet();
  void DeleteSets();

  IPartBlendDoc* m_document = nullptr;
  MIXSETREC m_set{};
  CString m_knobNames[5];
  CString m_setName;
  // The master section: ALL MUTE, ALL SOLO and the master fader.
  CBtnCtl m_allMute, m_allSolo;
  CSldCtl m_masterFader;
  // The strips' MUTE, SOLO and fader.
  CBtnCtl m_mutes[16], m_solos[16];
  CSldCtl m_faders[16];
  // The strips' five assignable knobs and pan knob, by row.
  CRndCtl m_knobs[mixlayout::kKnobs][16];
  CMeterWnd m_meterWnds[16];
  CPCWnd m_programs[16];
};
