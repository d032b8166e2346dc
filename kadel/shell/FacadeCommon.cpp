#include "kadel/shell/FacadeCommon.h"

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelDat.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/win32/File.h"

namespace zep::kadel::facade {

void StepHeading(const char* title) {
  CKadelErr::DispErrDlg(1);
  CKadelErr::Set(1, title, "", "", "");
}

int ShowFailedDump(int rc, const char* what, bool withCurrent) {
  if (rc == 0) return 0;
  CString message = what;
  if (withCurrent) {
    CString current;
    CKadelErr::Get(current);
    message += "\r" + current;
  }
  CKadelErr::DoModalErrDlg(message, 16);
  return rc;
}

int LoadDatFile(CKadelLoadMgr* loader, const char* path) {
  if (!loader || !path) return 1;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return 1;
  int rc = 1;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    rc = loader->LoadDat(&ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    rc = 1;
  }
  file.Abort();
  return rc;
}

int SaveDatFile(CKadelWrk* wrk, CKadelExp* exp, const char* path) {
  if (!path || !wrk || !exp) return 1;
  // Written beside the file first, so that a failed save leaves the old file as it was.
  const CString beside = CString(path) + ".saving";
  CFile file;
  if (!file.Open(beside, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) return 1;
  int rc = 0;
  try {
    CArchive ar(&file, CArchive::store, 4096);
    CKadelDat dat;
    rc |= dat.SetWrk(wrk);
    rc |= dat.SetExp(exp);
    if (rc == 0) rc |= dat.SaveWrk(&ar);
    if (rc == 0) rc |= dat.SaveExp(&ar);
    ar.Flush();
    ar.Close();
    file.Flush();
  } catch (CException* e) {
    e->Delete();
    rc = 1;
  }
  file.Abort();
  if (rc == 0 && !MoveFileExA(beside, path, MOVEFILE_REPLACE_EXISTING)) rc = 1;
  if (rc) DeleteFileA(beside);
  return rc;
}

int TrkCount(CKadelWrk* w) { return w ? w->GetCount() : 0; }
int BlkCount(CKadelWrk* w, int trk) {
  CKadelWrkTrk* t = w && trk >= 0 ? w->GetTrkAt(trk) : nullptr;
  return t ? t->GetCount() : 0;
}
DWORD TrkNo(CKadelWrk* w, int trk) { return w && trk >= 0 && trk < w->GetCount() ? w->GetTrkNo(trk) : 0; }
DWORD BlkNo(CKadelWrk* w, int trk, int blk) { return BlkCount(w, trk) > blk && blk >= 0 ? w->GetBlkNo(trk, blk) : 0; }
int ExpTrkCount(CKadelExp* e) { return e ? e->GetCount() : 0; }
int ExpBlkCount(CKadelExp* e, int trk) {
  CKadelExpTrk* t = e && trk >= 0 ? e->GetPtrByIndex(trk) : nullptr;
  return t ? t->GetCount() : 0;
}
unsigned long ExpTrkNo(CKadelExp* e, int trk) { return ExpTrkCount(e) > trk && trk >= 0 ? e->GetTrkNo(trk) : 0; }
unsigned long ExpBlkNo(CKadelExp* e, int trk, int blk) {
  return ExpBlkCount(e, trk) > blk && blk >= 0 ? e->GetBlkNo(trk, blk) : 0;
}

}  // namespace zep::kadel::facade
