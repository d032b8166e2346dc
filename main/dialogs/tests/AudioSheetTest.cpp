// The audio sheet against an engine whose devices the test writes and the program's own device
// opener: the latency each driver kind shows, the channel pairs of a driver host and the masks
// they give, the buffer detail dialog, what a failed OK gives back, the MIDI offset's range, and
// the others page's disk, mixer and folder choices.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "main/dialogs/settings/AudioPropSheet.h"
#include "main/dialogs/settings/BufferDetailDlg.h"
#include "main/dialogs/tests/SettingsAppStubs.h"
#include "main/transport/testing/FakeEngineLink.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/SliderCtrl.h"
#include "platform/afx/ui/TreeCtrl.h"

namespace {

CWinApp theApp("ZepAudioSheetTest");
// Texts of the message boxes shown while a hook is set. It is global because the hooks are lambdas
// without captures.
std::vector<std::string> g_boxes;

// Device kinds as the engine link numbers them. They key the device map and appear in the log, so
// "select 4 0 2" is wave output 0 with two channels.
constexpr int kAsio = 0, kWaveIn = 1, kWaveOut = 4, kKsIn = 5, kKsOut = 6;
// Bits of the rate word in a probe's answer; a device offering both lower rates carries 0x4 | 0x20
// = 0x24.
constexpr DWORD k44 = 0x4, k48 = 0x20, k96 = 0x80;

// Devices of each kind with the words a probe answers; what the opener hands over is logged.
class DeviceLink : public zep::transport::testing::FakeEngineLink {
 public:
  struct Device {
    std::string name;
    // The words GetDeviceFormats copies out. Their layout depends on the kind, as Add shows; words
    // that Add does not set stay zero.
    DWORD words[8] = {};
  };
  std::map<int, std::vector<Device>> devices;
  std::vector<std::string> log;
  // Result of each SelectDevice call; a failure code makes opening the devices fail after the
  // probes have succeeded.
  HRESULT selectResult = S_OK;
  // Frames reported for the WDM kind. Zero makes that query fail.
  INT wdmFrames = 512;
  std::vector<std::string> clockSources{"Internal"};
  std::vector<std::string> unusable;  // devices whose probe fails (busy, or no server)

  // A driver host keeps its channel counts in words 0 and 1, the output latency in 3 and the rates
  // in 5. The other kinds keep their rates in word 1 and ignore the channel and latency arguments.
  void Add(int kind, const std::string& name, DWORD rates, DWORD in = 0, DWORD out = 0, DWORD outLatency = 0) {
    Device d;
    d.name = name;
    if (kind == kAsio) {
      d.words[0] = in;
      d.words[1] = out;
      d.words[3] = outLatency;
      d.words[5] = rates;
    } else {
      d.words[1] = rates;
    }
    devices[kind].push_back(d);
  }
  STDMETHODIMP EnumerateDevices(INT kind, INT* count) override {
    *count = static_cast<INT>(devices[kind].size());
    return S_OK;
  }
  // Works in two steps: a call with a null buffer learns the size including the terminator, and a
  // second call fetches the text.
  STDMETHODIMP GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed) override {
    const Device* d = Find(kind, index);
    if (!d) return E_INVALIDARG;
    *needed = static_cast<INT>(d->name.size()) + 1;
    if (buffer) std::snprintf(buffer, static_cast<size_t>(size), "%s", d->name.c_str());
    return S_OK;
  }
  STDMETHODIMP GetDeviceFormats(HWND, INT kind, INT index, INT, void* out) override {
    const Device* d = Find(kind, index);
    if (!d) return E_INVALIDARG;
    if (std::find(unusable.begin(), unusable.end(), d->name) != unusable.end()) return E_FAIL;
    // Seven words for a driver host and four for the other kinds, so the caller's buffer must have
    // room for that many.
    std::memcpy(out, d->words, (kind == kAsio ? 7 : 4) * sizeof(DWORD));
    return S_OK;
  }
  STDMETHODIMP SelectDevice(INT kind, INT index, INT channels) override {
    // The call is logged before the result is returned, so a refused selection shows in the log as
    // well.
    log.push_back("select " + std::to_string(kind) + " " + std::to_string(index) + " " + std::to_string(channels));
    return selectResult;
  }
  STDMETHODIMP SetMode(INT mode, INT) override {
    log.push_back("mode " + std::to_string(mode));
    return S_OK;
  }
  // Answers the queries for frames and clock sources without logging them. What remains is logged
  // as a command, so the expected logs in the tests list changes and not questions.
  STDMETHODIMP DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR b) override {
    if (mode == 2 && command == 0) {
      *reinterpret_cast<INT*>(a) = wdmFrames;
      return wdmFrames ? S_OK : E_FAIL;
    }
    if (mode == 0 && command == 2) return *reinterpret_cast<INT*>(b) = static_cast<INT>(clockSources.size()), S_OK;
    if (mode == 0 && command == 4) return *reinterpret_cast<INT*>(b) = 0, S_OK;
    if (mode == 0 && command == 3) {
      auto* r = reinterpret_cast<ClockSourceNameRequest*>(b);
      // An index outside the list makes at() throw instead of returning a made-up name.
      const std::string& name = clockSources.at(static_cast<size_t>(r->index));
      if (!r->buffer) r->size = static_cast<INT>(name.size()) + 1;
      else std::snprintf(r->buffer, static_cast<size_t>(r->size), "%s", name.c_str());
      return S_OK;
    }
    std::string line = "command " + std::to_string(mode) + " " + std::to_string(command);
    // Channel masks are written in decimal, one entry per mask word, after "in" or "out".
    if (mode == 0 && command == 1) {
      const auto* m = reinterpret_cast<const ActiveChannelMask*>(a);
      for (int i = 0; i < m->inputWords; ++i) line += " in" + std::to_string(m->inputBits[i]);
      for (int i = 0; i < m->outputWords; ++i) line += " out" + std::to_string(m->outputBits[i]);
    } else if (mode != 0) {
      // For the other modes the argument must point to at least two DWORDs; wave output buffers
      // give a line such as "command 1 1 4096 128".
      const auto* r = reinterpret_cast<const DWORD*>(a);
      line += " " + std::to_string(r[0]) + " " + std::to_string(r[1]);
    }
    log.push_back(line);
    return S_OK;
  }

 private:
  const Device* Find(int kind, int index) {
    auto& list = devices[kind];
    // The pointer stays valid until another device of the same kind is added, since that may move
    // the vector's elements.
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
  }
};

