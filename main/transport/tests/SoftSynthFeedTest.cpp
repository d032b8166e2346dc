// The soft-synth feed against a logging soft-synth entry of the song's plug-in manager: events
// at their frames and note-offs after their length, the refusals, the reset after a stop, the
// frame map's windows, mute and the feed's life with the device.
#include <gtest/gtest.h>

#include <vector>

#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/tests/AudioFixture.h"

namespace transporttest {
namespace {

using zep::transport::FEED_HELD;
using zep::transport::FEED_IMMEDIATE;
using zep::transport::FEED_RESET;
using zep::transport::FEED_TIMED;
using zep::transport::SoftSynthEventFeed;

constexpr DWORD kPlaying = FEED_TIMED | FEED_IMMEDIATE | FEED_HELD, kIdle = FEED_IMMEDIATE | FEED_HELD;
constexpr UINT kRate = 48000, kFrames = 512;

struct Seen {
  int call;
  DWORD kind, port, channel;
  int b0, b1;
  int64_t offset;
  bool operator==(const Seen&) const = default;
};

// A soft synth: logs each delivery's window and the events it walks.
class LogSynth : public IMPClientMode {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange* range) override {
    const int call = static_cast<int>(windows.size());
    windows.push_back({range->start, range->end});
    POSITION cur, next;
    tagMPEVENT rec;
    for (HRESULT hr = list->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS); SUCCEEDED(hr) && cur;
         hr = list->GetNext(&cur, &rec, &next, MPFILTER_ALLKINDS)) {
      events.push_back({call, rec.kind, rec.port, rec.channel, rec.bytes[0], rec.bytes[1], rec.time});
      FreeEventRecord(&rec);
    }
    return S_OK;
  }
  STDMETHODIMP GetModes(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMode(int) override { return E_NOTIMPL; }
  std::vector<Seen> Take() { return std::exchange(events, {}); }

  std::vector<std::pair<int64_t, int64_t>> windows;
  std::vector<Seen> events;
};

tagMPEVENT Note(int tick, BYTE key, DWORD length, DWORD port = 1, POSITION track = nullptr) {
  tagMPEVENT e{};
  e.kind = EVK_NOTE;
  e.time = tick;
  e.port = port;
  e.track = track;
  e.bytes[0] = key;
  e.bytes[1] = 100;
  e.duration = length;
  return e;
}

tagMPEVENT Control(int tick, BYTE number, BYTE value, DWORD port = 1) {
  tagMPEVENT e{};
  e.kind = EVK_CONTROL;
  e.time = tick;
  e.port = port;
  e.bytes[0] = number;
  e.bytes[1] = value;
  return e;
}

class SoftSynth : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    CPluginList& entries = doc.GetMasterPluginManager()->Instances();
    for (auto [mode, occasions] : {std::pair<LogSynth*, DWORD>{&synth, 0x1 | zep::transport::PLUGIN_OCCASION_SOFTSYNTH}, {&other, 0x1}}) {
      auto* entry = new CPluginTable(doc.GetMasterPluginManager());
      entry->m_info.clientMode = mode;
      entry->m_info.occasions = occasions;
      added.push_back(entry);
      entries.AddTail(entry);
    }
  }
  void TearDown() override {
    feed.reset();
    AudioTest::TearDown();
    for (CPluginTable* e : added) e->m_info.clientMode = nullptr;  // the loggers go first
  }
  SoftSynthEventFeed& Feed() {
    feed = std::make_unique<SoftSynthEventFeed>();
    feed->Setup(&doc, doc.GetMasterPluginManager(), kRate, kFrames);
    feed->RefreshTargets();
    return *feed;
  }
  // The frame at which a tick plays from the song start.
  int64_t FrameOf(int tick) { return doc.TickToTime(tick) * kRate / kSecond; }
  // Delivers playing buffers until `frame` has been delivered; the call holding it.
  void PlayThrough(int64_t frame) {
    while (static_cast<int64_t>(synth.windows.size()) * kFrames <= frame) feed->DeliverBuffer(kPlaying);
  }

  LogSynth synth, other;
  std::vector<CPluginTable*> added;
  std::unique_ptr<SoftSynthEventFeed> feed;
};

