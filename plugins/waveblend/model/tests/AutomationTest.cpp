// Mixer automation over a song held in memory: moves recorded while the transport runs become
// control changes of the strip's automation track, old automation in the recorded range is
// replaced, touches end with a ramp back, loop passes and jumps are told apart, and the song's
// events are played back, read (Get Parameters) and written (Insert Parameters).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <map>
#include <optional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPGuids.h"
#include "plugins/waveblend/model/Automation.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"

using namespace zep::mixer;

namespace {

// A song of MIDI tracks with blocks of control changes (times relative to their block), written
// only inside an edit; one tick is num/den units of 100 ns.
class MemorySong : public AutomationSong {
 public:
  struct Event {
    POSITION id;
    tagMPEVENT e;
  };
  struct Block {
    POSITION id;
    int64_t start, end;
    std::vector<Event> events;
  };
  struct Track {
    POSITION id;
    int port;
    std::string name;
    std::vector<Block> blocks;
    std::optional<MPTRACKTAIL> info;
  };

  bool SongPosition(int64_t* t) override {
    *t = position;
    return true;
  }
  bool SongTransport(DWORD* bits) override {
    *bits = transport;
    return true;
  }
  bool SongLoop(int64_t* s, int64_t* e) override {
    *s = loopStart;
    *e = loopEnd;
    return true;
  }
  bool OpenRead() override { return !edit && !read && (read = true); }
  void CloseRead() override { read = false; }
  bool OpenEdit(const std::string& name) override {
    if (edit || read) return false;
    edit = true;
    edits.push_back(name);
    return true;
  }
  void CloseEdit(bool) override { edit = false; }
  bool OwnEditOpen() override { return edit; }
  bool SetUndoGroup(bool open, const std::string&) override {
    (open ? undoOpened : undoClosed)++;
    return true;
  }
  bool TicksToReal(int64_t ticks, int64_t* real) override {
    *real = ticks * num / den;
    return true;
  }
  bool RealToTicks(int64_t real, int64_t* ticks) override {
    *ticks = real * den / num;
    return true;
  }
  int64_t DisplayTick() override { return 1; }
  int GetFreeTrackNumber() override {
    if (!documentId) documentId = FindFreeTrackNumber(this);
    return documentId;
  }
  bool GetTrackInfo(POSITION t, MPTRACKTAIL* info) override {
    Track* tr = FindTrack(t);
    return tr && tr->info && ((*info = *tr->info), true);
  }
  bool SetTrackInfo(POSITION t, const MPTRACKTAIL& info) override {
    Track* tr = FindTrack(t);
    return edit && tr && ((tr->info = info), true);
  }
  bool FirstTrack(POSITION* t, _MPTRACKINFO* rec, DWORD) override { return TrackAt(0, t, rec); }
  bool NextTrack(POSITION* t, _MPTRACKINFO* rec, DWORD) override { return TrackAt(IndexOf(tracks, *t) + 1, t, rec); }
  bool FirstBlock(POSITION t, POSITION* b, _MPBLOCKINFO* rec, DWORD) override { return BlockAt(t, 0, b, rec); }
  bool NextBlock(POSITION t, POSITION* b, _MPBLOCKINFO* rec, DWORD) override {
    Track* tr = FindTrack(t);
    return tr && BlockAt(t, IndexOf(tr->blocks, *b) + 1, b, rec);
  }
  bool ReadBlock(POSITION t, POSITION b, _MPBLOCKINFO* rec) override {
    Block* bl = FindBlock(t, b);
    if (!bl) return false;
    *rec = _MPBLOCKINFO{};
    rec->start = bl->start;
    rec->end = bl->end;
    rec->format = MPTIME_TICKS;
    return true;
  }
  bool FirstEvent(POSITION t, POSITION b, POSITION* ev, tagMPEVENT* rec) override { return EventAt(t, b, 0, ev, rec); }
  bool NextEvent(POSITION t, POSITION b, POSITION* ev, tagMPEVENT* rec) override {
    Block* bl = FindBlock(t, b);
    return bl && EventAt(t, b, IndexOf(bl->events, *ev) + 1, ev, rec);
  }
  bool InsertEvent(POSITION t, POSITION b, const tagMPEVENT& rec, POSITION* ev) override {
    Block* bl = FindBlock(t, b);
    if (!edit || !bl) return false;
    tagMPEVENT e = rec;
    e.time = std::max<int64_t>(0, rec.time - bl->start);
    auto at = std::upper_bound(bl->events.begin(), bl->events.end(), e.time,
                               [](int64_t v, const Event& x) { return v < x.e.time; });
    *ev = NewId();
    bl->events.insert(at, Event{*ev, e});
    return true;
  }
  bool DeleteEvent(POSITION t, POSITION b, POSITION ev) override {
    Block* bl = FindBlock(t, b);
    if (!edit || !bl) return false;
    return std::erase_if(bl->events, [&](const Event& x) { return x.id == ev; }) == 1;
  }
  bool InsertBlock(POSITION t, POSITION* b, const _MPBLOCKINFO& rec) override {
    Track* tr = FindTrack(t);
    if (!edit || !tr) return false;
    *b = NewId();
    tr->blocks.push_back(Block{*b, rec.start, rec.end, {}});
    return true;
  }
  bool InsertAutomationTrack(int port, const std::string& name, POSITION* t) override {
    if (!edit) return false;
    *t = NewId();
    tracks.push_back(Track{*t, port, name, {}, MPTRACKTAIL{}});
    return true;
  }
  bool SetTrackPort(POSITION t, int port) override {
    Track* tr = FindTrack(t);
    return edit && tr && ((tr->port = port), true);
  }
  bool DeleteTrack(POSITION t) override {
    return edit && std::erase_if(tracks, [&](const Track& x) { return x.id == t; }) == 1;
  }

