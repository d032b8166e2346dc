// The mixer's VST client over plug-ins the engine runs (the fixture plug-in, Debian's VST 2
// plug-ins): program names, the requests a plug-in makes, idle calls, the song's MIDI reaching
// the plug-in on the streaming thread, and program and bank data in files and song streams,
// with what a damaged or foreign file must leave untouched.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "main/host/HostEventList.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/FixtureLoader.h"
#include "main/host/vst/tests/PeerSupport.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/storage/Storage.h"
#include "platform/rt/RealTime.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/vst/VstClient.h"
#include "plugins/waveblend/vst/VstEditorFrame.h"
#include "plugins/waveblend/vst/tests/TableHolder.h"
#include "testing/EventSlice.h"
#include "testing/rtguard/Guard.h"

using namespace zep::mixvst;
using namespace zep::vst;
using zep::mix::test::Console;
using zep::vsthost::PresetReader;
using zep::vsthost::PresetWriter;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

CWinApp theApp("ZepWaveBlendVstClientTest");

class NoSong final : public zep::mixfx::VstSongTime {
 public:
  bool RealTimeToTicks(int64_t realTime, int64_t* ticks) override {
    *ticks = realTime / 10000;
    return true;
  }
  int TicksPerQuarter() override { return 480; }
  bool TempoAt(int64_t, int* tempo) override {
    *tempo = 12000;
    return true;
  }
  bool MeasureStart(int64_t, int64_t*) override { return false; }
  bool Loop(int64_t*, int64_t*) override { return false; }
  bool MeterAt(int64_t, int*, int*) override { return false; }
  bool Transport(DWORD* bits) override {
    *bits = 0;
    return true;
  }
};

// The document's side as the tests see it: messages and MIDI are recorded.
class RecordingSite final : public VstClientSite {
 public:
  RecordingSite() { time.SetSampleRate(48000.0); }
  zep::mixfx::CVstTimeInfoMap& VstTime() override { return time; }
  const VstTimeInfo* GetVstTime(const void* client, int32_t filter) override { return time.GetTimeInfo(client, filter); }
  std::string PlugName(const zep::mixer::InsertEffectSpec& spec) const override {
    return names && spec.index >= 0 && static_cast<size_t>(spec.index) < names->size() ? (*names)[spec.index] : "Fixture";
  }
  void ShowError(UINT id, const std::string& name) override {
    errors.push_back(id);
    errorNames.push_back(name);
  }
  bool RegisterMidi(CVstClient* client, const std::string& name, GUID* owner, int* port, std::string* hostName) override {
    registered.push_back(name);
    if (*owner == GUID{}) owner->Data1 = 0x5EED;
    *port = 7;
    *hostName = name + " 1";
    table.Register(client, 7, client->Spec().kind);
    return true;
  }
  void UnregisterMidi(CVstClient* client, int port) override {
    table.Unregister(client);
    removed.push_back(port);
  }
  void SetHostPortDelay(int port, int delay) override { portDelays.push_back({port, delay}); }
  void SendPluginMidi(BYTE status, BYTE a, BYTE b) override { sent.push_back({status, a, b}); }

  NoSong song;
  zep::mixfx::CVstTimeInfoMap time{&song};
  // The document's table of the objects that take the song's events.
  zep::mixer::CVstInstanceMap<CVstClient> table;
  // The scanner's entries by place (null: every entry is "Fixture").
  const std::vector<std::string>* names = nullptr;
  std::vector<UINT> errors;
  std::vector<std::string> errorNames;
  std::vector<std::string> registered;
  std::vector<int> removed;
  std::vector<std::pair<int, int>> portDelays;
  std::vector<std::array<BYTE, 3>> sent;
};

// The fixture made an insert of channel 0 by the engine, the client handed over with the request.
struct Loaded {
  Loaded(const zep::vst::fixture::Config& config, uint32_t storedId = 0) : fixture(config), client(&site, storedId) {
    MixInsertRequest req{2, GUID{}, fixture.Path().c_str(), 0, client.HostObject()};
    EXPECT_EQ(con.ch[0]->CreateInsert(&req, &fx), S_OK);
    if (!fx) return;
    EXPECT_EQ(con.ch[0]->SetInsert(0, fx), S_OK);
    IMixVstPlugin* plugin = nullptr;
    fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
    plugin_ = plugin;
  }
  ~Loaded() {
    client.ReleasePlugin();
    if (plugin_) plugin_->Release();
    if (fx) {
      con.ch[0]->SetInsert(0, nullptr);
      fx->Release();
    }
  }
  bool Attach() { return plugin_ && client.AttachPlugin(plugin_, {2, 0}, {16, 0, 0}); }
  // One block through the engine: the plug-in runs (and takes its events) on the streaming side.
  void Play() { con.Run({std::vector<float>(256, 0.1f)}, 256); }
  int Calls(int32_t opcode) { return static_cast<int>(fixture.CallsOf(opcode).size()); }

  Fixture fixture;
  RecordingSite site;
  CVstClient client;
  Console con{1};
  IMixInsert* fx = nullptr;
  IMixVstPlugin* plugin_ = nullptr;
};

// A window that only collects what the client posts to its editor.
struct EditorSink {
  EditorSink() { wnd.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
  std::vector<MSG> Take() {
    std::vector<MSG> out;
    MSG m;
    while (::PeekMessage(&m, wnd.GetSafeHwnd(), WM_USER, WM_USER + 0x100, PM_REMOVE)) out.push_back(m);
    return out;
  }
  CWnd wnd;
};

zep::vst::fixture::Config Shaped(int programs, int params, bool indexed, int flags = effFlagsCanReplacing) {
  auto c = DefaultConfig();
  c.numPrograms = programs;
  c.numParams = params;
  c.indexedNames = indexed ? 1 : 0;
  c.flags = flags;
  return c;
}

int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3]);
}

// ---- Programs ----

TEST(VstClient, ProgramNamesComeIndexedOrBySwitchingAndTheProgramStays) {
  for (bool indexed : {true, false}) {
    Loaded p(Shaped(3, 3, indexed));
    ASSERT_NE(p.plugin_, nullptr);
    p.plugin_->Dispatch(effSetProgram, 0, 2, nullptr, 0.0f);
    p.fixture.ClearLog();
    ASSERT_TRUE(p.Attach());
    EXPECT_EQ(p.client.CachedNames(), (std::vector<std::string>{"Prog 0", "Prog 1", "Prog 2"})) << indexed;
    std::vector<int64_t> switched;
    for (const auto& c : p.fixture.CallsOf(effSetProgram)) switched.push_back(c.value);
    const std::vector<int64_t> expected = indexed ? std::vector<int64_t>{} : std::vector<int64_t>{0, 1, 2, 2};
    EXPECT_EQ(switched, expected) << indexed;
    EXPECT_EQ(p.client.GetProgram(), 2);
    EXPECT_EQ(p.client.GetProgramName(9), "no name");
  }
}

