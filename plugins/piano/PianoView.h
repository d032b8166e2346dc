// The piano roll's upper view: the keyboard at the left, the note pane beside it and the
// conductor-track pane above; its zooms (time 1 to 512 ticks a pixel on a fixed ladder, rows 1
// to 25), the pitch scrolled into view, the note and block commands and the view's settings.
#pragma once

#include "framework/view/ScrlPlugView.h"
#include "plugins/piano/KeyboardWnd.h"
#include "plugins/piano/NoteRollWnd.h"

// The next step of the time zoom ladder (1, 2, 3, 4, 6, 8, ..., 32, 48, ..., 496, 512).
int ZoomTimeOut(int ticksPerPixel);
int ZoomTimeIn(int ticksPerPixel);

// The lower row where no control section is registered: an empty pane.
class CEmptySectionView : public CView {
  DECLARE_DYNCREATE(CEmptySectionView)
 public:
  void OnDraw(CDC* pDC) override;
};

class CPianoView : public CScrlPlugView {
  DECLARE_DYNCREATE(CPianoView)
 public:
  CPianoView() = default;
  ~CPianoView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  CSize GetScrollUnit() override;
  BOOL CreatePanes() override;

  CNoteRollWnd* Notes() const { return static_cast<CNoteRollWnd*>(m_pMainPane); }
  CKeyboardWnd* Keys() const { return static_cast<CKeyboardWnd*>(m_pLeftPane); }
  void ZoomTime(BOOL out);
  void ZoomRows(BOOL in);
  void SetZoomTime(int ticksPerPixel);
  void SetZoomRows(int zoomY);
  // Brings the pitch's row into view, centred, when it is not shown.
  virtual void ScrollToPitch(int pitch);
  void SelectTool(int index);
  // The tool code the views of the document are told for a tool position of the frame.
  virtual int HostToolCode(int index) const { return index; }
  // The view's own commands the frame hands on: zooms and joins.
  void RunCommand(UINT id);
  void SelectAllNotes();
  // The first selected note or tagged note of the current block: 1 found (record and handle
  // given), 0 none, -1 when no read bracket opens.
  int FindPropertyNote(tagMPEVENT* record, POSITION* event);
  // The note property sheet on that note, modal.
  void ShowNoteProperties();
  void Join(BOOL withPrevious);
  // ---- the step cursor
  // Moves the cursor by a command (up, down, left, right, octave up, octave down); FALSE when
  // it is not shown or cannot move.
  virtual BOOL MoveCursor(UINT command);
  // The selected notes moved with the cursor, in one "Change Event" step.
  void CursorEdit(UINT command);
  // A palette note (or the previous chord) at the cursor.
  void InsertAtCursor(UINT command);
  // The song position a grid step on, back, or to the cursor.
  void Locate(UINT command);
  void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView) override;
  // Plays the measure of the cursor (or the song position) and comes back where it started.
  void MeasurePlay();
  void StopMeasurePlay(CPlugSysDoc* doc);
  void KillMeasureTimers();
  void LoadViewSettings(LPCTSTR section);
  void SaveViewSettings(LPCTSTR section);
  virtual LPCTSTR GetSettingsSection() const;
  virtual int GetDefaultZoomY() const { return 6; }

  int m_initialPitch = 60;
  UINT_PTR m_measureTimer = 0;
  int64_t m_measureEnd = 0;
  int m_measureReturn = 0;

 protected:
  // The zoom buttons' states for the zooms now set.
  void UpdateZoomButtons();
  void EnableZoomButton(UINT id, BOOL enable);
  void SyncRowsToPane();
  afx_msg void OnDestroy();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};
