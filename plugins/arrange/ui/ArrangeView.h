// The arranger window's one view: the form around the canvas (its background, the scroll bar
// and the two zoom buttons), the settings it remembers, the analysis engine it makes with the
// editor and its settings record, the song's notifications turned into canvas updates, the
// play position followed, and the window's commands.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/ScrollBar.h"
#include "plugins/arrange/analysis/SwEngine.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/ComboFace.h"
#include "plugins/arrange/ui/RepeatButton.h"

class CArrangeDoc;

// A run's finishing step: posted to the view, or timer 100 once the run's changes are back.
inline constexpr UINT WM_RUN_FINISH = WM_USER + 108;
inline constexpr UINT_PTR kFinishTimer = 100;

class CArrangeView : public CFormView {
  DECLARE_DYNCREATE(CArrangeView)
 public:
  CArrangeView();
  ~CArrangeView() override;

  CArrangeDoc* GetArrangeDoc() const;
  CEditor* GetEditor() const;
  CArrangeCanvas& Canvas() { return m_canvas; }
  CSwEngine* Engine() const { return m_engine.get(); }
  // An engine of the caller's in place of the view's own (tests hold a run at one of its steps).
  void ReplaceEngine(std::unique_ptr<CSwEngine> engine) { m_engine = std::move(engine); }
  const SW_INFO& Info() const { return m_info; }
  const BYTE* Settings() const { return m_settings; }
  CScrollBar& ScrollBar() { return m_scrollBar; }
  // The characteristics list (the chords a run prefers) and the face that shows it.
  CComboBox& CharacteristicList() { return m_characteristics; }
  arrange::CComboFace& CharacteristicFace() { return m_characteristicFace; }
  BOOL IsPlaying() const { return m_playing; }
  BOOL GetLink() const { return m_link; }
  BOOL GetScrollLock() const { return m_scrollLock; }
  // The scroll bar's step in pixels at the canvas's zoom.
  int ScrollStep() const;
  void ScrollTo(int x);
  void UpdateScrollRange(BOOL set, int64_t time);
  // A line or page step of the scroll bar (left when negative), as the bar and the canvas ask it.
  BOOL ScrollByUnits(int units);
  void FollowPosition(int64_t t);
  void Zoom(BOOL in);
  void Layout();
  // The parent frame resized (not moved) so that the view's client area holds the whole form.
  void FitFrameToForm();
  // The melody blocks hold a note; otherwise the user is told what is missing.
  BOOL CheckMelody();
  // One auto-arrangement: the run dialog over the program, then the style blocks and the
  // chosen chords written; the intro and ending follow once the song has reported them all.
  void Run();
  // The intro and ending of the last run, repainting on again (timer 100 or WM_USER+108).
  void FinishRun();
  BOOL IsRunPending() const { return m_runPending; }
  // The melody blocks become the song's selected blocks of its MIDI tracks.
  void CopySelection();
  // The Select Block dialog on the melody blocks; TRUE after OK.
  BOOL MelodySetup();
  // The melody range of measures a to b made ready for a run (with blocks kept, the style
  // list's style fills its gaps); 0 when the run cannot go.
  int PrepareRange(int a, int b);
  // The style a run lays its blocks out in.
  CString RunStyleFile();
  // Some style file of the style folder, as category folder, a backslash and file name, contains the text.
  BOOL IsStyleListed(const CString& text);
  // The style list: every style of the style folder, kept in the style list cache; item 0 chosen.
  void FillStyleLists();
  // The style of the blocks already in the melody range (else in the song) shown in the style
  // list, which is disabled while such blocks decide the style.
  void ShowRangeStyle();
  CComboBox& StyleList() { return m_styles; }
  arrange::CComboFace& StyleFace() { return m_styleFace; }
  // The font of both lists, both faces and the frame's port display (made with the style list).
  CFont* LabelFont() { return &m_labelFont; }
  const std::vector<CString>& StyleEntries() const { return m_styleEntries; }
  // The Auto-Arrangement Style Setup dialog for the characteristic shown; its choice becomes the
  // style of the next run. TRUE after OK.
  BOOL RunStyleSetup();
  // The earliest note of the melody blocks (0 without one).
  int64_t MelodyStart();
  // The melody range's measures from the melody blocks (both 0 without any); left alone while
  // a run's changes are coming back.
  void UpdateMelodyRange();
  int RangeStart() const { return m_rangeStart; }
  int RangeEnd() const { return m_rangeEnd; }
  // The setup dialog for the five settings; TRUE when it was confirmed.
  BOOL RunSetup();
  void SetSettings(const BYTE* bytes);
  // The colour dialog for the style blocks' section kinds: after OK the canvas paints them in
  // the chosen colours, which are remembered. TRUE after OK.
  BOOL ColourSetup();
  // The command's enabling and check as the menus and toolbar show them.
  BOOL IsCommandEnabled(UINT id);
  // The menu bar's Undo or Redo text: the menu's own, with the name of the step it would take.
  CString UndoItemText(UINT id);
  BOOL IsCommandChecked(UINT id);
  // A key of the form as the frame offers it after its own shortcut keys: Tab moves between the
  // controls; on the Auto-Arrangement button only Enter and Space count, both as Space; a dropped
  // list keeps its keys; a face steps its list with the arrows (the characteristics face alone
  // decides for the keys it gets); the rest are the form's. TRUE when the form took the key.
  BOOL TranslateFormKey(MSG* msg);
  // The Auto-Arrangement button holds the keyboard focus.
  BOOL RunButtonHasFocus() const;
  // Whether the focus is on the form itself (a click on its background), none of its controls.
  BOOL FormHasFocus() const;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;