// The application with one song; the device opener is the program's own.
class AudioApp final : public SettingsAppStubs {
 public:
  DeviceLink link;
  // Switches for the failure cases: no engine link at all, no active song, and a song that cannot
  // get its audio client back.
  bool withEngine = true, withSong = true, clientMade = true;
  // Bit 0 says that audio is on; TurnAudioOff clears that bit and leaves the others.
  int audioMode = 1;
  AudioSetup setup;
  AppAudioValues values;
  DWORD songRate = 44100;
  int songBitDepth = 1, songMidiOffset = 0, songVstLatency = 0;
  std::vector<int> songDisk;
  std::vector<AudioMixerEntry> mixers;
  std::vector<std::string> log;

  IEngineLink* GetEngineLink() override { return withEngine ? &link : nullptr; }
  bool HasActiveSong() override { return withSong; }
  int GetAudioMode() override { return audioMode; }
  void ToggleAudioMode(int bits) override { audioMode ^= bits; }
  void TurnAudioOff() override { audioMode &= ~1; }
  const AudioSetup& GetAudioSetup() override { return setup; }
  void SetAudioSetup(const AudioSetup& s) override { setup = s; }
  // Runs the real opener against the fake link. Its resulting setup is copied back only after a
  // successful open.
  bool OpenAudioDevices(AudioSetup* s, bool apply) override {
    CAudioDeviceOpener opener(&link, s, nullptr);
    if (!opener.Open(apply ? 1 : 0)) return false;
    *s = opener.Setup();
    return true;
  }
  void RebuildAudioPorts() override { log.push_back("ports"); }
  AppAudioValues GetAudioValues() override { return values; }
  void SetAudioValues(const AppAudioValues& v) override { values = v; }
  std::vector<AudioMixerEntry> GetAudioMixers() override { return mixers; }
  BOOL SongEnableAudioClient(BOOL enable) override {
    // Logged before the outcome is known, so "client made" records the request even when
    // clientMade is false and the call fails.
    log.push_back(enable ? "client made" : "client released");
    return withSong && (!enable || clientMade);
  }
  DWORD SongGetSampleRate() override { return withSong ? songRate : 0; }
  // A zero rate, or no song, is refused and leaves the song's rate unchanged.
  BOOL SongSetSampleRate(DWORD rate) override { return withSong && rate ? (songRate = rate, TRUE) : FALSE; }
  int SongGetBitDepth() override { return songBitDepth; }
  BOOL SongSetBitDepth(int code) override { return songBitDepth = code, TRUE; }
  BOOL SongSetMidiOffset(int offset) override { return songMidiOffset = offset, TRUE; }
  BOOL SongSetVstLatencyCorrection(int on) override { return songVstLatency = on, TRUE; }
  BOOL SongSetDiskSettings(int size, int buffers, int mode) override {
    songDisk = {size, buffers, mode};
    return TRUE;
  }
};