TEST(VstClient, ProgramAndNameChangesTellTheEditor) {
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  EditorSink editor;
  p.client.SetEditor(editor.wnd.GetSafeHwnd());
  struct Case {
    int program, expect;
    bool posted;
  };
  for (const Case& c : {Case{1, 1, true}, Case{3, 1, true}, Case{-1, 1, false}}) {
    p.client.SetProgram(c.program);
    EXPECT_EQ(p.client.GetProgram(), c.expect) << c.program;
    const auto posts = editor.Take();
    EXPECT_EQ(posts.size(), c.posted ? 1u : 0u) << c.program;
    if (!posts.empty()) {
      EXPECT_EQ(posts[0].message, WM_VSTC_PROGRAMCHANGED);
    }
  }
  // A name goes to the plug-in as at most 24 characters, the rest of its buffer zero.
  p.client.SetName("A name much longer than twenty-four");
  EXPECT_STREQ(p.fixture.Log().lastSetName, "A name much longer than ");
  EXPECT_EQ(p.client.CachedNames()[1], "A name much longer than ");
  ASSERT_EQ(editor.Take().size(), 1u);
  // Another program's name: set there, then back to the current program.
  p.fixture.ClearLog();
  p.client.SetProgramName(0, "First");
  std::vector<int64_t> switched;
  for (const auto& c : p.fixture.CallsOf(effSetProgram)) switched.push_back(c.value);
  EXPECT_EQ(switched, (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(p.client.GetProgramName(0), "First");
  p.client.SetEditor(nullptr);
}

// A plug-in that writes its texts to the last byte of the 256-byte buffer, with no zero, is read to
// the buffer's end and never past it: its program names, asked by index or by switching, the
// current name, and a saved program's 28-byte name field (27 characters and a zero).
TEST(VstClient, NamesFillingTheWholeBufferAreReadToItsEnd) {
  const auto filled = [](const std::string& text) { return text + std::string(256 - text.size(), '.'); };
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "by switching");
    auto config = Shaped(3, 2, indexed);
    config.longTexts = 1;
    Loaded p(config);
    ASSERT_TRUE(p.Attach());
    EXPECT_EQ(p.client.CachedNames(), (std::vector<std::string>{filled("Prog 0"), filled("Prog 1"), filled("Prog 2")}));
    p.client.SetProgram(1);
    EXPECT_EQ(p.client.GetName(), filled("Prog 1"));
    PresetWriter w;
    ASSERT_EQ(p.client.SaveProgram(w, 2), S_OK);
    ASSERT_GE(w.Data().size(), 28u + 28);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w.Data()[28]), 28), filled("Prog 2").substr(0, 27) + '\0');
  }
}

// ---- Requests of the plug-in ----

TEST(VstClient, TheCurrentIdIsZeroForANewEffectAndTheStoredOneFromTheSong) {
  for (uint32_t stored : {0u, 0x12345u}) {
    auto config = Shaped(3, 3, true);
    config.askAtEntry = 1;  // the plug-in asks while the engine loads it
    Loaded p(config, stored);
    ASSERT_EQ(p.fixture.Log().entryAsked, 1);
    EXPECT_EQ(p.fixture.Log().entryCurrentId, static_cast<int64_t>(stored));
  }
}

// A plug-in's MIDI port carries its delay for the host while the port exists; a plug-in without
// delay tells 0.
TEST(VstClient, APluginsPortCarriesItsDelayWhileItIsRegistered) {
  for (int delay : {200, 0}) {
    auto config = Shaped(1, 1, true);
    config.initialDelay = delay;
    Loaded p(config);
    ASSERT_TRUE(p.Attach());
    EXPECT_TRUE(p.site.portDelays.empty()) << "no port yet";
    ASSERT_EQ(p.fixture.Ask(audioMasterWantMidi), 1);
    EXPECT_EQ(p.site.portDelays, (std::vector<std::pair<int, int>>{{7, delay}})) << delay;
    p.client.DisableMidi();
    EXPECT_EQ(p.site.portDelays, (std::vector<std::pair<int, int>>{{7, delay}, {7, 0}})) << "taken back with the port";
    EXPECT_EQ(p.site.removed, std::vector<int>{7});
  }
}

TEST(VstClient, RequestsAreAnsweredAsThePluginAsksThem) {
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  char sizeWindow[] = "sizeWindow", wrongCase[] = "SizeWindow", supplyIdle[] = "supplyIdle", other[] = "offline";
  struct Case {
    const char* what;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    intptr_t answer;
  };
  const Case cases[] = {
      {"canDo sizeWindow", audioMasterCanDo, 0, 0, sizeWindow, 1},
      {"canDo differing in case", audioMasterCanDo, 0, 0, wrongCase, 0},
      {"canDo supplyIdle", audioMasterCanDo, 0, 0, supplyIdle, 1},
      {"canDo unknown", audioMasterCanDo, 0, 0, other, 0},
      {"size without an editor", audioMasterSizeWindow, 640, 300, nullptr, 0},
      {"want MIDI", audioMasterWantMidi, 0, 0, nullptr, 1},
      {"an opcode not answered", audioMasterGetVendorVersion, 0, 0, nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(p.fixture.Ask(c.opcode, c.index, c.value, c.ptr), c.answer) << c.what;
  EXPECT_TRUE(p.client.MidiEnabled()) << "audioMasterWantMidi registers the plug-in as a MIDI destination";
  EXPECT_EQ(p.site.registered, std::vector<std::string>{"Fixture"});

  // With an editor: the size goes to it, and a display update asks it to read the programs again.
  EditorSink editor;
  p.client.SetEditor(editor.wnd.GetSafeHwnd());
  EXPECT_EQ(p.fixture.Ask(audioMasterSizeWindow, 640, 300), 1);
  EXPECT_EQ(p.fixture.Ask(audioMasterUpdateDisplay), 1);
  const auto posts = editor.Take();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].message, WM_VSTC_SIZEWINDOW);
  EXPECT_EQ(posts[0].wParam, 640u);
  EXPECT_EQ(posts[0].lParam, 300);
  EXPECT_EQ(posts[1].message, WM_VSTC_PRESETLOADED);
  p.client.SetEditor(nullptr);

  // The time with filter 0: the position and rate, and only the transport flags.
  const auto* info = reinterpret_cast<const VstTimeInfo*>(p.fixture.Ask(audioMasterGetTime, 0, 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->sampleRate, 48000.0);
  EXPECT_EQ(info->flags & ~(kVstTransportChanged | kVstTransportPlaying | kVstTransportCycleActive), 0);
}

TEST(VstClient, IdleCallsStopWhenThePluginAnswersZeroUntilItAsksAgain) {
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  auto pass = [&] {
    p.site.time.IdlePass([](const void* c) { return static_cast<CVstClient*>(const_cast<void*>(c))->Idle() != FALSE; });
  };
  p.fixture.ClearLog();
  pass();
  EXPECT_EQ(p.Calls(effIdle), 0) << "no idle calls before the plug-in asks";
  EXPECT_EQ(p.fixture.Ask(audioMasterNeedIdle), 1);
  pass();
  pass();
  EXPECT_EQ(p.Calls(effIdle), 1) << "the fixture answers 0, which ends the calls";
  p.fixture.Ask(audioMasterNeedIdle);
  pass();
  EXPECT_EQ(p.Calls(effIdle), 2);
}

// ---- MIDI ----

using zep::testing::EventSlice;

MPEVENT Note(DWORD port, BYTE key) {
  MPEVENT e{};
  e.kind = 64;
  e.port = port;
  e.channel = 2;
  e.bytes[0] = key;
  e.bytes[1] = 100;
  return e;
}

// A soft-synth block whose host list holds a SysEx dump, walked on the audio thread: the dump
// reaches the plug-in whole, and the walk makes no heap call (the real-time guard, preloaded,
// reports every allocation and free in the marked scope).
TEST(VstClient, ADumpInTheHostsListReachesThePluginWithoutAHeapCall) {
  const zep::rtguard::Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr) << "the real-time guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  const BYTE none[16] = {};
  p.client.EnableMidi(none);
  ASSERT_EQ(p.client.HostId(), 7);
  CHostEventList list(nullptr, 1);
  const std::vector<BYTE> dump = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  HostEventEntry entry;
  entry.event.kind = 0x10000;
  entry.event.port = 7;
  entry.event.length = static_cast<DWORD>(dump.size());
  entry.event.data = static_cast<BYTE*>(CoTaskMemAlloc(dump.size()));
  std::memcpy(entry.event.data, dump.data(), dump.size());
  ASSERT_NE(list.Append(entry), nullptr);
  ASSERT_NE(list.Append(HostEventEntry{0, 0, 0, Note(7, 60)}), nullptr);
  guard->reset();
  HRESULT hr;
  {
    const zep::rt::RealTimeScope block;
    hr = p.client.ProcessHostEvents(list.Interface(), false);
    list.EndPluginCall();
  }
  EXPECT_EQ(hr, S_OK);
  ZepRtGuardFinding last{};
  EXPECT_EQ(guard->faults() + guard->listed(), 0) << (guard->last(&last) ? last.kind : "");
  p.Play();
  EXPECT_EQ(p.fixture.Log().lastEventCount, 2);
  EXPECT_EQ(p.fixture.Log().firstEventType, kVstSysExType);
  std::vector<BYTE> sent(p.fixture.Log().firstEventBytes, p.fixture.Log().firstEventBytes + 4);
  EXPECT_EQ(sent, (std::vector<BYTE>{0xF0, 0x43, 0x10, 0x4C})) << "the dump as the plug-in read it";
  ASSERT_NE(list.EntryAt(list.GetHeadPosition()), nullptr);
  EXPECT_EQ(std::vector<BYTE>(list.EntryAt(list.GetHeadPosition())->event.data,
                              list.EntryAt(list.GetHeadPosition())->event.data + dump.size()),
            dump)
      << "the list keeps its own block";
}

