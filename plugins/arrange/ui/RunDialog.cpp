/*
 * StartJob makes the engine's thread suspended, OnInitDialog checks the range and either hands the
 * job its data or refuses, and then the thread is resumed in both cases. IDOK leads to OnOK, which
 * turns the engine's result into chord boxes unless m_stopped is 1. Since a refusal also ends with
 * IDOK, callers have to ask IsStopped for the outcome. The destructor waits for the thread, which
 * uses the job object, before deleting it.
 */
#include "plugins/arrange/ui/RunDialog.h"

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "plugins/arrange/analysis/SwEngine.h"
#include "plugins/arrange/analysis/SwJob.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/ui/ModuleCursor.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/ArrangeView.h"

namespace {

constexpr UINT IDS_EXECUTING = 22036, IDS_FINISHING = 22037, IDS_DETERMINING = 22038, IDS_TOO_LONG = 22044;
constexpr unsigned kMaxMeasures = 350;

CString Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

CArrangeProgressDlg::CArrangeProgressDlg(CWnd* parent) : CDialog(IDD, parent) {}

CArrangeProgressDlg::~CArrangeProgressDlg() {
  WaitForJob();
  delete m_job;
}

// Call it once, before the dialog is shown: OnInitDialog refuses to run without a job. The thread
// starts suspended so that SetJob can supply its data before it runs.
BOOL CArrangeProgressDlg::StartJob(CArrangeView* view, CSwEngine* engine, CArrangeCanvas* canvas, int replaceChords) {
  m_view = view;
  m_engine = engine;
  m_canvas = canvas;
  m_replace = replaceChords;
  m_job = new CSWJob;
  // Kept past its thread: the dialog waits on it and deletes it.
  m_job->m_bAutoDelete = FALSE;
  if (!m_job->CreateThread(CREATE_SUSPENDED)) {
    delete m_job;
    m_job = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CArrangeProgressDlg::WaitForJob() {
  if (!m_job || !m_job->m_hThread) return;
  m_job->RequestCancel();
  // A thread still suspended, as when the dialog was never shown, would make the endless wait
  // below hang. It is resumed after the cancel request, so it starts with that already set.
  if (!m_resumed) {
    m_job->ResumeThread();
    m_resumed = TRUE;
  }
  ::WaitForSingleObject(m_job->m_hThread, INFINITE);
}

void CArrangeProgressDlg::SetStatus(UINT id) {
  if (CWnd* status = GetDlgItem(IDC_STATUS)) {
    status->SetWindowText(Text(id));
    status->Invalidate();
    // Paints the text at once, since OnOK goes on working without returning to the message loop.
    status->UpdateWindow();
  }
}

void CArrangeProgressDlg::Refuse() {
  m_stopped = 1;
  if (m_job) {
    m_job->RequestCancel();
    // The thread is still resumed after a refusal, so the job is given null pointers in place of a
    // document and an engine.
    m_job->SetJob(nullptr, nullptr, nullptr, nullptr, 0);
  }
  EndDialog(IDOK);
}

BOOL CArrangeProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetStatus(IDS_EXECUTING);
  if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))) bar->SetRange(0, 13);
  m_frame = 0;
  CArrangeDoc* doc = m_canvas ? m_canvas->GetEditor()->GetDocument() : nullptr;
  bool go = m_engine && doc && m_job && m_engine->CheckEditorNG() == 0;
  if (go) {
    CDocReadGuard read;
    // The guard is opened only when the document has no edit or access open already. Its scope
    // ends before the message box and before PrepareRange.
    if (!doc->IsEditOpen() && !doc->IsAccessOpen() && !read.Open(doc)) go = false;
    if (go) m_engine->DoReadBlockData();
  }
  // The measures are read after DoReadBlockData. From 1 to 350 the difference is 349 and passes;
  // from 1 to 351 it is 350 and is refused.
  if (go && m_engine->GetEndMeasure() - m_engine->GetStartMeasure() >= kMaxMeasures) {
    AfxMessageBox(Text(IDS_TOO_LONG), MB_OK | MB_ICONWARNING);
    go = false;
  }
  // The view makes the range ready (its gaps filled when the run keeps the blocks).
  if (go && m_view &&
      !m_view->PrepareRange(static_cast<int>(m_engine->GetStartMeasure()), static_cast<int>(m_engine->GetEndMeasure())))
    go = false;
  if (go) {
    // Has to be cleared before the thread runs: an IDOK that finds 1 closes the dialog without
    // taking the result.
    m_stopped = 0;
    SetTimer(kCursorTimer, kCursorPeriod);
    m_job->SetJob(GetSafeHwnd(), doc, m_engine, m_canvas, m_replace);
  } else {
    Refuse();
  }
  // Resumed after a refusal too, so that the thread can end and the destructor's wait returns.
  if (m_job) {
    m_job->ResumeThread();
    m_resumed = TRUE;
  }
  return TRUE;
}