// Runs `script` on each modal window of `Class` as it opens, then presses `button` on it.
template <class Class>
struct Answer {
  std::function<void(Class&)> script;
  int button = IDOK;
  int shown = 0;
  // The listener hears of each modal window that opens or closes. The cast picks out windows of
  // this class, so an Answer for the sheet and one for a dialog opened from it can listen at the
  // same time.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<Answer*>(self);
    auto* w = begin && modal ? dynamic_cast<Class*>(CWnd::FromHandle(modal)) : nullptr;
    if (!w) return;
    ++a->shown;
    if (a->script) a->script(*w);
    // Posted, not sent, so the button is pressed after the script has returned. A script may
    // therefore send OK itself; if that fails and the window stays, this press still closes it
    // with Cancel.
    w->PostMessage(WM_COMMAND, MAKEWPARAM(a->button, BN_CLICKED), 0);
  }
  // The listener keeps a pointer to this object, so it must stay in place until the modal call
  // returns. The destructor takes the listener out again.
  void Listen() { AfxAddModalListener(&OnModal, this); }
  ~Answer() { AfxRemoveModalListener(&OnModal, this); }
};

CString Text(CWnd* w, UINT id) {
  CString t;
  w->GetDlgItemText(static_cast<int>(id), t);
  return t;
}
// The chosen entry of a drop-down list.
std::string Chosen(CWnd* w, UINT id) {
  auto* c = static_cast<CComboBox*>(w->GetDlgItem(static_cast<int>(id)));
  CString t;
  // With nothing selected the result is an empty string, as GetLBText is not called with a
  // negative index.
  if (c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), t);
  return static_cast<LPCTSTR>(t);
}
void Choose(CWnd* page, UINT id, const char* text) {
  auto* c = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
  // SelectString matches the start of an entry, so the text need not be complete. A failed ASSERT
  // leaves just this helper; the calling test goes on.
  ASSERT_GE(c->SelectString(-1, text), 0) << text;
  // Selecting from code sends no notification, so the page would not notice the choice without
  // this message.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->m_hWnd));
}
std::vector<std::string> Items(CTreeCtrl* tree) {
  std::vector<std::string> t;
  for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) t.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(i)));
  return t;
}
void CheckOnly(CTreeCtrl* tree, const std::string& text) {
  for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) {
    // Image 1 stands for a checked pair and 0 for an unchecked one. Setting it directly bypasses
    // the page's click handling, including its rule about the last output pair.
    const int image = text == static_cast<LPCTSTR>(tree->GetItemText(i)) ? 1 : 0;
    tree->SetItemImage(i, image, image);
  }
}

class AudioSheetTest : public ::testing::Test {
 protected:
  // Each kind gets one working device, which becomes index 0. Line In alone offers 96 kHz, so
  // tests can tell a rate common to output and input from one that just the input has.
  void SetUp() override {
    g_boxes.clear();
    AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
    app.link.Add(kWaveOut, "Speakers", k44 | k48);
    app.link.Add(kWaveIn, "Line In", k44 | k48 | k96);
    app.link.Add(kKsOut, "Stream Out", k44 | k48);
    app.link.Add(kKsIn, "Stream In", k44);
    app.link.Add(kAsio, "Host", k44 | k48, 2, 2, 256);
  }
  // Hooks are global; removing this one keeps it from reaching the tests that do not use the
  // fixture.
  void TearDown() override { AfxSetMessageBoxHook(nullptr); }
  // Runs the sheet from `page`; the script answers it with `button`.
  INT_PTR Run(std::function<void(CAudioPropSheet&)> script, int button = IDOK, int page = 0) {
    Answer<CAudioPropSheet> a{std::move(script), button};
    a.Listen();
    const INT_PTR result = RunAudioPropSheet(&app, nullptr, page);
    // Without this check a sheet that never opened would skip the script, and with it the
    // expectations inside.
    EXPECT_EQ(a.shown, 1);
    return result;
  }
  AudioApp app;
};

