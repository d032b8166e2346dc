// The array of events: the one indexed store of notes that the loaded rules keep for all their
// sets. Functions that read entries back, store notes at an index or append groups of notes
// after the last used entry (an area, the notes between two notes, a chord span, a measure, the
// next or previous notes), clear entries, drop repeats and notes far from the first, and sort
// the entries. Without loaded rules or work data a call fails and stores nothing.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

class CKadelRul;

// What the array functions share (not called by name).
class CKadelSrchArrayBase : public CKadelSrchEvnt {
 public:
  // Stores the notes of `list` after the last used entry (`first` before them when given);
  // gives the number stored from the list.
  static int Append(CKadelRul* rul, CKadelEvntList& list, CKadelWrkEvnt* first = nullptr);
  // The note of entry i, or null for an empty entry or one whose event is gone.
  static CKadelWrkEvnt* NoteAt(CKadelRul* rul, int i);

 protected:
  CKadelSrchArrayBase(CKadelRulSet* set, int no, int inNum, int outNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, outNum, e) {}
  CKadelRul* Rul() const;
  // Writes output 1 (when it is a value variable) and gives the result.
  int Done(int rc, double count);
  // Array arguments: input k's events, and an out array refilled with events.
  bool InAry(int k, CKadelEvntList* events);
  bool OutAry(int k, const CKadelEvntList& events);
  // Writes the out array (output 1) and its count (output 2) of a gathering function.
  int AryDone(bool ok, const CKadelEvntList& events);
};

// Two numbers, no out value: the shape of the functions that add up over the entries (not
// called by name; its own search does nothing).
class CKadelSrchAddArrayEvnt : public CKadelSrchArrayBase {
 public:
  CKadelSrchAddArrayEvnt(CKadelRulSet* set, int no, const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr)
      : CKadelSrchArrayBase(set, no, 2, 0, {a, b}) {}
  CString GetClassNameA() const override { return "CKadelSrchAddArrayEvnt"; }
  int Search() override { return 0; }
};

#define KADEL_SRCH_ARRAY(Name, In, Out, ...)                                                               \
  class Name : public CKadelSrchArrayBase {                                                                \
   public:                                                                                                 \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr,     \
         const CKadelRulElm* c = nullptr, const CKadelRulElm* d = nullptr)                                 \
        : CKadelSrchArrayBase(set, no, In, Out, {a, b, c, d}) {}                                           \
    CString GetClassNameA() const override { return #Name; }                                               \
    int Search() override;                                                                                 \
  };

// ---- getting ----
// Number index, out event.
KADEL_SRCH_ARRAY(CKadelSrchGetArrayEvnt, 1, 1)
// Number kind (0/1 first/last by key, 2/3 by on time, 4/5 by string), number key, out event.
KADEL_SRCH_ARRAY(CKadelSrchGetArrayEvntType, 2, 1)

// Out array, out count: the events of the used entries, in index order.
KADEL_SRCH_ARRAY(CKadelSrchGetArrayEvntAry, 0, 2)
// Out array, out count: the events that stand in more than one entry, each once.
KADEL_SRCH_ARRAY(CKadelSrchGetDupArrayEvnt, 0, 2)
// Event, out array, out count: the entries' notes that sound at the event's start.
KADEL_SRCH_ARRAY(CKadelSrchGetHarmoArrayEvntAry, 1, 2)

// ---- putting ----
// Array, out end: appends the array's events.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntAry, 1, 1)
// Number index, event.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvnt, 2, 0)
// Number switch, number index, event.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntType, 3, 0)
// Number from, number to, out count: the notes of the current note's block starting in from..to.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntArea, 2, 1)
// The same over the work data.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntAreaWrk, 2, 1)
// Event, event, out count: the notes numbered between the two.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntAreaEvnt, 2, 1)
// Event, number span, out end: the notes starting between the event's start and start + span.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntChord, 2, 1)
// Event, number margin, out end: the notes of the work data that sound together with the event
// from its start + margin to its end.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntHarmo, 2, 1)
// Event, out count: the notes of the event's measure in its block, or in the work data.
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntMeas, 1, 1)
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntMeasWrk, 1, 1)
// Event, number n, out end: the event and the next or previous n - 1 notes (block order on the
// event's string, or work order).
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntNumNext, 2, 1)
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntNumPre, 2, 1)
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntNumWrkNext, 2, 1)
KADEL_SRCH_ARRAY(CKadelSrchPutArrayEvntNumWrkPre, 2, 1)

