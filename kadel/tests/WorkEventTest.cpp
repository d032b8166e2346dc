/*
 * Checks what host positions and work events store, hand out and own. The position tests link an
 * entry to work events, a reference event and a host record, then read them back through Get and
 * the key getters, also from an assigned copy. The work event tests cover the rule arrays,
 * ownership of data bytes, the link between time and measure position, and the text dump. Tests
 * that need a measure grid or a block build a Work root first; the others use bare events on the
 * stack. Ownership checks change or free the source before reading the copy, so the order of those
 * lines matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kadel/shell/KadelErr.h"
#include "kadel/tests/WorkFixture.h"
#include "platform/com/Com.h"

using kadeltest::Work;

namespace {

// ---- host positions ----

TEST(KadelPos, KeysFollowTheLinkedNote) {
  CKadelWrkEvnt note, cc;
  note.SetStatus(0x93);  // any note channel
  note.SetPost1(60);
  cc.SetStatus(0xB0);
  cc.SetPost1(7);
  // The entry's own work event decides the keys, not the reference: a is linked to a note and
  // answers 60, while b is linked to a controller and answers 255 although its reference is the
  // note.
  CKadelPos a(&note, nullptr), b(&cc, &note), fresh;
  EXPECT_EQ(a.GetKeyHead(), 60);
  EXPECT_EQ(a.GetKeyTail(), 60);
  EXPECT_EQ(b.GetKeyHead(), 255);
  EXPECT_EQ(b.GetRefWrkEvntPtr(), &note);
  // A non-null start value shows that Get writes null for an entry without a record, rather than
  // leaving the caller's pointer alone.
  tagMPEVENT* rec = reinterpret_cast<tagMPEVENT*>(1);
  fresh.Get(&rec);
  EXPECT_EQ(rec, nullptr);
  DWORD m, bt, t;
  CKadelMeas().Get(&m, &bt, &t);
  // A fresh measure position is 1/1/0, so the sum is 1 * 100 + 1 * 10 + 0 = 110.
  EXPECT_EQ(m * 100 + bt * 10 + t, 110u);
}

// Set stores its own version of the host's record: channel and time are taken over, the flags are
// cleared and the format becomes ticks. Data blocks are duplicated, a path pointer is dropped, and
// other values pass through.
TEST(KadelPos, RecordCopiesOwnTheirData) {
  struct Case {
    DWORD kind;
    DWORD length;
    bool ownsCopy;
  } cases[] = {{MPEVENT_SYSEX, 7, true}, {MPEVENT_META, 4, true}, {MPEVENT_NOTE, 0, false}, {MPEVENT_AUDIO, 0, false}};
  for (const auto& c : cases) {
    tagMPEVENT src{};
    src.kind = c.kind;
    // Flags and format get values that must not survive, so that a plain copy of the whole struct
    // would fail the checks below.
    src.flags = 4;
    src.channel = 3;
    src.time = 1234;
    src.format = MPTIME_REALTIME;
    if (c.length) {
      src.length = c.length;
      src.data = static_cast<BYTE*>(CoTaskMemAlloc(c.length));
      std::memset(src.data, 0x41, c.length);
    } else if (c.kind == MPEVENT_AUDIO) {
      static WCHAR path[] = u"take.wav";
      src.path = path;  // a pointer in the value word: never a byte count
      // The region must arrive unchanged even though the path beside it is set to null in the
      // copy.
      src.region[1] = 99;
    } else {
      src.duration = 480;
      src.bytes[0] = 60;
      src.bytes[1] = 100;
    }
    CKadelPos pos;
    pos.Set(&src);
    tagMPEVENT* copy = nullptr;
    pos.Get(&copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->format, MPTIME_TICKS);
    EXPECT_EQ(copy->flags, 0u);
    EXPECT_EQ(copy->channel, 3u);
    EXPECT_EQ(copy->time, 1234);
    if (c.ownsCopy) {
      // This has to stop the test when it fails: the source block is freed a few lines on, and a
      // shared pointer would then be read after its release.
      ASSERT_NE(copy->data, src.data);
      EXPECT_EQ(copy->length, c.length);
      // Wiping the bytes before the free makes a copy that still shares them show 0 instead of
      // 0x41.
      std::memset(src.data, 0, c.length);
      CoTaskMemFree(src.data);  // the host's block goes; the copy keeps its bytes
      EXPECT_EQ(copy->data[c.length - 1], 0x41);
    } else if (c.kind == MPEVENT_AUDIO) {
      EXPECT_EQ(copy->path, nullptr);
      EXPECT_EQ(copy->region[1], 99u);
    } else {
      EXPECT_EQ(copy->duration, 480u);
      EXPECT_EQ(copy->bytes[1], 100);
    }
    // A second record releases the first one's memory before copying.
    tagMPEVENT note{};
    note.kind = MPEVENT_NOTE;
    pos.Set(&note);
    // The pointer is fetched again because the record it named was replaced by the Set above.
    pos.Get(&copy);
    EXPECT_EQ(copy->kind, MPEVENT_NOTE);
    EXPECT_EQ(copy->length, 0u);
  }
}

// The reference and keys answer what was last set, whichever way the entry was made and
// whatever else was set since; a copy answers the same.
TEST(KadelPos, ReferenceAndKeysAnswerWhatWasSet) {
  struct Events {
    CKadelWrkEvnt a, b, c;  // notes 60 and 62 around a controller
    tagMPEVENT sysex{};
  } ev;
  auto &a = ev.a, &b = ev.b, &c = ev.c;
  a.SetStatus(0x90);
  a.SetPost1(60);
  b.SetStatus(0xB0);
  b.SetPost1(7);
  c.SetStatus(0x91);
  c.SetPost1(62);
  // These positions are invented numbers that are stored and compared, never followed. They differ
  // from each other so that swapped arguments would show.
  const auto trk = reinterpret_cast<POSITION>(16), blk = reinterpret_cast<POSITION>(32);
  const auto evnt = reinterpret_cast<POSITION>(48);
  BYTE bytes[] = {0xF0, 0x7E, 0xF7};
  ev.sysex.kind = MPEVENT_SYSEX;
  ev.sysex.data = bytes;
  ev.sysex.length = 3;
  using Steps = void (*)(CKadelPos&, Events&);
  // One row gives the steps to run on an entry and the state expected afterwards: linked event,
  // reference, both keys and whether a record is present. A key of 255 stands for no note.
  struct Case {
    const char* what;
    bool loaded;  // made as the loader makes an entry (for a), else empty
    Steps steps;
    CKadelWrkEvnt* wrk;
    CKadelWrkEvnt* ref;
    int keyHead, keyTail;
    bool record;
  } cases[] = {
      {"loaded", true, [](CKadelPos&, Events&) {}, &a, &a, 60, 60, false},
      {"empty", false, [](CKadelPos&, Events&) {}, nullptr, nullptr, 255, 255, false},
      {"new work event keeps the reference", true, [](CKadelPos& p, Events& e) { p.SetWrkEvnt(&e.c); }, &c,
       &a, 62, 62, false},
      {"then the reference follows", true,
       [](CKadelPos& p, Events& e) {
         // SetWrkEvnt takes the keys of the new event, here 62, and leaves the reference alone;
         // SetRefWrkEvnt then moves the reference without touching the keys.
         p.SetWrkEvnt(&e.c);
         p.SetRefWrkEvnt(&e.c);
       },
       &c, &c, 62, 62, false},
      {"no reference stays none", true,
       [](CKadelPos& p, Events& e) {
         p.SetRefWrkEvnt(nullptr);
         p.SetWrkEvnt(&e.c);
       },
       &c, nullptr, 62, 62, false},
      {"other reference keeps the keys", true,
       [](CKadelPos& p, Events& e) {
         // Keys set by hand outlive a change of reference, in whichever order the calls come: tail
         // 7 is set before it and head 10 after it.
         p.SetKeyTail(7);
         p.SetRefWrkEvnt(&e.b);
         p.SetKeyHead(10);
       },
       &a, &b, 10, 7, false},
      {"back to its own reference", true,
       [](CKadelPos& p, Events& e) {
         p.SetRefWrkEvnt(&e.b);
         p.SetKeyHead(0);
         p.SetRefWrkEvnt(&e.a);
       },
       &a, &a, 0, 60, false},
      {"keys at their bounds", true,
       [](CKadelPos& p, Events& e) {
         // 255 and 0 are ordinary stored values here, and clearing and restoring the reference
         // must not recompute either of them.
         p.SetKeyHead(255);
         p.SetKeyTail(0);
         p.SetRefWrkEvnt(nullptr);
         p.SetRefWrkEvnt(&e.a);
       },
       &a, &a, 255, 0, false},
      {"all five at once keep the keys", true,
       [](CKadelPos& p, Events& e) {
         // The form with five arguments swaps the events but keeps the keys at 60, unlike
         // SetWrkEvnt, which would take 62 from c.
         p.Set(nullptr, nullptr, nullptr, &e.c, &e.a);
         // The positions are put back because the loop below expects them in each row. The numbers
         // are repeated since a lambda without captures cannot use the local variables.
         p.Set(reinterpret_cast<POSITION>(16), reinterpret_cast<POSITION>(32), reinterpret_cast<POSITION>(48));
       },
       &c, &a, 60, 60, false},
      {"own work event over another reference", true,
       [](CKadelPos& p, Events& e) {
         // SetOwnWrkEvnt replaces the event, the reference and the keys together, so neither b nor
         // the head key 3 is left.
         p.SetRefWrkEvnt(&e.b);
         p.SetKeyHead(3);
         p.SetOwnWrkEvnt(&e.c);
       },
       &c, &c, 62, 62, false},
      {"own work event none", true, [](CKadelPos& p, Events&) { p.SetOwnWrkEvnt(nullptr); }, nullptr, nullptr, 255,
       255, false},
      {"reference on an empty entry", false, [](CKadelPos& p, Events& e) { p.SetRefWrkEvnt(&e.a); },
       nullptr, &a, 255, 255, false},
      {"record keeps reference and keys", true,
       [](CKadelPos& p, Events& e) {
         p.SetKeyHead(3);
         // A record lives beside the work event: storing one leaves the link to a and the head key
         // 3 as they were.
         p.Set(&e.sysex);
         p.SetRefWrkEvnt(&e.a);
         p.SetKeyTail(4);
       },
       &a, &a, 3, 4, true},
      {"work event after a record", true,
       [](CKadelPos& p, Events& e) {
         p.Set(&e.sysex);
         // Linking a controller afterwards resets the keys to 255 but leaves both the record and
         // the reference to a in place.
         p.SetWrkEvnt(&e.b);
       },
       &b, &a, 255, 255, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CKadelPos made(trk, blk, evnt, &a, a.GetPosKey());
    CKadelPos empty;
    // The empty entry gets the same three positions as the loaded one, so the position checks
    // below hold for both kinds.
    empty.Set(trk, blk, evnt);
    CKadelPos& p = k.loaded ? made : empty;
    k.steps(p, ev);
    CKadelPos copy;
    copy = p;
    // The entry and its assigned copy go through the same checks, which also shows that assignment
    // carries the record along.
    for (CKadelPos* q : {&p, &copy}) {
      CKadelWrkEvnt *wrk = nullptr, *ref = nullptr;
      POSITION t = nullptr, bl = nullptr, ev = nullptr;
      q->Get(&t, &bl, &ev, &wrk, &ref);
      EXPECT_EQ(t, trk);
      EXPECT_EQ(bl, blk);
      EXPECT_EQ(ev, evnt);
      EXPECT_EQ(wrk, k.wrk);
      EXPECT_EQ(ref, k.ref);
      EXPECT_EQ(q->GetRefWrkEvntPtr(), k.ref);
      EXPECT_EQ(q->GetKeyHead(), k.keyHead);
      EXPECT_EQ(q->GetKeyTail(), k.keyTail);
      tagMPEVENT* rec = nullptr;
      q->Get(&rec);
      ASSERT_EQ(rec != nullptr, k.record);
      if (rec) {
        ASSERT_EQ(rec->length, 3u);
        EXPECT_EQ(rec->data[1], 0x7E);
      }
    }
  }
}

// ---- work events ----

TEST(KadelWrkEvnt, RuleArraysGrowByFivesAndZeroIsAbsence) {
  CKadelWrkEvnt e;
  // The first write goes straight to index 12 of an event without values, so the array must grow
  // past the index. A setter answers 1 on success, and reading beyond the end gives 0 instead of
  // failing.
  EXPECT_EQ(e.SetExv(12, 7), 1);
  EXPECT_EQ(e.GetExv(12), 7);
  EXPECT_EQ(e.SetExv(3, 0), 1);
  EXPECT_EQ(e.GetExv(3), 0);
  EXPECT_EQ(e.GetExv(99), 0);
  // Zero is accepted where nothing was stored yet and also over the 0.5 below; both read back as
  // 0.0, the same as a missing value.
  EXPECT_EQ(e.SetProb(2, 0.0), 1);
  EXPECT_EQ(e.GetProb(2), 0.0);
  EXPECT_EQ(e.SetProb(2, 0.5), 1);
  EXPECT_EQ(e.SetProb(2, 0.0), 1);
  EXPECT_EQ(e.GetProb(2), 0.0);
  CStringList texts;
  texts.AddTail(CString("a"));
  texts.AddTail(CString(""));
  texts.AddTail(CString("b"));
  EXPECT_EQ(e.SetExpEvntList(2, &texts), 1);
  // The second call appends rather than replaces, and the empty text is skipped: two calls with
  // two usable texts each give the count of 4.
  EXPECT_EQ(e.SetExpEvntList(2, &texts), 1);
  CStringList* at2 = nullptr;
  ASSERT_EQ(e.GetExpEvntList(2, &at2), 1);
  EXPECT_EQ(at2->GetCount(), 4);
  EXPECT_EQ(e.SetExpEvntList(2, nullptr), 0);
  e.DeleteOutArray();
  // Once DeleteOutArray has run, SetOut answers 0 and stores nothing, so GetOut still reads 0.
  EXPECT_EQ(e.SetOut(0, 1), 0);
  EXPECT_EQ(e.ClearOutArray(), 0);
  EXPECT_EQ(e.GetOut(0), 0);
}

TEST(KadelWrkEvnt, CopiesOwnTheirDataAndArrays) {
  const BYTE sysex[5] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
  // The source is on the heap so that it can be deleted while the copy is still in use.
  auto* src = new CKadelWrkEvnt;
  src->SetStatus(0xF0);
  src->SetSys(sysex, 5);
  src->SetMeas(2, 3, 4);
  src->SetOut(1, 1);
  src->SetProb(1, 0.25);
  src->SetFngrInfo(3, 2, 1, 0);
  src->SetEvntNo(9);
  CKadelWrkEvnt copy;
  copy = *src;
  EXPECT_EQ(copy.GetEvntNo(), 0u);  // numbers are not copied
  BYTE* data = nullptr;
  ASSERT_EQ(copy.GetSys(&data), 5u);
  BYTE* srcData = nullptr;
  src->GetSys(&srcData);
  EXPECT_NE(data, srcData);
  EXPECT_EQ(copy.GetOut(1), 1);
  EXPECT_EQ(copy.GetProb(1), 0.25);
  ASSERT_NE(copy.GetFngrInfo(), nullptr);
  EXPECT_EQ(copy.GetFngrInfo()->GetPos(), 3);
  delete src;  // the copy keeps its own bytes
  EXPECT_EQ(0, std::memcmp(data, sysex, 5));

  // An event that aliases another's bytes through the record still copies into its own.
  CKadelWrkEvnt owner, alias, second;
  owner.SetSys(sysex, 5);
  _WRK_EVNT rec;
  // Get hands out the owner's pointer inside the record, and Set takes that pointer without taking
  // ownership, so both events show the same address.
  owner.Get(rec);
  alias.Set(rec);
  BYTE* aliased = nullptr;
  alias.GetSys(&aliased);
  BYTE* ownData = nullptr;
  owner.GetSys(&ownData);
  EXPECT_EQ(aliased, ownData);
  alias.DeleteGmem();  // owns no handle: frees nothing
  EXPECT_EQ(owner.GetSys(&ownData), 5u);
  // The alias is linked again so that the copy below starts from an event with borrowed bytes,
  // whatever DeleteGmem left in it.
  owner.Get(rec);
  alias.Set(rec);
  second = alias;
  BYTE* secondData = nullptr;
  second.GetSys(&secondData);
  EXPECT_NE(secondData, ownData);
  // Copying an event without data frees the target's and takes the source's meta type.
  CKadelWrkEvnt plain;
  plain.SetMetaType(0);
  second = plain;
  // GetSys accepts null when just the length is wanted.
  EXPECT_EQ(second.GetSys(nullptr), 0u);
}

// Set keeps the event's ownership when the record brings back the event's own pointer. With
// another pointer or null the event no longer owns data, and the length is taken from the record
// as it stands, even a length of 4 with null data.
TEST(KadelWrkEvnt, SetRecordKeepsOrReleasesOwnBytes) {
  const BYTE sysex[5] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
  BYTE other[3] = {0xF0, 0x7E, 0xF7};
  enum class Bytes { Own, Other, None, LengthOnly };
  struct Case {
    Bytes record;
    bool owns;
    DWORD length;
  } cases[] = {{Bytes::Own, true, 5}, {Bytes::Other, false, 3}, {Bytes::None, false, 0}, {Bytes::LengthOnly, false, 4}};
  for (const auto& c : cases) {
    CKadelWrkEvnt e;
    e.SetStatus(0xF0);
    e.SetSys(sysex, 5);
    ASSERT_TRUE(e.OwnsData());
    _WRK_EVNT rec;
    e.Get(rec);
    // The pointer is saved before the record is changed, to compare with what the event returns
    // later.
    BYTE* own = rec.data;
    if (c.record == Bytes::Other) {
      rec.data = other;
      rec.length = 3;
    } else if (c.record != Bytes::Own) {
      rec.data = nullptr;
      rec.length = c.record == Bytes::LengthOnly ? 4 : 0;
    }
    e.Set(rec);
    EXPECT_EQ(e.OwnsData(), c.owns);
    BYTE* data = nullptr;
    EXPECT_EQ(e.GetSys(&data), c.length);
    EXPECT_EQ(data, c.record == Bytes::Own ? own : rec.data);
    if (c.owns) {
      EXPECT_EQ(0, std::memcmp(data, sysex, 5));
    }
    // Bytes set again after none are the caller's, never an own block's.
    e.Set(_WRK_EVNT{.length = 3, .data = other});
    EXPECT_FALSE(e.OwnsData());
    EXPECT_EQ(e.GetSys(&data), 3u);
    EXPECT_EQ(data, other);
  }
}

TEST(KadelWrkEvnt, MeasureBlockTimesFollowBeats) {
  Work w;
  // Without a beat event: 4/4 from measure 1.
  auto* tempo = new CKadelWrkEvnt(w.meas, 50);
  tempo->SetStatus(0xFF);
  const BYTE t[3] = {0x07, 0xA1, 0x20};
  tempo->SetMeta(0x51, t, 3);
  w.meas->AddTail(tempo, 1);
  tempo->SetMeas(3, 2, 10);
  // Measure 3, beat 2, tick 10 in 4/4 has nine full beats of 480 ticks before it: 9 * 480 + 10 =
  // 4330.
  EXPECT_EQ(tempo->GetTime(), ((3 - 1) * 4 + 1) * 480 + 10);
  // A 3/4 beat at measure 2 recomputes the later measure-block events.
  auto* beat = new CKadelWrkEvnt(w.meas, 51);
  BYTE data[4];
  CKadelUtil::SetBeat(data, 3, 4, 480);
  beat->SetStatus(0xFF);
  beat->SetMeta(0x58, data, 4);
  // The beat is given its time and sorted into the block before SetMeas fixes its measure and
  // moves the later events.
  beat->SetTime(1920, 0);
  w.meas->Sort(beat, 1);
  beat->SetMeas(2, 1, 0);
  EXPECT_EQ(beat->GetTime(), 1920);
  // Measure 2 now starts at 1920 and lasts three beats, so measure 3, beat 2, tick 10 is 1920 + 4
  // * 480 + 10 = 3850.
  EXPECT_EQ(tempo->GetTime(), 1920 + (1 * 3 + 1) * 480 + 10);
  // The beat event keeps its measure position when its time is set.
  beat->SetTime(5000, 1);
  DWORD m, b, tk;
  beat->GetMeas(&m, &b, &tk);
  EXPECT_EQ(m, 2u);
  // Events outside the measure block take their position from their time.
  beat->SetTime(1920, 0);
  CKadelWrkEvnt* n = w.Note(3370, 60, 100, 100);
  n->GetMeas(&m, &b, &tk);
  // With a 3/4 measure from 1920 to 3360, time 3370 is measure 3, beat 1, tick 10, packed as
  // 31010.
  EXPECT_EQ(m * 10000 + b * 1000 + tk, 31010u);
}

TEST(KadelWrkEvnt, DumpLine) {
  Work w;
  CKadelWrkEvnt* n = w.Note(0, 60, 100, 240);
  n->SetEvntNo(7);
  n->SetMeas(2, 3, 120);
  n->SetProb(0, 0.5);
  n->SetOut(0, 1);
  CStringList out;
  ASSERT_EQ(n->GetStrList(out, 0, 1), 0);
  // The line gives number, measure position, kind, key name, gate and velocity. Index 0 adds the
  // rule values of that slot, where err was never set and shows 0.
  EXPECT_EQ(out.GetHead(), "w7:2/3/120, Note, C3, 240, 100, prob = 0.500000000, err = 0, out = 1");
  out.RemoveAll();
  // With this large index the rule values are left out of the line, although prob and out are set
  // in slot 0.
  n->GetStrList(out, 0x7FFFFFFF, 1);
  EXPECT_EQ(out.GetHead(), "w7:2/3/120, Note, C3, 240, 100");
  // An unknown meta type dumps as SysEx.
  CKadelWrkEvnt meta;
  meta.SetStatus(0xFF);
  const BYTE x[1] = {1};
  meta.SetMeta(0x21, x, 1);
  out.RemoveAll();
  meta.GetStrList(out, 0, 0);
  EXPECT_EQ(out.GetHead(), "w0:1/1/0, SysEx");
  // The error-list form records the line with kind 5.
  CKadelErr::Clear();
  n->SetErrMsgList();
  CStringList msgs;
  CKadelErr::GetMsgStrList(msgs);
  ASSERT_EQ(msgs.GetCount(), 1);
  EXPECT_EQ(msgs.GetHead(), "w7:2/3/120, Note, C3, 240, 100");
  CKadelErr::Delete();
  // A status without a name fails and appends nothing.
  CKadelWrkEvnt bad;
  bad.SetStatus(0x40);
  out.RemoveAll();
  EXPECT_EQ(bad.GetStrList(out, 0, 0), 1);
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(KadelWrkEvnt, RestoreProbTakesOnlyResultArrays) {
  CKadelWrkEvnt a, b;
  b.SetProb(0, 0.75);
  b.SetOut(0, 1);
  b.SetErr(0, 3);
  b.SetExv(0, 5);
  a.SetSearch(0, 4);
  // RestoreProb answers 0 on success and 1 for a null source, the reverse of the setters. It takes
  // prob, out and err from b, but neither b's exv nor anything that would disturb a's own search
  // value.
  EXPECT_EQ(a.RestoreProb(&b), 0);
  EXPECT_EQ(a.GetProb(0), 0.75);
  EXPECT_EQ(a.GetOut(0), 1);
  EXPECT_EQ(a.GetErr(0), 3);
  EXPECT_EQ(a.GetExv(0), 0);
  EXPECT_EQ(a.GetSearch(0), 4);
  EXPECT_EQ(a.RestoreProb(nullptr), 1);
}

}  // namespace