TEST_F(AudioSheetTest, EachDriverKindShowsItsLatency) {
  struct Row {
    int ioMode;
    const char* rate;
    UINT text;
    const char* latency;
  };
  // Wave devices count whole multiples of 11025 Hz: 48 kHz uses the factor 4 as 44.1 kHz does.
  const Row rows[] = {{1, "44.100 kHz", CAudioDevPropPage::kMmeLatency, "371.5 msec"},
                      {1, "48.000 kHz", CAudioDevPropPage::kMmeLatency, "341.3 msec"},
                      {2, "44.100 kHz", CAudioDevPropPage::kWdmLatency, "11.6 msec"},
                      {0, "44.100 kHz", CAudioDevPropPage::kAsioLatency, "5.8 msec"},
                      {0, "48.000 kHz", CAudioDevPropPage::kAsioLatency, "5.3 msec"}};
  for (const Row& r : rows) {
    // A fresh setup for each row keeps one driver kind's choices from reaching the next.
    app.setup = AudioSetup();
    app.setup.ioMode = r.ioMode;
    CString shown;
    Run([&](CAudioPropSheet& s) {
      Choose(&s.m_device, CAudioDevPropPage::kRate, r.rate);
      // Copied inside the script, because the controls no longer exist once Run returns. The wave
      // rows come from 4096 x 4 = 16384 samples: 371.5 msec at 44.1 kHz and 341.3 at 48 kHz. The
      // others are 512 and 256 frames over the rate, as 256 / 44100 = 5.8 msec.
      shown = Text(&s.m_device, r.text);
    }, IDCANCEL);
    EXPECT_EQ(std::string(shown), r.latency) << r.ioMode << " " << r.rate;
  }
  EXPECT_TRUE(g_boxes.empty());
}

// The driver kinds carry the names of this system's sound servers and devices; a driver or
// device that cannot be used says why on the page, and the line stays while the page goes back
// to one that works.
TEST_F(AudioSheetTest, DriverKindsAreNamedAndAnUnusableOneSaysWhyOnThePage) {
  // Added after the fixture's devices, so "Host" and "Speakers" stay first in their lists and are
  // there for the page to go back to.
  app.link.Add(kAsio, kJackDriverName, k48, 2, 2, 256);
  app.link.Add(kWaveOut, "Busy Out", k44);
  app.link.unusable = {kJackDriverName, "Busy Out"};
  const std::string noServer = std::string(kJackDriverName) + " cannot be used: no JACK server answers.";
  const std::string busy = "Busy Out cannot be used: the device is missing or another program holds it.";
  struct Row {
    const char* what;
    int ioMode;
    const char* device;  // the stored driver host's driver
    std::function<void(CWnd*)> act;
    const char* problem;
  };
  const Row rows[] = {
      {"the stored JACK driver without its server", 0, kJackDriverName, [](CWnd*) {}, noServer.c_str()},
      {"the JACK driver chosen", 0, "Host", [](CWnd* p) { Choose(p, CAudioDevPropPage::kAsioList, kJackDriverName); },
       noServer.c_str()},
      {"a busy wave output chosen", 1, "", [](CWnd* p) { Choose(p, CAudioDevPropPage::kMmeOut, "Busy Out"); }, busy.c_str()},
      {"devices that work", 1, "", [](CWnd* p) { Choose(p, CAudioDevPropPage::kMmeOut, "Speakers"); }, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    app.setup = AudioSetup();
    app.setup.ioMode = r.ioMode;
    app.setup.asioDevice = r.device;
    std::vector<std::string> labels;
    CString problem;
    std::string driver, output;
    // The row acts first and the page is read afterwards, so driver and output show where the page
    // ended up, not what was asked for.
    Run([&](CAudioPropSheet& s) {
      for (UINT id : {CAudioDevPropPage::kMme, CAudioDevPropPage::kWdm, CAudioDevPropPage::kAsio})
        labels.emplace_back(static_cast<LPCTSTR>(Text(&s.m_device, id)));
      r.act(&s.m_device);
      problem = Text(&s.m_device, CAudioDevPropPage::kProblem);
      driver = Chosen(&s.m_device, CAudioDevPropPage::kAsioList);
      output = Chosen(&s.m_device, CAudioDevPropPage::kMmeOut);
    }, IDCANCEL);
    EXPECT_EQ(labels, (std::vector<std::string>{"ALSA", "ALSA (hw)", "JACK"}));
    EXPECT_EQ(std::string(problem), r.problem);
    EXPECT_EQ(driver, "Host") << "back to the driver that works";
    EXPECT_EQ(output, "Speakers");
  }
}

TEST_F(AudioSheetTest, RatesOfTheOutputAndInputTogetherAndTheHighestWhenTheOwnIsMissing) {
  // No output offers 96 kHz, so the stored rate cannot be in the list, and the highest common one,
  // 48 kHz, has to be selected.
  app.values.sampleRate = 96000;
  std::vector<std::string> rates;
  Run([&](CAudioPropSheet& s) {
    auto* list = static_cast<CComboBox*>(s.m_device.GetDlgItem(CAudioDevPropPage::kRate));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetLBText(i, t);
      rates.emplace_back(static_cast<LPCTSTR>(t));
    }
    // The selected rate is appended to the listed ones, which is why 48 kHz appears twice in the
    // expectation.
    rates.push_back(Chosen(&s.m_device, CAudioDevPropPage::kRate));
  }, IDCANCEL);
  EXPECT_EQ(rates, (std::vector<std::string>{"44.100 kHz", "48.000 kHz", "48.000 kHz"}));
}