TEST(VstClient, TheEventsOfASliceReachThePluginBeforeItsNextBlockAtMost256) {
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  const BYTE none[16] = {};
  p.client.EnableMidi(none);
  ASSERT_EQ(p.client.HostId(), 7);
  EXPECT_EQ(p.client.HostData()[0], 0xED) << "the host's owner id is kept for the song";
  auto* slice = new EventSlice;
  slice->AddRef();
  for (int i = 0; i < 300; ++i) slice->events.push_back(Note(7, static_cast<BYTE>(i % 128)));
  slice->events.insert(slice->events.begin(), Note(8, 1));  // another port's

  zep::mixfx::CVstEventBuffer* first = p.client.CurrentEventBuffer();
  ASSERT_EQ(p.client.ProcessHostEvents(slice, false), S_OK);
  EXPECT_EQ(p.fixture.Log().eventsReceived, 0) << "events wait for the streaming side";
  EXPECT_NE(p.client.CurrentEventBuffer(), first) << "the list handed over stays intact for the next slice";
  p.Play();
  EXPECT_EQ(p.fixture.Log().lastEventCount, 256);
  EXPECT_EQ(p.fixture.Log().firstEventBytes[0], 0x92);
  EXPECT_EQ(p.fixture.Log().firstEventBytes[1], 0);
  EXPECT_EQ(p.fixture.Log().firstEventBytes[2], 100);
  p.Play();
  EXPECT_EQ(p.fixture.Log().eventsReceived, 256) << "a block without new events gives none again";

  // System exclusive: a copy starting with F0.
  static BYTE sysex[] = {0x7E, 0x01, 0xF7};
  MPEVENT s{};
  s.kind = 0x10000;
  s.port = 7;
  s.length = sizeof sysex;
  s.data = sysex;
  slice->events = {s};
  ASSERT_EQ(p.client.ProcessHostEvents(slice, false), S_OK);
  p.Play();
  EXPECT_EQ(p.fixture.Log().firstEventType, kVstSysExType);
  EXPECT_EQ(std::vector<uint8_t>(p.fixture.Log().firstEventBytes, p.fixture.Log().firstEventBytes + 4),
            (std::vector<uint8_t>{0xF0, 0x7E, 0x01, 0xF7}));
  EXPECT_EQ(slice->copies, 1) << "a list that does not lend hands out a copy, which the client frees";

  // A list that lends: the dump is read from the list's own block (a static one, which a free
  // would break), nothing is copied, and lending is off again after the walk.
  slice->lends = true;
  sysex[1] = 0x02;
  ASSERT_EQ(p.client.ProcessHostEvents(slice, false), S_OK);
  EXPECT_FALSE(slice->lending);
  EXPECT_EQ(slice->copies, 1);
  EXPECT_EQ(slice->lent, 1);
  p.Play();
  EXPECT_EQ(p.fixture.Log().firstEventType, kVstSysExType);
  EXPECT_EQ(std::vector<uint8_t>(p.fixture.Log().firstEventBytes, p.fixture.Log().firstEventBytes + 4),
            (std::vector<uint8_t>{0xF0, 0x7E, 0x02, 0xF7}));
  slice->Release();

  // The plug-in's own MIDI goes to the host; its system exclusive does not.
  VstMidiEvent out{kVstMidiType, 24, 0, 0, 0, 0, {char(0x91), 60, 100, 0}, 0, 0, 0, 0};
  VstMidiSysexEvent dump{kVstSysExType, 24, 0, 0, 3, 0, reinterpret_cast<char*>(sysex), 0};
  struct {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
  } list{2, 0, {reinterpret_cast<VstEvent*>(&out), reinterpret_cast<VstEvent*>(&dump)}};
  EXPECT_EQ(p.fixture.Ask(audioMasterProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(p.site.sent, (std::vector<std::array<BYTE, 3>>{{0x91, 60, 100}}));
  p.client.DisableMidi();
  EXPECT_EQ(p.site.removed, std::vector<int>{7});
}

// The audio stream's block while another thread holds the document's table of VST objects (a
// plug-in being added or removed): the block hands the song's events on without waiting for it,
// and the plug-in has them before its next block.
TEST(VstClient, ABlockWhileAnotherThreadHoldsTheTableHandsItsEventsOnAtOnce) {
  Loaded p(Shaped(3, 3, true));
  ASSERT_TRUE(p.Attach());
  const BYTE none[16] = {};
  p.client.EnableMidi(none);
  auto* slice = new EventSlice;
  slice->AddRef();
  for (BYTE key = 60; key < 63; ++key) slice->events.push_back(Note(7, key));
  auto holder = std::make_unique<zep::mixer::VstInstanceMapHolder>(p.site.table);
  std::atomic<bool> done{false};
  std::thread block([&] {
    p.site.table.Broadcast(slice, true);
    done = true;
  });
  const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done && std::chrono::steady_clock::now() < latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool wentOn = done.load();
  holder.reset();
  block.join();
  EXPECT_TRUE(wentOn) << "the block waited for the table's lock";
  p.Play();
  EXPECT_EQ(p.fixture.Log().eventsReceived, 3);
  EXPECT_EQ(p.fixture.Log().firstEventBytes[1], 60);
  slice->Release();
  p.client.DisableMidi();
}

// ---- Program and bank data ----

TEST(VstClient, BanksAndProgramsAreWrittenInTheirRecordsAndLoadBack) {
  // A plug-in of parameters with three programs: three program records, the program kept.
  {
    Loaded p(Shaped(3, 2, true));
    ASSERT_TRUE(p.Attach());
    p.client.SetProgram(1);
    PresetWriter w;
    ASSERT_EQ(p.client.SaveBank(w), S_OK);
    const auto& b = w.Data();
    ASSERT_EQ(b.size(), 156u + 3 * (24 + 4 + 28 + 2 * 4));
    EXPECT_EQ(Word(b, 8), zep::vsthost::kFxBk);
    EXPECT_EQ(Word(b, 24), 3);
    for (size_t at : {size_t{0}, size_t{156}, size_t{156 + 64}, size_t{156 + 128}}) {
      EXPECT_EQ(Word(b, at), zep::vsthost::kCcnK) << at;
      EXPECT_EQ(Word(b, at + 4), 0) << "byte size word at " << at;
      EXPECT_EQ(Word(b, at + 12), 1) << "format version at " << at;
      EXPECT_EQ(Word(b, at + 20), 1) << "plug-in version at " << at;
    }
    EXPECT_EQ(Word(b, 156 + 8), zep::vsthost::kFxCk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[156 + 28])), "Prog 0");
    EXPECT_EQ(p.client.GetProgram(), 1) << "the plug-in is back on its program";
    p.plugin_->SetParameter(0, 0.9f);
    ASSERT_EQ(p.client.LoadFx(b), S_OK);
    EXPECT_FLOAT_EQ(p.plugin_->GetParameter(0), 0.5f);
    EXPECT_TRUE(p.site.errors.empty());
  }
  // A plug-in of chunks: the bank is its chunk, given back through effSetChunk with index 0.
  {
    Loaded p(Shaped(3, 2, true, effFlagsCanReplacing | effFlagsProgramChunks));
    ASSERT_TRUE(p.Attach());
    p.plugin_->SetParameter(1, 0.25f);
    PresetWriter w;
    ASSERT_EQ(p.client.SaveBank(w), S_OK);
    EXPECT_EQ(Word(w.Data(), 8), zep::vsthost::kFBCh);
    p.plugin_->SetParameter(1, 0.75f);
    p.fixture.ClearLog();
    ASSERT_EQ(p.client.LoadFx(w.Data()), S_OK);
    ASSERT_EQ(p.Calls(effSetChunk), 1);
    EXPECT_EQ(p.fixture.CallsOf(effSetChunk)[0].index, 0);
    EXPECT_FLOAT_EQ(p.plugin_->GetParameter(1), 0.25f);
    // A program of chunks: index 1 and the current program's name.
    PresetWriter program;
    ASSERT_EQ(p.client.SaveProgram(program, 0), S_OK);
    EXPECT_EQ(Word(program.Data(), 8), zep::vsthost::kFPCh);
  }
}

