// The staff view's printing: the print job and the preview over the window layer's printing,
// each job handed to a printing pane that copies the screen pane's staves; the set-up values
// and the print staff settings kept in the view between jobs; the preview's own tool bar.
#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Print.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/plugin/StaffView.h"
#include "plugins/staff/print/StaffPrintPreview.h"
#include "plugins/staff/print/StaffPrintWnd.h"

namespace zep::staff {

CPianoView::CPianoView() = default;
CPianoView::~CPianoView() = default;

void CPianoView::RunPrintCommand(UINT id) {
  if (id == ID_PRINT) {
    OnFilePrint();
    return;
  }
  if (m_pPreview) return;
  auto* state = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CStaffPrintPreview), state)) {
    AfxMessageBox(61705, MB_OK | MB_ICONEXCLAMATION);
    delete state;
  }
}

void CPianoView::KeepPrintSettings(const CStaffPrintWnd& layout) {
  if (!m_printSettings) m_printSettings = std::make_unique<StaffPrintSettings>();
  *m_printSettings = layout.Settings();
  m_printFlags = layout.m_printTrack;
  m_printTracks.clear();
  for (int i = 0; i < layout.TrackCount(); ++i) {
    auto copy = std::make_unique<CStaffSetting>();
    copy->CopyFrom(*layout.GetStaffTrack(i));
    copy->m_track = layout.GetStaffTrack(i)->m_track;
    m_printTracks.push_back(std::move(copy));
  }
}

void CPianoView::PrintSettingsChanged(const CStaffPrintWnd& layout) {
  KeepPrintSettings(layout);
  if (m_pPreview && m_pPreview->GetSafeHwnd()) m_pPreview->Invalidate(TRUE);
}

void CPianoView::TakeKeptPrintSettings(CStaffPrintWnd& layout) {
  if (m_printSettings) layout.ApplySettings(*m_printSettings);
  // Kept print staff settings stand while they belong to the same tracks in the same order.
  bool same = static_cast<int>(m_printTracks.size()) == layout.TrackCount();
  for (int i = 0; same && i < layout.TrackCount(); ++i)
    same = m_printTracks[static_cast<size_t>(i)]->m_track == layout.GetStaffTrack(i)->m_track;
  if (same) {
    for (int i = 0; i < layout.TrackCount(); ++i) layout.GetStaffTrack(i)->CopyFrom(*m_printTracks[static_cast<size_t>(i)]);
    if (m_printFlags.size() == static_cast<size_t>(layout.TrackCount())) layout.m_printTrack = m_printFlags;
  } else {
    m_printFlags.clear();
  }
  KeepPrintSettings(layout);
}

BOOL CPianoView::OnPreparePrinting(CPrintInfo* info) {
  // The print dialog stands over the staff window, not over a window of the module's own.
  if (info->m_pPD && !info->m_bPreview) {
    const DWORD flags = info->m_pPD->m_pd.Flags;
    delete info->m_pPD;
    info->m_pPD = new CPrintDialog(FALSE, flags & ~PD_PRINTSETUP, this);
    info->m_pPD->m_pd.Flags = flags;
  }
  if (!DoPreparePrinting(info)) return FALSE;
  auto* doc = dynamic_cast<CStaffDoc*>(GetDocument());
  CCaretRollWnd* pane = GetStaffPane();
  if (!doc || !pane) return FALSE;
  m_printLayout = std::make_unique<CStaffPrintWnd>(doc);
  CStaffPrintWnd& layout = *m_printLayout;
  layout.SetUpForPrint(pane);
  layout.m_pView = this;
  WCHAR* title = nullptr;
  WCHAR* path = nullptr;
  if (doc->GetSongData2(&title, &path) && layout.m_strTitle.IsEmpty() && title) layout.m_strTitle = CString(title);
  CoTaskMemFree(title);
  CoTaskMemFree(path);
  TakeKeptPrintSettings(layout);
  layout.m_layout.RebuildTables();
  const int last = layout.GetLastMeasure(layout.m_printTrack);
  layout.m_nStartMeasure = std::max(1, std::min(layout.m_nStartMeasure, std::max(1, last)));
  const BOOL ok = layout.PrepareForPrinter(info->m_pPD->m_pd.hDC, info);
  if (!ok) {
    m_printLayout.reset();
    return FALSE;
  }
  KeepPrintSettings(layout);
  return TRUE;
}

void CPianoView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  if (m_printLayout) m_printLayout->BeginPrinting(dc, info);
}