TEST_F(AudioSheetTest, ChannelPairsOfADriverHostGiveTheMasks) {
  app.link.devices[kAsio].clear();
  // Three inputs leave the second pair incomplete, yet it is still listed as 3/4. Thirty-two
  // outputs make 16 pairs and fill one mask word to its top bit.
  app.link.Add(kAsio, "Wide", k44, 3, 32, 128);
  app.setup.ioMode = 0;
  std::vector<std::string> ins, outs;
  ASSERT_EQ(Run([&](CAudioPropSheet& s) {
    auto* in = static_cast<CTreeCtrl*>(s.m_device.GetDlgItem(CAudioDevPropPage::kInChannels));
    auto* out = static_cast<CTreeCtrl*>(s.m_device.GetDlgItem(CAudioDevPropPage::kOutChannels));
    ins = Items(in);
    outs = Items(out);
    CheckOnly(in, "3/4");
    CheckOnly(out, "31/32");
  }), IDOK);
  EXPECT_EQ(ins, (std::vector<std::string>{"1/2", "3/4"}));
  ASSERT_EQ(outs.size(), 16u);
  EXPECT_EQ(outs.back(), "31/32");
  // Pair 3/4 of three channels sets bits 2 and 3; pair 31/32 bits 30 and 31 of the one word.
  EXPECT_NE(std::find(app.link.log.begin(), app.link.log.end(), "command 0 1 in12 out3221225472"), app.link.log.end());
  EXPECT_EQ(app.setup.inMask[0], 0xCu);
  EXPECT_EQ(app.setup.outMask[0], 0xC0000000u);
}

TEST_F(AudioSheetTest, TheLastCheckedOutputPairStays) {
  // Host has two outputs and so a single pair; unchecking it would leave no output at all.
  app.setup.ioMode = 0;
  int image = -1, selected = -1;
  Run([&](CAudioPropSheet& s) {
    auto* out = static_cast<CTreeCtrl*>(s.m_device.GetDlgItem(CAudioDevPropPage::kOutChannels));
    HTREEITEM item = out->GetRootItem();
    ASSERT_NE(item, nullptr);
    // NM_CLICK carries no position, so the real cursor is placed over the first item before the
    // notification is sent.
    CPoint at(6, 6);
    out->ClientToScreen(&at);
    SetCursorPos(at.x, at.y);
    NMHDR nm{out->m_hWnd, CAudioDevPropPage::kOutChannels, NM_CLICK};
    s.m_device.SendMessage(WM_NOTIFY, CAudioDevPropPage::kOutChannels, reinterpret_cast<LPARAM>(&nm));
    out->GetItemImage(item, image, selected);
  }, IDCANCEL);
  EXPECT_EQ(image, 1);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"This application requires at least one output channel"});
}

