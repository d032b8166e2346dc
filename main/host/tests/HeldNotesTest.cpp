// Held notes, track levels and the real-time hand-over on host event lists.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "main/host/CommandText.h"
#include "main/host/HostEventList.h"
#include "main/host/tests/HostTestUtil.h"
#include "main/song/TaskMemory.h"
#include "platform/media/wave/Wave.h"

using namespace hosttest;
using zep::host::CCommandText;

namespace {

// Bit 0 is what sets kSilenced apart from this value.
constexpr DWORD kPlain = 0x800000;  // not silenced, not transposed
// The signed semitone count goes into the upper 16 bits: 2 gives 0x00020000 and -5 gives
// 0xFFFB0000. The cast to DWORD keeps the shift unsigned, since a uint16_t would be promoted to
// int and 0xFFFB shifted by 16 does not fit there. Transposed(0) is 0, not kPlain: such a track
// still follows the song's transposition.
DWORD Transposed(int semitones) { return static_cast<DWORD>(static_cast<uint16_t>(semitones)) << 16; }
constexpr DWORD kSilenced = 0x800001;

// Builds a note record whose due time equals its event time. A length of 0 ticks leaves the ending
// to a later record or call: lists fed by Append or ForwardTracked hold such a note, while
// TakeDueEvents passes it on without holding it.
HostEventEntry Note(int64_t time, BYTE key, POSITION track, int ticks = 0, BYTE velocity = 100) {
  HostEventEntry e;
  e.origin = 1;
  e.event.kind = EVK_NOTE;
  e.event.port = 1;
  e.event.track = track;
  e.event.time = time;
  e.event.bytes[0] = key;
  e.event.bytes[1] = velocity;
  e.event.bytes[2] = 64;
  e.event.duration = static_cast<DWORD>(ticks);
  e.due = time;
  return e;
}
// The key is the one written in the song, before transposition, so the list must find the pitch
// that sounds by itself.
HostEventEntry NoteOff(int64_t time, BYTE key, POSITION track) {
  HostEventEntry e = Note(time, key, track);
  e.event.kind = EVK_NOTEOFF;
  e.event.bytes[1] = 0;
  return e;
}

// Reduces an event to what the tests compare. For the synth's output the time counts from the
// start of the block; for the port side it is the time the record carries.
struct Out {
  DWORD kind;
  int64_t time;
  int key;
  bool operator==(const Out&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Out& o) { return os << "{" << o.kind << "," << o.time << "," << o.key << "}"; }

// Copies the events out first and then empties the list, so the next call sees only what was added
// in between. Tests also call it just to discard output they do not check.
std::vector<Out> Drain(CHostEventList& list) {
  std::vector<Out> out;
  for (POSITION p = list.GetHeadPosition(); p; p = list.GetNextPosition(p)) {
    const tagMPEVENT& e = list.EntryAt(p)->event;
    // Kinds from EVK_SYSEX upwards report key 0, which is why the packed record below compares as
    // {EVK_SEQDATA, 0, 0}.
    out.push_back({e.kind, e.time, e.kind < EVK_SYSEX ? e.bytes[0] : 0});
  }
  list.FreePluginEventList();
  return out;
}

// The synth tests let the list synth emit into out. The port tests let ports take records from
// source; ports then queues both those records and its own releases, so there ports itself is
// drained.
class HeldNotes : public SongTest {
 public:
  void SetUp() override {
    SongTest::SetUp();
    std::vector<DWORD> states(25, kPlain);
    ASSERT_TRUE(synth.SetTrackStates(25, states.data()));
    ASSERT_TRUE(ports.SetTrackStates(25, states.data()));
  }
  // Rebuilds the whole table, so a call puts the other 24 tracks back to kPlain and states do not
  // add up. The track must be 0 to 24. Notes already sounding change only at ApplyTrackStates.
  void SetState(CHostEventList& list, int track, DWORD state) {
    std::vector<DWORD> states(25, kPlain);
    states[track] = state;
    list.SetTrackStates(25, states.data());
  }
  // One soft-synth block: releases due, the block's records, releases due again.
  std::vector<Out> Block(int64_t start, int64_t end) {
    synth.EmitDueNoteOffs(start, end, &out);
    synth.EmitBlock(start, end, &out);
    // Catches a note that EmitBlock has just started and that also ends before the block does.
    // Without this pass its release could not come out in the same block.
    synth.EmitDueNoteOffs(start, end, &out);
    return Drain(out);
  }
  CHostEventList synth{&doc, 0};
  CHostEventList ports{&doc, 0};
  CHostEventList source{&doc, 0};
  CHostEventList out{&doc, 0};
};

// ---- Transposition ----

TEST_F(HeldNotes, TransposedNotesFoldIntoTheMidiRange) {
  struct Row {
    int source, track, song, sounds;
  };
  // Out-of-range pitches move by an octave: 125 + 5 = 130 becomes 118, 2 - 5 = -3 becomes 9, and
  // 127 + 12 = 139 becomes 127. The track's and the song's shares add up, so 60 + 3 + 2 gives 65.
  const Row rows[] = {{125, 5, 0, 118}, {2, -5, 0, 9}, {60, 3, 2, 65}, {60, 0, 7, 67}, {60, 3, -3, 60}, {127, 12, 0, 127}};
  for (const Row& r : rows) {
    doc.SetTranspose(r.song);
    SetState(synth, 9, Transposed(r.track));
    synth.Append(Note(0, static_cast<BYTE>(r.source), Track(9)));
    auto got = Block(0, 512);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].key, r.sounds) << r.source << " + " << r.track << " + " << r.song;
    // Ends this row's note, which has no length of its own, so that the next row starts with
    // nothing held.
    synth.EmitAllNotesOff(&out);
    Drain(out);
  }
  // An untransposed track ignores the song's transposition.
  doc.SetTranspose(5);
  SetState(synth, 9, kPlain);
  synth.Append(Note(0, 60, Track(9)));
  EXPECT_EQ(Block(0, 512)[0].key, 60);
}