  // A track on the port with one block from tick 0 holding control changes {time, controller,
  // channel, value}.
  struct Cc {
    int64_t time;
    BYTE controller;
    DWORD channel;
    BYTE value;
  };
  void AddTrack(int port, const std::vector<Cc>& events, std::optional<MPTRACKTAIL> info = {}) {
    Track t{NewId(), port, "old", {}, info};
    Block b{NewId(), 0, 100000, {}};
    for (const Cc& c : events) {
      tagMPEVENT e{};
      e.kind = MPEVENT_CONTROL;
      e.port = static_cast<DWORD>(port);
      e.channel = c.channel;
      e.time = c.time;
      e.format = MPTIME_TICKS;
      e.bytes[0] = c.controller;
      e.bytes[1] = c.value;
      b.events.push_back(Event{NewId(), e});
    }
    std::stable_sort(b.events.begin(), b.events.end(), [](const Event& x, const Event& y) { return x.e.time < y.e.time; });
    t.blocks.push_back(b);
    tracks.push_back(t);
  }
  // {absolute time, value} of a controller and channel on a port, in time order.
  std::vector<std::pair<int64_t, int>> Values(int port, BYTE controller, DWORD channel = 0) const {
    std::vector<std::pair<int64_t, int>> out;
    for (const Track& t : tracks)
      if (t.port == port)
        for (const Block& b : t.blocks)
          for (const Event& e : b.events)
            if (e.e.bytes[0] == controller && e.e.channel == channel) out.emplace_back(b.start + e.e.time, e.e.bytes[1]);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
  }
  size_t EventCount(int port) const {
    size_t n = 0;
    for (const Track& t : tracks)
      if (t.port == port)
        for (const Block& b : t.blocks) n += b.events.size();
    return n;
  }

  std::vector<Track> tracks;
  std::vector<std::string> edits;
  int64_t position = 0;
  DWORD transport = 0;
  int64_t loopStart = 0, loopEnd = 0;
  bool edit = false, read = false;
  int undoOpened = 0, undoClosed = 0;
  int documentId = 0;
  int64_t num = 5000000, den = 960;  // 120 quarter notes a minute at 960 ticks each