TEST_F(AudioSheetTest, AFailedOkGivesBackTheRateAndBitDepthAndKeepsTheDevices) {
  app.setup.ioMode = 0;
  // The probes still succeed, so the page offers its choices as usual and the failure comes when
  // OK selects the device.
  app.link.selectResult = E_FAIL;
  int songBitsWhileOpen = 0;
  std::vector<std::string> boxesAtCancel;
  Answer<CAudioPropSheet> a;
  a.button = IDCANCEL;
  a.script = [&](CAudioPropSheet& s) {
    Choose(&s.m_device, CAudioDevPropPage::kRate, "48.000 kHz");
    Choose(&s.m_device, CAudioDevPropPage::kBitDepth, "24");
    songBitsWhileOpen = app.songBitDepth;
    // Sent, so OK has run to its end, failure included, before the next statement. The Cancel that
    // Answer posts then closes the sheet.
    s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Copied here so that a box shown during Cancel could not be mistaken for one from OK.
    boxesAtCancel = g_boxes;
  };
  a.Listen();
  EXPECT_EQ(RunAudioPropSheet(&app, nullptr, 0), IDCANCEL) << "the sheet stayed open";
  EXPECT_EQ(songBitsWhileOpen, 2) << "the song takes the bit depth as it is chosen";
  EXPECT_EQ(boxesAtCancel, std::vector<std::string>{"Setting Error"});
  EXPECT_EQ(app.songRate, 44100u);
  EXPECT_EQ(app.songBitDepth, 1);
  EXPECT_EQ(app.values.sampleRate, 44100);
  EXPECT_EQ(app.setup.asioDevice, "Host");
  // The application's audio ports are rebuilt after a successful OK; a failed one must not get
  // that far.
  EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "ports"), 0);
  EXPECT_EQ(app.log.back(), "client made") << "the page gives the song its client back";
}

TEST_F(AudioSheetTest, OkHandsTheChoiceToEngineApplicationAndSong) {
  app.setup.ioMode = 1;
  app.audioMode = 1;
  ASSERT_EQ(Run([&](CAudioPropSheet& s) {
    Choose(&s.m_device, CAudioDevPropPage::kRate, "48.000 kHz");
    // The field's unit is 10000 times the stored one: -25 becomes -250000 in both the
    // application's values and the song.
    s.m_device.SetDlgItemText(CAudioDevPropPage::kMidiOffset, "-25");
    s.m_device.CheckDlgButton(CAudioDevPropPage::kVstLatency, 0);
  }), IDOK);
  EXPECT_EQ(app.songRate, 48000u);
  EXPECT_EQ(app.values.sampleRate, 48000);
  EXPECT_EQ(app.values.midiOffset, -250000);
  EXPECT_EQ(app.songMidiOffset, -250000);
  EXPECT_EQ(app.values.vstLatencyCorrection, 0);
  EXPECT_EQ(app.setup.mmeOutDevice, "Speakers");
  EXPECT_EQ(app.setup.mmeInDevice, "Line In");
  // The order counts: output, then input, then the buffer sizes, and the mode last.
  EXPECT_EQ(app.link.log, (std::vector<std::string>{"select 4 0 2", "select 1 0 2", "command 1 1 4096 128", "mode 1"}));
  // The song lets go of its client before the devices change and gets it back once the ports are
  // rebuilt.
  EXPECT_EQ(app.log, (std::vector<std::string>{"client released", "ports", "client made"}));
  EXPECT_EQ(app.audioMode & 1, 1);
}