// ---- clearing and removing ----
KADEL_SRCH_ARRAY(CKadelSrchClrAllArrayEvnt, 0, 0)
// Number switch.
KADEL_SRCH_ARRAY(CKadelSrchClrAllArrayEvntType, 1, 0)
// Number index.
KADEL_SRCH_ARRAY(CKadelSrchClrArrayEvnt, 1, 0)
// Number mode (0 keep the first n used entries, 1 empty them), number n, out count kept.
KADEL_SRCH_ARRAY(CKadelSrchClrNumArrayEvnt, 2, 1)
// Out count.
KADEL_SRCH_ARRAY(CKadelSrchClrDupArrayEvnt, 0, 1)
// Array, out count: drops the entries whose event is in the array.
KADEL_SRCH_ARRAY(CKadelSrchClrExvArrayEvnt, 1, 1)
// Number span, out count.
KADEL_SRCH_ARRAY(CKadelSrchRmvArrayEvntTimeCmp, 1, 1)
// Number mode (0 keep the top note, 1 the bottom note, 2 drop the top, 3 the bottom), number
// window, out count: thins every chord (notes starting within the window of its first).
KADEL_SRCH_ARRAY(CKadelSrchRmvArrayEvntChord, 2, 1)
// Number mode (0 keeps notes with a probability above 0 for the set, 1 those with 0), number
// set, out count.
KADEL_SRCH_ARRAY(CKadelSrchRmvArrayEvntProb, 2, 1)
// Number kind 0 to 9 (on time, duration, off time, velocity, key; each at least, then at most),
// number bound, out count.
KADEL_SRCH_ARRAY(CKadelSrchRmvArrayEvntType, 2, 1)
// Number field 0 to 9, number kind (0 at least, 1 at most), number bound, out count.
KADEL_SRCH_ARRAY(CKadelSrchRmvArrayEvntNoteInfoType, 3, 1)

// ---- comparing arrays ----
// Array, array, out 1 when both hold the same distinct events (and some).
KADEL_SRCH_ARRAY(CKadelSrchCmpAry, 2, 1)
// Array, array, out array, out count: the distinct events of the first that the second holds.
KADEL_SRCH_ARRAY(CKadelSrchGetDupAry, 2, 2)
// Array, array, out array, out count: the events of the first (repeats kept) the second lacks.
KADEL_SRCH_ARRAY(CKadelSrchGetExvAry, 2, 2)

// ---- evaluation ----
// Number tolerance (ticks), out period: the notes per cycle of an arpeggio, 0 for none.
KADEL_SRCH_ARRAY(CKadelSrchEvaArrayEvntArp, 1, 1)
// Number kind (0 to 8: highest, lowest, mean of key, duration, velocity), out value.
KADEL_SRCH_ARRAY(CKadelSrchEvaArrayEvntRng, 1, 1)
// Number kind (0 legato within a gap, 1 onsets within an interval, 2 pitch steps within an
// interval), number parameter, out 1 or 0.
KADEL_SRCH_ARRAY(CKadelSrchEvaArrayEvntType, 2, 1)

// ---- sorting ----
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntFwdKey, 0, 1)
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntRvsKey, 0, 1)
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntFwdTime, 0, 1)
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntRvsTime, 0, 1)
// Number kind 0 to 11 (key, time, number, duration, off time, string; each up then down).
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntType, 1, 1)
// Number direction (0 up, 1 down), number field 0 to 9.
KADEL_SRCH_ARRAY(CKadelSrchSortArrayEvntNoteInfoType, 2, 1)

#undef KADEL_SRCH_ARRAY