// Records built by hand: a header and a body.
std::vector<uint8_t> Record(int32_t kind, int32_t id, const std::function<void(PresetWriter&)>& body) {
  PresetWriter w;
  for (int32_t v : {zep::vsthost::kCcnK, 0, kind, 1, id, 1}) w.Int(v);
  body(w);
  return w.Data();
}

void Program(PresetWriter& w, int32_t id, int params, const char* name) {
  for (int32_t v : {zep::vsthost::kCcnK, 0, zep::vsthost::kFxCk, 1, id, 1}) w.Int(v);
  w.Int(params);
  char field[28];
  std::memset(field, 'n', sizeof field);  // no terminator
  if (name) std::strncpy(field, name, sizeof field);
  w.Bytes(field, sizeof field);
  for (int i = 0; i < params; ++i) w.Float(0.125f);
}

IStorage* MemoryStorage();

// Data that ends before its records is a failed read: a file says it could not be opened, a
// song's stream says nothing; another plug-in's or a damaged record is not supported.
TEST(VstClient, ForeignOrDamagedDataChangesNothingAndSaysWhy) {
  constexpr int32_t kId = 0x5A657046, kOther = 0x11112222;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    HRESULT result;
    std::vector<UINT> errors, fileErrors;
  };
  const std::vector<UINT> none, notSupported{kStrFormatNotSupported}, cannotOpen{kStrFailedToOpenFile};
  const Case cases[] = {
      {"another plug-in's program", Record(zep::vsthost::kFxCk, kOther, [](PresetWriter& w) {
         w.Int(2);
         w.Zeros(28 + 8);
       }), E_FAIL, notSupported, notSupported},
      {"an unknown record kind", Record(zep::vst::FourCC('F', 'x', 'C', 'x'), kId, [](PresetWriter& w) { w.Zeros(40); }),
       E_FAIL, none, none},
      {"a bank holding another plug-in's program", Record(zep::vsthost::kFxBk, kId, [](PresetWriter& w) {
         w.Int(1);
         w.Zeros(128);
         Program(w, kOther, 2, "One");
       }), E_FAIL, notSupported, notSupported},
      {"a program with a negative parameter count", Record(zep::vsthost::kFxCk, kId, [](PresetWriter& w) {
         w.Int(-1);
         w.Zeros(28);
       }), E_FAIL, notSupported, notSupported},
      {"a bank counting more programs than it holds", Record(zep::vsthost::kFxBk, kId, [](PresetWriter& w) {
         w.Int(1000);
         w.Zeros(128);
         Program(w, kId, 2, "One");
       }), zep::vsthost::kPresetEndsEarly, none, cannotOpen},
      {"a chunk longer than its bytes", Record(zep::vsthost::kFBCh, kId, [](PresetWriter& w) {
         w.Int(3);
         w.Zeros(128);
         w.Int(0x7FFFFFF0);
         w.Zeros(8);
       }), zep::vsthost::kPresetEndsEarly, none, cannotOpen},
      {"a header cut short", {0x43, 0x63, 0x6E}, zep::vsthost::kPresetEndsEarly, none, cannotOpen},
  };
  const std::string dir = ::testing::TempDir() + "/vstdamaged." + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded p(Shaped(3, 2, true, effFlagsCanReplacing | effFlagsProgramChunks));
    ASSERT_TRUE(p.Attach());
    p.fixture.ClearLog();
    const int setParams = p.fixture.Log().setParameterCalls;
    EXPECT_EQ(p.client.LoadFx(c.bytes), c.result);
    EXPECT_EQ(p.site.errors, c.errors);

    // The same bytes as a song's stream and as a file.
    p.site.errors.clear();
    IStorage* storage = MemoryStorage();
    ASSERT_NE(storage, nullptr);
    IStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(u"FX0", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    ULONG written = 0;
    stream->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), &written);
    stream->Release();
    EXPECT_EQ(p.client.LoadStream(storage, "FX0"), E_FAIL);
    storage->Release();
    EXPECT_EQ(p.site.errors, c.errors) << "from a stream";
    p.site.errors.clear();
    const std::string path = dir + "/damaged.fxp";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_EQ(p.client.LoadFile(path), E_FAIL);
    EXPECT_EQ(p.site.errors, c.fileErrors) << "from a file";

    EXPECT_EQ(p.Calls(effSetProgram) + p.Calls(effSetChunk) + p.Calls(effSetProgramName), 0);
    EXPECT_EQ(p.fixture.Log().setParameterCalls, setParams);
  }
  std::filesystem::remove_all(dir);
}

TEST(VstClient, ProgramsAndParametersPastThePluginsOwnAreReadOverNotSent) {
  constexpr int32_t kId = 0x5A657046;
  Loaded p(Shaped(3, 2, true));
  ASSERT_TRUE(p.Attach());
  // Five programs of four values for a plug-in of three programs of two parameters.
  const auto bank = Record(zep::vsthost::kFxBk, kId, [](PresetWriter& w) {
    w.Int(5);
    w.Zeros(128);
    for (int i = 0; i < 5; ++i) Program(w, kId, 4, nullptr);
  });
  p.fixture.ClearLog();
  const int before = p.fixture.Log().setParameterCalls;
  ASSERT_EQ(p.client.LoadFx(bank), S_OK);
  for (const auto& c : p.fixture.CallsOf(effSetProgram)) EXPECT_LT(c.value, 3);
  EXPECT_EQ(p.fixture.Log().setParameterCalls - before, 3 * 2);
  // A 28-byte name without its terminator reaches the plug-in as 28 characters and no more.
  EXPECT_EQ(std::strlen(p.fixture.Log().lastSetName), 28u);
  EXPECT_TRUE(p.site.errors.empty());
}

