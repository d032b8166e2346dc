// The audio set-up record as the profile gives it, and the device opener against a scripted
// engine: the named device, the first usable one instead, the other driver kinds in turn, the
// inputs that go with the chosen output, and what is handed to the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interfaces/EngineLink.h"
#include "main/shell/AudioSetup.h"

namespace {

// An engine whose device lists and probe answers the test writes; the hand-over calls are logged.
class ScriptedLink : public IEngineLink {
 public:
  // A scripted device is filled by brace lists in field order, so {"Out", S_OK, {0, 1}} gives a
  // name, a probe answer and two words. Fields left off keep their defaults, which makes
  // {"default"} a device that probes with S_OK.
  struct Device {
    std::string name;
    HRESULT probe = S_OK;
    DWORD words[2] = {0, 0};  // ASIO: input and output channels; else word 1 = capability bits
    DWORD rates = 0;          // ASIO: the rates it can run at (word 5)
  };
  // Keyed by device kind. A kind no test has filled gets an empty list on first lookup, so it
  // reports zero devices instead of an error.
  std::map<int, std::vector<Device>> devices;
  // Probes and hand-over calls share one log in call order; Handed() takes the probes out again.
  std::vector<std::string> log;
  // The answer of SelectDevice. The call is logged before this is returned, so a refused selection
  // still shows in the log.
  HRESULT failSelect = S_OK;

  // No other interface is offered. The out pointer is nulled before the refusal, as COM asks of a
  // failed query.
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The link lives on the test's stack, so the count reaching zero deletes nothing. It starts at 1
  // for the test itself, and a balanced user brings it back to 1.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  ULONG refs = 1;