TEST_F(HeldNotes, NoteOffAfterATranspositionChangeReleasesThePitchThatSounds) {
  SetState(synth, 9, Transposed(2));
  synth.Append(Note(10, 60, Track(9)));
  EXPECT_EQ(Block(0, 512), (std::vector<Out>{{EVK_NOTE, 10, 62}}));
  SetState(synth, 9, Transposed(7));
  synth.Append(NoteOff(600, 60, Track(9)));
  // Time 88 is 600 less the block start 512. The pitch is 60 + 2 as struck; working it out anew
  // from the current state would give 67 and leave 62 sounding.
  EXPECT_EQ(Block(512, 1024), (std::vector<Out>{{EVK_NOTEOFF, 88, 62}}));
  EXPECT_EQ(synth.GetHeldCount(), 0);
}

TEST_F(HeldNotes, SilenceThenUnsilenceStrikesTheHeldNoteAgain) {
  SetState(synth, 9, Transposed(1));
  synth.Append(Note(0, 60, Track(9)));
  Block(0, 512);
  SetState(synth, 9, kSilenced);
  synth.ApplyTrackStates(&out);
  EXPECT_EQ(Drain(out), (std::vector<Out>{{EVK_NOTEOFF, 0, 61}}));
  synth.ApplyTrackStates(&out);
  EXPECT_TRUE(Drain(out).empty());  // a silent note stays silent
  SetState(synth, 9, Transposed(3));
  synth.ApplyTrackStates(&out);
  // The new pitch comes from the song's key, 60 + 3, not from the 61 that sounded before the
  // silence. The release went out with the silencing, so only a strike follows.
  EXPECT_EQ(Drain(out), (std::vector<Out>{{EVK_NOTE, 0, 63}}));
  // Re-pitching a sounding note releases the old pitch first.
  SetState(synth, 9, Transposed(-1));
  synth.ApplyTrackStates(&out);
  EXPECT_EQ(Drain(out), (std::vector<Out>{{EVK_NOTEOFF, 0, 63}, {EVK_NOTE, 0, 59}}));
}

TEST_F(HeldNotes, NotesOfASilencedTrackAreHeldButNotSent) {
  SetState(synth, 9, kSilenced);
  synth.Append(Note(0, 60, Track(9)));
  EXPECT_TRUE(Block(0, 512).empty());
  // The note counts as held although nothing was sent, which lets ApplyTrackStates strike it once
  // the track is heard again.
  EXPECT_EQ(synth.GetHeldCount(), 1);
  SetState(synth, 9, kPlain);
  synth.ApplyTrackStates(&out);
  EXPECT_EQ(Drain(out), (std::vector<Out>{{EVK_NOTE, 0, 60}}));
}

// ---- Soft-synth schedule ----