TEST(VstClient, AFileIsReplacedOnlyOnceItsNewBytesAreWritten) {
  Loaded p(Shaped(3, 2, true));
  ASSERT_TRUE(p.Attach());
  const std::string dir = ::testing::TempDir() + "/vstclient." + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/x.fxb";
  ASSERT_EQ(p.client.SaveFile(path, TRUE), S_OK);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(zep::vsthost::ReadPresetBytes(path.c_str(), &saved));
  EXPECT_EQ(Word(saved, 8), zep::vsthost::kFxBk);

  // A write that fails part-way (the file size limit) leaves the old file whole.
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "old contents";
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const HRESULT hr = p.client.SaveFile(path, TRUE);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(hr, E_FAIL);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    EXPECT_EQ(p.site.errors, std::vector<UINT>{kStrFailedToWriteFile});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no partial file left beside it";
  }
  p.site.errors.clear();
  EXPECT_EQ(p.client.SaveFile(dir + "/missing/x.fxp", FALSE), E_FAIL);
  EXPECT_EQ(p.client.LoadFile(dir + "/none.fxp"), E_FAIL);
  EXPECT_EQ(p.site.errors, (std::vector<UINT>{kStrFailedToCreateFile, kStrFailedToOpenFile}));

  // A saved program loads back into the current program.
  p.site.errors.clear();
  p.plugin_->SetParameter(0, 0.3f);
  ASSERT_EQ(p.client.SaveFile(dir + "/p.fxp", FALSE), S_OK);
  p.plugin_->SetParameter(0, 0.8f);
  ASSERT_EQ(p.client.LoadFile(dir + "/p.fxp"), S_OK);
  EXPECT_FLOAT_EQ(p.plugin_->GetParameter(0), 0.3f);
  EXPECT_TRUE(p.site.errors.empty());
  std::filesystem::remove_all(dir);
}

// ---- In the mixer ----

IStorage* MemoryStorage() {
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes)))
    StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
  if (bytes) bytes->Release();
  return storage;
}

std::vector<uint8_t> StreamBytes(IStorage* storage, const char16_t* name) {
  IStream* s = nullptr;
  std::vector<uint8_t> out;
  if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) return out;
  STATSTG st{};
  s->Stat(&st, STATFLAG_NONAME);
  out.resize(static_cast<size_t>(st.cbSize.QuadPart));
  ULONG read = 0;
  s->Read(out.data(), static_cast<ULONG>(out.size()), &read);
  s->Release();
  return out;
}


// The model's host giving VST inserts their clients; every VST entry of `names` is the fixture
// under its own name (entry 0 "Fixture" unless told otherwise).
class VstHost final : public zep::mixer::MixerHost {
 public:
  explicit VstHost(std::string path) : m_path(std::move(path)) { site.names = &names; }
  HRESULT ResolveInsert(const zep::mixer::InsertEffectSpec& spec, MixInsertRequest* request) override {
    if (spec.kind != 2 || spec.index < 0 || static_cast<size_t>(spec.index) >= names.size()) return E_FAIL;
    *request = {2, GUID{}, m_path.c_str(), 0, nullptr};
    return S_OK;
  }
  std::string GetPlugName(const zep::mixer::InsertEffectSpec& spec) const override { return site.PlugName(spec); }
  bool FindStoredPlug(const zep::mixer::InsertEffectInfo& info, zep::mixer::InsertEffectSpec* spec) const override {
    const auto at = std::find(names.begin(), names.end(), info.name);
    if (info.kind != 2 || at == names.end()) return false;
    *spec = {2, static_cast<int>(at - names.begin())};
    return true;
  }
  std::vector<std::string> names{"Fixture"};
  std::unique_ptr<zep::mixer::InsertClient> CreateInsertClient(uint32_t storedId) override {
    return std::make_unique<CVstEffectClient>(&site, storedId);
  }
  RecordingSite site;

 private:
  std::string m_path;
};

struct MixerOver {
  explicit MixerOver(const std::string& path) : host(path) {
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    const MixerAudioFormat format{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0};
    engine->SetAudioFormat(&format);
    mixer = std::make_unique<zep::mixer::CMixer>(&host);
    EXPECT_EQ(mixer->ConnectEngine(engine), S_OK);
    EXPECT_EQ(mixer->CreateMainUnit(), S_OK);
  }
  ~MixerOver() {
    mixer.reset();
    engine->Release();
  }
  CVstEffectClient* Client(int slot) {
    zep::mixer::CInsertEffect* fx = mixer->FindStrip(zep::mixer::kCh, 0)->GetInsert(slot);
    return fx ? dynamic_cast<CVstEffectClient*>(fx->Client()) : nullptr;
  }
  VstHost host;
  zep::mix::CMixEngine* engine = nullptr;
  std::unique_ptr<zep::mixer::CMixer> mixer;
};

