// CKadelLoadMgr: the engine's loader. It reads rule text into the rule data, work text and
// expression text into the work and expression data it was given, completes the expression
// data over the work data and separates the notes of that work data into one work track per
// guitar string. It owns none of the data it reads into or writes. Operations return 0 for success and non-zero for failure;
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
class CKadelExpTrk;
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

  // ---- rule text ----
  // Empties the rule data and loads include lines, up to two init sections, the subroutines and
  // the sets. Without rule data nothing happens (0). A text without a set gives 1, and so does
  // any section that failed; the sections that loaded stay.
  virtual int LoadRul(CStringList& lines);
  virtual int SetProcNest();
  virtual int LoadRulInit(int index, CStringList& lines);
  virtual int LoadRulSubAll(CStringList& lines);
  virtual int LoadRulSet(CStringList& lines);
  virtual int LoadRulSub(CStringList& lines);

  // ---- expression data ----
  // Gives every work block an expression block (and its track an expression track).
  virtual int CheckExp();
  virtual int PasnExp();

  // ---- work text ----
  // Empties the work data and reads the lines; bad lines are reported and skipped, so the
  // result is 0 or the code of the last bad line.
  virtual int LoadWrk(CStringList& lines);
  // Reads a note-and-expression file: the work part, then the expression part also when the
  // work part failed; 1 when either failed.
  virtual int LoadDat(CArchive* archive);
  // Empties the work data and reads the work part of a note-and-expression file into it.
  virtual int LoadDatWrk(CArchive* archive, CKadelDat* dat);
  // Empties the expression data and reads the expression part over the work data.
  virtual int LoadDatExp(CArchive* archive, CKadelDat* dat);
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

  // ---- expression text ----
  // Empties the expression data and reads the lines. A bad line, an unknown kind or a refused
  // expression is reported and skipped; the result is then the code of the last one, and the
  // objects of the other lines stay.
  virtual int LoadExp(CStringList& lines);
  // One line; `track` and `block` are the reader's current track and block.
  virtual int LoadExpEvnt(CExString& line, CKadelExpTrk** track, CKadelExpBlk** block);
  // The class name and parameters of an expression line, handed to the reader of the kind.
  virtual int LoadExpEvnt(CExString& parameters, unsigned long number, CKadelExpTrk* track, CKadelExpBlk* block);
  // The kind readers: 0 taken, 1 refused (nothing appended).
  virtual int LoadExpInitPrmChange(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPrmChange2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPrmChange3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPrmChangeZv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPrmChangeZv2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPrmChangeZv3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitZvinit(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitZvinit2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPro(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPro2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPro3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPbRange(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPbRange2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpInitPbRange3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresVeloNoteAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresVeloNoteRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresVeloTimeAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresVeloTimeRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresVeloTimeRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDurRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDurRel2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDurAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDurBp(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDurAll(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpKeySft(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcTimeAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcTimeRelFix(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcTimeRelAreaFix(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcTimeRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcNoteCrv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcNoteCreAbs2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpStresContCcNoteCreRel2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTimeSft(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTimeSwing(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTimeWaltz(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoAbsRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoRelFix(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoFermata(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpTempoBreath(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPackNrpnNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPackNrpnNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPackRpnNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPackRpnNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpLayerBow1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpLayerBow2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpLayerNote1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpLayerNote2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpCreNote(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArraySlurPb(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArraySlurDur(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTie(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn4(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn5(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTurn6(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTrill1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayTrill2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayStop(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpArrayUsrStop(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchCrv(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchCrv2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchSlide(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchSlide2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchGtrBend(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpPitchGtrSlide(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContCc(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContCc2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContCc3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPb(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPb2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPb3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPb4(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPbEg(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfContPbEg2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfFree(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTril2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTril3(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTurn(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTurn2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteMord2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTrml1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteTrml2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteGlis1(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpFileSmfNoteArpg(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDebug_i(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDebug_i2(CExString& text, unsigned long no, CKadelExpBlk* blk);
  virtual int LoadExpDebug_d(CExString& text, unsigned long no, CKadelExpBlk* blk);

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
  // -1 for a kind without a reader, else the reader's result.
  int LoadExpKind(const CString& name, CExString& parameters, unsigned long no, CKadelExpBlk* blk);
  int ReadEvntList(CExString& text, DWORD count, CKadelEvntList** list, bool create);

  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelRul* m_rul;
  CKadelExpBlk* m_expBlk;
  CKadelPasn* m_pasn;
  CKadelWrk* m_wrk2;
};