void CPianoView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (dc->IsPrinting()) {
    if (m_printLayout) {
      dc->SetMapMode(MM_LOMETRIC);
      dc->SetBkMode(TRANSPARENT);
    }
    return;
  }
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  CScrlPlugView::OnPrepareDC(dc, info);
}

void CPianoView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!m_printLayout) return;
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  m_printLayout->PrintPage(dc, info);
  ::SetCursor(old);
}

void CPianoView::OnEndPrinting(CDC*, CPrintInfo*) {
  if (m_printLayout) {
    KeepPrintSettings(*m_printLayout);
    m_printLayout->EndPrinting();
  }
  m_printLayout.reset();
  if (CCaretRollWnd* pane = GetStaffPane()) pane->Relayout();
}

CString CPianoView::GetPrintJobName() {
  if (!m_printLayout) return CScrlPlugView::GetPrintJobName();
  CString title;
  m_printLayout->GetSongTitle(&title, FALSE);
  title.Replace('\n', ' ');
  return title;
}

void CPianoView::DropPrintLayout() { m_printLayout.reset(); }

void CPianoView::ForgetPreview() {
  if (!m_pPreview) return;
  m_pPreview->m_pOrigView = nullptr;
  m_pPreview->m_pPrintView = nullptr;
  m_pPreview = nullptr;
  m_printLayout.reset();
}

void CPianoView::RepaginatePreview() {
  if (!m_pPreview || !m_printLayout) return;
  m_printLayout->RebuildPrintLayout();
  if (!m_pPreview->GetSafeHwnd() || !m_pPreview->m_pPreviewInfo) return;
  // Shown again, the tool bar's page buttons follow the new count.
  const UINT last = static_cast<UINT>(std::max(1, m_printLayout->m_nPageCount));
  m_pPreview->SetCurrentPage(std::min(m_pPreview->GetCurrentPage(), last), TRUE);
  m_pPreview->Invalidate(TRUE);
}

// ---------------------------------------------------------------- the preview

IMPLEMENT_DYNCREATE(CStaffPrintPreview, CPreviewView)
BEGIN_MESSAGE_MAP(CStaffPrintPreview, CPreviewView)
  ON_COMMAND(ID_PREVIEW_TITLE, &CStaffPrintPreview::OnTitle)
  ON_COMMAND(ID_PREVIEW_SETUP, &CStaffPrintPreview::OnSetup)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, &CStaffPrintPreview::OnPrintButton)
END_MESSAGE_MAP()

CStaffPrintPreview::~CStaffPrintPreview() {
  if (auto* view = dynamic_cast<CPianoView*>(m_pOrigView); view && view->m_pPreview == this) view->m_pPreview = nullptr;
}

BOOL CStaffPrintPreview::SetPrintView(CView* printView) {
  if (!CPreviewView::SetPrintView(printView)) return FALSE;
  if (auto* view = dynamic_cast<CPianoView*>(printView)) view->m_pPreview = this;
  return TRUE;
}

CStaffPrintWnd* CStaffPrintPreview::Layout() const {
  auto* view = dynamic_cast<CPianoView*>(m_pPrintView);
  return view ? view->PrintLayout() : nullptr;
}

void CStaffPrintPreview::OnPrintButton() {
  CFrameWnd* frame = m_pOrigView ? m_pOrigView->GetParentFrame() : nullptr;
  OnPreviewClose();
  if (frame) frame->PostMessage(WM_COMMAND, ID_FILE_PRINT);
}

void CStaffPrintPreview::OnSetup() {
  CStaffPrintWnd* layout = Layout();
  // The printing pane hands what it took to the view.
  if (!layout || !layout->PrintSetup(this)) return;
  SetCurrentPage(1, TRUE);
}

void CStaffPrintPreview::OnTitle() {
  CStaffPrintWnd* layout = Layout();
  if (layout && layout->EditSongInfo(this)) SetCurrentPage(1, TRUE);
}

void CStaffPrintPreview::OnHint(CObject* hint) {
  // Only the score data's refresh repaints the pages.
  auto* message = dynamic_cast<CStaffMPmsg*>(hint);
  if (!message || message->m_record.kind != SCORENOTIFY_UNDO) return;
  if (CStaffPrintWnd* layout = Layout()) layout->RebuildPrintLayout();
  Invalidate(TRUE);
}

}  // namespace zep::staff

void CMPStaffPropPage::OnPrintCommand(UINT id) {
  if (zep::staff::CPianoView* view = StaffView()) view->RunPrintCommand(id);
}

void CMPStaffPropPage::OnPrintSetup() { AfxFilePrintSetup(this); }
