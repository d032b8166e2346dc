// CKadelCore: the whole engine as one object for programs that drive it directly. It owns one
// set of engine data (work data, its backup, expressions, a scratch expression block, the work
// data prepared for output), the loader, the expression and transfer managers, the part
// assignment and the preferences; the host editor manager is the one the processing facade
// registered (never made or deleted here). Every step of a conversion run is an operation; the
// titled steps open a heading in the error list and run whatever earlier steps gave.
// Results: 0 success, non-zero failure; a missing member gives 1 (counts and numbers 0).
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPos.h"
#include "kadel/shell/KadelPref.h"

class CKadelEditorMgr;
class CKadelExp;
class CKadelExpBlk;
class CKadelExpMgr;
class CKadelLoadMgr;
class CKadelPasn;
class CKadelPasnCommon;
class CKadelPasnData;
class CKadelProcView;
class CKadelRul;
class CKadelTransMgr;
class CKadelWrk;
class CKadelWrkBlk;

class CKadelCore : public CObject {
 public:
  CKadelCore();
  CKadelCore(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services);
  // With the caller's work data and expressions, which the core never deletes (though Replace
  // deletes whatever it replaces).
  CKadelCore(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
             CKadelWrk* wrk, CKadelExp* exp);
  CKadelCore(const CKadelCore&) = delete;
  ~CKadelCore() override;