TEST(VstClientInMixer, AnInsertKeepsItsBankAndItsIdInTheSong) {
  auto config = Shaped(3, 2, true);
  config.askAtEntry = 1;
  Fixture fixture(config);
  IStorage* root = MemoryStorage();
  ASSERT_NE(root, nullptr);
  {
    MixerOver first(fixture.Path());
    const zep::mixer::InsertEffectSpec spec{2, 0};
    first.mixer->FindStrip(zep::mixer::kCh, 0)->SetInsertBySpec(1, &spec, TRUE);
    CVstEffectClient* client = first.Client(1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(fixture.Log().entryCurrentId, 0) << "a new effect is told 0";
    EXPECT_EQ(client->InsertIndex(), 1);
    client->SetName("Kept");
    client->Plugin()->SetParameter(1, 0.25f);
    ASSERT_EQ(first.mixer->SaveToStorage(root), S_OK);
    client->Plugin()->SetParameter(1, 0.75f);
  }
  fixture.Log().entryCurrentId = -1;
  MixerOver second(fixture.Path());
  ASSERT_EQ(second.mixer->LoadFromStorage(root), S_OK);
  CVstEffectClient* client = second.Client(1);
  ASSERT_NE(client, nullptr) << "the stored effect is found by its name";
  EXPECT_EQ(fixture.Log().entryCurrentId, 0x5A657046) << "one from the song is told its stored id";
  EXPECT_EQ(client->CurrentId(), 0x5A657046u);
  EXPECT_FLOAT_EQ(client->Plugin()->GetParameter(1), 0.25f) << "the bank in the stream FX1";
  EXPECT_EQ(client->GetName(), "Kept");
  EXPECT_TRUE(second.host.site.errors.empty());
  root->Release();
}

TEST(VstClientInMixer, APairMadeAgainGivesTheNewPluginAClientAndTheOldOnesSettings) {
  Fixture fixture(Shaped(3, 2, true));
  MixerOver m(fixture.Path());
  const zep::mixer::InsertEffectSpec spec{2, 0};
  m.mixer->FindStrip(zep::mixer::kCh, 0)->SetInsertBySpec(0, &spec, TRUE);
  ASSERT_NE(m.Client(0), nullptr);
  // Pairing CH1 with CH2 makes the effect again for two channels.
  fixture.ClearLog();
  ASSERT_TRUE(m.mixer->SetPair({zep::mixer::kCh, 0, 0}, TRUE));
  CVstEffectClient* after = m.Client(0);
  ASSERT_NE(after, nullptr) << "the new plug-in has a client";
  ASSERT_NE(after->Plugin(), nullptr);
  // (One fixture library serves both plug-ins, so its calls tell what was carried over.)
  EXPECT_EQ(fixture.CallsOf(effBeginSetProgram).size(), 3u) << "the old plug-in's bank, program by program";
  EXPECT_EQ(after->CachedNames().size(), 3u);
  // The plug-in's requests reach the new client.
  EXPECT_EQ(fixture.Ask(audioMasterWantMidi), 1);
  EXPECT_TRUE(after->MidiEnabled());
}

// A client is named after the scanner entry its effect was made from, in every slot: its spec,
// its editor's title (with the plug-in's delay) and its MIDI port's name (without), on insert, in the song and after the song is read
// back, and when a pair makes the effects again for two channels.
TEST(VstClientInMixer, EveryInsertsClientIsTheEntryItWasMadeFor) {
  auto config = Shaped(3, 2, true);
  config.initialDelay = 64;
  Fixture fixture(config);
  const std::vector<std::string> names{"Fixture", "Room", "Band EQ", "Delay", "Chorus"};
  // Slot s holds entry 4 - s: none of them is entry 0, and no two slots the same entry.
  auto entryOf = [](int slot) { return zep::mixer::InsertEffectSpec{2, 4 - slot}; };
  auto expectNamed = [&](MixerOver& m, const char* when, const std::string& strip) {
    for (int s = 0; s < 4; ++s) {
      CVstEffectClient* client = m.Client(s);
      ASSERT_NE(client, nullptr) << when << " slot " << s;
      const std::string name = names[static_cast<size_t>(entryOf(s).index)];
      EXPECT_EQ(client->Spec(), entryOf(s)) << when << " slot " << s;
      EXPECT_EQ(client->GetPluginName(), name) << when << " slot " << s;
      EXPECT_EQ(client->GetEditorTitle(), name + " [" + strip + ": " + std::to_string(s + 1) + "] (delay 64)") << when;
      zep::mixer::InsertEffectInfo info;
      m.mixer->FindStrip(zep::mixer::kCh, 0)->GetInsertInfo(s, &info);
      EXPECT_EQ(info.name, name) << when << " slot " << s << ": the record the song keeps";
    }
  };
  IStorage* root = MemoryStorage();
  ASSERT_NE(root, nullptr);
  {
    MixerOver first(fixture.Path());
    first.host.names = names;
    zep::mixer::CMixerStrip* strip = first.mixer->FindStrip(zep::mixer::kCh, 0);
    for (int s = 0; s < 4; ++s) {
      const auto spec = entryOf(s);
      strip->SetInsertBySpec(s, &spec, TRUE);
    }
    expectNamed(first, "inserted", "CH1");
    // The MIDI port a plug-in asks for carries the same name.
    const BYTE none[16] = {};
    for (int s = 0; s < 4; ++s) first.Client(s)->EnableMidi(none);
    EXPECT_EQ(first.host.site.registered,
              (std::vector<std::string>{"Chorus [CH1: 1]", "Delay [CH1: 2]", "Band EQ [CH1: 3]", "Room [CH1: 4]"}));
    ASSERT_EQ(first.mixer->SaveToStorage(root), S_OK);
  }
  {
    MixerOver second(fixture.Path());
    second.host.names = names;
    ASSERT_EQ(second.mixer->LoadFromStorage(root), S_OK);
    expectNamed(second, "read from the song", "CH1");
    // The stored MIDI link is made again under each effect's own name.
    EXPECT_EQ(second.host.site.registered,
              (std::vector<std::string>{"Chorus [CH1: 1]", "Delay [CH1: 2]", "Band EQ [CH1: 3]", "Room [CH1: 4]"}));
    EXPECT_TRUE(second.host.site.errors.empty());
    // Pairing CH1 with CH2 makes every effect again from the engine's new objects.
    ASSERT_TRUE(second.mixer->SetPair({zep::mixer::kCh, 0, 0}, TRUE));
    expectNamed(second, "paired", second.mixer->FindStrip(zep::mixer::kCh, 0)->GetDisplayName());
  }
  root->Release();
}

// The knob operation setting reaches the plug-in of every VST insert, whatever the strip and the
// slot, as its editor's knob mode: 2 for the straight operation, 0 for rotating.
TEST(VstClientInMixer, TheKnobOperationReachesEveryInsertsPluginAsItsEditorsKnobMode) {
  Fixture fixture(Shaped(3, 2, true));
  MixerOver m(fixture.Path());
  const zep::mixer::InsertEffectSpec spec{2, 0};
  m.mixer->FindStrip(zep::mixer::kCh, 5)->SetInsertBySpec(2, &spec, TRUE);
  m.mixer->FindStrip(zep::mixer::kMaster, 0)->SetInsertBySpec(3, &spec, TRUE);
  ASSERT_NE(m.mixer->FindStrip(zep::mixer::kCh, 5)->GetInsert(2)->Client(), nullptr);
  ASSERT_NE(m.mixer->FindStrip(zep::mixer::kMaster, 0)->GetInsert(3)->Client(), nullptr);
  const struct {
    int knob;
    int64_t mode;
  } kCases[] = {{1, 2}, {0, 0}};
  for (const auto& c : kCases) {
    fixture.ClearLog();
    m.mixer->NotifyInserts(c.knob);
    // (One fixture library serves both plug-ins.)
    const auto calls = fixture.CallsOf(effSetEditKnobMode);
    ASSERT_EQ(calls.size(), 2u) << "knob " << c.knob;
    for (const auto& call : calls) EXPECT_EQ(call.value, c.mode) << "knob " << c.knob;
  }
}

// The file a program or bank command loads or saves: a loaded name gets the expected extension
// unless it has it (in any case) or the all-files type was chosen; a saved name is the one
// chosen, with the expected extension when typed without one; cancelling keeps the path.
TEST(VstFileChoice, TheChosenPathCarriesTheExpectedExtension) {
  const struct {
    BOOL load, bank;
    const char* answer;  // "" cancels
    DWORD type;          // the type chosen: 1 the program's or bank's, 2 all files
    const char* path;    // what the caller had
    BOOL chosen;
    const char* result;
  } kCases[] = {
      {TRUE, TRUE, "/d/mybank", 1, "", TRUE, "/d/mybank.fxb"},
      {TRUE, TRUE, "/d/mybank", 2, "", TRUE, "/d/mybank"},
      {TRUE, TRUE, "/d/x.FXB", 1, "", TRUE, "/d/x.FXB"},
      {TRUE, TRUE, "/d/x.fxp", 1, "", TRUE, "/d/x.fxp.fxb"},
      {TRUE, TRUE, "/d/x.fxp", 2, "", TRUE, "/d/x.fxp"},
      {TRUE, FALSE, "/d/p.fxb", 1, "", TRUE, "/d/p.fxb.fxp"},
      {TRUE, FALSE, "/d/p.fxp", 1, "", TRUE, "/d/p.fxp"},
      {TRUE, TRUE, "", 1, "/kept", FALSE, "/kept"},
      {FALSE, FALSE, "/d/mine.fxp", 1, "Init", TRUE, "/d/mine.fxp"},
      {FALSE, FALSE, "/d/mine", 1, "Init", TRUE, "/d/mine.fxp"},
      {FALSE, TRUE, "/d/all", 1, "Init", TRUE, "/d/all.fxb"},
      {FALSE, TRUE, "/d/all.fxb", 1, "Init", TRUE, "/d/all.fxb"},
      {FALSE, TRUE, "", 1, "Init", FALSE, "Init"},
  };
  for (const auto& c : kCases) {
    CFileDialog::SetAutoAnswer(c.answer, c.type);
    CString path(c.path);
    const BOOL chosen = c.load ? ChooseLoadFile(c.bank, &path) : ChooseSaveFile(c.bank, &path);
    EXPECT_EQ(chosen, c.chosen) << c.answer;
    EXPECT_STREQ(path, c.result) << c.answer << (c.load ? " loaded" : " saved") << " with type " << c.type;
  }
  CFileDialog::SetAutoAnswer(nullptr);
  EXPECT_FALSE(ChooseLoadFile(TRUE, nullptr));
  EXPECT_FALSE(ChooseSaveFile(FALSE, nullptr));
}

TEST(VstEditorBar, TheSelectorAndListButtonFollowTheBarsWidth) {
  struct Case {
    int width, selector, list;
  };
  for (const Case& c : {Case{200, 140, 218}, Case{300, 188, 266}, Case{346, 232, 310}, Case{600, 232, 310}}) {
    EXPECT_EQ(CVstEditorBar::SelectorWidth(c.width), c.selector) << c.width;
    EXPECT_EQ(CVstEditorBar::ListButtonLeft(c.width), c.list) << c.width;
  }
}

TEST(VstClientInMixer, TheEditorsBarSwitchesProgramsTheInsertAndLoadsAndSavesFiles) {
  Fixture fixture(Shaped(3, 2, true));
  MixerOver m(fixture.Path());
  const zep::mixer::InsertEffectSpec spec{2, 0};
  zep::mixer::CMixerStrip* strip = m.mixer->FindStrip(zep::mixer::kCh, 0);
  strip->SetInsertBySpec(0, &spec, TRUE);
  CVstEffectClient* client = m.Client(0);
  ASSERT_NE(client, nullptr);
  auto* frame = new CVstClientFrame(client, client->GetEditorTitle());
  ASSERT_TRUE(frame->Open());
  EXPECT_EQ(client->Editor(), frame->GetSafeHwnd());
  CVstEditorBar& bar = frame->Bar();
  zep::mixview::CProgramSelector& field = bar.Selector();
  zep::mixview::CEffectBarPanel& panel = bar.Panel();
  ASSERT_EQ(field.Names().size(), 3u);
  EXPECT_TRUE(panel.IsOn());
  auto click = [](CWnd& on, CPoint at) {
    on.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    on.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };
  CRect fieldRect;
  field.GetClientRect(&fieldRect);

  // A program chosen from the field's list becomes the plug-in's, and the bar shows it after the
  // refresh.
  CMenu::SetAutoChoice(25000 + 2);
  click(field, CPoint(fieldRect.right - 9, 10));
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(client->CVstClient::GetProgram(), 2);
  AfxPumpPending();
  EXPECT_EQ(field.CurrentIndex(), 2);

  // A double click on the name, a new one typed and Enter: the current program's new name.
  field.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  ASSERT_NE(field.RenameEdit(), nullptr);
  field.RenameEdit()->SetWindowText("Renamed");
  MSG enter{field.RenameEdit()->GetSafeHwnd(), WM_KEYUP, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(frame->GetSafeHwnd(), &enter));
  EXPECT_EQ(client->GetName(), "Renamed");
  EXPECT_EQ(field.RenameEdit(), nullptr) << "the box closed";
  CString shown;
  ASSERT_TRUE(field.GetName(2, &shown));
  EXPECT_STREQ(shown, "Renamed");

  // The on/off button switches the insert as the user's change; a press released outside it
  // changes nothing.
  const CPoint onOff = panel.OnOffRect().CenterPoint();
  click(panel, onOff);
  EXPECT_FALSE(strip->GetInsert(0)->IsOn());
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onOff.x, onOff.y));
  panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onOff.x + 40, onOff.y));
  EXPECT_FALSE(strip->GetInsert(0)->IsOn());
  click(panel, onOff);
  EXPECT_TRUE(strip->GetInsert(0)->IsOn());
  EXPECT_TRUE(panel.IsOn());

  // The list button's Save Bank, then Load Bank of a name typed without its extension.
  const std::string dir = ::testing::TempDir() + "/vstbar." + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  CFileDialog::SetAutoAnswer((dir + "/mybank.fxb").c_str());
  const CPoint list = panel.ListButtonRect().CenterPoint();
  CMenu::SetAutoChoice(kCmdSaveBank);
  click(panel, list);
  ASSERT_TRUE(std::filesystem::exists(dir + "/mybank.fxb"));
  client->Plugin()->SetParameter(0, 0.9f);
  CFileDialog::SetAutoAnswer((dir + "/mybank").c_str(), 1);
  CMenu::SetAutoChoice(kCmdLoadBank);
  click(panel, list);
  EXPECT_FLOAT_EQ(client->Plugin()->GetParameter(0), 0.5f) << "mybank.fxb, its extension added";
  // An extension of another case is the expected one: the name stays (there is no such file).
  CFileDialog::SetAutoAnswer((dir + "/other.FXB").c_str(), 1);
  CMenu::SetAutoChoice(kCmdLoadBank);
  click(panel, list);
  EXPECT_EQ(m.host.site.errors, std::vector<UINT>{kStrFailedToOpenFile});
  EXPECT_FALSE(std::filesystem::exists(dir + "/other.FXB.fxb"));
  CMenu::SetAutoChoice(0);
  frame->DestroyWindow();
  EXPECT_EQ(client->Editor(), nullptr);
  std::filesystem::remove_all(dir);
}