 private:
  POSITION NewId() { return reinterpret_cast<POSITION>(++m_next); }
  template <class V>
  static int IndexOf(const V& v, POSITION id) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].id == id) return static_cast<int>(i);
    return static_cast<int>(v.size());
  }
  Track* FindTrack(POSITION t) {
    const int i = IndexOf(tracks, t);
    return i < static_cast<int>(tracks.size()) ? &tracks[i] : nullptr;
  }
  Block* FindBlock(POSITION t, POSITION b) {
    Track* tr = FindTrack(t);
    if (!tr) return nullptr;
    const int i = IndexOf(tr->blocks, b);
    return i < static_cast<int>(tr->blocks.size()) ? &tr->blocks[i] : nullptr;
  }
  bool TrackAt(int i, POSITION* t, _MPTRACKINFO* rec) {
    *rec = _MPTRACKINFO{};
    if (i >= static_cast<int>(tracks.size())) {
      *t = nullptr;
      return true;
    }
    *t = tracks[i].id;
    rec->type = 2;
    rec->port = static_cast<DWORD>(tracks[i].port);
    return true;
  }
  bool BlockAt(POSITION t, int i, POSITION* b, _MPBLOCKINFO* rec) {
    Track* tr = FindTrack(t);
    if (!tr) return false;
    *rec = _MPBLOCKINFO{};
    if (i >= static_cast<int>(tr->blocks.size())) {
      *b = nullptr;
      return true;
    }
    *b = tr->blocks[i].id;
    rec->start = tr->blocks[i].start;
    rec->end = tr->blocks[i].end;
    rec->format = MPTIME_TICKS;
    return true;
  }
  bool EventAt(POSITION t, POSITION b, int i, POSITION* ev, tagMPEVENT* rec) {
    Block* bl = FindBlock(t, b);
    if (!bl) return false;
    if (i >= static_cast<int>(bl->events.size())) {
      *ev = nullptr;
      return true;
    }
    *ev = bl->events[i].id;
    *rec = bl->events[i].e;
    return true;
  }
  uintptr_t m_next = 0;
};

// The model's host that gives every strip a port of its own (CH1's is 1, and so on, in the
// order the strips are made) and the automation over the memory song.
class AutomationHost : public test::RecordingHost {
 public:
  CStripAutomation* RegisterStripPort(CMixerStrip* strip, GUID* owner, int* port) override {
    if (!automation) automation = std::make_unique<CMixAutomation>(&song, strip->Mixer());
    *port = ++m_ports;
    ports[{strip->Address().kind, strip->Address().index}] = *port;
    return automation->CreateStrip(*port, strip, strip->Address());
  }
  void UnregisterStripPort(CStripAutomation* a, int) override {
    if (automation && a) automation->RemoveStrip(a);
  }
  int PortOf(int kind, int index) const { return ports.at({kind, index}); }

  MemorySong song;
  std::unique_ptr<CMixAutomation> automation;
  std::map<std::pair<int, int>, int> ports;

 private:
  int m_ports = 0;
};

class AutomationTest : public test::ModelTestOf<AutomationHost> {
 protected:
  static constexpr MixerUnitAddress kCh1{kCh, 0, 0};
  CMixAutomation& Auto() { return *host.automation; }
  MemorySong& Song() { return host.song; }
  int Ch1Port() const { return host.PortOf(kCh, 0); }
  void Transport(DWORD bits) {
    Song().transport = bits;
    tagMPNOTIFY n{};
    n.kind = MPNOTIFY_TRANSPORT;
    n.value = bits;
    Auto().OnNotify(n);
  }
  void At(int64_t pos) {
    Song().position = pos;
    Auto().OnPosition(pos);
  }
  // A fader moved at a position with a change source.
  void Move(int64_t pos, int value, int source, const MixerUnitAddress& a = kCh1) {
    Song().position = pos;
    mixer->SetVolume(a, value, source, TRUE);
  }
  tagMPEVENT Cc(int port, BYTE controller, BYTE value, DWORD channel = 0) const {
    tagMPEVENT e{};
    e.kind = MPEVENT_CONTROL;
    e.port = static_cast<DWORD>(port);
    e.channel = channel;
    e.bytes[0] = controller;
    e.bytes[1] = value;
    return e;
  }
  using Values = std::vector<std::pair<int64_t, int>>;
};