TEST_F(HeldNotes, SynthNoteThatStartsAndEndsInOneBlockIsReleasedInIt) {
  // 96 ticks at 120 beats per minute are 50 ms; the length runs to the note's last tick: 95 ticks
  // are 494,791 units of 100 ns, 2374 samples at 48 kHz.
  ASSERT_TRUE(synth.ScheduleSynthEvent(Note(0, 60, Track(9), 96), 100, 48000));
  const auto got = Block(0, 48000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Out{EVK_NOTE, 100, 60}));
  EXPECT_EQ(got[1].kind, EVK_NOTEOFF);
  // 494,791 units at 48 kHz come to 2374.99 samples, and the fraction is dropped.
  EXPECT_EQ(got[1].time, 100 + 2374);
  EXPECT_EQ(synth.GetHeldCount(), 0);
}

// A note's length in samples is the time from its tick to its last tick, each tick before 0
// read as 0: a note that starts before 0 keeps only what lies after 0 (at least one sample).
TEST_F(HeldNotes, ASynthNoteBeforeTickZeroKeepsOnlyItsLengthAfterZero) {
  const struct {
    int64_t tick;
    int ticks;
    int64_t samples;
  } rows[] = {
      {0, 96, 2374},   // 95 ticks, 494,791 units
      {-48, 96, 1174},  // 47 ticks after 0, 244,791 units
      {-200, 96, 1},    // ends before 0
  };
  for (const auto& r : rows) {
    HostEventEntry e;
    ASSERT_TRUE(CHostEventList::MakeSynthEntry(&doc, Note(r.tick, 60, Track(9), r.ticks), 0, 48000, &e));
    EXPECT_EQ(e.samples, r.samples) << r.tick;
    // The length now stands in samples, and the tick duration is cleared.
    EXPECT_EQ(e.event.duration, 0u);
  }
}

TEST_F(HeldNotes, AllNotesOffMarkerReleasesEverySoundingNote) {
  synth.ScheduleSynthEvent(Note(0, 60, Track(9), 9600), 0, 48000);
  synth.ScheduleSynthEvent(Note(0, 64, Track(10), 9600), 10, 48000);
  HostEventEntry marker;
  marker.event.kind = EVK_16;
  marker.event.bytes[1] = 127;
  synth.ScheduleSynthEvent(marker, 300, 48000);
  // Both notes start before sample 256, so they come out at offset 0. Their 9600 ticks last about
  // 5 seconds, far past this block, so the releases can only come from the marker, at 300 - 256 =
  // 44.
  const auto got = Block(256, 512);
  EXPECT_EQ(got, (std::vector<Out>{{EVK_NOTE, 0, 60}, {EVK_NOTE, 0, 64}, {EVK_NOTEOFF, 44, 60}, {EVK_NOTEOFF, 44, 64}}));
  EXPECT_EQ(synth.GetHeldCount(), 0);
}

// ---- Port side: due events, held notes and levels ----

TEST_F(HeldNotes, NoteOfLengthZeroGoesOnButIsNotHeld) {
  source.Append(Note(0, 60, Track(9), 0));
  source.Append(Note(0, 62, Track(9), 30));
  ASSERT_TRUE(ports.TakeDueEvents(&source, 0));
  EXPECT_EQ(ports.GetHeldCount(), 1);
  Drain(ports);
  ports.AdvanceHeldNotes(30);
  EXPECT_EQ(Drain(ports), (std::vector<Out>{{EVK_NOTEOFF, 0, 62}}));
  // A release is sent once, and the note of length 0 gets none, however much time passes.
  ports.AdvanceHeldNotes(1000);
  EXPECT_TRUE(Drain(ports).empty());
}

TEST_F(HeldNotes, DueEventsStopAtTheLimitAndSilencedTracksDropTheirs) {
  source.Append(Note(0, 60, Track(9), 10));
  source.Append(Note(0, 61, Track(10), 10));
  source.Append(Note(500, 62, Track(9), 10));
  SetState(ports, 10, kSilenced);
  ASSERT_TRUE(ports.TakeDueEvents(&source, 480));
  EXPECT_EQ(Drain(ports), (std::vector<Out>{{EVK_NOTE, 0, 60}}));
  // The silenced track's note has left the source as well; only the one at 500, past the limit of
  // 480, stays for a later call.
  EXPECT_EQ(source.GetCount(), 1);
  EXPECT_FALSE(ports.TakeDueEvents(nullptr, 480));
  CHostEventList songless(nullptr, 0);
  EXPECT_FALSE(songless.TakeDueEvents(&source, 480));
}

