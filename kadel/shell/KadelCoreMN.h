// CKadelCoreMN: the engine facade the plug-in window drives. It holds one CKadelCore, fills its
// settings from the plug-in document's when made, keeps the separation preferences in step
// with the song's ports and the work tracks, and runs a whole conversion (from the window's work
// data and expressions, or from a note-and-expression file) to the events written back into the
// song, in one call. Missing parts make the operations do nothing (answers 0).
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPref.h"

class CKadelCore;
class CKadelExp;
class CKadelProc5Settings;
class CKadelProcView;
class CKadelWrk;

class CKadelCoreMN : public CObject {
 public:
  // `doc` is the plug-in document's settings side.
  CKadelCoreMN(CKadelProc5Settings* doc, IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client,
               IMPClientServices* services);
  CKadelCoreMN(const CKadelCoreMN&) = delete;
  ~CKadelCoreMN() override;

  // New copies of the core's work data and expressions (the caller owns them); null where
  // making one failed.
  virtual void BackupWrkExp(CKadelWrk** wrk, CKadelExp** exp);
  // The core takes them and the probabilities of its backup.
  virtual void RestoreWrkExp(CKadelWrk* wrk, CKadelExp* exp);
  // The core takes copies of them (they stay the caller's), merged and renumbered as set.
  virtual void CopyWrkExp(CKadelWrk* wrk, CKadelExp* exp);
  virtual void RemoveStrList(CStringList& list);
  // Every line of a text file; 1 when at least one was read.
  virtual int ResetStrList(CString& path, CStringList& list);
  // The number of the song's ports, after the separation preferences took their names.
  virtual int ResetPortName();
  // The song's port names ("NO PORT" as "---") and a new array of their identifiers.
  virtual void GetPortName(CStringList* names, DWORD** ids, int* count);
  // The port identifier and channel of each work track but the conductor, at most six.
  virtual void GetPortChNo(DWORD* ports, DWORD* chs);
  virtual void ResetPrefSep(CStringList* names, DWORD** ids, int* count);
  virtual void Separate2(char mode, CKadelArrayCh* a1, CKadelArrayCh* a2);
  virtual void Separate2();
  virtual void SetLayer(CKadelArrayCh* a1, CKadelArrayCh* a2, CKadelArrayCh* a3);
  virtual void SetLayer();
  virtual void ReadDat(CString* path);
  virtual void Clear();
  virtual void ClearMIDI();
  virtual void Clear2nd();
  virtual CKadelPrefSetting* PeekSetting() const;
  virtual CKadelPrefSep* PeekSep() const;
  virtual int GetWrkReNum();
  virtual int GetWrkMerge();
  virtual void SetProcDialog(CKadelProcView* view) { m_view = view; }
  virtual CKadelCore* PeekCore() const { return m_core; }

  // The window's run: copies of `wrk` and `exp` separated, converted and written into the song
  // at track `*ids` (a new block when `block` is null); non-zero when the write failed.
  virtual int ConvertRep(CKadelWrk* wrk, CKadelExp* exp, POSITION* ids, POSITION block, int* out, char transMode,
                         char selMode, DWORD firstNoteOnTime, CKadelArrayCh* a1, CKadelArrayCh* a2,
                         CKadelArrayCh* a3);
  // The same from a note-and-expression file, always into a new block; the core is left with
  // the file's data as loaded.
  virtual int ConvertRep(CString* path, POSITION* ids, int* out, char transMode, char selMode, DWORD firstNoteOnTime,
                         CKadelArrayCh* a1, CKadelArrayCh* a2, CKadelArrayCh* a3);

 private:
  // The editor manager takes the run's modes; false without core or editor manager.
  bool StartRun(char transMode, char selMode, DWORD firstNoteOnTime);
  // Copy, sort or relink, the four passes, the part assignment and the write.
  int RunPasses(POSITION* ids, POSITION block, int* out, CKadelArrayCh* a1, CKadelArrayCh* a2, CKadelArrayCh* a3);
  void MergeAndRenumber(int merge, int renumber);
  // The core's work data separated into new work data, which the core then takes with a copy
  // of its expressions and the probabilities of the old.
  void SeparateInto(bool withChannels, char mode, CKadelArrayCh* a1, CKadelArrayCh* a2);

  IMPEventList* m_list;
  IMPClientServices* m_services;
  CKadelProc5Settings* m_doc;
  CKadelCore* m_core = nullptr;
  CKadelProcView* m_view = nullptr;
};
