// CKadelProc: the engine as the plug-in window uses it. It owns the work data, a backup of it,
// the expression data, the rules, the preferences and the managers that act on them (loader,
// time ranges, expression manager, creation manager, host editor manager), and offers the steps
// of a processing run: load, create, hand over, clear, and dumps for the monitor windows.
// Results: 0 success, non-zero failure, unless a comment gives a count, number or flag. A
// missing manager or object gives 1 (or the value a comment names), never an exception.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPref.h"

class CKadelCreExpMgr;
class CKadelEditorMgr;
class CKadelExp;
class CKadelExpMgr;
class CKadelLoadMgr;
class CKadelRul;
class CKadelTimeInfo;
class CKadelTimeMgr;
class CKadelWrk;

class CKadelProc : public CObject {
 public:
  CKadelProc();
  CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services);
  // With the caller's work data and expressions, which the facade never deletes.
  CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
             CKadelWrk* wrk, CKadelExp* exp);
  // With the caller's work data and rules, which the facade never deletes.
  CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
             CKadelWrk* wrk, CKadelRul* rul);
  CKadelProc(const CKadelProc&) = delete;
  ~CKadelProc() override;

  // ---- host interfaces (none held with a reference) ----
  virtual void SetCEditor(IMPEventList* list);
  virtual void SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client);
  virtual void SetClientServices(IMPClientServices* services);
  virtual int GetClientServices(IMPClientServices** out) const;
  virtual IMPClientServices* PeekClientServices() const { return m_services; }
  virtual int GetTimeInfo(IMPTimeInfo** out) const;
  virtual IMPTimeInfo* PeekTimeInfo() const { return m_time; }
  virtual IMPClientInfo* PeekClientInfo() const { return m_client; }
  virtual int GetCEditor(IMPEventList** out) const;
  virtual IMPEventList* PeekCEditor() const { return m_list; }

  // ---- selection (through the editor manager) ----
  virtual int SetPosList(CKadelPosList* list);
  virtual int SetPosList(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions);
  virtual int SetBlkPosList();
  virtual int DeleteSelectEvent();
  virtual int DeleteSelectBlock();
  virtual int GetSelTrk(POSITION* tracks, int* numbers);
  virtual int GetVoiceState() const;
  virtual void SetVoiceState(int state);
  virtual BYTE GetSelMode() const { return m_selMode; }
  virtual void SetSelMode(BYTE mode) { m_selMode = mode; }
  virtual BYTE GetTransMode() const { return m_transMode; }
  virtual void SetTransMode(BYTE mode) { m_transMode = mode; }
  virtual int GetIsFirst() const { return m_isFirst; }
  virtual void SetIsFirst(int first) { m_isFirst = first; }

  // ---- counts and numbers: the facade's own data, or a time range's (index first) ----
  virtual int GetWrkTrkCount(int range);
  virtual int GetWrkTrkCount();
  virtual int GetWrkBlkCount(int range, int trk);
  virtual int GetWrkBlkCount(int trk);
  virtual DWORD GetWrkTrkNo(int range, int trk);
  virtual DWORD GetWrkTrkNo(int trk);
  virtual DWORD GetWrkBlkNo(int range, int trk, int blk);
  virtual DWORD GetWrkBlkNo(int trk, int blk);
  // The output array of the work event with that number (null when missing); always 1.
  virtual int GetWrkOutArray(int range, DWORD no, CKadelIntArray** out);
  virtual int GetWrkOutArray(DWORD no, CKadelIntArray** out);
  virtual CKadelIntArray* PeekWrkOutArray(int range, DWORD no);
  virtual CKadelIntArray* PeekWrkOutArray(DWORD no);
  virtual int MergeWrkBlk();
  virtual int GetExpTrkCount(int range);
  virtual int GetExpTrkCount();
  virtual int GetExpBlkCount(int range, int trk);
  virtual int GetExpBlkCount(int trk);
  virtual unsigned long GetExpTrkNo(int range, int trk);
  virtual unsigned long GetExpTrkNo(int trk);
  virtual unsigned long GetExpBlkNo(int range, int trk, int blk);
  virtual unsigned long GetExpBlkNo(int trk, int blk);
  virtual CString GetRulSubName(int range, int index);
  virtual CString GetRulSubName(int index);
  virtual int GetRulSetCount(int range);
  virtual int GetRulSetCount();
  // 0x7FFFFFFF when missing.
  virtual int GetRulSetNo(int range, int index);
  virtual int GetRulSetNo(int index);
  virtual CString GetRulSetName(int range, int index);
  virtual CString GetRulSetName(int index);
  // 0xFFFFFFFF when missing.
  virtual DWORD GetRulInitNo(int range, int index);
  virtual DWORD GetRulInitNo(int index);
  // "init1" or "init2"; empty for other numbers.
  virtual CString GetRulInitName(int range, int index);
  virtual CString GetRulInitName(int index);

  virtual int IsError();
  virtual int GetVersion(CString* out);
  virtual CString GetVersion();

  // ---- dumps for the monitor windows (a failure shows the error dialog) ----
  virtual int GetWrkStrList(int range, int trk, int blk, CStringList& list, int index, int option);
  virtual int GetWrkStrList(int trk, int blk, CStringList& list, int index, int option);
  virtual int GetWrkStrList(int range, CStringList& list, int index, int option);
  virtual int GetWrkStrList(CStringList& list, int index, int option);
  virtual int GetExpStrList(int trk, int blk, CStringList& list);
  virtual int GetExpStrList(CStringList& list);
  virtual int OutExpStrList(CStringList& list);
  virtual int GetErrStrList(CStringList& list);
  virtual int RenumberWrk();

  // ---- owned objects ----
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* PeekPref() const { return m_pref; }
  virtual int GetTimeMgr(CKadelTimeMgr** out) const;
  virtual CKadelTimeMgr* PeekTimeMgr() const { return m_timeMgr; }
  virtual CKadelCreExpMgr* PeekCreExpMgr() const { return m_creExpMgr; }
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* PeekWrk() const { return m_wrk; }
  virtual int GetExp(CKadelExp** out) const;
  virtual CKadelExp* PeekExp() const { return m_exp; }
  virtual CKadelEditorMgr* PeekEditorMgr() const { return m_editorMgr; }
  virtual CKadelLoadMgr* PeekLoadMgr() const { return m_loadMgr; }
  virtual CKadelRul* PeekRul() const { return m_rul; }

  // ---- a processing run ----
  virtual void Clear();
  // A note-and-expression file.
  virtual int Load(const char* path);
  // Work text and expression text, then every work block gets its expression block; the code of
  // the last step that failed.
  virtual int Load(CStringList& wrkList, CStringList& expList);
  virtual int LoadExp(CStringList& list);
  // The rule text of a time range into its rules.
  virtual int LoadRul(int range);
  virtual int LoadRul(CStringList& list);
  // Writes the work data and expressions as a note-and-expression file: first beside the path,
  // which is replaced only when every part was written.
  virtual int Save(const char* path);
  virtual int BackupWrk();
  virtual int RestoreProb();
  virtual int Create(int range);
  virtual int Create();
  virtual int CreateAll();
  // Adopts the work data and expressions (the facade owns them from now on).
  virtual int Replace(CKadelWrk* wrk, CKadelExp* exp);
  virtual void ClearAfterMidiCreate();

 protected:
  enum Kind : BYTE { kDefault = 0, kHost = 1, kCallerWrkExp = 2, kCallerWrkRul = 3 };
  virtual void CreateBuffer();
  virtual void DeleteBuffer();
  virtual void CreateManager();
  virtual void DeleteManager();
  virtual void CreatePreference();
  virtual void DeletePreference();

 private:
  void Start();
  CKadelTimeInfo* Range(int index) const;
  template <typename Op>
  int ForRange(int range, Op op, int missing);

  CKadelLoadMgr* m_loadMgr = nullptr;
  CKadelTimeMgr* m_timeMgr = nullptr;
  CKadelExpMgr* m_expMgr = nullptr;
  CKadelCreExpMgr* m_creExpMgr = nullptr;
  CKadelEditorMgr* m_editorMgr = nullptr;
  CKadelWrk* m_wrk = nullptr;
  CKadelWrk* m_backup = nullptr;
  CKadelExp* m_exp = nullptr;
  CKadelRul* m_rul = nullptr;
  BYTE m_selMode = 0;
  BYTE m_transMode = 0;
  CKadelPref* m_pref = nullptr;
  IMPEventList* m_list = nullptr;
  IMPTimeInfo* m_time = nullptr;
  IMPClientInfo* m_client = nullptr;
  IMPClientServices* m_services = nullptr;
  BYTE m_kind = kDefault;
  bool m_ownWrk = true, m_ownExp = true, m_ownRul = true;
  int m_isFirst = 1;
};
