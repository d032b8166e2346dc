// What the processing facade and the engine facade share: step headings in the error list, the
// error dialog of a failed dump, the note-and-expression file, and the counts and numbers of
// work data and expressions (0 for anything missing).
#pragma once

#include "kadel/shell/KadelErr.h"
#include "platform/win32/Types.h"

class CKadelExp;
class CKadelLoadMgr;
class CKadelWrk;

namespace zep::kadel::facade {

// A titled step: the error window's display goes on and the title opens a heading.
void StepHeading(const char* title);
// A failed dump shows `what` (with the current error text after a CR unless told otherwise).
int ShowFailedDump(int rc, const char* what, bool withCurrent = true);

// Reads a note-and-expression file through the loader; 1 when it does not open or fails.
int LoadDatFile(CKadelLoadMgr* loader, const char* path);
// Writes one beside the path and moves it over the path only when every part was written.
int SaveDatFile(CKadelWrk* wrk, CKadelExp* exp, const char* path);

int TrkCount(CKadelWrk* w);
int BlkCount(CKadelWrk* w, int trk);
DWORD TrkNo(CKadelWrk* w, int trk);
DWORD BlkNo(CKadelWrk* w, int trk, int blk);
int ExpTrkCount(CKadelExp* e);
int ExpBlkCount(CKadelExp* e, int trk);
unsigned long ExpTrkNo(CKadelExp* e, int trk);
unsigned long ExpBlkNo(CKadelExp* e, int trk, int blk);

template <typename T>
int Put(T** out, T* value) {
  if (out) *out = value;
  return 1;
}

}  // namespace zep::kadel::facade