TEST_F(HeldNotes, LevelIsReadOnceAndStaysOnlyWhileNotesAreHeld) {
  source.Append(Note(0, 60, Track(9), 100, 100));
  source.Append(Note(0, 64, Track(9), 200, 50));
  ports.TakeDueEvents(&source, 0);
  float level = -1;
  ASSERT_TRUE(ports.GetTrackLevel(9, &level));
  // Velocities of notes on the same track add up, 100 + 50, and may pass 127.
  EXPECT_EQ(level, 150);
  ASSERT_TRUE(ports.GetTrackLevel(9, &level));
  EXPECT_EQ(level, 150);  // notes still held
  ports.AdvanceHeldNotes(100);  // the first ends: 150 steps down by 64
  // The ticks add up over calls: 100 + 100 reaches the second note's length of 200.
  ports.AdvanceHeldNotes(100);  // the second: 86 by 32
  ASSERT_TRUE(ports.GetTrackLevel(9, &level));
  // With no note held any more, this read returns the remaining level and also clears it, so the
  // next one finds 0.
  EXPECT_EQ(level, 54);
  ASSERT_TRUE(ports.GetTrackLevel(9, &level));
  EXPECT_EQ(level, 0);
  EXPECT_FALSE(ports.GetTrackLevel(99, &level));
  EXPECT_EQ(level, 0);
  EXPECT_FALSE(ports.GetTrackLevel(9, nullptr));
}

TEST_F(HeldNotes, PackedNoteIsHeldAndGoesOnWhole) {
  // The split reads the key 67 at index 1 and the length 48 at index 4. The last 3 of the 11
  // bytes, from 0xF0 on, become the sysex part.
  BYTE data[11] = {0, 67, 90, 40, 48, 0, 0, 0, 0xF0, 0x7E, 0xF7};
  HostEventEntry e;
  e.event.kind = EVK_SEQDATA;
  e.event.track = Track(9);
  e.event.length = sizeof data;
  e.event.data = static_cast<BYTE*>(SongTaskAlloc(sizeof data));
  std::memcpy(e.event.data, data, sizeof data);
  tagMPEVENT note, sysex;
  ASSERT_TRUE(CHostEventList::SplitPackedNoteRecord(e.event, &note, &sysex));
  EXPECT_EQ(note.bytes[0], 67);
  EXPECT_EQ(note.duration, 48u);
  EXPECT_EQ(sysex.length, 3u);
  EXPECT_EQ(sysex.data[0], 0xF0);
  source.Append(e);
  ports.TakeDueEvents(&source, 0);
  EXPECT_EQ(Drain(ports), (std::vector<Out>{{EVK_SEQDATA, 0, 0}}));
  // The held note comes from inside the packed record, yet its release is a plain EVK_NOTEOFF with
  // key 67.
  ports.AdvanceHeldNotes(48);
  EXPECT_EQ(Drain(ports), (std::vector<Out>{{EVK_NOTEOFF, 0, 67}}));
}

TEST_F(HeldNotes, ReleaseAllEndsEveryHeldNoteAndClearsTheTrack) {
  source.Append(Note(5, 60, Track(9), 100));
  source.Append(Note(7, 61, Track(11), 100));
  ports.TakeDueEvents(&source, 10);
  Drain(ports);
  ports.ReleaseAllNotes();
  // The releases carry the notes' own start times, 5 and 7, not the limit 10.
  EXPECT_EQ(Drain(ports), (std::vector<Out>{{EVK_NOTEOFF, 5, 60}, {EVK_NOTEOFF, 7, 61}}));
  float level = -1;
  ports.GetTrackLevel(9, &level);
  // The level drops to 0 at once; it does not step down from 100 by 64 as when a note runs out.
  EXPECT_EQ(level, 0);
}

TEST_F(HeldNotes, ForwardTrackedFollowsNotesThroughTheOutput) {
  source.Append(Note(0, 60, Track(9)));
  source.Append(Note(1, 62, Track(9)));
  source.Append(NoteOff(2, 60, Track(9)));
  source.ForwardTracked(&out);
  EXPECT_EQ(Drain(out).size(), 3u);
  // All three records pass through, but the release of 60 cancels its note, leaving 62 held.
  EXPECT_EQ(source.GetHeldCount(), 1);
  // The second argument sets the time of the releases.
  source.EmitAllNotesOff(&out, 7);
  EXPECT_EQ(Drain(out), (std::vector<Out>{{EVK_NOTEOFF, 7, 62}}));
}