TEST_F(SoftSynth, TimedEventsPlayAtTheirFramesAndNotesEndAfterTheirLength) {
  SoftSynthEventFeed& f = Feed();
  // As the transport does: the range's start, its events, then its span.
  f.SetSchedulePosition(0);
  ASSERT_TRUE(f.AddEvent(Control(0, 7, 90), FEED_TIMED));
  ASSERT_TRUE(f.AddEvent(Note(960, 60, 480), FEED_TIMED));
  f.AddTimeSpan(0, 4 * kSecond);
  const int64_t on = FrameOf(960);
  const int64_t off = on + (doc.TickToTime(960 + 479) - doc.TickToTime(960)) * kRate / kSecond;
  PlayThrough(off);

  const int onCall = static_cast<int>(on / kFrames), offCall = static_cast<int>(off / kFrames);
  EXPECT_EQ(synth.Take(), (std::vector<Seen>{{0, EVK_CONTROL, 1, 0, 7, 90, 0},
                                             {onCall, EVK_NOTE, 1, 0, 60, 100, on % kFrames},
                                             {offCall, EVK_NOTEOFF, 1, 0, 60, 0, off % kFrames}}));
  // Only the soft-synth entry is called, once per buffer, with the buffer's song window.
  EXPECT_TRUE(other.windows.empty());
  ASSERT_GT(synth.windows.size(), 2u);
  EXPECT_EQ(synth.windows[0], std::make_pair(int64_t{0}, int64_t{kFrames}));
  EXPECT_EQ(synth.windows[2], std::make_pair(int64_t{2 * kFrames}, int64_t{3 * kFrames}));
}

TEST_F(SoftSynth, ASchedulePositionMeasuresTimedEventsFromItself) {
  SoftSynthEventFeed& f = Feed();
  // One second already scheduled; the next range starts at the song's second bar.
  f.AddTimeSpan(0, kSecond);
  f.SetSchedulePosition(doc.TickToTime(3840));
  ASSERT_TRUE(f.AddEvent(Control(3840 + 960, 10, 64), FEED_TIMED));
  const int64_t at = kRate + FrameOf(3840 + 960) - FrameOf(3840);
  f.AddTimeSpan(kSecond, 3 * kSecond);
  PlayThrough(at);
  const std::vector<Seen> seen = synth.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].call, at / kFrames);
  EXPECT_EQ(seen[0].offset, at % kFrames);
}

TEST_F(SoftSynth, RefusalsByFlagAndByTheDisabledClient) {
  AudioStreamClient* audio = AttachAudio();
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(audio->GetFeed(), nullptr);
  audio->FeedRefreshTargets();
  struct Case {
    const char* name;
    tagMPEVENT event;
    DWORD flags;
    bool disabled;
    BOOL accepted;
  } cases[] = {
      {"neither immediate list nor timed", Control(0, 7, 1), 0, false, FALSE},
      {"only the reset flag", Control(0, 7, 1), FEED_RESET, false, FALSE},
      {"immediate", Control(0, 7, 2), FEED_IMMEDIATE, false, TRUE},
      {"held", Note(0, 61, 0), FEED_HELD, false, TRUE},
      {"timed note while disabled", Note(0, 62, 10), FEED_TIMED, true, FALSE},
      {"timed controller while disabled", Control(0, 7, 3), FEED_TIMED, true, TRUE},
      {"immediate note while disabled", Note(0, 63, 0), FEED_IMMEDIATE, true, TRUE},
  };
  for (const Case& c : cases) {
    audio->SetTransportBits(c.disabled ? zep::transport::ACS_DISABLED : 0);
    EXPECT_EQ(audio->FeedEvent(c.event, c.flags), c.accepted) << c.name;
  }
  audio->SetTransportBits(0);
  // The immediate ones reach the synth at the next (idle) buffer at offset 0.
  ASSERT_EQ(link.Buffer(), S_OK);
  std::vector<int> keys;
  for (const Seen& s : synth.Take()) {
    EXPECT_EQ(s.offset, 0);
    keys.push_back(s.b0);
  }
  EXPECT_EQ(keys, (std::vector<int>{7, 63, 61}));  // the immediate list, then the held one
}

TEST_F(SoftSynth, AfterAStopTheNextIdleBufferEndsNotesAndReleasesThePedal) {
  // Instrument ports: one flagged, one not; and a device port.
  auto instrument = [&](DWORD kind) {
    MidiPortData d;
    d.type = PORT_INSTRUMENT;
    d.name = "Synth";
    d.present = d.open = 1;
    d.pluginKind = kind;
    return doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
  };
  const WORD flagged = instrument(4), unflagged = instrument(1);
  ASSERT_TRUE(flagged && unflagged);
  AudioStreamClient* audio = AttachAudio();
  ASSERT_NE(audio, nullptr);
  audio->FeedRefreshTargets();
  SoftSynthEventFeed* f = audio->GetFeed();
  ASSERT_TRUE(audio->FeedEvent(Note(0, 64, 3840, flagged), FEED_TIMED));
  f->AddTimeSpan(0, kSecond);
  ASSERT_TRUE(f->DeliverBuffer(kPlaying));  // the test plays the callback's part here
  ASSERT_EQ(synth.Take().size(), 1u);

  ASSERT_TRUE(audio->FeedFlush(FEED_RESET));
  ASSERT_EQ(link.Buffer(), S_OK);
  const std::vector<Seen> seen = synth.Take();
  ASSERT_EQ(seen.size(), 17u);
  std::vector<Seen> pedal;
  int offs = 0;
  for (const Seen& s : seen) {
    EXPECT_EQ(s.offset, 0);
    if (s.kind == EVK_NOTEOFF && s.b0 == 64) ++offs;
    if (s.kind == EVK_CONTROL) pedal.push_back(s);
  }
  EXPECT_EQ(offs, 1);
  ASSERT_EQ(pedal.size(), 16u);
  for (DWORD ch = 0; ch < 16; ++ch) {
    const bool listed = std::find(pedal.begin(), pedal.end(), Seen{1, EVK_CONTROL, flagged, ch, 64, 0, 0}) != pedal.end();
    EXPECT_TRUE(listed) << "channel " << ch;
  }
  // The request is spent.
  ASSERT_EQ(link.Buffer(), S_OK);
  EXPECT_TRUE(synth.Take().empty());
}

