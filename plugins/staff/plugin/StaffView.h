// The staff window's upper view: the corner, the stave header pane and the staff pane below the
// conductor-track pane; its zooms (time 1 to 32 on a ladder, four staff sizes), the keyboard
// cursor and note input, play, measure play, forward and rewind, and its settings.
#pragma once

#include <memory>
#include <vector>

#include "framework/view/ScrlPlugView.h"
#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/StaffInput.h"

class CMPStaffPropPage;
class CStaveHeaderWnd;

namespace zep::staff {

class CStaffPrintWnd;
class CStaffPrintPreview;
struct StaffPrintSettings;

class CPianoView : public CScrlPlugView {
  DECLARE_DYNCREATE(CPianoView)
 public:
  CPianoView();
  ~CPianoView() override;

  BOOL CreatePanes() override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView) override;
  CSize GetScrollUnit() override;

  CCaretRollWnd* GetStaffPane() const { return static_cast<CCaretRollWnd*>(m_pMainPane); }
  CStaveHeaderWnd* GetHeaderPane() const;
  CMPStaffPropPage* Page() const;

  void ZoomHorizontal(BOOL in);
  void ZoomVertical(BOOL in);
  void SetZoomX(int zoom);
  void SetZoomY(int level);
  int ZoomX() const;
  int ZoomY() const;
  void SelectTrackEntry(int index);
  // The page's track box lists the staff pane's rows again, the current one selected.
  void RefillTrackBox();
  BOOL ScrollToTime(int time);
  void ShowCursorLine();
  // Runs a view command of the page's table; FALSE when the id is not the view's.
  BOOL RunCommand(UINT id);
  // What follows a cursor step: nothing, the note or mark there selected, the selection moved
  // along, or the range band stretched to it.
  enum CursorFollow { kCursorAlone, kSelectAtCursor, kMoveSelection, kExtendRange };
  BOOL MoveCursor(UINT command, CursorFollow follow);
  void InsertNote(UINT command);
  void MoveSongPosition(UINT command);
  void MeasurePlay();
  BOOL MeasurePlayRunning() const { return m_measureTimer != 0; }
  void SetCursorMode(BOOL on);
  BOOL ToggleScrollOff();
  BOOL HasStaffData();
  void LoadSettings(LPCTSTR section);
  void SaveSettings(LPCTSTR section);
  LPCTSTR GetSettingsSection() const { return "StaffView Setup"; }
  // The shown conductor-track item (id - 20000); the pane and the corner grow by its height.
  void ShowCondTrackItem(int index);
  int TicksPerQuarter();

  // ---- printing (PianoViewPrint.cpp): 57607 prints, 57609 opens the preview.
  void RunPrintCommand(UINT id);
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  // The printed song's title names the job.
  CString GetPrintJobName() override;
  void DropPrintLayout();
  CStaffPrintWnd* PrintLayout() const { return m_printLayout.get(); }
  // The screen pane laid its measures out again: an open preview counts its pages again and
  // shows them, its page kept while it still exists.
  void RepaginatePreview();
  // The window closes with its preview open: the preview, which goes after this view, knows it no
  // more, and the printing pane goes now (it points into the preview's print information).
  void ForgetPreview();
  // The set-up values and print staff settings kept between jobs.
  void KeepPrintSettings(const CStaffPrintWnd& layout);
  // The printing pane's set-up changed them: kept, and an open preview painted again.
  void PrintSettingsChanged(const CStaffPrintWnd& layout);
  // A new job's printing pane takes the kept set-up values, and the kept print staff settings and
  // print flags while they belong to its tracks in the same order (else the kept flags go); what
  // it then holds is kept.
  void TakeKeptPrintSettings(CStaffPrintWnd& layout);

  std::unique_ptr<CStaffPrintWnd> m_printLayout;
  std::unique_ptr<StaffPrintSettings> m_printSettings;
  std::vector<std::unique_ptr<CStaffSetting>> m_printTracks;
  std::vector<BYTE> m_printFlags;
  CStaffPrintPreview* m_pPreview = nullptr;

  UINT_PTR m_measureTimer = 0;
  int64_t m_measureEnd = 0;
  int m_measureReturn = 0;
  int m_measureStart = 0;

 protected:
  void EnableZoomButton(UINT id, BOOL enable);
  void SyncHeader();
  // The vertical origin the window opens at for the staff pane's size (the first staff whole
  // below its space for marks when it fits there), with the vertical bar's reach and place.
  void PlaceFirstStaff();
  // That origin, -1 before the window's first update.
  int m_openingOriginY = -1;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg LRESULT OnSongPosition(WPARAM, LPARAM position);
  DECLARE_MESSAGE_MAP()
};

}  // namespace zep::staff