TEST_F(AudioSheetTest, FailuresOfOk) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* offset;
    std::vector<std::string> boxes;
  };
  const Row rows[] = {
      {"offset outside -1000..1000", [] {}, "1001", {"Please enter an integer between -1000 and 1000.", "Setting Error"}},
      {"no engine: no rate to choose", [this] { app.withEngine = false; }, "0", {"Setting Error"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The second row takes the engine away, so each row starts by restoring it.
    app.withEngine = true;
    g_boxes.clear();
    r.arrange();
    Answer<CAudioPropSheet> a;
    a.button = IDCANCEL;
    a.script = [&](CAudioPropSheet& s) {
      s.m_device.SetDlgItemText(CAudioDevPropPage::kMidiOffset, r.offset);
      s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    a.Listen();
    EXPECT_EQ(RunAudioPropSheet(&app, nullptr, 0), IDCANCEL);
    // A bad offset gives two boxes, the range message from the field and then the sheet's general
    // error; a missing engine gives just the latter.
    EXPECT_EQ(g_boxes, r.boxes);
    EXPECT_EQ(app.values.midiOffset, 0);
  }
}

TEST_F(AudioSheetTest, AClientThatCannotBeMadeAgainSwitchesAudioOff) {
  // Opening the devices works here; it is the song's request for its client that fails. The sheet
  // stays open, so the posted Cancel supplies the result, and audio is left off.
  app.clientMade = false;
  Answer<CAudioPropSheet> a;
  a.button = IDCANCEL;
  a.script = [&](CAudioPropSheet& s) { s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); };
  a.Listen();
  EXPECT_EQ(RunAudioPropSheet(&app, nullptr, 0), IDCANCEL);
  EXPECT_EQ(app.audioMode & 1, 0);
  EXPECT_TRUE(g_boxes.empty()) << "no message of its own";
}

TEST_F(AudioSheetTest, DetailSetsTheWaveBuffers) {
  app.setup.ioMode = 1;
  Answer<CBufferDetailDlg> detail;
  CString base;
  detail.script = [&](CBufferDetailDlg& d) {
    base = Text(&d, CBufferDetailDlg::kBaseText);
    EXPECT_EQ(d.m_buffers, 32) << "the track bar's position: 4096 / 128 + 1 within 2 to 32";
    // Four buffers of 2 x 128 = 256 samples: one is the page size, and the other three give the 3
    // x 256 = 768 samples ahead that the setup is expected to hold.
    d.SetDlgItemText(CBufferDetailDlg::kBuffers, "4");
    d.SetDlgItemText(CBufferDetailDlg::kSize, "2");
  };
  detail.Listen();
  int position = 0;
  ASSERT_EQ(Run([&](CAudioPropSheet& s) {
    // The click is sent, and the call returns after the detail dialog has closed, so the track bar
    // already shows the new count when it is read.
    s.m_device.SendMessage(WM_COMMAND, MAKEWPARAM(CAudioDevPropPage::kMmeDetail, BN_CLICKED), 0);
    position = static_cast<CSliderCtrl*>(s.m_device.GetDlgItem(CAudioDevPropPage::kMmeBuffers))->GetPos();
  }), IDOK);
  EXPECT_EQ(detail.shown, 1);
  EXPECT_EQ(std::string(base), "512 Sample x") << "four times 128 samples at 44.1 kHz";
  EXPECT_EQ(position, 4);
  EXPECT_EQ(app.setup.mmeSamplePerPage, 256);
  EXPECT_EQ(app.setup.mmePreOutSample, 768);
  EXPECT_NE(std::find(app.link.log.begin(), app.link.log.end(), "command 1 1 768 256"), app.link.log.end());
}

TEST(BufferDetail, DurationsOfABufferAndOfTheLatency) {
  struct Row {
    int buffers, size, base, rate;
    const char* buffer;
    const char* latency;
  };
  // A buffer lasts size x base / rate, and the latency counts one buffer less than there are. For
  // 32 buffers of 8 x 512 = 4096 samples that is 92.9 msec each and 31 x 4096 / 44100 = 2879.3
  // msec. A rate of zero gives empty labels.
  const Row rows[] = {{2, 1, 512, 44100, "11.6 msec", "11.6 msec"},
                      {32, 8, 512, 44100, "92.9 msec", "2879.3 msec"},
                      {4, 2, 512, 0, "", ""}};
  for (const Row& r : rows) {
    Answer<CBufferDetailDlg> a;
    CString buffer, latency;
    a.script = [&](CBufferDetailDlg& d) {
      buffer = Text(&d, CBufferDetailDlg::kBufferTime);
      latency = Text(&d, CBufferDetailDlg::kLatency);
    };
    a.Listen();
    CBufferDetailDlg dlg;
    dlg.m_buffers = r.buffers;
    dlg.m_size = r.size;
    dlg.m_base = r.base;
    dlg.m_rate = r.rate;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(buffer), r.buffer) << r.buffers << " x " << r.size;
    EXPECT_EQ(std::string(latency), r.latency) << r.buffers << " x " << r.size;
  }
}

TEST(BufferDetail, ValuesOutsideTheirRangeAreNotTaken) {
  std::vector<std::string> boxes;
  // This test runs without the fixture, so it sets the message box hook itself and takes it out at
  // the end.
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
    g_boxes.emplace_back(text);
    return IDOK;
  });
  g_boxes.clear();
  Answer<CBufferDetailDlg> a;
  a.button = IDCANCEL;
  CString latency;
  a.script = [&](CBufferDetailDlg& d) {
    // 40 is above the limit of 32. The label is read straight after typing and still shows (2 - 1)
    // x 512 / 44100 = 11.6 msec, from the values set before the dialog opened.
    d.SetDlgItemText(CBufferDetailDlg::kBuffers, "40");
    latency = Text(&d, CBufferDetailDlg::kLatency);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  a.Listen();
  CBufferDetailDlg dlg;
  dlg.m_buffers = 2;
  dlg.m_size = 1;
  dlg.m_base = 512;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "OK refused";
  EXPECT_EQ(std::string(latency), "11.6 msec") << "the labels stay";
  EXPECT_FALSE(g_boxes.empty());
  AfxSetMessageBoxHook(nullptr);
}