TEST_F(SoftSynth, BackToBackSpansAreOneAndWindowsFollowTheSchedule) {
  SoftSynthEventFeed& f = Feed();
  f.AddTimeSpan(0, kSecond / 2);
  f.AddTimeSpan(kSecond / 2, kSecond);
  f.AddTimeSpan(2 * kSecond, 3 * kSecond);  // after a jump
  for (int i = 0; i < 96; ++i) f.DeliverBuffer(kPlaying);
  ASSERT_EQ(f.GetSpanCount(), 1u);  // the joined pair is used up; the later span is left
  // The window runs on across the joined pair, through its end, then at the later span.
  const auto& w = synth.windows;
  EXPECT_EQ(w[46], std::make_pair(int64_t{46 * 512}, int64_t{47 * 512}));
  EXPECT_EQ(w[93], std::make_pair(int64_t{93 * 512}, int64_t{94 * 512}));
  EXPECT_EQ(w[94], std::make_pair(int64_t{2 * kRate + 128}, int64_t{2 * kRate + 640}));
}

TEST_F(SoftSynth, TwoSpansThatDoNotMeetStayTwo) {
  SoftSynthEventFeed& f = Feed();
  f.AddTimeSpan(0, kSecond / 2);
  f.AddTimeSpan(2 * kSecond, 3 * kSecond);
  f.DeliverBuffer(kIdle);  // takes the commands, consumes nothing
  EXPECT_EQ(f.GetSpanCount(), 2u);
}

TEST_F(SoftSynth, WhileIdleOrUnscheduledTheWindowIsEmpty) {
  SoftSynthEventFeed& f = Feed();
  f.DeliverBuffer(kIdle);
  f.DeliverBuffer(kPlaying);  // playing without a scheduled span
  f.AddTimeSpan(0, kSecond);
  f.DeliverBuffer(kIdle);
  const std::pair<int64_t, int64_t> none{0, 0};
  EXPECT_EQ(synth.windows, (std::vector<std::pair<int64_t, int64_t>>{none, none, none}));
}

TEST_F(SoftSynth, ASilencedTrackEndsItsSoundingNotes) {
  SongOf({Conductor(), Track(0, {})});
  const POSITION track = doc.Tracks().FindIndex(1);
  WORD number = 0;
  ASSERT_TRUE(doc.LookupPointerWord(track, &number));
  SoftSynthEventFeed& f = Feed();
  ASSERT_TRUE(f.AddEvent(Note(0, 67, 3840, 1, track), FEED_TIMED));
  f.AddTimeSpan(0, 4 * kSecond);
  f.DeliverBuffer(kPlaying);
  ASSERT_EQ(synth.Take().size(), 1u);
  std::vector<INT> states(number + 1, 0x800000);
  states[number] |= 1;
  ASSERT_TRUE(f.ApplyMute(static_cast<UINT>(states.size()), states.data()));
  f.DeliverBuffer(kPlaying);
  EXPECT_EQ(synth.Take(), (std::vector<Seen>{{1, EVK_NOTEOFF, 1, 0, 67, 0, 0}}));
  // Its length running out later sends nothing more.
  PlayThrough(FrameOf(3840) + kFrames);
  EXPECT_TRUE(synth.Take().empty());
}

TEST_F(SoftSynth, TheFeedLivesWithTheOpenDevice) {
  AudioStreamClient* audio = AttachAudio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->GetFeed()->GetSampleRate(), audio->GetSampleRate());
  EXPECT_EQ(audio->GetFeed()->GetFramesPerBuffer(), audio->GetFramesPerBuffer());
  ASSERT_TRUE(audio->StopDevice());
  EXPECT_EQ(audio->GetFeed(), nullptr);
  EXPECT_FALSE(audio->FeedEvent(Control(0, 7, 1), FEED_IMMEDIATE));
  EXPECT_FALSE(audio->FeedFlush(FEED_RESET));
  EXPECT_FALSE(audio->FeedSchedulePosition(0));
}

}  // namespace
}  // namespace transporttest