TEST_F(AutomationTest, TheFirstTouchMakesTheTrackWithTheOldValueAtTickZero) {
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  Transport(1);
  At(0);
  Move(480, 90, 1);
  Move(600, 80, 1);
  EXPECT_TRUE(Song().tracks.empty()) << "nothing is written while the fader is held";
  Move(720, 80, 2);
  ASSERT_EQ(Song().tracks.size(), 1u);
  EXPECT_EQ(Song().tracks[0].name, "Audio Mixer Automation");
  EXPECT_EQ(Song().tracks[0].port, Ch1Port());
  ASSERT_EQ(Song().tracks[0].blocks.size(), 1u);
  EXPECT_EQ(Song().tracks[0].blocks[0].start, 0);
  EXPECT_EQ(Song().Values(Ch1Port(), 7), (Values{{0, 101}, {480, 90}, {600, 80}, {720, 80}}));
  Transport(0);
  EXPECT_EQ(Song().Values(Ch1Port(), 7).size(), 4u) << "the release wrote all; the stop adds nothing";
}

// The tracks the mixer makes carry its number, the smallest that no track of the song carried
// when the first was made, and show control change 7; the number stays the document's.
TEST_F(AutomationTest, TheTracksItMakesCarryTheDocumentsNumber) {
  const auto numbered = [](DWORD n) {
    MPTRACKTAIL t;
    t.folder = n;
    return t;
  };
  Song().AddTrack(900, {}, numbered(1));
  Song().AddTrack(901, {}, numbered(2));
  Song().AddTrack(902, {});  // a track without info settings
  Song().AddTrack(903, {}, numbered(4));
  Song().tracks[0].info->transposeOn = 0;
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  const MixerUnitAddress ch2{kCh, 0, 1};
  mixer->SetAutomationMode(ch2, kAutoTouch, 1, TRUE);
  Transport(1);
  At(0);
  Move(480, 90, 1);
  Move(600, 90, 2);
  Move(700, 50, 1, ch2);
  Move(800, 50, 2, ch2);
  ASSERT_EQ(Song().tracks.size(), 6u);
  for (size_t i : {4u, 5u}) {
    const MemorySong::Track& made = Song().tracks[i];
    ASSERT_TRUE(made.info) << i;
    EXPECT_EQ(made.info->folder, 3u) << "the smallest free number, kept for the second track";
    EXPECT_EQ(made.info->paramKinds, 256u);
    EXPECT_EQ(made.info->paramChannel, 0u);
    EXPECT_EQ(made.info->paramController, 7);
    EXPECT_EQ(made.info->transposeOn, 1u) << "the rest as the host made it";
  }
  EXPECT_EQ(Song().tracks[4].port, Ch1Port());
  EXPECT_EQ(Song().tracks[5].port, host.PortOf(kCh, 1));
  EXPECT_EQ(Song().tracks[0].info->folder, 1u) << "other tracks untouched";
  EXPECT_EQ(Song().tracks[0].info->transposeOn, 0u);
}

TEST_F(AutomationTest, RecordingOverOldAutomationReplacesOnlyItsOwnEventsInTheRange) {
  const int port = Ch1Port();
  Song().AddTrack(port, {{100, 7, 0, 101}, {500, 7, 0, 30}, {900, 7, 0, 40}, {500, 10, 0, 20}, {500, 7, 1, 50}});
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  Transport(1);
  At(0);
  Move(480, 90, 1);
  Move(720, 70, 1);
  Move(720, 70, 2);
  EXPECT_EQ(Song().tracks.size(), 1u) << "the old track is written to";
  EXPECT_EQ(Song().Values(port, 7), (Values{{100, 101}, {480, 90}, {720, 70}, {720, 70}, {900, 40}}));
  EXPECT_EQ(Song().Values(port, 10), (Values{{500, 20}})) << "another controller";
  EXPECT_EQ(Song().Values(port, 7, 1), (Values{{500, 50}})) << "another channel";
}