// ---- Command texts ----

std::string WriteWave(const char* name, int frames) {
  const std::string path = testing::TempDir() + name;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the 44-byte header, plus 2
  // bytes per frame.
  u32(36 + frames * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(frames * 2);
  for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>(i * 64));
  return path;
}

// Looks the device up by name, as its index depends on what the platform lists. If it is absent
// the test is marked as failed but runs on with device 0, because ASSERT macros cannot be used in
// a function that returns a value.
UINT NullWaveDevice() {
  for (UINT i = 0; i < waveOutGetNumDevs(); ++i) {
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) == 0 && std::string(caps.szPname) == "Null Audio Device") return i;
  }
  ADD_FAILURE() << "no null wave device";
  return 0;
}

// The text is stored without a closing zero, so its end is known only from the length field.
HostEventEntry CommandRecord(const std::string& text) {
  HostEventEntry e;
  e.event.kind = EVK_MCI;
  e.event.length = static_cast<DWORD>(text.size());
  e.event.data = static_cast<BYTE*>(SongTaskAlloc(text.size()));
  std::memcpy(e.event.data, text.data(), text.size());
  return e;
}

TEST_F(HeldNotes, CommandTextPlaysAWaveThroughTheWaveOutput) {
  CCommandText layer;
  layer.SetDevice(NullWaveDevice());
  ports.SetCommandText(&layer);
  const std::string wave = WriteWave("cmd_play.wav", 400);  // 50 ms
  source.Append(CommandRecord("play " + wave));
  ASSERT_TRUE(ports.TakeDueEvents(&source, 0));
  EXPECT_EQ(Drain(ports).size(), 1u);  // the record goes on
  EXPECT_EQ(layer.OpenCount(), 1);
  // Waits up to 200 times 10 ms, about 2 seconds, for a 50 ms wave, and stops as soon as it has
  // finished.
  for (int i = 0; i < 200 && layer.FinishedCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(layer.FinishedCount(), 1);
  EXPECT_EQ(layer.Send("close all"), zep::host::COMMAND_OK);
  EXPECT_EQ(layer.OpenCount(), 0);
}

TEST_F(HeldNotes, RefusedCommandTextsRunNothing) {
  CCommandText layer;
  layer.SetDevice(NullWaveDevice());
  const std::string wave = WriteWave("cmd_refused.wav", 400);
  const std::string notWave = testing::TempDir() + "cmd_text.txt";
  std::ofstream(notWave) << "not a wave";
  struct Row {
    std::string text;
    DWORD result;
  };
  // COMMAND_REFUSED answers texts whose form is not accepted: another verb, no file name, a
  // leading blank or capitals. COMMAND_FAILED answers an accepted verb that could not be carried
  // out, such as stop for a wave that is not open.
  const Row rows[] = {
      {"delete " + wave, zep::host::COMMAND_REFUSED},
      {"open " + wave + " type waveaudio alias x", zep::host::COMMAND_FAILED},
      {"play", zep::host::COMMAND_REFUSED},
      {" play " + wave, zep::host::COMMAND_REFUSED},
      {"PLAY " + wave, zep::host::COMMAND_REFUSED},
      {"set cdaudio door open", zep::host::COMMAND_REFUSED},
      {"play " + notWave, zep::host::COMMAND_FAILED},
      {"stop " + wave, zep::host::COMMAND_FAILED},
  };
  for (const Row& r : rows) EXPECT_EQ(layer.Send(r.text), r.result) << r.text;
  EXPECT_EQ(layer.OpenCount(), 0);
  // Texts in a song's stream: without a blank after the first character nothing is sent.
  ports.SetCommandText(&layer);
  source.Append(CommandRecord("play"));
  source.Append(CommandRecord(" play " + wave));
  ports.TakeDueEvents(&source, 0);
  // Records whose text runs nothing still go on to the output.
  EXPECT_EQ(Drain(ports).size(), 2u);
  EXPECT_EQ(layer.OpenCount(), 0);
  // The same file opens and closes by its path, so the refusals above were not due to the wave
  // itself.
  EXPECT_EQ(layer.Send("open " + wave), zep::host::COMMAND_OK);
  EXPECT_EQ(layer.OpenCount(), 1);
  EXPECT_EQ(layer.Send("close " + wave), zep::host::COMMAND_OK);
  EXPECT_EQ(layer.OpenCount(), 0);
}

}  // namespace