// ---- Real plug-ins ----

TEST(VstClientPeers, ASongStreamOfARealPluginRoundTripsByteExact) {
  struct Peer {
    const char* path;
    const char* stream;
  };
  for (const Peer& peer : {Peer{"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "FX0"}}) {
    zep::vsthost::test::TempHome home;
    ZEP_REQUIRE_TOOL(zep::vsthost::test::Present(peer.path), peer.path);
    RecordingSite site;
    CVstClient client(&site);
    Console con(1);
    MixInsertRequest req{2, GUID{}, peer.path, 0, client.HostObject()};
    IMixInsert* fx = nullptr;
    ASSERT_EQ(con.ch[0]->CreateInsert(&req, &fx), S_OK) << peer.path;
    IMixVstPlugin* plugin = nullptr;
    fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
    ASSERT_TRUE(client.AttachPlugin(plugin, {2, 0}, {16, 0, 0}));
    EXPECT_TRUE(client.HasChunks()) << peer.path;
    IStorage* storage = MemoryStorage();
    ASSERT_NE(storage, nullptr);
    const std::u16string name(peer.stream, peer.stream + std::strlen(peer.stream));
    ASSERT_EQ(client.SaveStream(storage, peer.stream), S_OK);
    const auto first = StreamBytes(storage, name.c_str());
    ASSERT_GT(first.size(), 160u);
    EXPECT_EQ(Word(first, 8), zep::vsthost::kFBCh);
    ASSERT_EQ(client.LoadStream(storage, peer.stream), S_OK) << peer.path;
    ASSERT_EQ(client.SaveStream(storage, peer.stream), S_OK);
    EXPECT_EQ(StreamBytes(storage, name.c_str()), first) << peer.path;
    EXPECT_TRUE(site.errors.empty());
    storage->Release();
    client.ReleasePlugin();
    plugin->Release();
    fx->Release();
  }
}

// ---- Soft synthesizers ----

// The model's host giving instruments their clients; instrument entry 0 is `path`.
class SynthHost final : public zep::mixer::MixerHost {
 public:
  explicit SynthHost(std::string path) : m_path(std::move(path)) {}
  HRESULT ResolveInsert(const zep::mixer::InsertEffectSpec& spec, MixInsertRequest* request) override {
    if (spec.kind != 4 || spec.index != 0) return E_FAIL;
    *request = {4, GUID{}, m_path.c_str(), 0, nullptr};
    return S_OK;
  }
  std::string GetPlugName(const zep::mixer::InsertEffectSpec&) const override { return "Fixture"; }
  bool FindStoredPlug(const zep::mixer::InsertEffectInfo& info, zep::mixer::InsertEffectSpec* spec) const override {
    if (info.kind != 4 || info.name != "Fixture") return false;
    *spec = {4, 0};
    return true;
  }
  std::unique_ptr<zep::mixer::SynthClient> CreateSynthClient(uint32_t storedId) override {
    return std::make_unique<CVstSynthClient>(&site, storedId);
  }
  RecordingSite site;

 private:
  std::string m_path;
};

struct RackOver {
  explicit RackOver(const std::string& path) : host(path) {
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    const MixerAudioFormat format{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0};
    engine->SetAudioFormat(&format);
    mixer = std::make_unique<zep::mixer::CMixer>(&host);
    EXPECT_EQ(mixer->ConnectEngine(engine), S_OK);
    EXPECT_EQ(mixer->CreateMainUnit(), S_OK);
  }
  ~RackOver() {
    mixer.reset();
    engine->Release();
  }
  CVstSynthClient* Client(int position) {
    zep::mixer::CSynthUnit* u = mixer->GetRackEntryAt(position);
    return u ? dynamic_cast<CVstSynthClient*>(u->Client()) : nullptr;
  }
  std::vector<uint32_t> Flags(int position) {
    std::vector<uint32_t> out;
    for (const auto& o : Client(position)->GetOutputs()) out.push_back(o.pairFlag);
    return out;
  }
  // The master's two outputs after `blocks` buffers of 256 frames: their loudest samples.
  std::pair<float, float> Play(int blocks) {
    std::vector<std::vector<float>> out(2, std::vector<float>(256));
    float* outs[2] = {out[0].data(), out[1].data()};
    float l = 0.0f, r = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      AudioMixRecord rec{0, 0, 0, 0, 256, nullptr, 2, outs, 0, nullptr, 0, nullptr, nullptr, nullptr};
      EXPECT_EQ(mixer->ProcessBuffer(&rec), S_OK);
      for (int i = 0; i < 256; ++i) {
        l = std::max(l, std::fabs(out[0][i]));
        r = std::max(r, std::fabs(out[1][i]));
      }
    }
    return {l, r};
  }
  SynthHost host;
  zep::mix::CMixEngine* engine = nullptr;
  std::unique_ptr<zep::mixer::CMixer> mixer;
};

void SendNote(CVstClient* client, bool on) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof event;
  event.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
  event.midiData[1] = 60;
  event.midiData[2] = 100;
  struct {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
  } list{1, 0, {reinterpret_cast<VstEvent*>(&event), nullptr}};
  client->SendEvents(reinterpret_cast<VstEvents*>(&list));
}