// The window stays open until IDOK arrives, where OnOK sees m_stopped and skips the result. A
// second cancel does nothing.
void CArrangeProgressDlg::OnCancel() {
  if (m_stopped == 1) return;
  m_stopped = 1;
  if (m_job) m_job->RequestCancel();
  SetStatus(IDS_FINISHING);
}

void CArrangeProgressDlg::OnOK() {
  if (m_stopped == 1) {
    CDialog::OnOK();
    return;
  }
  // From here the run can no longer be cancelled.
  if (CWnd* stop = GetDlgItem(IDC_STOP)) {
    stop->EnableWindow(FALSE);
    stop->ShowWindow(SW_HIDE);
  }
  CWaitCursor wait;
  SetStatus(IDS_DETERMINING);
  CObList* boxes = nullptr;
  if (!m_engine->GetCurChdBoxList(&boxes) || !boxes) {
    m_stopped = 1;
    CDialog::OnOK();
    return;
  }
  // The old chord boxes go only once the engine has delivered a list, so a failed run leaves them
  // as they were.
  m_canvas->ClearChordBoxes();
  auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS));
  if (bar) bar->SetRange(0, static_cast<short>(boxes->GetCount()));
  CObList* chosen = nullptr;
  const BOOL haveChoice = m_engine->GetSelectBoxPtrList(&chosen) && chosen;
  int k = 0;
  // k also counts entries that are skipped, so the bar keeps pace with the list.
  for (POSITION p = boxes->GetHeadPosition(); p; ++k) {
    auto* box = dynamic_cast<CSwChdBox*>(boxes->GetNext(p));
    if (!box) continue;
    CChordBoxItem* item = m_canvas->AddChordBox(box->start.GetNumerator(), box->start.GetDenominator(),
                                                box->length.GetNumerator(), box->length.GetDenominator(),
                                                static_cast<int>(box->rows.size()));
    if (item) {
      for (size_t r = 0; r < box->rows.size(); ++r)
        for (size_t c = 0; c < box->rows[r]->chords.size(); ++c) {
          const SwChord& chord = box->rows[r]->chords[c];
          item->SetRowCode(static_cast<int>(r), static_cast<int>(c), chord::ParseRootByte(chord.RootText()));
          item->SetRowType(static_cast<int>(r), static_cast<int>(c), static_cast<BYTE>(chord.type));
          CString name;
          name.Format("%s%s", static_cast<const char*>(chord.RootText()), static_cast<const char*>(chord.TypeText()));
          item->AddRowName(static_cast<int>(r), name);
        }
      // The choice is applied when the engine lists this box as selected and its row index is
      // within the rows.
      if (haveChoice && chosen->Find(box) && box->chosen >= 0 && box->chosen < static_cast<int>(box->rows.size())) {
        std::vector<BYTE> codes, types;
        for (const SwChord& chord : box->rows[box->chosen]->chords) {
          codes.push_back(chord::ParseRootByte(chord.RootText()));
          types.push_back(static_cast<BYTE>(chord.type));
        }
        // The row is found by its roots and types, not by its index.
        item->SelectRowMatching(codes, types);
        if (m_replace) item->SetSelected(1);
      }
    }
    if (bar) bar->SetPos(k);
  }
  CDialog::OnOK();
}

// Mouse position and button rectangle are both in screen coordinates. The frames 0 to 3 give the
// cursors 22088 to 22091.
void CArrangeProgressDlg::ShowCursor() {
  CPoint at;
  ::GetCursorPos(&at);
  CRect cancel;
  CWnd* stop = GetDlgItem(IDC_STOP);
  if (stop) stop->GetWindowRect(&cancel);
  arrange::ShowModuleCursor(!stop || !cancel.PtInRect(at) ? IDC_WAIT_FIRST + static_cast<UINT>(m_frame) : 0);
}

LRESULT CArrangeProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCursorTimer) {
    m_frame = (m_frame + 1) % 4;
    // WM_SETCURSOR comes with mouse movement, so the timer has to set the new frame itself while
    // the mouse rests.
    ShowCursor();
    return CDialog::WindowProc(message, wParam, lParam);
  }
  if (message == WM_SETCURSOR) {
    ShowCursor();
    // TRUE ends the handling; the default would put the class cursor back.
    return TRUE;
  }
  // Closing the window while the job runs only cancels: the dialog ends with the job's IDOK.
  if (message == WM_CLOSE) {
    OnCancel();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_STOP) {
    OnCancel();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
