// The mixer's two panes: sixteen channel strips of the current port and the master section.
// Every control is a window of its own (program display, five assignable knobs and pan, mute and
// solo, the fader with its level meter; the master's MUTE, SOLO, fader and set menu
// button); the panes hand every change to the document as a parameter word and show the
// document's values again when it posts that they changed.
#pragma once

#include <vector>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixCtl.h"
#include "plugins/partblend/ui/MixLayout.h"
#include "plugins/partblend/ui/RollView.h"

// The channel pane: the strips of the port's sixteen channels.
class CPartBlendChView : public CRollView {
 public:
  BOOL Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, UINT id = 0);
  void ReadValues();
  // What the status line says of a strip control (its identifier): its name and value, empty
  // for any other.
  CString StatusText(int id) const override;
  CBaseCtl* Control(int id) override;
  void UpdateScrollRanges(int cx, int cy) override;
  // Sideways so that the selected strip is shown whole.
  void ScrollIntoViewHorz(CWnd* control) override;
  // A strip (-1: the selected one) takes or loses the selected look, its knobs and fader with it;
  // with redraw its part of the pane is drawn again.
  void SelectStrip(int strip, BOOL on, BOOL redraw);
  MIXSTRIP m_strips[16] = {};
  // What the meters show (0..32), falling after each note.
  int m_meters[16] = {};
  // The strip the current control lies in, drawn selected.
  int m_selected = -1;

 protected:
  void DrawContent(CDC& dc) override;
  // On a strip's program display: the channel's voice in the "Packed Voice" dialog.
  void EditVoice(int channel);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg LRESULT OnRefresh(WPARAM changed, LPARAM);
  afx_msg LRESULT OnTrackChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnPortsChanged(WPARAM, LPARAM);
  // The controls' new values and the focus they get.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PlaceControls() override;
  DECLARE_MESSAGE_MAP()

 private:
  enum class Part { None, Knob, Fader, Mute, Solo, Program };
  void Send(int channel, int number, int value);
  // A channel control's identifier and back.
  static int ControlId(Part part, int channel, int knob);
  static Part PartOf(int id, int* channel, int* knob);
  void MakeCurrent(int id);
  // Sends a MUTE or SOLO value when the channel has a MIDI track on the port; otherwise the
  // button stays off.
  void SendButton(Part part, int channel, int value);
  void DrawStrip(CDC& dc, int channel, int left);
  // A strip's control windows show the strip's values.
  void ShowStripValues(int channel);

  // The strips' MUTE, SOLO and fader.
  CBtnCtl m_mutes[16], m_solos[16];
  CSldCtl m_faders[16];
  // The strips' five assignable knobs and pan knob, by row.
  CRndCtl m_knobs[mixlayout::kKnobs][16];
  CMeterWnd m_meterWnds[16];
  CPCWnd m_programs[16];
  // The strip's picture, and the selected strip's.
  CBitmap m_stripPicture, m_selectedStripPicture;
};

// The master pane: MUTE, SOLO and the master fader, and the current assignable set
// (its name, the five names of the strips' knobs, its menu).
class CPartBlendMstrView : public CRollView {
 public:
  // The master section's controls, as the status line and the window name them.
  static constexpr int kMasterFaderId = 5350, kMasterMuteId = 5332, kMasterSoloId = 5333, kSetMenuId = 5452;
  BOOL Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, UINT id = 0);
  void ReadValues();
  // What the status line says of the fader 5350, MUTE 5332 and SOLO 5333; empty for any other.
  CString StatusText(int id) const override;
  CBaseCtl* Control(int id) override;
  // The set menu: edit, delete, a separator and the sets by name, the current one the default
  // item; the number of sets, or -1 without a document or its names. It opens below the
  // button, its right edge on the button's (the corner, in screen coordinates).
  int BuildSetMenu(CMenu& menu);
  CPoint SetMenuCorner() const;
  static constexpr UINT kSetMenuFlags = TPM_RIGHTALIGN | TPM_RETURNCMD;
  MIXMASTER m_master{};
  // The tip over the set's name or the entry under the pointer: one tool, moved to where the
  // pointer is and given that place's name.
  CToolTipCtrl m_tips;

 protected:
  void DrawContent(CDC& dc) override;
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg LRESULT OnRefresh(WPARAM changed, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PlaceControls() override;
  DECLARE_MESSAGE_MAP()

 private:
  void Send(int number, int value);
  void MakeCurrent(int id);
  // Sends the master MUTE or SOLO when the port has MIDI tracks; otherwise the button stays off.
  void SendButton(bool mute, int value);
  // Where a control of the section lies on the canvas.
  static CRect MasterRect(int id);
  void DrawMaster(CDC& dc);
  // The set menu below the button: edit, delete, or choose a set.
  void ChooseSet();
  void EditSet();
  void DeleteSets();

  MIXSETREC m_set{};
  // The section's picture: the title for the set's name, the entries, the fader's place.
  CBitmap m_picture;
  // Where the tip's tool lies now, in the pane, and its text.
  CRect m_tipRect;
  CString m_tipText;
  CString m_knobNames[5];
  CString m_setName;
  CBtnCtl m_allMute, m_allSolo, m_setMenu;
  CSldCtl m_masterFader;
};