// A release ramps from its value to the next recorded one over the return time, in 60-tick
// steps, or in halves of a gap of 120 ticks or less; the strip takes the next value at once.
TEST_F(AutomationTest, AReleaseRampsBackToTheNextRecordedValueOverTheReturnTime) {
  const struct {
    int64_t num, den;
    int returnMs;
    int64_t span, step;
  } cases[] = {{5000000, 960, 500, 960, 60}, {1000, 1, 10, 100, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.returnMs);
    Song().tracks.clear();
    Song().num = c.num;
    Song().den = c.den;
    const int port = Ch1Port();
    const int64_t release = 1920, next = release + c.span + 120;
    Song().AddTrack(port, {{0, 7, 0, 101}, {next, 7, 0, 20}});
    Auto().SetReturnTime(c.returnMs);
    mixer->SetVolume(kCh1, 101, 0, TRUE);
    mixer->SetAutomationMode(kCh1, kAutoRead, 1, TRUE);
    mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
    At(0);
    Transport(1);
    At(900);
    At(release - 100);
    Move(release, 100, 1);
    Move(release, 100, 2);
    Values want{{0, 101}, {release, 100}, {release, 100}};
    for (int64_t t = release + c.step; t < release + c.span; t += c.step)
      want.emplace_back(t, static_cast<int>(100 + (20 - 100) * (t - release) / c.span));
    want.emplace_back(release + c.span, 20);
    want.emplace_back(next, 20);
    EXPECT_EQ(Song().Values(port, 7), want);
    EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 20) << "the next value is applied at once";
    Transport(0);
  }
}

// A touch held while the song plays is written as it goes (every other position update); each
// write adds to what the earlier ones put in and takes none of it away.
TEST_F(AutomationTest, ATouchHeldWhileTheSongPlaysKeepsEveryWrite) {
  const int port = Ch1Port();
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  Transport(1);
  At(0);
  const struct {
    int64_t at;
    int value;
  } moves[] = {{480, 90}, {600, 80}, {700, 70}, {820, 65}};
  for (const auto& m : moves) {
    Move(m.at, m.value, 1);
    At(m.at + 10);
    At(m.at + 20);
  }
  EXPECT_EQ(Song().Values(port, 7), (Values{{0, 101}, {480, 90}, {600, 80}, {700, 70}, {820, 65}}))
      << "written while held";
  Move(900, 65, 2);
  Transport(0);
  EXPECT_EQ(Song().Values(port, 7), (Values{{0, 101}, {480, 90}, {600, 80}, {700, 70}, {820, 65}, {900, 65}}));
}

// The surface's release (source 4) is written at the next position update, the window's (2) at
// once; in LATCH a released fader keeps overriding playback until the transport stops.
TEST_F(AutomationTest, ReleasesAreWrittenByTheirSourceAndLatchHoldsUntilTheStop) {
  const int port = Ch1Port();
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  Transport(1);
  At(0);
  Move(480, 90, 3);
  Move(500, 90, 4);
  EXPECT_EQ(Song().EventCount(port), 0u);
  At(540);
  EXPECT_EQ(Song().Values(port, 7), (Values{{0, 101}, {480, 90}, {500, 90}}));
  Auto().OnPortEvent(Cc(port, 7, 33));
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 33) << "a released touch plays back again";
  Transport(0);

  mixer->SetAutomationMode(kCh1, kAutoLatch, 1, TRUE);
  Transport(1);
  At(1000);
  Move(1100, 60, 1);
  Move(1100, 60, 2);
  Auto().OnPortEvent(Cc(port, 7, 10));
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 60) << "held until the stop";
  At(1200);
  Transport(0);
  Auto().OnPortEvent(Cc(port, 7, 10));
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 10);
}

// With the loop on over 0..7680 a return from 7000 is the loop's wrap, which ends the undo step
// of the pass; a return from 3000 is a jump, which writes what was recorded and ends every touch.
TEST_F(AutomationTest, ALoopWrapEndsThePassesUndoStepAndAJumpEndsTheTouches) {
  const struct {
    int64_t from;
    int closedByWrap;
  } cases[] = {{7000, 1}, {3000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Song().tracks.clear();
    Song().loopStart = 0;
    Song().loopEnd = 7680;
    tagMPNOTIFY loop{};
    loop.kind = MPNOTIFY_LOOP;
    Auto().OnNotify(loop);
    mixer->SetAutomationMode(kCh1, kAutoRead, 1, TRUE);
    mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
    Transport(0x11);
    At(c.from - 120);
    At(c.from - 60);
    Move(c.from - 60, 77, 1);
    At(c.from);
    const int closed = Song().undoClosed;
    At(0);
    EXPECT_EQ(Song().undoClosed - closed, c.closedByWrap);
    EXPECT_EQ(Song().Values(Ch1Port(), 7).back(), (std::pair<int64_t, int>{c.from - 60, 77}))
        << "what was recorded is in the song";
    Auto().OnPortEvent(Cc(Ch1Port(), 7, 12));
    EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 12) << "the touch ended";
    Transport(0);
  }
}

