// CKadelWrkUtil: the editing toolkit, static operations over work events and event lists
// (status and parameter texts, list copying, storing, locating, sorting and point edits).
// Unless a comment says otherwise an operation gives 0 for success and 1 for failure. A
// failing operation also reports to the expression event registered with SetExpEvnt while
// that event's error kind is 0; the report never changes a result.
#pragma once

#include "kadel/loader/ExString.h"
#include "kadel/work/KadelWrk.h"

class CKadelExpEvnt;
class CKadelFileIO;

// Note numbers in the order they sound.
using CKadelNoteList = CArray<BYTE, BYTE>;

class CKadelWrkUtil : public CObject {
 public:
  CKadelWrkUtil() = default;

  static void SetExpEvnt(CKadelExpEvnt* e);
  static CKadelExpEvnt* GetExpEvnt();
  static void ReportErr(const char* title, const char* content, const char* member, const char* detail);

  // ---- status and parameter texts ----
  // "SysEx" reads as the system-exclusive status 0xF0.
  static int GetEvntStatus(CString& name, BYTE* status, BYTE* metaType);
  static int GetEvntStatus(BYTE status, BYTE metaType, CString& name);
  static int GetEvntParam(CKadelWrkEvnt* e, CStringList& out);
  static void ConvMetaString(_WRK_EVNT& rec, CString& text);
  // "3{:w12,:w13,:w15}"; ":w??" for an event the work data does not know.
  static int GetWrkEvntListParam(CKadelWrk* wrk, CKadelEvntList* list, CString& text);
  static short GetPitchBend(_WRK_EVNT rec);
  static void SetPitchBend(_WRK_EVNT& rec, short value);
  static LONG CalcPbLevel(CKadelWrkBlk* blk, int64_t time, char semitones, short add);
  static void ClearEvntLevel(_WRK_EVNT& rec);
  static void SetEvntLevel(_WRK_EVNT& rec, short level);
  static short GetEvntLevel(_WRK_EVNT rec);
  static int NoteVeloTimeAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE velocity);
  static int NoteVeloTimeRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, char change);

  // ---- queries: block order walks the owner block, work order the event numbers ----
  static int IsCopyEvnt(CKadelWrkEvnt* e, DWORD ch, DWORD portAdrs);
  static int GetSameMeasNote(CKadelWrkEvnt* e, CKadelEvntList* list);
  static int GetSameWrkMeasNote(CKadelWrkEvnt* e, CKadelEvntList* list);
  static int GetAreaNote(CKadelWrkBlk* blk, int64_t from, int64_t to, CKadelEvntList* list);
  static int GetAreaNote(CKadelWrkBlk* blk, CKadelWrkEvnt* skip, int64_t from, int64_t to, BYTE note,
                         CKadelEvntList* list);
  // Notes on the event's string (its fingering record's string, 0 without one).
  static int GetNextNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list);
  static int GetPrevNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list);
  static CKadelWrkEvnt* GetNextSameGenNote(CKadelWrkEvnt* e);
  static CKadelWrkEvnt* GetPrevSameGenNote(CKadelWrkEvnt* e);
  static CKadelWrkEvnt* GetNextSameGenProbNote(CKadelWrkEvnt* e, int index);
  static CKadelWrkEvnt* GetPrevSameGenProbNote(CKadelWrkEvnt* e, int index);
  static int GetWrkNextNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list);
  static int GetWrkPrevNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list);
  static CKadelWrkEvnt* GetWrkNextNoteEvnt(CKadelWrkEvnt* e);
  static CKadelWrkEvnt* GetWrkPrevNoteEvnt(CKadelWrkEvnt* e);
  static CKadelWrkEvnt* GetWrkNthNextNote(CKadelWrkEvnt* e, int n);
  static CKadelWrkEvnt* GetWrkNthPrevNote(CKadelWrkEvnt* e, int n);
  static CKadelWrkEvnt* GetWrkNextProbNote(CKadelWrkEvnt* e, int index);
  static CKadelWrkEvnt* GetWrkPrevProbNote(CKadelWrkEvnt* e, int index);
  static int64_t GetPrevRest(CKadelWrkEvnt* e);
  static int64_t GetWrkPrevRest(CKadelWrkEvnt* e);
  static int GetIsChordWrkEvnt(CKadelWrkEvnt* a, CKadelWrkEvnt* b, int64_t tolerance);
  static int GetPrevChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out);
  static int GetNextChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out);
  static int GetWrkPrevChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out);
  static int GetWrkNextChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out);
  static int GetNonChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, int notesOnly, CKadelWrkEvnt** out);
  static int GetWrkNonChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, int notesOnly, CKadelWrkEvnt** out);
  static int GetWrkHarmoNote(CKadelWrkEvnt* e, int64_t tolerance, CKadelEvntList* list);

  // ---- values in force, checks, nearest notes ----
  static short GetPbLevel(CKadelEvntList* list, int64_t time);
  static LONG GetPbRange(CKadelWrkBlk* blk, int64_t time);
  static LONG GetPitchSft(CKadelWrkBlk* blk, int64_t time, char semitones);
  static void GetVoice(CKadelWrkBlk* blk, int64_t time, BYTE* msb, BYTE* lsb, BYTE* program);
  static short GetContCcLevel(CKadelEvntList* list, int64_t time, BYTE cc);
  static int CheckSameTimeEvnt(CKadelEvntList* list, int64_t time, BYTE status, BYTE post1, LONG* value,
                               CKadelWrkEvnt** out);
  // Bits: 1 a note starts inside, 2 one ends inside, 4 one spans the whole stretch.
  static int CheckNoteEvnt(CKadelWrkBlk* blk, int64_t from, int64_t to, int reset, int& flags);
  static int CheckNoteEvnt(CKadelWrk* wrk, int64_t from, int64_t to, int& flags);
  static int CheckSameWrkBlk(CKadelEvntList* list, int notesOnly);
  static int CheckSameNoteNo(CKadelWrk* wrk, CKadelEvntList* list);
  static int CheckSameBlk(CKadelWrk* wrk, CKadelEvntList* list);
  static int CheckAllNoteEvnt(CKadelWrk* wrk, CKadelEvntList* list);
  static int64_t GetNearNoteOnTime(CKadelEvntList* list, int64_t time, BYTE mode);
  static int64_t GetNearNoteOffTime(CKadelEvntList* list, int64_t time, BYTE mode);
  static int64_t GetNearNoteOnTime2(CKadelEvntList* list, int64_t time, BYTE mode, int* found);
  static int64_t GetNearNoteOffTime2(CKadelEvntList* list, int64_t time, BYTE mode, int* found);
  static int GetNearNoteTime(CKadelWrkBlk* blk, BYTE kind, int64_t* time);
  static int GetNearNoteTime2(CKadelWrkBlk* blk, BYTE kind, int64_t* time, int* found);

  // ---- grid times, time mapping, note resets ----
  static int GetTime(CKadelWrk* wrk, BYTE mode, int64_t& time);
  static int GetTime(CKadelWrk* wrk, BYTE mode, CKadelMeas* pos, int64_t* time);
  static int GetMathGroupTime(int64_t start, DWORD unit, int64_t time, int64_t* out);
  static int GetMathCopyFig(int64_t start, int64_t end, int64_t time, BYTE n, BYTE i, int64_t p, int64_t* out);
  static int GetMathCopyFig2(int64_t start, int64_t end, int64_t time, BYTE n, BYTE i1, int64_t p1, BYTE i2,
                             int64_t p2, int64_t* out);
  static int ResetNoteOnOff(CKadelWrkEvnt* e, int64_t on, int64_t off);
  static int SwapOnTime(CKadelWrkEvnt* e, int i);
  static int SwapGateTime(CKadelWrkEvnt* e, int i);
  static int SwapNote(CKadelWrkEvnt* e, int i);
  static int SwapVelo(CKadelWrkEvnt* e, int i);

  // ---- fingering texts ("w12:..., ﾎﾟｼﾞｼｮﾝ:3, 弦:2, 指:1, ﾌﾚｯﾄ:5, ﾁｮｰｷﾝｸﾞ:0") ----
  static int GetFngrInfo(CString line, DWORD* evntNo, int* pos, BYTE* gen, BYTE* fng, char* cho);
  static int GetFngrEvntNo(CExString& text, int* no);
  static int GetFngrParam(CExString& text, const char* key, int* value);

  // ---- event lists ----
  // A new event for the block under a free number, neither inserted nor registered.
  static int CreateWrkEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt** out);
  static void ClearEvntList(CKadelEvntList* list);
  // Deletes every object of a plain object list and empties it.
  static void DelObList(CObList* list);
  static void DelEvntList(CKadelEvntList* list);
  static void DelEvntList(CKadelEvntList* list, POSITION pos);
  static int DelEvntList(CKadelEvntList* list, int64_t from, int64_t to, BYTE status, BYTE cc);
  static int DelEvnt(CKadelWrkEvnt* e);
  // Copies are free-standing events that own their own data.
  static void CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc);
  static void CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc, int64_t from, int64_t to,
                           int copy);
  static void CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc, int64_t from, int64_t to,
                           int64_t* first, int64_t* last, int copy);
  static void CopyMetaEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE metaType, int64_t from,
                               int64_t to);
  static int StoreEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t offset);
  static void SearchWrkEvntList(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out, CKadelWrkEvnt** second);
  static void SearchWrkEvntList(CKadelEvntList* list, BYTE note, CKadelWrkEvnt** out, CKadelWrkEvnt** second);
  static void ReLinkEvntList(CKadelWrk* wrk, CKadelEvntList* src, CKadelEvntList* dst);
  static void ReLinkEvntList2(CKadelWrk* wrk, CKadelEvntList* src, CKadelEvntList* dst);
  static int SortByKey(CKadelEvntList* list, int ascending);
  static POSITION SortByKey(CKadelEvntList* list, CKadelWrkEvnt* e, int ascending);
  static int SortByTime(CKadelEvntList* list);
  static POSITION SortByTime(CKadelEvntList* list, CKadelWrkEvnt* e);
  // Kind 0 earliest, 1 latest, 2 lowest note, 3 highest note.
  static void GetEvnt(CKadelEvntList* list, int kind, CKadelWrkEvnt** out);
  static int64_t GetFirstTime(CKadelEvntList* list);
  static int DelPbTime(CKadelEvntList* list, int64_t time);
  static int DelPbTimeArea(CKadelEvntList* list, int64_t from, int64_t to);
  static int DelContCcTime(CKadelEvntList* list, int64_t time, BYTE cc);
  static int DelContCcTimeArea(CKadelEvntList* list, int64_t from, int64_t to, BYTE cc);
  static int DelPackedTime(CKadelEvntList* list, int64_t time, BYTE status, BYTE high, BYTE low);
  static int DelPackedTimeArea(CKadelEvntList* list, int64_t from, int64_t to, BYTE status, BYTE high, BYTE low);
  static int DelPackedTimeArea(CKadelWrkBlk* blk, int64_t from, int64_t to, BYTE status, BYTE high, BYTE low);
  static int ShiftPbEvnt(CKadelEvntList* list, int64_t from, int64_t to, short shift);
  static int ShiftCcEvnt(CKadelEvntList* list, BYTE cc, int64_t from, int64_t to, short shift);
  static int ShiftPackedEvnt(CKadelEvntList* list, BYTE status, BYTE high, BYTE low, int64_t from, int64_t to,
                             short shift);
  static int ShiftPackedEvnt(CKadelWrkBlk* blk, BYTE status, BYTE high, BYTE low, int64_t from, int64_t to,
                             short shift);
  static int CreCcTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE cc, BYTE value);
  static int CrePbTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, char semitones, short value);
  // ---- controller and tempo editing ----
  // Percentages are 100 for unchanged; the offset is added after scaling; centred scales a
  // controller around 64.
  static short CalcMagLevel(BYTE centred, short value, WORD percent, char offset);
  static int ContCcTimeRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to, BYTE mode, BYTE centred,
                              BYTE cc, WORD percent, char offset);
  static int CcTimeRelAreaFix(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from, int64_t to,
                              BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp, BYTE centred,
                              BYTE startLevel, BYTE endLevel);
  static int ConvToWrkForNoEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from, int64_t to,
                                BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp, BYTE centred,
                                BYTE startLevel);
  static int ConvToWrkForSomeEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from, int64_t to,
                                  BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp, BYTE centred,
                                  BYTE startLevel, BYTE endLevel);
  // The value in force just before `time`, else the default.
  static BYTE GetFrontContVal(CKadelEvntList* list, int64_t time, BYTE cc);
  static BYTE GetFrontPackedVal(CKadelEvntList* list, int64_t time, BYTE status, BYTE high, BYTE low);
  // Where an expression (controller 11) change from `time` ends: one tick before the next one.
  static int64_t GetEndTime(CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE cc);
  static int CreContCcTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE cc, BYTE value);
  static int DelContCcTime(CKadelWrkBlk* blk, int64_t time, BYTE cc);
  static int CrePackedTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE high, BYTE low,
                           BYTE value);
  static int DelPackedTime(CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE high, BYTE low);
  // Tempo in `resolution` ticks per beat at `value` beats per minute from `time` on, up to the
  // next tempo change.
  static int TempoAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD resolution, WORD value);
  // Back to the tempo before the change at `time`.
  static int TempoAbsRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time);
  static int TempoRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD percent);
  // The pace scaled inside [from, to) and back to what it was at `to`.
  static int TempoRelAreaFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to, WORD percent);
  // Microseconds per quarter in force at `time` (500000 without a tempo event).
  static DWORD GetCurrentTempo(CKadelWrkBlk* blk, int64_t time);
  static DWORD GetCurrentTempo(CKadelEvntList* list, int64_t time);
  // 1 when an event of the kind lies exactly at `time` (`out` that event), else 0 with `out`
  // the last earlier one or null.
  static int CheckSameTimeMetaEvnt(CKadelEvntList* list, int64_t time, BYTE status, BYTE metaType,
                                   CKadelWrkEvnt** out);
  // Multiplies the pace of every tempo event by percent / 100: 0 when one changed, else 1.
  static int CalcTempoEvntList(CKadelEvntList* list, WORD percent);
  static int CalcTempoEvntList(CKadelEvntList* list, double percent);

  // ---- note timing and duration ----
  static int CreNoteTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE note, BYTE velocity,
                         int64_t duration);
  // Makes `e` a note of `blk` (taken out of its former block).
  static int EditNoteTime(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* e, int64_t time, BYTE note,
                          BYTE velocity, int64_t duration);
  // Alternating notes of `unit` ticks over [start, end), the last taking the rest.
  static int CreTrillNote(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE note, BYTE velocity,
                          int64_t unit, char upperStep);
  // The scale neighbour below (direction 0) or above (1) in the major key in force.
  static int GetDia1Note(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE direction, int64_t time, BYTE note,
                         char alteration, char upperOffset, char lowerOffset, int* out);
  static int LimitDuration(CKadelWrkEvnt* e, int64_t limit);
  static int GetFirstTime(CKadelEvntList* list, int64_t* out);

  // ---- event list scaling and repetition (lists of free-standing or block events) ----
  static void MagEvntList(CKadelEvntList* list, WORD percent, BYTE centred);
  static void MagEvntList(CKadelEvntList* list, WORD percent, WORD randomPercent, BYTE centred);
  static void MagEvnt(CKadelWrkEvnt* e, double factor, BYTE centred);
  static void MagAddEvntList(CKadelEvntList* list, int64_t from, int64_t to, WORD percent, short added, BYTE centred);
  static void TimeMagEvntList(CKadelEvntList* list, WORD percent, int64_t from, int64_t to);
  // 1 when the list's last time gives nothing to stretch against.
  static int ExpsEvntList(CKadelEvntList* list, int64_t from, int64_t to);
  static void ShiftTimeEvntList(CKadelEvntList* list, int64_t shift);
  static void RepEvntList(CKadelEvntList* list, BYTE status, BYTE cc, int64_t from, int64_t to);
  static void RepEvntList(CKadelEvntList* list, BYTE status, BYTE cc, BYTE centred, WORD percent, WORD randomPercent,
                          int64_t from, int64_t to);
  static void DupLastEvntList(CKadelEvntList* list, int64_t time, int reset, int centred);
  static void AddInitEvntList(CKadelEvntList* list, int64_t time);
  // Copies `src` recorded at its own tempo into `dst` at the song's tempo.
  static int CopyEvntListByTempo(CKadelWrk* wrk, int64_t time, CKadelEvntList* src, CKadelEvntList* dst);
  // ---- shaped curves of pitch bend and controllers ----
  // Mode 0 replaces the course over the stretch, 1 adds to it; the stretch runs from the start
  // (or the origin of the I forms) to the later of end and range end; the restore flag keeps
  // the old value at its last time; the curve kind picks the trimming of flat ends.
  static short CalcPitchCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape);
  static char CalcCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape);
  static LONG ConvToPBFromCent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, LONG cents);
  static short GetPitchAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE cents, int64_t time, short value);
  static int CrePitchCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE cents,
                         int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                         WORD step);
  static int CrePitchCrvI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE cents,
                          int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                          short to, char shape, WORD step);
  static int ConvToWrkForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, int64_t start,
                                 int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                                 WORD step);
  static int ConvToWrkForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, int64_t start,
                             int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step);
  static int ConvToWrkForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind,
                                  int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                  short from, short to, char shape, WORD step);
  static int ConvToWrkForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, int64_t origin,
                              int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                              char shape, WORD step);
  static int CrePitchOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                  int64_t end, int64_t rangeEnd, BYTE status);
  static int CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial, CKadelEvntList* existing,
                                 CKadelEvntList* curve, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                 short from, short to, char shape, WORD step);
  static int CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t start, int64_t end,
                                 int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step);
  static int MagPitchCrvEvntList(CKadelEvntList* curve, int64_t start, int64_t end, short from, short to,
                                 int trimStart, int trimEnd);
  static int ModPitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
                                 short from, short to);
  static int AddPitchCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, BYTE restore,
                             int64_t end, int64_t rangeEnd);
  // The steps of a controller curve, as the pitch-bend steps above: the existing course, the
  // curve by kind or sampled, its trim, its levels at the existing times and the merge.
  static int CreContCcOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, BYTE centred,
                                   int64_t first, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc);
  static int CreContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial, BYTE centred,
                                  CKadelEvntList* existing, CKadelEvntList* curve, int64_t start, int64_t end,
                                  int64_t rangeEnd, BYTE status, BYTE cc, short from, short to, char shape, WORD step);
  static int CreContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE centred, CKadelEvntList* curve,
                                  int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc, short from,
                                  short to, char shape, WORD step);
  static int MagContCcCrvEvntList(CKadelEvntList* curve, BYTE centred, int64_t start, int64_t end, BYTE status, BYTE cc,
                                  short from, short to, int trimStart, int trimEnd);
  static int ModContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE centred, CKadelEvntList* existing,
                                  CKadelEvntList* curve, BYTE status, BYTE cc, short from, short to);
  static int AddContCcCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, BYTE restore,
                              BYTE centred, int64_t end, int64_t rangeEnd);
  static int CreContCcCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE centred,
                          int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc, short from, short to,
                          char shape, WORD step);
  static int CreContCcCrvI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE centred,
                           int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc,
                           short from, short to, char shape, WORD step);
  static int ConvToWrkForContCcReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind,
                                       BYTE centred, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                       BYTE cc, short from, short to, char shape, WORD step);
  static int ConvToWrkForContCcAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind,
                                   BYTE centred, int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc,
                                   short from, short to, char shape, WORD step);
  static int ConvToWrkForContCcReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind,
                                        BYTE centred, int64_t origin, int64_t start, int64_t end, int64_t rangeEnd,
                                        BYTE status, BYTE cc, short from, short to, char shape, WORD step);
  static int ConvToWrkForContCcAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind,
                                    BYTE centred, int64_t origin, int64_t start, int64_t end, int64_t rangeEnd,
                                    BYTE status, BYTE cc, short from, short to, char shape, WORD step);
  // ---- controller offset curves ----
  // Adds an offset moving from the start to the end level along a shaped curve to one
  // controller over [start, end]; the later list's events keep the end offset.
  static int ContCcTimeRelCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE status, BYTE cc,
                              char startLevel, char endLevel, char shape, WORD step, CKadelEvntList* later);
  static int CreOrigWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t start,
                                int64_t end, BYTE status, BYTE cc);
  static int CreCrvWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
                               int64_t start, int64_t end, BYTE status, BYTE cc, char startLevel, char endLevel,
                               char shape, WORD step);
  static int AddCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, int64_t end);
  // Every controller and pitch-bend event of the list moved by the offset.
  static int MagAddEvntList(CKadelEvntList* list, BYTE cc, char offset);

  // ---- paste envelope and thinning ----
  static int EgSmfEvntList(CKadelEvntList* list, int64_t start, int64_t end, int64_t extendedEnd, int64_t attack,
                           int64_t release, BYTE status, BYTE post1);
  static int AttackEvntList(CKadelEvntList* list, BYTE status, BYTE post1, int64_t start, int64_t full, int64_t stop);
  static int ReleaseEvntList(CKadelEvntList* list, BYTE status, BYTE post1, int64_t start, int64_t end, double level);
  static int Calc0SmgEvntList(CKadelEvntList* list, BYTE status, BYTE post1);
  // A free-standing event of the kind at `time` carrying the value in force, unless one is there.
  static int CreateWrkEvnt(CKadelEvntList* list, BYTE status, BYTE post1, int64_t time);
  // Removes events of a course closer than `spacing` to the one kept before them.
  static int ResoContPb(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, WORD spacing);
  static int ResoContCc(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE cc, int64_t start, int64_t end, WORD spacing);
  // ---- tempo curves ----
  // Multiplies the tempo over [start, end] by a magnification in percent moving along a
  // shaped curve; the end's magnification stays in force after it.
  static int CreTempoRelCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, WORD startMag, WORD endMag,
                            char shape, WORD step);
  static int CreTempoOrigWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t start,
                                     int64_t end);
  static LONG CalcTempoCrvMag(int64_t position, int64_t length, LONG difference, LONG start, char shape);
  static int CreTempoCrvWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
                                    int64_t start, int64_t end, WORD startMag, WORD endMag, char shape, WORD step);
  static int AddTempoCrvEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
                             int64_t end);
  // ---- pitch slides: shaped curves quantised to semitones or to equal steps ----
  static int CrePitchSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE cents, int64_t start,
                           int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step);
  static int CrePitchSlideI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE cents, int64_t origin,
                            int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                            char shape, WORD step);
  static int CrePitchGtrSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to,
                              short stepCount, char shape, WORD step);
  static int ConvToWrkForSlideReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t start,
                                      int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                                      WORD step);
  static int ConvToWrkForSlideReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t origin,
                                       int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                                       short to, char shape, WORD step);
  static int ConvToWrkForSlideAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t start,
                                  int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                                  WORD step);
  static int ConvToWrkForSlideAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t origin,
                                   int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                                   char shape, WORD step);
  static int ConvToWrkForSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to,
                               short stepCount, char shape, WORD step);
  // Semitone steps of size x (negative when falling) from `from`, holding within `to`.
  static int ModPitchSlideEvntList(CKadelEvntList* curve, short from, short to, double x, int64_t start);
  // Steps taken as the curve reaches them, ending exactly at `to`.
  static int ModPitchSlideEvntList2(CKadelEvntList* curve, short from, short to, double x, int64_t start);
  // `stepCount` equal steps from `from` to `to`.
  static int ModPitchSlideEvntList(CKadelEvntList* curve, short from, short to, short stepCount, int64_t start);
  // ---- template ornaments: trills, turns, mordents and tremolos ----
  // Templates are lists of work events with "SOD" and "EOD" text markers; trill pitches are
  // symbolic (60 the main note, 62 the upper, 59 the lower neighbour).
  static int GetNoteTimeRange(CKadelEvntList* list, int64_t* first, int64_t* last);
  static int GetNoteLH(CKadelEvntList* list, BYTE* lowest, BYTE* highest);
  // Fitted to the note: `choice` 1 yields the first made event, 0 the last.
  static int InsertNoteTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                             char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                             int64_t origin, int64_t tmplLength, BYTE choice, CKadelWrkEvnt** out);
  // At the template's own speed; previous and next notes below 0 are not given.
  static int InsertNoteTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                             char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                             int64_t origin, int64_t unused, int repeat, int prevNote, int nextNote,
                             CKadelWrkEvnt** out);
  static int InsertNoteMord(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                            char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                            int64_t origin, int64_t tmplLength);
  static int InsertNoteTrml(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                            BYTE count, BYTE timeSpread, BYTE veloSpread, int64_t start, int64_t length);
  static int InsertNoteTrml2(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* first, CKadelEvntList* second,
                             CKadelEvntList* tmpl, BYTE pairs, BYTE timeSpread, BYTE veloSpread, char lowAccent,
                             char midAccent, int64_t start, int64_t length);
  static int ExpandNoteTrml2(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* chord, _WRK_EVNT rec, int64_t start,
                             int64_t startMark, BYTE timeSpread, BYTE veloSpread, char lowAccent, char midAccent,
                             double factor, int veloOffset, BYTE lowest, BYTE highest, int& firstNote);
  // ---- glissando and arpeggio ----
  static int InsertNoteGlis(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE from, BYTE to,
                            BYTE velocity, int64_t start, int64_t length, int64_t unused1, int64_t unused2);
  // The keys from `from` towards `to` over keys of `from`'s colour, `to` itself not among them.
  static int GetGlisNoteNum(BYTE from, BYTE to, int fromWhite, int toWhite, int rising, CKadelNoteList* keys);
  static int AddNoteList(CKadelNoteList* keys, BYTE note);
  static int CorrectNoteGlis(CKadelEvntList* tmpl, CKadelEvntList* out, int count);
  static int MagNoteGlis(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE from, BYTE velocity,
                         int64_t start, int64_t length, CKadelNoteList* keys, int count);
  static int InsertNoteArpg(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* chord, CKadelEvntList* tmpl,
                            int64_t start, int64_t length, int64_t unused1, int64_t unused2);
  // 1 when the template runs from high to low.
  static int CheckNoteArpg(CKadelEvntList* notes, CKadelWrkEvnt* earliest);
  static int AddWrkArpgInfo(CKadelEvntList* notes, int64_t first, int64_t last);
  static int CorrectNoteArpg(CKadelEvntList* notes, int64_t first, int64_t last, CKadelEvntList* out, int count,
                             int falling);
  static int NoteOnShiftAOfArpg(CKadelEvntList* chord, CKadelEvntList* notes, CKadelEvntList* out, int64_t start);
  static int NoteOffShiftAOfArpg(CKadelEvntList* list, int64_t start, int64_t length);
  static int NoteOnShiftCOfArpg(CKadelEvntList* list, int64_t maxOnset, int64_t halfLength, int64_t start);
  static int NoteOffShiftDOfArpg(CKadelEvntList* list, int64_t minRelease, int64_t minusHalfLength, int64_t start,
                                 int64_t length);
  static int NoteOffCheckOfArpg(CKadelEvntList* list, int64_t* time);
  static int NoteOffResetOfArpg(CKadelEvntList* list, int64_t end);
  static int StoreEvntOfArpg(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, BYTE velocity);
  static int64_t GetEvntNoteOnMaxInterval(CKadelEvntList* list);
  static int64_t GetEvntNoteOffMinInterval(CKadelEvntList* list);
  // ---- SMF-library paste ----
  // Paste type bits: 0x01 snap the area to notes, 0x02 end it at a note end, 0x04 no extension,
  // 0x08 replace (else add), 0x10 fit, 0x20 repeat, 0x40 centred controller.
  static int CreFileSmfContPb(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                              BYTE type, WORD valuePercent, WORD timePercent);
  static int CreFileSmfContPbI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                               CKadelEvntList* lib, BYTE type, WORD valuePercent, WORD timePercent);
  static int CreFileSmfContPbEg(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                BYTE type, int64_t attack, int64_t release, WORD valuePercent, WORD timePercent);
  static int CreFileSmfContPbEg2(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                 BYTE type, int64_t attack, int64_t release, WORD valuePercent, WORD deviationPercent,
                                 WORD timePercent);
  static int CreFileSmfContPbEgI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                 CKadelEvntList* lib, BYTE type, int64_t attack, int64_t release, WORD valuePercent,
                                 WORD timePercent);
  static int CreFileSmfContPbEg2I(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                  CKadelEvntList* lib, BYTE type, int64_t attack, int64_t release, WORD valuePercent,
                                  WORD deviationPercent, WORD timePercent);
  static int CreFileSmfContCc(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                              BYTE type, BYTE cc, WORD valuePercent);
  // Second paste-type layout (see ResetCcType); no snapping.
  static int CreFileSmfContCc2(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                               BYTE type, BYTE cc, WORD valuePercent);
  static int CreFileSmfContCc2I(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                CKadelEvntList* lib, BYTE type, BYTE cc, WORD valuePercent);
  // The front ends' replacement and addition steps over a worked-out area (start, end, extended
  // end; the I forms from an earlier origin). A replacement first clears the kind's course in
  // the stretch down to zeros at both ends; an addition adds the pasted course to the block's.
  static int CreFileSmfContPbForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                        int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                        WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t extendedEnd,
                                    CKadelEvntList* lib, BYTE type, WORD valuePercent, WORD timePercent, BYTE status,
                                    BYTE post1);
  static int CreFileSmfContPbForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                         int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                         WORD valuePercent, WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start, int64_t end,
                                     int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                     WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbEgForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                          int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                          int64_t release, WORD valuePercent, WORD timePercent, BYTE status,
                                          BYTE post1);
  static int CreFileSmfContPbEgForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                      int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                      int64_t release, WORD valuePercent, WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbEgForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                           int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                           int64_t attack, int64_t release, WORD valuePercent, WORD timePercent,
                                           BYTE status, BYTE post1);
  static int CreFileSmfContPbEgForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start, int64_t end,
                                       int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                       int64_t release, WORD valuePercent, WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbEg2ForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                           int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                           int64_t release, WORD valuePercent, WORD deviationPercent,
                                           WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbEg2ForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                       int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                       int64_t release, WORD valuePercent, WORD deviationPercent, WORD timePercent,
                                       BYTE status, BYTE post1);
  static int CreFileSmfContPbEg2ForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                            int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                            int64_t attack, int64_t release, WORD valuePercent,
                                            WORD deviationPercent, WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContPbEg2ForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                        int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                        int64_t attack, int64_t release, WORD valuePercent, WORD deviationPercent,
                                        WORD timePercent, BYTE status, BYTE post1);
  static int CreFileSmfContCcForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                        int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                        BYTE status, BYTE post1);
  static int CreFileSmfContCcForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t extendedEnd,
                                    CKadelEvntList* lib, BYTE type, WORD valuePercent, BYTE status, BYTE post1);
  static int CreFileSmfContCcForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                         int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                         WORD valuePercent, BYTE status, BYTE post1);
  static int CreFileSmfContCcForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start, int64_t end,
                                     int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                     BYTE status, BYTE post1);
  // The pasted list over the area: kind picked, values and times scaled, fitted or repeated,
  // shifted to the area, a neutral copy at an extended end. `out` is replaced.
  static int CopySmfEvntList(int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                             CKadelEvntList** out, BYTE type, WORD valuePercent, WORD timePercent, BYTE status,
                             BYTE post1);
  static int CopySmfEvntList(int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                             CKadelEvntList** out, BYTE type, WORD valuePercent, WORD deviationPercent,
                             WORD timePercent, BYTE status, BYTE post1);
  static int CopySmfEvntListI(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                              CKadelEvntList** out, BYTE type, WORD valuePercent, WORD timePercent, BYTE status,
                              BYTE post1);
  static int CopySmfEvntListI(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                              CKadelEvntList** out, BYTE type, WORD valuePercent, WORD deviationPercent,
                              WORD timePercent, BYTE status, BYTE post1);
  static int CreOrigWrkPbEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                  int64_t last, BYTE status);
  static int CreOrigWrkCcEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                  int64_t last, BYTE type, BYTE status, BYTE cc);
  static int AddPbEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* pasted);
  static int AddCcEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* pasted, BYTE type);
  static int64_t GetExpandTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE type);
  static int64_t GetExpandEndTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE type);
  static int64_t GetExpandAddEndTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE type, BYTE status,
                                     BYTE post1);
  // 0 when a non-empty library list is available in `*list`.
  static int LoadFileSmf(CKadelFileIO* reader, const char* name, CKadelEvntList** list);
  static BYTE ResetCcType(BYTE type);
  static BYTE ResetPbType(BYTE type);
};
