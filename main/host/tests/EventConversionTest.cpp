// Record conversions between the song model and the plug-in records.
#include "main/host/EventConversion.h"

#include <cstring>

#include "main/host/tests/HostTestUtil.h"
#include "main/song/Attachments.h"
#include "main/song/TaskMemory.h"

using namespace hosttest;

namespace {

// ---- Events, kind by kind ----

struct EventCase {
  const char* name;
  DWORD kind;
  bool data;  // data kind: bytes travel through task memory
  // What SongEventToRecord must answer for the kind. The way back is tried just for kinds that
  // convert.
  HRESULT result;
};

class EventKinds : public ::testing::TestWithParam<EventCase> {};

// Fills a song event, sends it out to a record and back into a second event, and compares both
// stops. Plain kinds carry four bytes and a value; data kinds carry a block, here F0 41 10 F7.
TEST_P(EventKinds, SongEventRoundTripsThroughTheRecord) {
  const EventCase& c = GetParam();
  Rec r;
  r.d.kind = c.kind;
  r.d.time = 480;
  r.d.channel = 9;
  if (c.data) {
    r.Data(c.kind, {0xF0, 0x41, 0x10, 0xF7});
  } else {
    r.d.bytes[0] = 60;
    r.d.bytes[1] = 99;
    r.d.bytes[2] = 7;
    r.d.bytes[3] = 1;
    r.d.value = 240;
  }
  // The record starts zeroed and then gets three marks, port 77, track 8 and reserved 5. The
  // conversion has to leave them alone, so a conversion that cleared the whole record first would
  // be caught below.
  tagMPEVENT rec{};
  rec.port = 77;                             // the caller's fields stay
  rec.track = reinterpret_cast<POSITION>(8);
  rec.reserved = 5;
  // Filter 0 asks for no attachment, which is why attach is still null further down although the
  // event is a note or data.
  ASSERT_EQ(SongEventToRecord(r.d, &rec, 0), c.result);
  // The Empty and Unknown rows end here, since a refused event has no record to compare or to
  // free.
  if (FAILED(c.result)) return;
  EXPECT_EQ(rec.kind, c.kind);
  EXPECT_EQ(rec.time, 480);
  EXPECT_EQ(rec.format, MPTIME_TICKS);
  EXPECT_EQ(rec.channel, 9u);
  EXPECT_EQ(rec.port, 77u);
  EXPECT_EQ(rec.track, reinterpret_cast<POSITION>(8));
  EXPECT_EQ(rec.reserved, 5u);
  EXPECT_EQ(rec.attach, nullptr);
  if (c.data) {
    ASSERT_EQ(rec.length, 4u);
    ASSERT_NE(rec.data, r.d.data);  // a copy, not the song's block
    EXPECT_EQ(rec.data[1], 0x41);
  } else {
    // The song's value is the record's duration: 240 goes out here and must come back as 240 in
    // the return leg.
    EXPECT_EQ(rec.duration, 240u);
    EXPECT_EQ(rec.bytes[0], 60);
    EXPECT_EQ(rec.bytes[3], 1);
  }
  SongEventData back;
  // With all mask bits set the attachment bit is set as well, so this also shows that a null
  // attach is accepted under it.
  ASSERT_EQ(RecordToSongEvent(&rec, &back, 0xFFFFFFFF), S_OK);
  EXPECT_EQ(back.kind, c.kind);
  EXPECT_EQ(back.time, 480);
  EXPECT_EQ(back.channel, 9u);
  if (c.data) {
    ASSERT_EQ(back.size, 4u);
    EXPECT_EQ(std::memcmp(back.data, r.bytes.data(), 4), 0);
  } else {
    EXPECT_EQ(back.value, 240);
    EXPECT_EQ(std::memcmp(back.bytes, r.d.bytes, 4), 0);
  }
  // The event and the record are freed one after the other, so each has to own its block. Freeing
  // the event also nulls its data pointer, which guards against a second free.
  FreeSongEventData(&back);
  EXPECT_EQ(back.data, nullptr);
  FreeEventRecord(&rec);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventKinds,
                         ::testing::Values(EventCase{"Nrpn", EVK_NRPN, false, S_OK},
                                           EventCase{"Channel16", EVK_16, false, S_OK},
                                           EventCase{"Note", EVK_NOTE, false, S_OK},
                                           EventCase{"PitchBend", EVK_PITCHBEND, false, S_OK},
                                           EventCase{"SysEx", EVK_SYSEX, true, S_OK},
                                           EventCase{"SysExCont", EVK_SYSEXCONT, true, S_OK},
                                           EventCase{"Command", EVK_MCI, true, S_OK},
                                           EventCase{"SeqData", EVK_SEQDATA, true, S_OK},
                                           EventCase{"Meta", EVK_META, true, S_OK},
                                           EventCase{"Empty", EVK_OTHER, false, E_FAIL},
                                           EventCase{"Unknown", 0x400000, false, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventConversion, IncomingRecordOfAnUnknownKindIsRefused) {
  // EVK_OTHER is refused in this direction too, as the Empty row above shows for the other one.
  for (DWORD kind : {EVK_OTHER, DWORD(0x4000), DWORD(0x800000)}) {
    tagMPEVENT rec{};
    rec.kind = kind;
    SongEventData d;
    EXPECT_EQ(RecordToSongEvent(&rec, &d, 0), E_FAIL) << kind;
  }
}

// Each 64-bit region bound is split into two 32-bit words, low word first. The start 0x100000002
// becomes 2 and 1, the end 0x300000004 becomes 4 and 3, and the way back must join them to the
// same bounds.
TEST(EventConversion, AudioEventCarriesPathAndRegionBothWays) {
  std::u16string path = u"/tmp/take.wav";
  AudioBlockData a{};
  a.path = path.data();
  a.regionStart = 0x100000002LL;
  a.regionEnd = 0x300000004LL;
  SongEventData d;
  InitSongEventData(&d);
  d.kind = EVK_AUDIO;
  d.size = kAudioBlockSize;
  // The event borrows a struct and a path that live in this function, so it is never passed to
  // FreeSongEventData; just the two converted results are freed.
  d.data = reinterpret_cast<BYTE*>(&a);
  tagMPEVENT rec{};
  ASSERT_EQ(SongEventToRecord(d, &rec, 0), S_OK);
  // The path text has to be duplicated and not pointed to, because FreeEventRecord releases the
  // record's path while the song's string lives on.
  ASSERT_NE(rec.path, path.data());
  EXPECT_EQ(Wide(rec.path), path);
  EXPECT_EQ(rec.region[0], 2u);
  EXPECT_EQ(rec.region[1], 1u);
  EXPECT_EQ(rec.region[2], 4u);
  EXPECT_EQ(rec.region[3], 3u);

  SongEventData back;
  ASSERT_EQ(RecordToSongEvent(&rec, &back, 0), S_OK);
  ASSERT_EQ(back.size, kAudioBlockSize);
  const auto* ba = reinterpret_cast<const AudioBlockData*>(back.data);
  EXPECT_EQ(Wide(ba->path), path);
  // The way back makes its own copy again, so freeing the event and then the record touches two
  // different strings.
  EXPECT_NE(ba->path, rec.path);
  EXPECT_EQ(ba->regionStart, a.regionStart);
  EXPECT_EQ(ba->regionEnd, a.regionEnd);
  FreeSongEventData(&back);
  FreeEventRecord(&rec);
}

// A length of 16 promises bytes that the null pointer cannot give. The refusal must come before
// the copy, which would otherwise read from null.
TEST(EventConversion, DataRecordWithLengthButNoBlockIsRefused) {
  tagMPEVENT rec{};
  rec.kind = EVK_SYSEX;
  rec.length = 16;
  rec.data = nullptr;
  SongEventData d;
  EXPECT_EQ(RecordToSongEvent(&rec, &d, 0), E_POINTER);
}

// ---- Filter bits ----

TEST(EventConversion, FilterZeroGivesNoNamesNoAttachmentsButFullData) {
  TrackData td;
  InitTrackData(&td);
  td.name = "Bass";
  td.port = 3;
  td.channel = 4;
  td.transpose = -2;
  // Solo alone gives flags 1. The mask test further down reads the same word with flags 3 as solo
  // and mute, so solo is bit 1 and mute is bit 2.
  td.solo = 1;
  td.number = 7;
  _MPTRACKINFO tr{};
  ASSERT_EQ(TrackDataToRecord(td, &tr, 0), S_OK);
  EXPECT_EQ(tr.name, nullptr);
  EXPECT_EQ(tr.attach, nullptr);
  EXPECT_EQ(tr.port, 3u);
  EXPECT_EQ(tr.channel, 4u);
  EXPECT_EQ(tr.transpose, -2);
  EXPECT_EQ(tr.flags, 1u);
  EXPECT_EQ(tr.index, 7u);

  BlockData bd;
  bd.name = "Verse";
  bd.start = -5;
  bd.end = 3840;
  _MPBLOCKINFO br{};
  ASSERT_EQ(BlockDataToRecord(bd, &br, 0), S_OK);
  EXPECT_EQ(br.name, nullptr);
  EXPECT_EQ(br.attach, nullptr);
  EXPECT_EQ(br.start, -5);  // sign-extended
  EXPECT_EQ(br.end, 3840);
  EXPECT_EQ(br.format, MPTIME_TICKS);

  // The same record is filled a second time. Its name and attach were null after the first pass,
  // so nothing is lost by overwriting them.
  ASSERT_EQ(TrackDataToRecord(td, &tr, CONVERT_NAME | CONVERT_ATTACH), S_OK);
  EXPECT_EQ(Wide(tr.name), u"Bass");
  ASSERT_NE(tr.attach, nullptr);
  // Whoever asked for the name and the attachment owns both: the name goes back through
  // SongTaskFree, the attachment through Release.
  SongTaskFree(tr.name);
  EXPECT_EQ(tr.attach->Release(), 0u);  // exactly one reference for the caller
}

TEST(EventConversion, OnlyLinkBlocksCarryTheirSource) {
  BlockData bd;
  bd.linkTrack = reinterpret_cast<POSITION>(0x10);
  bd.linkBlock = reinterpret_cast<POSITION>(0x20);
  _MPBLOCKINFO br{};
  // Both link handles are set in the song's block from the start, so the null found in the record
  // comes from the block's type and not from missing data.
  bd.type = BLOCK_NORMAL;
  BlockDataToRecord(bd, &br, 0);
  EXPECT_EQ(br.linkTrack, nullptr);
  bd.type = BLOCK_LINK;
  BlockDataToRecord(bd, &br, 0);
  EXPECT_EQ(br.linkTrack, bd.linkTrack);
  EXPECT_EQ(br.linkBlock, bd.linkBlock);
}

// ---- Masks ----

TEST(EventConversion, TrackMaskAppliesOnlyItsFieldsAndAlwaysClearsTheReservedWord) {
  struct Row {
    // Which fields the mask lets through; the rest of the row is the track expected afterwards.
    // The bits used are 0x10 port, 0x20 channel, 0x80 transpose, 0x200 name, 0x1000 solo and
    // 0x2000 mute, which together make 0x32B0.
    DWORD mask;
    DWORD port, channel;
    int transpose;
    DWORD solo, mute;
    const char* name;
  };
  // The row with mask 0 shows the untouched track: port 1 and channel 0 from InitTrackData, and
  // the name set in the loop. The single-bit rows differ from it in one field each.
  const Row rows[] = {
      {0x0, 1, 0, 0, 0, 0, "Old"},          {0x10, 9, 0, 0, 0, 0, "Old"},
      {0x20, 1, 5, 0, 0, 0, "Old"},         {0x80, 1, 0, 12, 0, 0, "Old"},
      {0x1000, 1, 0, 0, 1, 0, "Old"},       {0x2000, 1, 0, 0, 0, 1, "Old"},
      {0x200, 1, 0, 0, 0, 0, "New"},        {0x32B0, 9, 5, 12, 1, 1, "New"},
  };
  std::u16string name = u"New";
  _MPTRACKINFO rec{};
  rec.port = 9;
  rec.channel = 5;
  rec.transpose = 12;
  rec.flags = 3;
  rec.name = name.data();
  for (const Row& r : rows) {
    // A fresh track for each row, so that a field let through by one mask cannot hide a miss under
    // the next.
    TrackData d;
    InitTrackData(&d);
    d.name = "Old";
    d.audioLevel = 44;
    ASSERT_EQ(RecordToTrackData(&rec, &d, r.mask), S_OK);
    EXPECT_EQ(d.port, r.port) << std::hex << r.mask;
    EXPECT_EQ(d.channel, r.channel) << std::hex << r.mask;
    EXPECT_EQ(d.transpose, r.transpose) << std::hex << r.mask;
    EXPECT_EQ(d.solo, r.solo) << std::hex << r.mask;
    EXPECT_EQ(d.mute, r.mute) << std::hex << r.mask;
    EXPECT_EQ(d.name, r.name) << std::hex << r.mask;
    // The level was 44 before the call and is 0 after it under each mask, 0 included, so a caller
    // cannot keep it across this conversion.
    EXPECT_EQ(d.audioLevel, 0u);
  }
}

TEST(EventConversion, IncomingBlockTakesLinkFieldsWhateverTheMask) {
  _MPBLOCKINFO rec{};
  rec.start = 100;
  rec.end = 200;
  rec.flags = 2;
  rec.linkTrack = reinterpret_cast<POSITION>(0x30);
  rec.linkBlock = reinterpret_cast<POSITION>(0x40);
  BlockData d;
  d.start = 1;
  d.end = 2;
  // With no mask bit set the start stays 1, yet both link handles are taken over. A caller that
  // fills in a block record must therefore set its link fields even when it means to change
  // something else.
  ASSERT_EQ(RecordToBlockData(&rec, &d, 0), S_OK);
  EXPECT_EQ(d.linkTrack, rec.linkTrack);
  EXPECT_EQ(d.linkBlock, rec.linkBlock);
  EXPECT_EQ(d.start, 1);
  EXPECT_EQ(d.recordState, 0u);
  // These three bits let through the start, the end and the record state, the last read from flags
  // 2 as 1.
  ASSERT_EQ(RecordToBlockData(&rec, &d, 0x2030), S_OK);
  EXPECT_EQ(d.start, 100);
  EXPECT_EQ(d.end, 200);
  EXPECT_EQ(d.recordState, 1u);
}

// ---- Attachments: the host takes over one reference ----

TEST(EventConversion, AttachmentGivesItsValueAndLosesOneReference) {
  DWORD colour = 0x123456;
  FakeAttachment value(&zep::uuidof<IMPValueAttachment>(), &colour, sizeof colour);
  _MPBLOCKINFO br{};
  br.attach = &value;
  BlockData bd;
  ASSERT_EQ(RecordToBlockData(&br, &bd, MPMASK_ATTACHED), S_OK);
  EXPECT_EQ(bd.colour, 0x123456u);
  EXPECT_EQ(value.gets, 1);
  // The fake counts references and starts at one, so 0 means the host released exactly the
  // reference it was given. The object itself lives on the stack and outlives its count.
  EXPECT_EQ(value.refs, 0);

  ScoreBytes score{7, {1, 2, 3, 4, 5}, {}, 8, 9, 10};
  FakeAttachment scoreObj(&zep::uuidof<IMPScoreAttachment>(), &score, sizeof score);
  tagMPEVENT er{};
  er.kind = EVK_NOTE;
  er.attach = &scoreObj;
  SongEventData d;
  ASSERT_EQ(RecordToSongEvent(&er, &d, MPMASK_ATTACHED), S_OK);
  EXPECT_EQ(d.score.word0, 7);
  EXPECT_EQ(d.score.word3, 10);
  EXPECT_EQ(scoreObj.refs, 0);
}

// The score bytes of a record's attachment copied without taking the record's reference,
// whoever made the object: the host itself (read where it lies), a plug-in, or an object that
// does not answer the score interface (the bytes stay as they were).
TEST(EventConversion, ScoreBytesAreCopiedFromAnyMakerAndTheReferenceStays) {
  const ScoreBytes kept{41, {1, 2, 3, 4, 5}, {}, 6, 7, 8};
  struct Case {
    const char* name;
    bool host;
    bool answers;
  };
  const Case cases[] = {{"the host's object", true, true}, {"a plug-in's object", false, true},
                        {"an object without the interface", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAttachment plugin(c.answers ? &zep::uuidof<IMPScoreAttachment>() : nullptr, &kept, sizeof kept);
    IUnknown* attach = c.host ? static_cast<IUnknown*>(CreateScoreAttachment(kept)) : &plugin;
    // The copy starts with -1 in its first word, a value the source lacks, so an object that does
    // not answer can be seen to have left the bytes alone.
    ScoreBytes copy{-1, {}, {}, 0, 0, 0};
    EXPECT_EQ(CopyScoreAttachment(attach, &copy), c.answers ? TRUE : FALSE);
    EXPECT_EQ(copy.word0, c.answers ? 41 : -1);
    EXPECT_EQ(copy.bytes[4], c.answers ? 5 : 0);
    EXPECT_EQ(copy.word3, c.answers ? 8 : 0);
    // The record's one reference is left: a second reference comes and goes, then the last.
    EXPECT_EQ(attach->AddRef(), 2u);
    EXPECT_EQ(attach->Release(), 1u);
    EXPECT_EQ(attach->Release(), 0u);
  }
}

TEST(EventConversion, AttachmentThatDoesNotAnswerStillLosesOneReference) {
  FakeAttachment stranger(nullptr, nullptr, 0);
  _MPTRACKINFO tr{};
  tr.attach = &stranger;
  TrackData d;
  InitTrackData(&d);
  const TrackData before = d;
  ASSERT_EQ(RecordToTrackData(&tr, &d, MPMASK_ATTACHED), S_OK);
  EXPECT_EQ(stranger.refs, 0);
  // Without the interface no value is asked for, but the reference is still let go; otherwise each
  // unknown attachment would leak.
  EXPECT_EQ(stranger.gets, 0);
  EXPECT_EQ(d.paramKinds, before.paramKinds);

  FakeAttachment untouched(&zep::uuidof<IMPInfoAttachment>(), nullptr, 0);
  tr.attach = &untouched;
  ASSERT_EQ(RecordToTrackData(&tr, &d, 0), S_OK);  // without the mask bit it is not taken
  // The one reference stays with the caller, who has to release it when the attachment bit is
  // missing from the mask.
  EXPECT_EQ(untouched.refs, 1);
}

// Sends the record flag, the play offset and the second string through an attachment.
// CONVERT_ATTACH asks for it on the way out, and MPMASK_ATTACHED must be set on the way in or the
// values stay behind.
TEST(EventConversion, TrackExtrasTravelInTheInfoAttachment) {
  TrackData d;
  InitTrackData(&d);
  d.record = 1;
  d.playOffset = -300;
  d.secondString = "tail";
  _MPTRACKINFO rec{};
  ASSERT_EQ(TrackDataToRecord(d, &rec, CONVERT_ATTACH), S_OK);
  TrackData back;
  InitTrackData(&back);
  ASSERT_EQ(RecordToTrackData(&rec, &back, MPMASK_ATTACHED), S_OK);  // frees the attachment
  EXPECT_EQ(back.record, 1u);
  EXPECT_EQ(back.playOffset, -300);
  EXPECT_EQ(back.secondString, "tail");
}

// ---- Times of incoming records ----

class RecordTimes : public SongTest {};

TEST_F(RecordTimes, RealTimeAndSamplesBecomeTicks) {
  // 120 beats per minute: one quarter (960 ticks) is 5,000,000 units of 100 ns.
  doc.SetSampleRate(48000);
  EXPECT_EQ(RecordTimeToTicks(&doc, 5000000, MPTIME_REALTIME), 960);
  // 24000 samples at 48000 per second are half a second, the same span as the 5,000,000 units
  // above, hence again 960 ticks.
  EXPECT_EQ(RecordTimeToTicks(&doc, 24000, MPTIME_SAMPLES), 960);
  EXPECT_EQ(RecordTimeToTicks(&doc, 777, MPTIME_TICKS), 777);
  // Formats 0 and 3 are not refused; their times pass through as if they were ticks already.
  EXPECT_EQ(RecordTimeToTicks(&doc, 777, 0), 777);
  EXPECT_EQ(RecordTimeToTicks(&doc, 777, 3), 777);
  doc.SetSampleRate(0);
  // A rate of 0 cannot be divided by, so the count comes back unchanged. The same happens below
  // when there is no song to ask for tempo or rate.
  EXPECT_EQ(RecordTimeToTicks(&doc, 24000, MPTIME_SAMPLES), 24000);
  EXPECT_EQ(RecordTimeToTicks(nullptr, 5000000, MPTIME_REALTIME), 5000000);
}

}  // namespace