  STDMETHODIMP EnumerateDevices(INT kind, INT* count) override {
    *count = static_cast<INT>(devices[kind].size());
    return S_OK;
  }
  // Answers the usual two-step query: a null buffer gets just the size with the terminator, 7 for
  // "Card A", and a second call gets the text. A short buffer gets a cut-off but terminated name
  // and still S_OK. For an index out of range, needed is left unwritten.
  STDMETHODIMP GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed) override {
    const Device* d = Find(kind, index);
    if (!d) return E_INVALIDARG;
    *needed = static_cast<INT>(d->name.size()) + 1;
    if (buffer) {
      if (size <= 0) return E_INVALIDARG;
      std::snprintf(buffer, static_cast<size_t>(size), "%s", d->name.c_str());
    }
    return S_OK;
  }
  // A probe is logged when the index exists, whatever its answer. The words are filled even for a
  // failing probe, so a caller has to go by the result and not by the words.
  STDMETHODIMP GetDeviceFormats(HWND, INT kind, INT index, INT channels, void* out) override {
    const Device* d = Find(kind, index);
    if (!d) return E_INVALIDARG;
    log.push_back("probe " + std::to_string(kind) + " " + std::to_string(index) + " " + std::to_string(channels));
    auto* w = static_cast<DWORD*>(out);
    // Kind 0 writes up to word 5, so its buffer must hold at least six DWORDs. The other kinds
    // fill word 1 alone, and the remaining words keep what the caller had there.
    if (kind == 0) {
      w[0] = d->words[0];
      w[1] = d->words[1];
      w[5] = d->rates;
    } else {
      w[1] = d->words[1];
    }
    return d->probe;
  }
  // The index is logged unchecked, so a call with -1, which stands for no input, appears as
  // "select 1 -1 2".
  STDMETHODIMP SelectDevice(INT kind, INT index, INT channels) override {
    log.push_back("select " + std::to_string(kind) + " " + std::to_string(index) + " " + std::to_string(channels));
    return failSelect;
  }
  STDMETHODIMP SetMode(INT mode, INT format) override {
    log.push_back("mode " + std::to_string(mode) + " " + std::to_string(format));
    return S_OK;
  }
  // The third argument changes meaning with mode and command: a mask pointer for 0/1, a plain
  // number for 0/5, otherwise a pointer to two DWORDs. It is turned into text during the call, so
  // the log keeps no pointer into the caller's memory.
  STDMETHODIMP DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR) override {
    std::string line = "option " + std::to_string(mode) + " " + std::to_string(command);
    if (mode == 0 && command == 1) {
      const auto* m = reinterpret_cast<const ActiveChannelMask*>(a);
      // Both word counts are logged, but bits for the inputs only. "option 0 1 2 0 240 1" reads as
      // two input words, no output words, then the input words 0xF0 and 0x1.
      line += " " + std::to_string(m->inputWords) + " " + std::to_string(m->outputWords);
      for (int i = 0; i < m->inputWords; ++i) line += " " + std::to_string(m->inputBits[i]);
    } else if (mode == 0 && command == 5) {
      line += " " + std::to_string(a);
    } else {
      const auto* r = reinterpret_cast<const DWORD*>(a);
      line += " " + std::to_string(r[0]) + " " + std::to_string(r[1]);
    }
    log.push_back(line);
    return S_OK;
  }
  // From here on the calls answer E_NOTIMPL and leave no log entry, so comparing logs cannot tell
  // whether one of them was made.
  STDMETHODIMP SetCallback(IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP ReleaseCallback() override { return E_NOTIMPL; }
  STDMETHODIMP SetSampleRate(INT) override { return E_NOTIMPL; }
  STDMETHODIMP GetChannelCounts(INT*, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetChannelInfo(INT, INT, ChannelInfo*, INT, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetChannelFormat(INT, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP Open(INT*) override { return E_NOTIMPL; }
  STDMETHODIMP Close() override { return E_NOTIMPL; }
  STDMETHODIMP Start() override { return E_NOTIMPL; }
  STDMETHODIMP Stop() override { return E_NOTIMPL; }
  STDMETHODIMP SetInputMonitor(void*) override { return E_NOTIMPL; }
  STDMETHODIMP GetInfo(INT, INT*, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP OnDeviceChange(INT, const void*, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP SetClockInterval(INT) override { return E_NOTIMPL; }
  STDMETHODIMP GetClockInterval(INT*) override { return E_NOTIMPL; }
  STDMETHODIMP SetClockEvent(HANDLE) override { return E_NOTIMPL; }
  STDMETHODIMP GetClockRecord(ClockRecord*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumerateEffects(INT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetEffectInfo(INT, void*, INT, INT*) override { return E_NOTIMPL; }
  STDMETHODIMP FreeEffects() override { return E_NOTIMPL; }

 private:
  // Null for a negative or too large index, which the callers turn into E_INVALIDARG. The pointer
  // goes into the vector and holds until that list is changed.
  const Device* Find(int kind, int index) {
    auto& list = devices[kind];
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
  }
};

// Device kinds as the engine numbers them.
constexpr int kAsio = 0, kWaveIn = 1, kWaveOut = 4, kKsIn = 5, kKsOut = 6;

// The calls that change the engine's state, in order. Searching backwards from position 0 can
// match at the start only, so this is a prefix test.
std::vector<std::string> Handed(const ScriptedLink& link) {
  std::vector<std::string> out;
  for (const std::string& l : link.log)
    if (l.rfind("probe", 0) != 0) out.push_back(l);
  return out;
}

// Stores one out-of-range or in-range value per case and reads it back through the loader, which
// has to limit it before anything else sees it.
TEST(AudioSetupLoad, ProfileValuesAreLimited) {
  struct Case {
    const char* key;
    int stored;
    // A pointer to member lets one loop check a different field in each row.
    int AudioSetup::*field;
    int expected;
  };
  // A mode outside 0 to 2 becomes 1. The sample count is cut to a multiple of 128 within 128 to
  // 3968: 1000 holds seven whole steps, giving 896. Negative values do not go to the lower end: -5
  // gives 3968 and -3 buffers give 32.
  const Case cases[] = {
      {"I/O Mode", 5, &AudioSetup::ioMode, 1},
      {"I/O Mode", -1, &AudioSetup::ioMode, 1},
      {"I/O Mode", 2, &AudioSetup::ioMode, 2},
      {"MME PreOutSample", 100, &AudioSetup::mmePreOutSample, 128},
      {"MME PreOutSample", 4000, &AudioSetup::mmePreOutSample, 3968},
      {"MME PreOutSample", 1000, &AudioSetup::mmePreOutSample, 896},
      {"MME PreOutSample", -5, &AudioSetup::mmePreOutSample, 3968},
      {"WDM Buffers", 64, &AudioSetup::wdmBuffers, 32},
      {"WDM Buffers", 1, &AudioSetup::wdmBuffers, 2},
      {"WDM Buffers", -3, &AudioSetup::wdmBuffers, 32},
      {"WDM Frames In Buffer", 0, &AudioSetup::wdmFramesInBuffer, 1},
      {"WDM Frames In Buffer", 9, &AudioSetup::wdmFramesInBuffer, 8},
  };
  for (const Case& c : cases) {
    AudioSetupStore store;
    // Keys other than the row's answer with the loader's own default, so a failing row points at a
    // single value.
    store.readInt = [&](const char* key, int def) { return std::string(key) == c.key ? c.stored : def; };
    store.readText = [](const char*) { return std::string(); };
    AudioSetup s;
    LoadAudioSetup(s, store);
    EXPECT_EQ(s.*c.field, c.expected) << c.key << " = " << c.stored;
  }
}

// Forty input channels need two 32-bit mask words. Channel 39 is bit 7 of the second word, hence
// 0x80, and 5 in the first word sets channels 0 and 2 but not 1. Channel 40 is the first one past
// the count.
TEST(AudioSetupLoad, ChannelMasksRoundTripThroughTheProfile) {
  std::map<std::string, int> profile = {{"Asio In Ch Num", 40}, {"Asio Out Ch Num", 2},
                                        {"Asio In ActiveCh0", 5}, {"Asio In ActiveCh1", 0x80}, {"Asio Out ActiveCh0", 3}};
  std::map<std::string, std::string> texts;
  AudioSetupStore store;
  // A missing key has to give the default; indexing the map directly would insert the key and
  // return 0.
  store.readInt = [&](const char* key, int def) { return profile.count(key) ? profile[key] : def; };
  store.readText = [&](const char* key) { return texts[key]; };
  store.writeInt = [&](const char* key, int v) { profile[key] = v; };
  store.writeText = [&](const char* key, const std::string& v) { texts[key] = v; };
  AudioSetup s;
  LoadAudioSetup(s, store);
  ASSERT_EQ(s.inMaskWords, 2);
  EXPECT_TRUE(s.IsChannelActive(true, 0));
  EXPECT_FALSE(s.IsChannelActive(true, 1));
  EXPECT_TRUE(s.IsChannelActive(true, 39));
  EXPECT_FALSE(s.IsChannelActive(true, 40));
  // A copy owns masks of its own.
  AudioSetup copy = s;
  // The original's masks are freed before the copy is read and saved, so a copy that merely shared
  // the pointers would be caught here.
  s.FreeChannelMasks();
  EXPECT_TRUE(copy.IsChannelActive(true, 39));
  // With the profile emptied, whatever is found afterwards was written by the save. Two output
  // channels fit in one word, so no second output word may appear.
  profile.clear();
  SaveAudioSetup(copy, store);
  EXPECT_EQ(profile["Asio In ActiveCh1"], 0x80);
  EXPECT_EQ(profile["Asio Out ActiveCh0"], 3);
  EXPECT_EQ(profile.count("Asio Out ActiveCh1"), 0u);
}

// Names are matched without regard to case: "CARD B" finds "card b" at index 1. The expected order
// is output, input, buffer option and the mode last.
TEST(AudioDeviceOpener, TheNamedWaveDevicesAreHandedToTheEngine) {
  ScriptedLink link;
  link.devices[kWaveOut] = {{"Card A", S_OK, {0, 0xF}}, {"card b", S_OK, {0, 0xF}}};
  link.devices[kWaveIn] = {{"Mic", S_OK, {0, 0x1}}, {"Line", S_OK, {0, 0x2}}};
  AudioSetup s;
  s.mmeOutDevice = "CARD B";
  s.mmeInDevice = "Line";
  s.mmePreOutSample = 1024;
  {
    // The inner scope destroys the opener before the reference count is checked below.
    CAudioDeviceOpener opener(&link, &s, nullptr);
    ASSERT_EQ(opener.Open(1), 1);
    EXPECT_EQ(opener.Setup().ioMode, 1);
  }
  EXPECT_EQ(Handed(link), (std::vector<std::string>{"select 4 1 2", "select 1 1 2", "option 1 1 1024 128", "mode 1 1"}));
  EXPECT_EQ(link.refs, 1u) << "the opener releases the engine it referenced";
}

// Each row lists the devices present, the mode asked for and the exact calls expected. Kinds left
// out of a row are empty, which pushes the opener on to its next kind.
TEST(AudioDeviceOpener, MissingDevicesFallBackInTheirOrder) {
  struct Case {
    const char* what;
    int mode;
    std::map<int, std::vector<ScriptedLink::Device>> devices;
    int result;
    int finalMode;
    std::vector<std::string> handed;
  };
  using D = ScriptedLink::Device;
  // Inputs are matched by capability bits: 0x4 and 0x3 have none in common, so that input is
  // passed as index -1. In the driver host row, four inputs and two outputs take one mask word
  // each, and the fresh input mask is 3, channels 0 and 1, giving "option 0 1 1 1 3".
  const Case cases[] = {
      {"kernel streaming asked, none there: the wave devices", 2,
       {{kWaveOut, {D{"Out", S_OK, {0, 1}}}}, {kWaveIn, {D{"In", S_OK, {0, 1}}}}},
       1, 1, {"select 4 0 2", "select 1 0 2", "option 1 1 3968 128", "mode 1 1"}},
      {"a probe that answers S_FALSE does not count; the next output is taken", 1,
       {{kWaveOut, {D{"Busy", S_FALSE, {0, 1}}, D{"Free", S_OK, {0, 1}}}}},
       1, 1, {"select 4 1 2", "select 1 -1 2", "option 1 1 3968 128", "mode 1 1"}},
      {"an input sharing no capability with the output is left out", 1,
       {{kWaveOut, {D{"Out", S_OK, {0, 0x4}}}}, {kWaveIn, {D{"In", S_OK, {0, 0x3}}}}},
       1, 1, {"select 4 0 2", "select 1 -1 2", "option 1 1 3968 128", "mode 1 1"}},
      {"no wave output: kernel streaming", 1,
       {{kKsOut, {D{"hw0", S_OK, {0, 2}}}}, {kKsIn, {D{"hw0 in", S_OK, {0, 2}}}}},
       1, 2, {"select 6 0 2", "select 5 0 2", "option 2 1 0 0", "option 2 2 1 32", "mode 2 1"}},
      {"wave and kernel streaming gone: the driver host, its channels fresh", 1,
       {{kAsio, {D{"Null", S_OK, {4, 2}}}}},
       1, 0, {"select 0 0 2", "option 0 1 1 1 3", "option 0 5 0", "mode 0 1"}},
      {"nothing anywhere", 0, {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    ScriptedLink link;
    link.devices = c.devices;
    AudioSetupStore store;
    // The mode alone comes from the row. The other values are the loader's defaults, which is
    // where 3968 in the expected lines comes from.
    store.readInt = [&](const char* key, int def) { return std::string(key) == "I/O Mode" ? c.mode : def; };
    store.readText = [](const char*) { return std::string(); };
    AudioSetup s;
    LoadAudioSetup(s, store);
    CAudioDeviceOpener opener(&link, &s, nullptr);
    EXPECT_EQ(opener.Open(1), c.result) << c.what;
    // The final mode is compared for a successful open only.
    if (c.result) {
      EXPECT_EQ(opener.Setup().ioMode, c.finalMode) << c.what;
    }
    EXPECT_EQ(Handed(link), c.handed) << c.what;
    // Every kind is tried once per opener: a second open gives up at once.
    if (!c.result) {
      EXPECT_EQ(opener.CanRetry(), 0) << c.what;
      // Cleared so that even a single probe made by the second open would show.
      link.log.clear();
      EXPECT_EQ(opener.Open(1), 0);
      EXPECT_TRUE(link.log.empty());
    }
  }
}

// Opens without apply: devices are probed and chosen, but nothing is selected. The missing input
// turns off the kernel-streaming flag alone and leaves the wave flag at 1, and the found output's
// name appears in the opener's set-up.
TEST(AudioDeviceOpener, InputsThatCannotBeUsedAreSwitchedOffInTheirOwnKind) {
  ScriptedLink link;
  link.devices[kKsOut] = {{"hw0", S_OK, {0, 2}}};
  AudioSetup s;
  s.ioMode = 2;
  CAudioDeviceOpener opener(&link, &s, nullptr);
  ASSERT_EQ(opener.Open(0), 1);
  EXPECT_EQ(opener.Setup().wdmInEnable, 0);
  EXPECT_EQ(opener.Setup().waveInEnable, 1);
  EXPECT_EQ(opener.Setup().wdmOutDevice, "hw0");
  EXPECT_TRUE(Handed(link).empty()) << "without apply nothing reaches the engine";
}

// The input goes with the chosen output: the named one is asked with the set-up's channel count
// and kept when it shares a capability with the output; otherwise the first input that does is
// taken, asked in stereo, and the set-up becomes a stereo input of that name.
TEST(AudioDeviceOpener, TheInputIsTheNamedOneOrTheFirstThatSuitsTheOutputInStereo) {
  // The probes column holds requests to the input kind as kind, index and channel count, which
  // shows both the search order and how many channels were asked for.
  struct Case {
    const char* what;
    int mode, outKind, inKind;
    const char* named;
    std::vector<std::string> probes;  // of the input kind
    const char* chosen;
    int channels;
  };
  // The output has 0x3. "Line" with 0x2 shares a bit and keeps its one channel. "Spdif" with 0x4
  // shares none, so it is probed once in mono and then "Mic" in stereo. A name not in the list
  // costs no probe of its own: the search goes straight to index 0.
  const Case cases[] = {
      {"wave: the named mono input suits", 1, kWaveOut, kWaveIn, "Line", {"probe 1 1 1"}, "Line", 1},
      {"wave: the named input is gone", 1, kWaveOut, kWaveIn, "Gone", {"probe 1 0 2"}, "Mic", 2},
      {"wave: the named input shares nothing", 1, kWaveOut, kWaveIn, "Spdif",
       {"probe 1 2 1", "probe 1 0 2"}, "Mic", 2},
      {"kernel streaming: the named mono input suits", 2, kKsOut, kKsIn, "Line", {"probe 5 1 1"}, "Line", 1},
      {"kernel streaming: the named input is gone", 2, kKsOut, kKsIn, "Gone", {"probe 5 0 2"}, "Mic", 2},
  };
  for (const Case& c : cases) {
    ScriptedLink link;
    link.devices[c.outKind] = {{"Out", S_OK, {0, 0x3}}};
    link.devices[c.inKind] = {{"Mic", S_OK, {0, 0x1}}, {"Line", S_OK, {0, 0x2}}, {"Spdif", S_OK, {0, 0x4}}};
    AudioSetup s;
    s.ioMode = c.mode;
    // The names and channel counts are set for both kinds, so one row format serves either mode.
    s.mmeOutDevice = s.wdmOutDevice = "Out";
    s.mmeInDevice = s.wdmInDevice = c.named;
    s.waveInChannels = s.wdmInChannels = 1;
    CAudioDeviceOpener opener(&link, &s, nullptr);
    ASSERT_EQ(opener.Open(1), 1) << c.what;
    const AudioSetup& got = opener.Setup();
    const bool wave = c.mode == 1;
    EXPECT_EQ(wave ? got.mmeInDevice : got.wdmInDevice, c.chosen) << c.what;
    EXPECT_EQ(wave ? got.waveInChannels : got.wdmInChannels, c.channels) << c.what;
    EXPECT_EQ(wave ? got.waveInEnable : got.wdmInEnable, 1) << c.what;
    std::vector<std::string> probes;
    // The space after the kind closes the number, so a kind that merely begins with the same digit
    // would not match.
    const std::string inProbe = "probe " + std::to_string(c.inKind) + " ";
    for (const std::string& l : link.log)
      if (l.rfind(inProbe, 0) == 0) probes.push_back(l);
    EXPECT_EQ(probes, c.probes) << c.what;
    // The index is 0 for "Mic" and 1 otherwise, which holds because the rows choose only "Mic" or
    // "Line". A row choosing "Spdif" would need index 2 here.
    const std::string select = "select " + std::to_string(c.inKind) + " " +
                               std::to_string(std::string(c.chosen) == "Mic" ? 0 : 1) + " " + std::to_string(c.channels);
    const std::vector<std::string> handed = Handed(link);
    // The input's selection is looked for anywhere in the calls, so the rows need not spell out
    // the output and option lines.
    EXPECT_NE(std::find(handed.begin(), handed.end(), select), handed.end()) << c.what;
  }
}

// "First" fails its probe but is not the named driver, so "Second" at index 1 is taken. Its 40 and
// 8 channels equal the set-up's counts, which is the condition for keeping the masks.
TEST(AudioDeviceOpener, DriverHostChannelsAndClockSource) {
  ScriptedLink link;
  link.devices[kAsio] = {{"First", E_FAIL, {2, 2}}, {"Second", S_OK, {40, 8}}};
  AudioSetup s;
  s.ioMode = 0;
  s.asioDevice = "Second";
  s.asioInChannels = 40;
  s.asioOutChannels = 8;
  s.asioClockSource = -1;
  // The word count must match the array below, since readers of the mask go by it. 0xF0 activates
  // channels 4 to 7 and 0x1 in the second word activates channel 32.
  s.inMaskWords = 2;
  s.inMask = new DWORD[2]{0xF0, 0x1};
  CAudioDeviceOpener opener(&link, &s, nullptr);
  ASSERT_EQ(opener.Open(1), 1);
  // Unchanged channel counts keep the user's channels; -1 sends no clock source.
  EXPECT_EQ(Handed(link), (std::vector<std::string>{"select 0 1 2", "option 0 1 2 0 240 1", "mode 0 1"}));
  // A named driver that no longer probes gives way to the first that does, with fresh masks.
  ScriptedLink other;
  // The set-up still names "Second", which this list does not have, and "Gone" fails its probe, so
  // "Spare" is the first usable driver. Its counts of 1 and 2 differ from 40 and 8, so the masks
  // are made anew with one input word.
  other.devices[kAsio] = {{"Gone", E_FAIL, {2, 2}}, {"Spare", S_OK, {1, 2}}};
  CAudioDeviceOpener second(&other, &s, nullptr);
  ASSERT_EQ(second.Open(1), 1);
  EXPECT_EQ(second.Setup().asioDevice, "Spare");
  EXPECT_EQ(second.Setup().inMaskWords, 1);
  EXPECT_FALSE(second.Setup().IsChannelActive(true, 0)) << "one input channel: none active";
  EXPECT_TRUE(second.Setup().IsChannelActive(false, 1));
}

// The device is found and probes well; only its selection fails. That leaves a retry open, unlike
// the case where no kind has a usable device and CanRetry() gives 0.
TEST(AudioDeviceOpener, AFailedHandOverMayBeTriedAgain) {
  ScriptedLink link;
  link.devices[kWaveOut] = {{"Out", S_OK, {0, 1}}};
  link.failSelect = E_FAIL;
  AudioSetup s;
  CAudioDeviceOpener opener(&link, &s, nullptr);
  EXPECT_EQ(opener.Open(1), 0);
  EXPECT_EQ(opener.CanRetry(), 1);
}

TEST(AudioDeviceOpener, EmptyNamesNeverMatch) {
  ScriptedLink link;
  link.devices[kWaveIn] = {{"", S_OK, {0, 1}}};
  AudioSetup s;
  CAudioDeviceOpener opener(&link, &s, nullptr);
  // Starts at a value the search would not produce, so a failed search that still wrote an index
  // would be noticed.
  int index = 7;
  EXPECT_EQ(opener.FindWaveInDevice(&index), 0);
  EXPECT_EQ(index, 7);
}

// A first start takes the JACK driver only while its server answers (its probe opens a client);
// without the driver, or with its server gone, the set-up stays as the profile gave it.
TEST(AudioFirstStart, TheJackDriverIsChosenWhenItsServerAnswers) {
  struct Row {
    const char* what;
    std::vector<ScriptedLink::Device> drivers;
    bool chosen;
  };
  // A driver given by name alone probes with S_OK, so the first two rows differ only in the JACK
  // driver's probe answer.
  const Row rows[] = {
      {"the server answers", {{"Null Audio Driver"}, {kJackDriverName}}, true},
      {"no server", {{"Null Audio Driver"}, {kJackDriverName, E_FAIL}}, false},
      {"no JACK driver", {{"Null Audio Driver"}}, false},
      {"no driver host at all", {}, false},
  };
  for (const Row& r : rows) {
    ScriptedLink link;
    link.devices[kAsio] = r.drivers;
    // A wave output is present in every row, so the set-up has something to stay with. Its name
    // must survive even when JACK is chosen.
    link.devices[kWaveOut] = {{"default"}};
    AudioSetup setup;
    setup.mmeOutDevice = "default";
    EXPECT_EQ(ChooseJackWhenItAnswers(&link, setup, nullptr), r.chosen) << r.what;
    // Choosing JACK switches the mode to 0, the driver host; otherwise the initial mode 1 must
    // remain.
    EXPECT_EQ(setup.ioMode, r.chosen ? 0 : 1) << r.what;
    EXPECT_EQ(setup.asioDevice, r.chosen ? kJackDriverName : "") << r.what;
    EXPECT_EQ(setup.mmeOutDevice, "default") << r.what;
  }
}

// The opener keeps the rates the chosen driver host's driver can run at; a driver that runs only
// at its server's rate gives the application that rate.
TEST(AudioFirstStart, TheApplicationRateFollowsTheDriversRates) {
  ScriptedLink link;
  ScriptedLink::Device jack{kJackDriverName};
  jack.words[0] = jack.words[1] = 2;
  // Reaches the opener as word 5 of the probe answer. The open below runs without apply, so the
  // rates are known before anything is handed to the engine.
  jack.rates = 0x20;  // 48 kHz, the server's
  link.devices[kAsio] = {jack};
  AudioSetup setup;
  setup.ioMode = 0;
  setup.asioDevice = kJackDriverName;
  CAudioDeviceOpener opener(&link, &setup, nullptr);
  ASSERT_EQ(opener.Open(0), 1);
  EXPECT_EQ(opener.DriverRates(), 0x20u);
  struct Row {
    unsigned rates;
    int wanted, played;
  };
  // A wanted rate the mask allows is kept, and a zero mask leaves the wanted rate alone. Otherwise
  // the nearest rate is not what is taken: 32000 with 0xA4 gives 96000, although 0xA4 includes the
  // bits of 0x24, which allows 44100.
  const Row rows[] = {{0x20, 44100, 48000},  {0x20, 48000, 48000}, {0x24, 44100, 44100}, {0xA4, 32000, 96000},
                      {0, 44100, 44100},     {0x1, 96000, 11025}};
  for (const Row& r : rows) EXPECT_EQ(RateForDriver(r.rates, r.wanted), r.played) << r.rates << " " << r.wanted;
}

}  // namespace
