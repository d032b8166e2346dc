// CKadelLoadMgr: the engine's loader. It reads work text into the work data it was given and
// separates the notes of that work data into one work track per guitar string. It owns none of
// the data it reads into or writes. Operations return 0 for success and non-zero for failure;
// failure texts go to the DispErrMsg hook, which shows nothing.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/loader/ExString.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/work/KadelWrk.h"

class CArchive;
class CKadelDat;
class CKadelExp;
class CKadelExpBlk;
class CKadelPasn;
class CKadelRul;

class CKadelLoadMgr : public CObject {
 public:
  CKadelLoadMgr(CKadelWrk* work, CKadelExp* expressions, CKadelRul* rules, CKadelExpBlk* block,
                CKadelPasn* assignment, CKadelWrk* secondWork);
  CKadelLoadMgr(const CKadelLoadMgr&) = delete;

  // ---- references (none owned) ----
  virtual void Get(CKadelWrk** work, CKadelExp** expressions, CKadelRul** rules) const;
  virtual CKadelWrk* GetWrk() const { return m_wrk; }
  virtual CKadelExp* GetExp() const { return m_exp; }
  virtual CKadelRul* GetRul() const { return m_rul; }
  // Replaces each reference given as non-null.
  virtual void Set(CKadelWrk* work, CKadelExp* expressions, CKadelRul* rules);
  virtual void SetWrk(CKadelWrk* work) { m_wrk = work; }
  virtual void SetExp(CKadelExp* expressions) { m_exp = expressions; }
  virtual void SetRul(CKadelRul* rules) { m_rul = rules; }

  // ---- work text ----
  // Empties the work data and reads the lines; bad lines are reported and skipped, so the
  // result is 0 or the code of the last bad line.
  virtual int LoadWrk(CStringList& lines);
  // Empties the work data and reads the work part of a note-and-expression file into it.
  virtual int LoadDatWrk(CArchive* archive, CKadelDat* dat);
  virtual int CopyWrk();
  virtual int AssignWrk();

  // ---- separation by string (target: a second work data or work text) ----
  virtual int Separate(IMPClientServices* services, CKadelPrefSep* separation, CKadelPrefSetting* settings,
                       CKadelWrk* target, char flag, CKadelArrayCh* usedChannels, CKadelArrayCh* channelTable);
  virtual int Separate(CKadelPrefSep* separation, CKadelPrefSetting* settings, CKadelWrk* target);
  virtual int Separate(CKadelPrefSep* separation, CKadelPrefSetting* settings, CStringList& lines);

  virtual void DispErrMsg(CString title, CString content, CString member, CString detail, int flag) {}

  // ---- the steps of the work-text reader ----
  virtual int LoadWrkEvnt(CExString& rest, BYTE status, BYTE data, CKadelWrkEvnt* event);
  virtual int LoadWrkEvnt(CExString& line, int& lineState, CKadelWrkTrk** track, CKadelWrkBlk** block);
  virtual int LoadTrkParam(CExString& rest, CExString& token, DWORD& channel, DWORD& port);
  // Always 0; unknown tokens are skipped. `tokens` (when given) counts the tokens read.
  virtual int LoadBlkParam(CExString& rest, CExString& token, BYTE& partMode, CString& name,
                           CKadelPosArray* positions, int* tokens = nullptr);
  virtual void SetPosTrk(CKadelPosArray* positions, DWORD index, POSITION value);
  virtual void SetPosBlk(CKadelPosArray* positions, DWORD index, POSITION value);
  virtual void ClearPosArray(CKadelPosArray* positions);
  virtual int GetMeas(CExString& token, DWORD* measure, DWORD* beat, DWORD* tick);
  virtual int GetWrkStatus(CExString& token, BYTE* status, BYTE* data);
  virtual int LoadWrkBeat(CExString& rest, CKadelWrkEvnt* event);
  virtual int LoadWrkMeter(CExString& rest, CKadelWrkEvnt* event);
  virtual int LoadWrkNote(CExString& rest, CKadelWrkEvnt* event);

  // ---- event lists inside expression parameters: "3{:w12,:w13,:w14}" ----
  // References to events of the work data's position table, appended to *list. On failure
  // the list is emptied and deleted and *list set to null; the text keeps what follows.
  virtual int LoadWrkEvntList(CExString& text, DWORD count, CKadelEvntList** list);
  // As LoadWrkEvntList, but each reference makes a new event (no block) under a number the
  // table does not hold yet; a failure takes the events it made out of the table again.
  virtual int LoadWrkEvntList2(CExString& text, DWORD count, CKadelEvntList** list);

  // ---- the steps of the separation ----
  virtual BYTE GetMaxGenNo();
  virtual void CopyWrkTrkMstr(CKadelWrk* target);
  virtual void AssignWrkTrk(CKadelWrk* target, CKadelWrkTrk** tracks, CKadelWrkBlk** blocks, CKadelPrefSep* separation,
                            CKadelPrefSetting* settings, int parts, int& trackNumber);
  virtual void AssignWrkTrkMulti(CKadelWrk* target, CKadelWrkTrk** tracks, CKadelWrkBlk** blocks,
                                 CKadelPrefSep* separation, CKadelPrefSetting* settings, int parts, int& trackNumber);

 private:
  struct Parts;
  int SeparateStart(CKadelPrefSep* separation, CKadelPrefSetting* settings, CKadelWrk* target, int parts,
                    bool allEvents, Parts& p);
  void ReportDropped(int wanted, int strings);
  int ReadEvntList(CExString& text, DWORD count, CKadelEvntList** list, bool create);

  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelRul* m_rul;
  CKadelExpBlk* m_expBlk;
  CKadelPasn* m_pasn;
  CKadelWrk* m_wrk2;
};