zep::vst::fixture::Config Instrument(int outputs, int pins) {
  auto c = Shaped(3, 2, true, effFlagsCanReplacing | effFlagsIsSynth);
  c.numInputs = 0;
  c.numOutputs = outputs;
  c.pins = pins;
  return c;
}

TEST(VstSynthClient, OutputsArePairedAsThePinsSayAndEachPlaysItsStrip) {
  const struct {
    int outputs, pins;
    std::vector<uint32_t> flags;
    int pairs;
  } cases[] = {
      {5, 5, {1, 0, 0, 1, 0}, 2},
      {8, 8, {1, 0, 1, 0, 1, 0, 1, 0}, 4},
      {4, 0, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputs);
    Fixture fixture(Instrument(c.outputs, c.pins));
    RackOver m(fixture.Path());
    ASSERT_EQ(m.mixer->AddSynth({4, 0}), 0);
    ASSERT_NE(m.Client(0), nullptr);
    EXPECT_EQ(m.Flags(0), c.flags);
    zep::mixer::CSynthUnit* unit = m.mixer->GetRackEntryAt(0);
    int pairs = 0;
    for (int i = 0; i < c.outputs; ++i) pairs += unit->FindStrip({zep::mixer::kSynth, 0, i})->IsRightHand() ? 1 : 0;
    EXPECT_EQ(pairs, c.pairs);
    if (c.pins) {
      EXPECT_EQ(unit->FindStrip({zep::mixer::kSynth, 0, 1})->GetName(), "Out 2") << "the pin's label";
    }
    // An instrument is the song's MIDI destination for its whole life.
    EXPECT_TRUE(m.Client(0)->MidiEnabled());
    EXPECT_EQ(m.host.site.registered, std::vector<std::string>{"Fixture"});
    SendNote(m.Client(0), true);
    const auto [l, r] = m.Play(1);
    EXPECT_GT(l, 0.0f);
    EXPECT_GT(r, 0.0f);
    m.mixer->RemoveSynth(0);
    EXPECT_EQ(m.host.site.removed, std::vector<int>{7}) << "its port given back";
  }
}

TEST(VstSynthClient, TheInstrumentsBankAndPortComeBackWithTheSong) {
  Fixture fixture(Instrument(2, 8));
  IStorage* root = MemoryStorage();
  ASSERT_NE(root, nullptr);
  {
    RackOver first(fixture.Path());
    ASSERT_EQ(first.mixer->AddSynth({4, 0}), 0);
    first.Client(0)->SetName("Kept");
    first.Client(0)->Plugin()->SetParameter(1, 0.25f);
    ASSERT_EQ(first.mixer->SaveToStorage(root), S_OK);
    first.Client(0)->Plugin()->SetParameter(1, 0.75f);
  }
  RackOver second(fixture.Path());
  ASSERT_EQ(second.mixer->LoadFromStorage(root), S_OK);
  ASSERT_NE(second.Client(0), nullptr);
  EXPECT_FLOAT_EQ(second.Client(0)->Plugin()->GetParameter(1), 0.25f) << "the bank in the stream SS";
  EXPECT_EQ(second.Client(0)->GetName(), "Kept");
  EXPECT_EQ(second.Client(0)->CurrentId(), 0x5A657046u) << "told its stored id";
  // The stored port's owner id names the same port again.
  EXPECT_EQ(second.host.site.registered, std::vector<std::string>{"Fixture"});
  EXPECT_EQ(reinterpret_cast<const GUID*>(second.Client(0)->HostData())->Data1, 0x5EEDu);
  EXPECT_TRUE(second.host.site.errors.empty());
  root->Release();
}

TEST(VstSynthPeers, RealInstrumentsGiveStripsAsTheirPinsSayPlayAndKeepTheirBank) {
  struct Peer {
    const char* path;
  };
  for (const Peer& peer : {Peer{"/usr/lib/vst/amsynth_vst.so"}, Peer{"/usr/lib/vst/Kars-vst.so"}}) {
    SCOPED_TRACE(peer.path);
    zep::vsthost::test::TempHome home;
    ZEP_REQUIRE_TOOL(zep::vsthost::test::Present(peer.path), peer.path);
    RackOver m(peer.path);
    ASSERT_EQ(m.mixer->AddSynth({4, 0}), 0) << peer.path;
    CVstSynthClient* client = m.Client(0);
    ASSERT_NE(client, nullptr);
    zep::mixer::CSynthUnit* unit = m.mixer->GetRackEntryAt(0);
    const auto outputs = client->GetOutputs();
    ASSERT_EQ(unit->GetStripCount(zep::mixer::kSynth), static_cast<int>(outputs.size()));
    ASSERT_FALSE(outputs.empty());
    for (size_t i = 1; i < outputs.size(); ++i)
      EXPECT_EQ(unit->FindStrip({zep::mixer::kSynth, 0, static_cast<int>(i)})->IsRightHand() != 0,
                outputs[i - 1].pairFlag == 1 && outputs[i].pairFlag == 0)
          << i;
    // A note sounds on the master within a few blocks.
    SendNote(client, true);
    EXPECT_GT(m.Play(20).first, 1e-4f) << peer.path;
    SendNote(client, false);
    // The bank through the unit's stream, byte-exact.
    IStorage* storage = MemoryStorage();
    ASSERT_NE(storage, nullptr);
    ASSERT_EQ(client->SaveState(storage), S_OK);
    const auto first = StreamBytes(storage, u"SS");
    ASSERT_GT(first.size(), 60u);
    ASSERT_EQ(client->LoadState(storage), S_OK);
    ASSERT_EQ(client->SaveState(storage), S_OK);
    EXPECT_EQ(StreamBytes(storage, u"SS"), first);
    EXPECT_TRUE(m.host.site.errors.empty());
    storage->Release();
    m.mixer->DeleteRack();
    zep::vsthost::KeepLoadedInLeakCheck();
  }
}

}  // namespace