TEST_F(AutomationTest, PlaybackFollowsTheModeAndTheControllersOfTheStripsKind) {
  const int ch = Ch1Port(), aux = host.PortOf(kAux, 0), master = host.PortOf(kMaster, 0);
  Auto().OnPortEvent(Cc(ch, 7, 44));
  Auto().OnPortEvent(Cc(ch, 83, 64));
  Auto().OnPortEvent(Cc(ch, 91, 55, 2));
  Auto().OnPortEvent(Cc(ch, 80, 0, 2));
  Auto().OnPortEvent(Cc(aux, 10, 1));
  Auto().OnPortEvent(Cc(master, 8, 20));
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 44);
  EXPECT_TRUE(Strip(kCh, 0)->IsMuted());
  EXPECT_EQ(Strip(kCh, 0)->GetEffSendLevel(2), 55);
  EXPECT_FALSE(Strip(kCh, 0)->GetEffSendOn(2));
  EXPECT_EQ(Strip(kMaster, 0)->GetBalance(), 20);
  mixer->SetAutomationMode(kCh1, kAutoOff, 1, TRUE);
  Auto().OnPortEvent(Cc(ch, 7, 90));
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 44) << "OFF plays nothing";
}

// Get Parameters takes the last value up to the position, the later-read of two at one tick; an
// event one tick after the position is not taken.
TEST_F(AutomationTest, GetParametersTakesTheLatestValueUpToThePosition) {
  const int port = Ch1Port();
  Song().AddTrack(port, {{100, 7, 0, 30}, {100, 7, 0, 40}, {200, 10, 0, 5}, {201, 10, 0, 99}, {150, 91, 1, 70}});
  Song().position = 200;
  Auto().ReadAutomation();
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 40);
  EXPECT_EQ(Strip(kCh, 0)->GetPan(), 5);
  EXPECT_EQ(Strip(kCh, 0)->GetEffSendLevel(1), 70);
}

// Every strip's values go in as one edit from the position, one step apart; an AUX strip writes
// exactly its volume and its mute. Refused while the song plays.
TEST_F(AutomationTest, InsertParametersWritesEveryStripsValuesOneStepApart) {
  const int aux = host.PortOf(kAux, 0), ch = Ch1Port();
  mixer->SetVolume({kAux, 0, 0}, 77, 0, TRUE);
  mixer->SetMute({kAux, 0, 0}, TRUE, 0, TRUE);
  ASSERT_TRUE(Auto().InsertParameters(960, 5));
  EXPECT_EQ(Song().edits, (std::vector<std::string>{"Insert Parameters (Audio Mixer)"}));
  EXPECT_EQ(Song().EventCount(aux), 2u);
  EXPECT_EQ(Song().Values(aux, 7), (Values{{960, 77}}));
  EXPECT_EQ(Song().Values(aux, 83), (Values{{965, 127}}));
  // CH: 4 inserts, 4 EFF sends and 4 AUX sends with their switches, pan, volume, mute, solo.
  EXPECT_EQ(Song().EventCount(ch), 24u);
  EXPECT_EQ(Song().Values(ch, 19, 3), (Values{{960 + 5 * 3, 0}}));
  EXPECT_EQ(Song().Values(ch, 80, 0), (Values{{960 + 5 * 5, 127}})) << "EFF send 1 level, then on";
  EXPECT_EQ(Song().Values(ch, 7), (Values{{960 + 5 * 21, 101}}));
  EXPECT_EQ(Song().Values(ch, 82), (Values{{960 + 5 * 23, 0}}));

  const size_t before = Song().EventCount(aux);
  Song().transport = 1;
  EXPECT_FALSE(Auto().InsertParameters(0, 5));
  EXPECT_EQ(Song().EventCount(aux), before);
}

