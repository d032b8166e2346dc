// The panel's monitor windows and the note-and-expression data file.
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/MonitorDlg.h"
#include "kadel/ui/ProcDialog.h"
#include "platform/afx/ui/Dialog.h"

namespace zep::kadel::ui {

void CProcDialog::OnUpdateDataCommand(CCmdUI* ui) { ui->Enable(m_monitorsEnabled); }

// A negative index means that no range is selected.
void CProcDialog::OnUpdateRangeCommand(CCmdUI* ui) { ui->Enable(GetSelectedRange() >= 0); }

void CProcDialog::OnSaveData() {
  CString filter;
  filter.LoadString(kIdsDataFilter);
  CFileDialog dialog(FALSE, ".qdn", "untitle.qdn", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
  // A cancelled dialog or an absent m_pProc ends the command before anything is merged or written.
  if (dialog.DoModal() != IDOK || !m_pProc) return;
  const CString path = dialog.GetPathName();
  if (path.IsEmpty()) return;
  // The merge comes before the save. Without a time manager it is left out and the save still goes
  // ahead.
  if (CKadelTimeMgr* ranges = GetTimeMgr()) ranges->MergeWrk(1);
  m_pProc->Save(path);
}

void CProcDialog::OnWrkMonitor() {
  CKadelWrkMonDlg dialog(this);
  // Here the colour depends on m_written, a state of the whole panel, while the monitors of a
  // single range ask that range through RangeCreated. It has to be set before DoModal, which
  // returns only when the dialog is closed.
  dialog.m_colorKind = m_written ? 1 : 0;
  dialog.DoModal();
}

void CProcDialog::OnExpMonitor() {
  CKadelExpMonDlg dialog(this);
  dialog.m_colorKind = m_written ? 1 : 0;
  dialog.DoModal();
}

void CProcDialog::OnErrMonitor() {
  CKadelErrMonDlg dialog(this);
  dialog.DoModal();
}

namespace {
// Gives false for a null manager and for an index without a range, so callers need no tests of
// their own.
bool RangeCreated(CKadelTimeMgr* ranges, int index) {
  CKadelTimeInfo* range = ranges ? ranges->TimeInfo(index) : nullptr;
  return range && range->IsCreate();
}
}  // namespace

void CProcDialog::OnRulMonitor() {
  const int index = GetSelectedRange();
  CKadelRulMonDlg dialog(this, index, GetRangeRuleText(index));
  dialog.m_colorKind = RangeCreated(GetTimeMgr(), index) ? 1 : 0;
  dialog.DoModal();
}

void CProcDialog::OnProbMonitor() {
  const int index = GetSelectedRange();
  CKadelProbMonDlg dialog(this, index, GetRangeRuleText(index));
  dialog.m_colorKind = RangeCreated(GetTimeMgr(), index) ? 1 : 0;
  dialog.DoModal();
}

void CProcDialog::OnHitMonitor() {
  // The selected range's expression texts, numbered by that range.
  const int index = GetSelectedRange();
  CKadelTimeMgr* ranges = GetTimeMgr();
  CKadelTimeInfo* range = ranges ? ranges->TimeInfo(index) : nullptr;
  // Without a range the dialog still opens, with a null list.
  CKadelHitMonDlg dialog(this, index, range ? range->StrExpList() : nullptr);
  dialog.m_colorKind = RangeCreated(ranges, index) ? 1 : 0;
  dialog.DoModal();
}

}  // namespace zep::kadel::ui