 protected:
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  // The form's own scrolling, when the window is lower than the form.
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  BOOL OnMouseWheel(UINT, short, CPoint) { return FALSE; }
  void OnLButtonDblClk(UINT flags, CPoint point);
  // Over the form the top-level frame's status text (a tool's hint) is cleared.
  void OnMouseMove(UINT flags, CPoint point);
  // The canvas's context menu from the form below its top band; Shift+F10 opens it at the
  // canvas's corner.
  void OnContextMenu(CWnd* wnd, CPoint point);
  LRESULT OnPlayMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnCanvasScroll(WPARAM wParam, LPARAM lParam);
  LRESULT OnFaceMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnFinishMessage(WPARAM, LPARAM) {
    FinishRun();
    return 0;
  }
  void OnTimer(UINT_PTR id);
  void OnCharacteristicsCloseUp();
  void OnCharacteristicChosen();
  void OnCharacteristicsCancelled() { m_characteristicsCancelled = TRUE; }
  void OnStylesCloseUp();
  // A closed list gives its place back to its face.
  void ShowFace(arrange::CComboFace& face, CComboBox& list);
  void OnCommandRange(UINT id);
  void OnUpdateCommandRange(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  // The parent frame is measuring the page (it builds the form only).
  BOOL FrameMeasuring() const;
  void SetScrollPosition(int position);
  void RefreshZoomButtons();
  void CreateCharacteristics();
  void TakeCharacteristic();

  CArrangeCanvas m_canvas;
  CScrollBar m_scrollBar;
  arrange::CRepeatButton m_zoomIn, m_zoomOut, m_runButton;
  CComboBox m_characteristics, m_styles;
  arrange::CComboFace m_characteristicFace, m_styleFace;
  CFont m_labelFont;
  CBitmap m_form, m_strip;
  int m_formWidth = 640, m_formHeight = 340, m_scrollHeight = 16, m_zoomWidth = 16;
  BYTE m_settings[5] = {};
  SW_INFO m_info{};
  std::unique_ptr<CSwEngine> m_engine;
  int m_rangeStart = 0, m_rangeEnd = 0;
  BOOL m_link = FALSE, m_scrollLock = FALSE, m_playing = FALSE, m_cursorShown = FALSE, m_blocksChanged = FALSE;
  BOOL m_initialised = FALSE, m_characteristicsCancelled = FALSE;
  // The finishing step of a run: pending until the song has reported the run's changes; the
  // style the run placed its blocks in (empty when it placed none) and its first scene.
  BOOL m_runPending = FALSE, m_inRun = FALSE;
  CString m_runStyle;
  int m_runFirstScene = 0, m_runStart = 0, m_runEnd = 0;
  // Once the run flag drops: the finishing step in 100 ms.
  void RunChangesBack();
  // The style list's entries, item by item: the category folder, a backslash and the file name.
  std::vector<CString> m_styleEntries;
  // The first entry that the text occurs in (exact when `whole`, after the entry's first
  // backslash), selected in the style list; FALSE when none.
  BOOL SelectStyleEntry(const CString& text, BOOL whole);
};