TEST(AudioDevicePage, ValidSampleRate) {
  // A rate on the page's list passes unchanged. Others become 44100 instead of the nearest rate,
  // which is why -48000 ends there too.
  const std::pair<int, int> rows[] = {{11025, 11025}, {88200, 88200}, {64000, 64000}, {96000, 96000},
                                      {44000, 44100}, {0, 44100}, {-48000, 44100}};
  for (auto [rate, expected] : rows) EXPECT_EQ(CAudioDevPropPage::ValidSampleRate(rate), expected) << rate;
}

TEST_F(AudioSheetTest, OthersPageOnItsOwnLeavesTheDevicesAlone) {
  app.values.diskSample = 65536;
  app.values.diskBuffers = 2;
  // A class id that no registered mixer has: the list shows no selection, and applying the page
  // must leave this value alone.
  app.values.defaultMixer = "{GONE}";
  app.mixers = {{7, "{A}", "Mixer A"}, {9, "{B}", "Mixer B"}};
  // Starts at -2 so that the expected -1 can only come from the list itself.
  int sizes = 0, mixerSelection = -2;
  std::string size;
  ASSERT_EQ(Run([&](CAudioPropSheet& s) {
    EXPECT_EQ(s.GetActiveIndex(), CAudioPropSheet::kOthers);
    auto* list = static_cast<CComboBox*>(s.m_others.GetDlgItem(CMixerSelectPropPage::kBufferSize));
    sizes = list->GetCount();
    size = Chosen(&s.m_others, CMixerSelectPropPage::kBufferSize);
    mixerSelection = static_cast<CListBox*>(s.m_others.GetDlgItem(CMixerSelectPropPage::kMixers))->GetCurSel();
    s.m_others.SetDlgItemText(CMixerSelectPropPage::kBuffers, "8");
  }, IDOK, 1), IDOK);
  // (65536 - 8192) / 4096 + 1 = 15 entries, the stored 65536 being the last.
  EXPECT_EQ(sizes, 15) << "8k to 64k in steps of 4k";
  EXPECT_EQ(size, "64k");
  EXPECT_EQ(mixerSelection, -1) << "a mixer no longer registered";
  EXPECT_EQ(app.values.defaultMixer, "{GONE}");
  EXPECT_EQ(app.songDisk, (std::vector<int>{65536, 8, 0}));
  EXPECT_EQ(app.values.diskBuffers, 8);
  EXPECT_TRUE(app.link.log.empty()) << "the device page was never shown";
}

TEST_F(AudioSheetTest, OthersPageFolderMixerAndNoSong) {
  struct Row {
    const char* name;
    bool song;
    const char* folder;
    int mixer;
    std::vector<std::string> boxes;
    const char* keptFolder;
    const char* keptMixer;
  };
  const Row rows[] = {
      {"letter case only", true, "/usr/LIB/vst", 1, {"The new VST Plug-in folder setting will take effect after the application is restarted."},
       "/usr/LIB/vst", "{B}"},
      {"same folder", true, "/usr/lib/vst", 0, {}, "/usr/lib/vst", "{A}"},
      {"no song", false, "/elsewhere", 0, {}, "/usr/lib/vst", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_boxes.clear();
    app.withSong = r.song;
    // Fresh values for each row, so a folder or mixer kept by the row before cannot satisfy this
    // one.
    app.values = AppAudioValues();
    app.values.vstFolder = "/usr/lib/vst";
    app.mixers = {{7, "{A}", "Mixer A"}, {9, "{B}", "Mixer B"}};
    ASSERT_EQ(Run([&](CAudioPropSheet& s) {
      s.m_others.SetDlgItemText(CMixerSelectPropPage::kFolder, r.folder);
      static_cast<CListBox*>(s.m_others.GetDlgItem(CMixerSelectPropPage::kMixers))->SetCurSel(r.mixer);
    }, IDOK, 1), IDOK);
    EXPECT_EQ(g_boxes, r.boxes);
    EXPECT_EQ(app.values.vstFolder, r.keptFolder);
    // List index 1 carries id 9, which leads back to the class id "{B}"; the class id is what gets
    // stored, not the index or the name.
    EXPECT_EQ(app.values.defaultMixer, r.keptMixer);
  }
}

}  // namespace