  // ---- host interfaces ----
  virtual void SetCEditor(IMPEventList* list);
  virtual void SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client);
  virtual void SetClientServices(IMPClientServices* services);
  virtual int GetTimeInfo(IMPTimeInfo** time, IMPClientInfo** client) const;
  virtual IMPTimeInfo* PeekTimeInfo() const { return m_time; }
  virtual int GetClientServices(IMPClientServices** out) const;
  virtual IMPClientServices* PeekClientServices() const { return m_services; }
  virtual IMPClientInfo* PeekClientInfo() const { return m_client; }
  virtual int GetCEditor(IMPEventList** out) const;
  virtual IMPEventList* PeekCEditor() const { return m_list; }

  // ---- selection, voice state and output positions ----
  virtual void SetPosList(CKadelPosList* list);
  virtual int GetPosList(CKadelPosList** out);
  virtual CKadelPosList* PeekPosList();
  virtual int SetBlkPosList();
  virtual int GetVoiceState() const;
  virtual void SetVoiceState(int state);
  virtual int SetTrkSolo(DWORD trkNo, int on);
  virtual int DelOutPos(POSITION trk, POSITION blk);

  // ---- queries ----
  virtual int GetWrkTrkCount();
  virtual int GetWrkBlkCount(int trk);
  virtual DWORD GetWrkTrkNo(int trk);
  virtual DWORD GetWrkBlkNo(int trk, int blk);
  virtual int GetWrkOutArray(DWORD no, CKadelIntArray** out);
  virtual CKadelIntArray* PeekWrkOutArray(DWORD no);
  virtual int MergeWrkBlk();
  virtual int GetMidTrkBlkPos(int trk, int blk, int* count, POSITION* trkPositions, POSITION* blkPositions);
  virtual void GetMidBlk(int trk, int blk, CKadelWrkBlk** out);
  virtual int GetExpTrkCount();
  virtual int GetExpBlkCount(int trk);
  virtual unsigned long GetExpTrkNo(int trk);
  virtual unsigned long GetExpBlkNo(int trk, int blk);
  virtual int IsError();
  virtual int GetVersion(CString** out);
  virtual CString GetVersion();

  // ---- dumps (a failure shows the error dialog) ----
  virtual int GetWrkStrList(int trk, int blk, CStringList& list, int index, int option);
  virtual int GetWrkStrList(CStringList& list, int index, int option);
  virtual int GetMidStrList(int trk, int blk, CStringList& list);
  virtual int GetMidStrList(CStringList& list);
  virtual int GetExpStrList(int trk, int blk, CStringList& list);
  virtual int GetExpStrList(CStringList& list);
  virtual int GetErrStrList(CStringList& list);
  virtual int GetMidEvntTime(DWORD meas, DWORD beat, DWORD tick, int64_t* time);
  virtual int RenumberWrk();
  virtual int SetFngrInfo(CStringList& lines);

  // ---- preferences and part assignment ----
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* PeekPref() const { return m_pref; }
  // The separation preferences for six strings: the song's port names and identifiers, then
  // each string's port and channel by the initial separation mode (0 as given; 1 and 2 free
  // pairs found from string 0's, the given ones where none is free).
  virtual int ResetPrefSep(CStringList* names, DWORD* ids, int count, DWORD* strPorts, DWORD* strChs);
  virtual int ResetPortName(CStringList* names, DWORD* ids, int count);
  virtual int LayerDone();
  virtual int PasnExp();
  virtual int GetPasnData(int trk, int blk, CKadelPasnData** out);
  virtual int GetPasnCommon(CKadelPasnCommon** out);
  // Ports and channels for the output work data's tracks by the initial separation mode.
  virtual int ResetPasnData(DWORD portCount, DWORD port, DWORD ch, CKadelArrayCh* a1, CKadelArrayCh* a2,
                            CKadelArrayCh* a3, CKadelArrayCh* a4);

  // ---- owned data ----
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* PeekWrk() const { return m_wrk; }
  virtual int GetExp(CKadelExp** out) const;
  virtual CKadelExp* PeekExp() const { return m_exp; }
  virtual int GetMidWrk(CKadelWrk** out) const;
  virtual CKadelWrk* PeekMidWrk() const { return m_midWrk; }
  virtual CKadelTransMgr* PeekTransMgr() const { return m_transMgr; }
  // The registered host editor manager this core was built with; null once it is gone.
  virtual CKadelEditorMgr* PeekEditorMgr() const;
  virtual CKadelPasn* PeekPasn() const { return m_pasn; }
  virtual void SetProcDialog(CKadelProcView* view) { m_view = view; }

  // ---- a conversion run ----
  virtual void Clear();
  virtual void ClearMIDI();
  virtual void Clear2nd();
  virtual int Load(const char* path);
  virtual int Load(CStringList& wrkText, CStringList& expText);
  virtual int LoadExp(CStringList& expText);
  // Written beside the file and moved over it only when every part was written.
  virtual int Save(const char* path);
  virtual int Separate2(CKadelWrk* target, char mode, CKadelArrayCh* a1, CKadelArrayCh* a2);
  virtual int Separate2(CKadelWrk* target);
  virtual int Separate2(CStringList& lines);
  virtual int BackupWrk(CKadelWrk* target);
  virtual int BackupWrk();
  virtual int RestoreProb(CKadelWrk* from);
  virtual int RestoreProb();
  virtual int Copy();
  // Takes the work data and expressions, deleting the ones held.
  virtual int Replace(CKadelWrk* wrk, CKadelExp* exp);
  virtual int Sort(CStringList& conditions);
  virtual int ReLink();
  virtual int Convert();
  virtual int ConvertCombine();
  virtual int Convert2();
  virtual int Convert3();
  // The output work data into the song: `*ids` the track, a new block when `block` is null.
  virtual int TransferRep(POSITION* ids, POSITION block, int* out);

 protected:
  virtual void CreateBuffer(CKadelWrk* wrk, CKadelExp* exp);
  virtual void CreateBuffer();
  virtual void DeleteBuffer(CKadelWrk* wrk, CKadelExp* exp);
  virtual void DeleteBuffer();
  virtual void CreateManager();
  virtual void DeleteManager();
  virtual void CreatePartAssign();
  virtual void DeletePartAssign();
  virtual void CreatePreference();
  virtual void DeletePreference();

 private:
  void Start();

  CKadelLoadMgr* m_loadMgr = nullptr;
  CKadelRul* m_rul = nullptr;  // empty, for the loader's event numbering
  CKadelExpMgr* m_expMgr = nullptr;
  CKadelTransMgr* m_transMgr = nullptr;
  CKadelEditorMgr* m_editorMgr = nullptr;
  CKadelWrk* m_wrk = nullptr;
  CKadelWrk* m_backup = nullptr;
  CKadelExp* m_exp = nullptr;
  CKadelExpBlk* m_scratch = nullptr;
  CKadelWrk* m_midWrk = nullptr;
  CKadelPasn* m_pasn = nullptr;
  CKadelPref* m_pref = nullptr;
  CKadelProcView* m_view = nullptr;
  IMPEventList* m_list = nullptr;
  IMPTimeInfo* m_time = nullptr;
  IMPClientInfo* m_client = nullptr;
  IMPClientServices* m_services = nullptr;
  BYTE m_mode = 0;
  // In mode 2 the caller's objects, which the destructor spares.
  CKadelWrk* m_callerWrk = nullptr;
  CKadelExp* m_callerExp = nullptr;
};