// The order of the values each kind of strip writes, one step apart from the position: an EFF
// return writes its EFF sends from its own number on, the BUS and MASTER strips their pan or
// balance after the inserts.
TEST_F(AutomationTest, InsertParametersWritesEachKindsValuesInItsOrder) {
  using Slot = std::pair<int, int>;  // controller, channel
  const std::vector<Slot> inserts{{19, 0}, {19, 1}, {19, 2}, {19, 3}};
  auto join = [](std::vector<Slot> a, const std::vector<Slot>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    int kind, index;
    std::vector<Slot> order;
  } cases[] = {
      {kEff, 1,
       join(inserts, {{91, 1}, {80, 1}, {91, 2}, {80, 2}, {91, 3}, {80, 3}, {92, 0}, {81, 0}, {92, 1}, {81, 1},
                      {92, 2}, {81, 2}, {92, 3}, {81, 3}, {18, 0}, {16, 0}, {17, 0}, {7, 0}, {83, 0}})},
      {kBus, 0, join(inserts, {{10, 0}, {7, 0}, {83, 0}})},
      {kMaster, 0, join(inserts, {{8, 0}, {7, 0}, {83, 0}})},
  };
  ASSERT_TRUE(Auto().InsertParameters(960, 5));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
    const int port = host.PortOf(c.kind, c.index);
    std::vector<std::pair<int64_t, Slot>> written;
    for (const auto& t : Song().tracks)
      if (t.port == port)
        for (const auto& b : t.blocks)
          for (const auto& e : b.events) written.push_back({b.start + e.e.time, {e.e.bytes[0], e.e.channel}});
    std::stable_sort(written.begin(), written.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::pair<int64_t, Slot>> want;
    for (size_t k = 0; k < c.order.size(); ++k) want.push_back({960 + 5 * static_cast<int64_t>(k), c.order[k]});
    EXPECT_EQ(written, want);
  }
}

// The song's position updates, the control changes the song plays to the strips and the user's
// fader moves arrive on three threads at once. The automation and the mixer take their locks in
// one order (playback is applied outside the automation's lock), so all three always finish; a
// hang is reported as the deadlock it is.
TEST_F(AutomationTest, PositionsControlChangesAndMovesAtOnceAlwaysFinish) {
  const int ch = Ch1Port(), master = host.PortOf(kMaster, 0);
  mixer->SetAutomationMode(kCh1, kAutoTouch, 1, TRUE);
  mixer->SetAutomationMode({kMaster, 0, 0}, kAutoRead, 1, TRUE);
  Transport(1);
  At(0);
  constexpr int kRounds = 400;
  std::mutex lock;
  std::condition_variable done;
  int finished = 0;
  auto run = [&](auto body) {
    return std::thread([&, body] {
      for (int i = 0; i < kRounds; ++i) body(i);
      std::lock_guard<std::mutex> g(lock);
      ++finished;
      done.notify_all();
    });
  };
  std::thread threads[] = {
      run([&](int i) { Auto().OnPosition(10 * (i + 1)); }),
      run([&](int i) {
        Auto().OnPortEvent(Cc(master, 8, static_cast<BYTE>(i % 128)));
        Auto().OnPortEvent(Cc(ch, 7, static_cast<BYTE>(i % 128)));
      }),
      run([&](int i) { mixer->SetVolume(kCh1, i % 128, 1 + i % 2, TRUE); }),
  };
  {
    std::unique_lock<std::mutex> l(lock);
    if (!done.wait_for(l, std::chrono::seconds(120), [&] { return finished == 3; })) {
      std::fprintf(stderr, "DEADLOCK: %d of 3 threads finished; the automation and the mixer wait on each other\n",
                   finished);
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
  for (std::thread& t : threads) t.join();
  Transport(0);
  EXPECT_FALSE(Song().Values(ch, 7).empty()) << "the moves were recorded";
}

}  // namespace
