// The audio mixer as the program hosts it: registered by its module, chosen as the song's
// mixer, told the audio format, started, its channels joined and read back, and its mix of a
// buffer against the program's stand-in mixer given the same buffer.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "interfaces/MPGuids.h"
#include "interfaces/MixerData.h"
#include "main/host/vst/tests/FixtureLoader.h"
#include "interfaces/PlugScan.h"
#include "main/host/PluginManager.h"
#include "main/host/StandInMixer.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/transport/DocTransport.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "main/transport/testing/FakeEngineLink.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/ToolBar.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "platform/com/Persist.h"
#include "platform/win32/CodePage.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Registry.h"
#include "plugins/waveblend/tests/HostedModule.h"
#include "plugins/waveblend/tests/HostedPage.h"
#include "testing/DesktopOpener.h"
#include "testing/ToolCheck.h"

namespace {

using waveblendtest::BinDir;
using waveblendtest::BoxHook;
using waveblendtest::ModuleBoxes;
using waveblendtest::RecordModuleBoxes;

using waveblendtest::App;

// The "Stereo Pair Control" dialog answered as a test asks (by default: L settings take
// priority, not kept), and counted.
struct PairAnswer {
  UINT button = 10014;  // a radio of the dialog, or IDCANCEL
  bool always = false;
  int shown = 0;
};
PairAnswer g_pair;
void AnswerPairDialog(void*, HWND modal, BOOL begin) {
  CWnd* dialog = begin && modal ? CWnd::FromHandle(modal) : nullptr;
  if (!dialog || !dialog->GetDlgItem(10013)) return;
  ++g_pair.shown;
  if (g_pair.button == IDCANCEL) {
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  dialog->CheckRadioButton(10014, 10016, static_cast<int>(g_pair.button));
  dialog->CheckDlgButton(10013, g_pair.always ? BST_CHECKED : BST_UNCHECKED);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

// The Audio Mixer Setting dialog answered as a test asks (by default: the straight knob
// operation, everything else kept).
struct SettingAnswer {
  UINT knob = 27004;               // 27003 "Rotate mouse", 27004 straight
  const char* channels = nullptr;  // typed into the channel count (null: kept)
};
SettingAnswer g_setting;
void AnswerSettingDialog(void*, HWND modal, BOOL begin) {
  CWnd* dialog = begin && modal ? CWnd::FromHandle(modal) : nullptr;
  if (!dialog || !dialog->GetDlgItem(27004)) return;
  dialog->CheckRadioButton(27003, 27004, static_cast<int>(g_setting.knob));
  if (g_setting.channels) dialog->SetDlgItemText(27007, g_setting.channels);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

// A box nobody answers would hold the test for ever: one the test does not look for (a plug-in
// the mixer's scan could not open, say) is printed and answered OK.
int ReportBox(const char* text, const char*, UINT) {
  std::fprintf(stderr, "message box: %s\n", text ? text : "");
  return IDOK;
}

// Runs the message loop until `done` or about `ms` milliseconds have passed; what `done` says then.
template <typename Done>
bool Pump(Done done, int ms = 30000) {
  MSG msg{};
  for (int i = 0; i < ms && !done(); ++i) {
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    Sleep(1);
  }
  return done();
}

// The AUX/BUS window while it is shown, else null.
HWND AuxBusWindow() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND w, LPARAM out) -> BOOL {
        char title[32] = {};
        ::GetWindowText(w, title, sizeof title);
        if (std::string(title) == "AUX/BUS" && ::IsWindowVisible(w)) *reinterpret_cast<HWND*>(out) = w;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

using waveblendtest::Click;
using waveblendtest::Drag;
using waveblendtest::ShownPage;

class HostedMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pair = {};
    g_setting = {};
    AfxSetMessageBoxHook(ReportBox);
    AfxAddModalListener(AnswerPairDialog, nullptr);
    std::string why;
    ASSERT_TRUE(m_hosted.Open(&why)) << why;
    m_before = GetSongApp();
    SetSongApp(&m_app);
  }
  void TearDown() override {
    AfxRemoveModalListener(AnswerPairDialog, nullptr);
    AfxSetMessageBoxHook(nullptr);
    SetSongApp(m_before);
    m_hosted.Close();
  }
  // One buffer: CH1 a mono level, CH3 and CH4 (joined) a left and a right level.
  struct Mix {
    std::vector<float> out[2], capture[2];
  };
  static Mix Play(IMPMixerClient* mixer, float mono, float left, float right) {
    constexpr UINT n = 256;
    std::vector<float> ch[4] = {std::vector<float>(n, mono), std::vector<float>(n, 0.0f), std::vector<float>(n, left),
                                std::vector<float>(n, right)};
    MixerChannelBuffer chans[4];
    for (int c = 0; c < 4; ++c) chans[c] = {0, ch[c].data(), 0};
    Mix m;
    for (int s = 0; s < 2; ++s) {
      m.out[s].assign(n, 9.0f);
      m.capture[s].assign(n, 9.0f);
    }
    float* outs[2] = {m.out[0].data(), m.out[1].data()};
    AudioMixRecord rec{0, 0, 0, 0, n, nullptr, 2, outs, 4, chans, 0, nullptr, m.capture[0].data(), m.capture[1].data()};
    EXPECT_EQ(mixer->MixRecord(&rec), S_OK);
    return m;
  }

  static IMPMixerClient* SaveAndReopen(IMPMixerClient* mixer, CBrevanoDoc& reopened) {
    return waveblendtest::SaveAndReopen(mixer, reopened);
  }

  // The song's mixer linked as the song links it: found, told the format, started.
  static IMPMixerClient* Link(CBrevanoDoc& doc) { return waveblendtest::LinkSongMixer(doc); }

  // The instrument entry of the song's scanner added to the mixer's rack, as the song asks for it.
  static bool AddInstrument(CBrevanoDoc& doc, DWORD entry) {
    IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
    const DWORD add[2] = {0, entry};
    return data && data->SetMixerData(&MIXERDATA_SOFTSYNTH, 0, 0, sizeof add, add) == S_OK;
  }

  // A private home with one VST folder the test fills, scanned by the program's scanner module;
  // HOME points there while it lives (what a plug-in writes stays in it).
  class VstHome {
   public:
    VstHome() {
      char dir[] = "/tmp/zephostedvstXXXXXX";
      if (!mkdtemp(dir)) return;
      m_dir = dir;
      m_home = std::getenv("HOME") ? std::getenv("HOME") : "";
      setenv("HOME", dir, 1);
      std::system(("mkdir -p " + Folder() + " " + m_dir + "/.local/share").c_str());
    }
    ~VstHome() {
      if (m_scan) m_scan->Release();
      if (m_dir.empty()) return;
      setenv("HOME", m_home.c_str(), 1);
      std::system(("rm -rf " + m_dir).c_str());
    }
    std::string Folder() const { return m_dir + "/vst"; }
    const std::string& Module() const { return m_module; }
    bool Link(const std::string& plugin) {
      m_module = Folder() + "/" + plugin.substr(plugin.rfind('/') + 1);
      return !m_dir.empty() && std::system(("ln -s " + plugin + " " + m_module).c_str()) == 0;
    }
    // A copy of the module with the shape a scanner's probe of it takes.
    bool Copy(const std::string& plugin, const std::string& shape) {
      m_module = Folder() + "/instrument.so";
      if (m_dir.empty() || std::system(("cp " + plugin + " " + m_module).c_str()) != 0) return false;
      std::ofstream(Folder() + "/instrument.shape") << shape;
      return true;
    }
    IPlugScan* Scan() {
      void* scanModule = dlopen((BinDir() + "/PlugScan.so").c_str(), RTLD_NOW);
      auto reg = scanModule ? reinterpret_cast<HRESULT (*)()>(dlsym(scanModule, "DllRegisterServer")) : nullptr;
      if (!reg || reg() != S_OK) return nullptr;
      if (CoCreateInstance(CLSID_PlugScan, nullptr, CLSCTX_INPROC_SERVER, IID_IPlugScan, reinterpret_cast<void**>(&m_scan)) != S_OK)
        return nullptr;
      const std::string folder = Folder();
      const std::u16string wide(folder.begin(), folder.end());
      if (m_scan->AddVstFolder(reinterpret_cast<LPCWSTR>(wide.c_str()), 0) != S_OK) return nullptr;
      m_scan->Scan();
      return m_scan;
    }

   private:
    std::string m_dir, m_home, m_module;
    IPlugScan* m_scan = nullptr;
  };

  // The fixture plug-in shaped as a two-output instrument in `home`, scanned and given to the
  // program's scanner, so that a song's rack loads it; `ask` calls the host as the loaded plug-in.
  struct FixtureInstrument {
    // `pins` as the fixture answers its output pins (8: every output a stereo pin).
    bool Install(VstHome& home, App& app, int delay = 0, int pins = 0) {
      const std::string fixture = BinDir() + "/vstfixtures/zep_vst_fixture.so";
      if (!home.Copy(fixture, "inputs=0 outputs=2 flags=" + std::to_string(zep::vst::effFlagsCanReplacing | zep::vst::effFlagsIsSynth)))
        return false;
      // The copy the engine loads is the one opened here, shaped as an instrument before it loads.
      module = dlopen(home.Module().c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) return false;
      auto configure = reinterpret_cast<void (*)(const zep::vst::fixture::Config*)>(dlsym(module, "ZepFixtureConfigure"));
      ask = reinterpret_cast<intptr_t (*)(int32_t, int32_t, intptr_t, void*)>(dlsym(module, "ZepFixtureAskHost"));
      log = reinterpret_cast<zep::vst::fixture::Log* (*)()>(dlsym(module, "ZepFixtureLog"));
      if (!configure || !ask || !log) return false;
      zep::vst::fixture::Config shape = zep::vsthost::test::DefaultConfig();
      shape.numInputs = 0;
      shape.flags |= zep::vst::effFlagsIsSynth;
      shape.initialDelay = delay;
      shape.pins = pins;
      configure(&shape);
      IPlugScan* scan = home.Scan();
      if (!scan) return false;
      m_app = &app;
      app.m_scan = scan;
      app.AddPorts(1, 2);
      return true;
    }
    ~FixtureInstrument() {
      if (m_app) m_app->m_scan = nullptr;
      if (module) dlclose(module);
    }
    void* module = nullptr;
    intptr_t (*ask)(int32_t, int32_t, intptr_t, void*) = nullptr;
    // What the loaded plug-in was asked, in order.
    zep::vst::fixture::Log* (*log)() = nullptr;
    App* m_app = nullptr;
  };

  // The fixture instrument installed in a home of its own, and the song's mixer linked with it in
  // its rack.
  IMPMixerClient* LinkWithInstrument(VstHome& home, FixtureInstrument& instrument, CBrevanoDoc& doc) {
    if (!instrument.Install(home, m_app)) return nullptr;
    IMPMixerClient* mixer = Link(doc);
    return mixer && AddInstrument(doc, 0) ? mixer : nullptr;
  }

  waveblendtest::HostedModule m_hosted;
  App m_app;
  ISongApp* m_before = nullptr;
};

}  // namespace

TEST_F(HostedMixer, IsTheSongsMixerAndMixesAsTheStandInDoes) {
  CBrevanoDoc doc;
  ASSERT_TRUE(doc.FindMixer());
  IMPMixerClient* mixer = doc.GetMixerClient();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(dynamic_cast<zep::host::StandInMixer*>(mixer), nullptr) << "the plug-in, not the stand-in";
  EXPECT_EQ(mixer, doc.GetMasterPluginManager()->GetMixerClient());
  ASSERT_TRUE(doc.SendMixerHostInfo());
  ASSERT_EQ(mixer->Start(), S_OK);

  MixerChannelSummary info{};
  ASSERT_EQ(mixer->GetChannelSummary(&info), S_OK);
  EXPECT_EQ(info.count, 8u);
  ASSERT_NE(info.block, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(info.block)), u"Audio Mixer");
  CoTaskMemFree(info.block);

  // CH3 and CH4 joined, as the song's stereo audio tracks ask.
  const DWORD join[2] = {1, 4};
  ASSERT_EQ(mixer->SetChannel(2, MIXER_SET_JOIN, join), S_OK);
  MixerChannelRecord r{};
  for (int c : {2, 3}) {
    ASSERT_EQ(mixer->GetChannel(c, &r), S_OK);
    EXPECT_EQ(r.words[3], 1u) << c;
  }
  ASSERT_EQ(mixer->GetChannel(0, &r), S_OK);
  EXPECT_EQ(r.words[3], 0u);
  EXPECT_EQ(mixer->GetChannel(-1, &r), E_INVALIDARG) << "compared unsigned";
  EXPECT_EQ(mixer->GetChannel(8, &r), E_INVALIDARG);
  ASSERT_TRUE(doc.ReadMixerChannels());

  zep::host::StandInMixer standIn;
  ASSERT_EQ(standIn.SetChannel(2, MIXER_SET_JOIN, join), S_OK);
  const Mix hosted = Play(mixer, 0.5f, 0.3f, -0.2f);
  const Mix stand = Play(&standIn, 0.5f, 0.3f, -0.2f);
  for (int s = 0; s < 2; ++s) {
    EXPECT_FLOAT_EQ(hosted.out[s][100], stand.out[s][100]) << s;
    EXPECT_FLOAT_EQ(hosted.capture[s][100], stand.capture[s][100]) << s;
  }
  EXPECT_FLOAT_EQ(hosted.out[0][100], 0.8f);
  EXPECT_FLOAT_EQ(hosted.out[1][100], 0.3f);

  // The channel delays of the host's latency question, and the streaming calls.
  DWORD delay = 7;
  IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetMixerData(&MIXERDATA_LATENCY, 0, 0, 4, &delay), S_OK);
  EXPECT_EQ(delay, 0u);
  EXPECT_EQ(data->GetMixerData(&MIXERDATA_LATENCY, 0, 0, 16, &delay), E_FAIL) << "a wrong size";
  EXPECT_EQ(data->GetMixerData(&MIXERDATA_LATENCY, 99, 0, 4, &delay), E_INVALIDARG);
  EXPECT_EQ(mixer->BeginStreaming(), S_OK);
  EXPECT_EQ(mixer->ResetMixer(), S_OK);

  // The song keeps the mixer: its state saved as the host saves plug-in states, and read by the
  // mixer of the song opened again.
  IPersistStream* persist = nullptr;
  ASSERT_EQ(mixer->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  IStream* state = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &state), S_OK);
  ASSERT_EQ(persist->Save(state, TRUE), S_OK);
  persist->Release();
  CBrevanoDoc reopened;
  ASSERT_TRUE(reopened.FindMixer());
  IMPMixerClient* again = reopened.GetMixerClient();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, mixer);
  ASSERT_EQ(again->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  LARGE_INTEGER zero{};
  state->Seek(zero, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(persist->Load(state), S_OK);
  persist->Release();
  state->Release();
  ASSERT_EQ(again->Start(), S_OK);
  for (int c : {2, 3}) {
    ASSERT_EQ(again->GetChannel(c, &r), S_OK);
    EXPECT_EQ(r.words[3], 1u) << c << " joined again";
  }
  ASSERT_EQ(again->GetChannel(0, &r), S_OK);
  EXPECT_EQ(r.words[3], 0u);
}

// A new song's mixer has eight channels; a song saved with another count (the Setting dialog's,
// up to its limit) opens with that count: in the channel records the song reads and as the CH
// strips of the page.
TEST_F(HostedMixer, ANewSongHasEightChannelsAndASavedSongTheCountItWasSavedWith) {
  const struct {
    const char* typed;  // the Setting dialog's channel count before the save (null: a new song's)
    unsigned channels;
  } kCases[] = {{nullptr, 8}, {"16", 16}, {"4", 4}, {"128", 128}};
  const auto hasChannels = [](IMPMixerClient* mixer, CBrevanoDoc& doc, unsigned n) {
    MixerChannelSummary info{};
    EXPECT_EQ(mixer->GetChannelSummary(&info), S_OK);
    CoTaskMemFree(info.block);
    EXPECT_EQ(info.count, n);
    MixerChannelRecord r{};
    EXPECT_EQ(mixer->GetChannel(static_cast<int>(n) - 1, &r), S_OK);
    EXPECT_EQ(mixer->GetChannel(static_cast<int>(n), &r), E_INVALIDARG);
    ASSERT_TRUE(doc.ReadMixerChannels());
    EXPECT_TRUE(doc.GetMixerChannel(1, n - 1, &r)) << "the song's records";
    EXPECT_FALSE(doc.GetMixerChannel(1, n, &r)) << "the song's records";
  };
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  ASSERT_NE(valueOf, nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed ? c.typed : "a new song");
    CBrevanoDoc doc, reopened;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    if (c.typed) {
      ShownPage shown;
      ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
      g_setting = {27004, c.typed};
      AfxAddModalListener(AnswerSettingDialog, nullptr);
      ::SendMessage(shown.page, WM_COMMAND, 27225, 0);
      AfxRemoveModalListener(AnswerSettingDialog, nullptr);
    }
    hasChannels(mixer, doc, c.channels);
    IMPMixerClient* again = SaveAndReopen(mixer, reopened);
    ASSERT_NE(again, nullptr);
    hasChannels(again, reopened, c.channels);
    ShownPage shown;
    ASSERT_TRUE(shown.Show(again, m_hosted.Module()));
    Pump([] { return false; }, 50);
    const int last[4] = {16, 0, static_cast<int>(c.channels) - 1, 38}, past[4] = {16, 0, static_cast<int>(c.channels), 38};
    int value = -1;
    EXPECT_TRUE(valueOf(shown.channels, last, &value)) << "the last channel's fader";
    EXPECT_FALSE(valueOf(shown.channels, past, &value)) << "no fader past it";
  }
}

// The device inputs the song's format names reach the master through the strip that takes them;
// an input the format does not name is never read.
TEST_F(HostedMixer, ADeviceInputPlaysThroughItsStripToTheMaster) {
  m_app.AddPorts(0, 4);
  m_app.AddPorts(1, 2);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);

  constexpr UINT n = 256;
  std::vector<float> in[5];
  const float levels[5] = {0.1f, 0.0f, 0.0f, 0.25f, 0.5f};
  for (int i = 0; i < 5; ++i) in[i].assign(n, levels[i]);
  float* inputs[5] = {in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data()};
  auto play = [&](std::vector<float> (&out)[2]) {
    for (auto& o : out) o.assign(n, 9.0f);
    float* outs[2] = {out[0].data(), out[1].data()};
    AudioMixRecord rec{0, 0, 0, 0, n, inputs, 2, outs, 0, nullptr, 0, nullptr, nullptr, nullptr};
    ASSERT_EQ(mixer->MixRecord(&rec), S_OK);
  };

  struct Case {
    int channel, port;
    float expected;
    const char* what;
  } cases[] = {
      {1, 3, 0.25f, "the last input the format names"},
      {5, 0, 0.1f, "the first input"},
      {2, 4, 0.0f, "past the song's inputs: not read"},
  };
  for (const Case& c : cases) {
    const int assign[2] = {c.port, 1};
    const int on[2] = {1, 0};
    ASSERT_EQ(mixer->SetChannel(c.channel, MIXER_SET_INPUT, assign), S_OK) << c.what;
    ASSERT_EQ(mixer->SetChannel(c.channel, MIXER_SET_WORD2, on), S_OK) << c.what;
    MixerChannelRecord r{};
    ASSERT_EQ(mixer->GetChannel(c.channel, &r), S_OK);
    EXPECT_EQ(r.words[0], static_cast<DWORD>(c.port)) << c.what;
    EXPECT_EQ(r.words[2], 1u) << c.what;
    std::vector<float> out[2];
    play(out);
    for (int s = 0; s < 2; ++s) EXPECT_FLOAT_EQ(out[s][100], c.expected) << c.what << " side " << s;
    const int off[2] = {0, 0};
    ASSERT_EQ(mixer->SetChannel(c.channel, MIXER_SET_WORD2, off), S_OK);
  }
}

// What the recorder reads of a channel: a mono input the song has. A channel left without an
// input takes the song's first one, switched on, when the song's format comes again; a song
// without inputs leaves it without.
TEST_F(HostedMixer, AChannelWithoutAnInputTakesTheSongsFirstOne) {
  for (int inputs : {2, 0}) {
    SCOPED_TRACE(inputs);
    App app;
    app.AddPorts(0, inputs);
    app.AddPorts(1, 2);
    SetSongApp(&app);
    CBrevanoDoc doc;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(doc.ReadMixerChannels());
    MixerChannelRecord r{};
    ASSERT_TRUE(doc.GetMixerChannel(1, 2, &r));
    EXPECT_EQ(r.words[0], 0u);
    EXPECT_EQ(r.words[1], 1u) << "mono";

    const int none[2] = {-1, 1};
    ASSERT_EQ(mixer->SetChannel(2, MIXER_SET_INPUT, none), S_OK);
    ASSERT_EQ(mixer->GetChannel(2, &r), S_OK);
    EXPECT_EQ(r.words[0], 0xFFFFFFFFu);
    ASSERT_TRUE(doc.SendMixerHostInfo());
    ASSERT_TRUE(doc.ReadMixerChannels());
    ASSERT_TRUE(doc.GetMixerChannel(1, 2, &r));
    EXPECT_EQ(r.words[0], inputs ? 0u : 0xFFFFFFFFu);
    EXPECT_EQ(r.words[2], inputs ? 1u : 0u) << "input on";
    ASSERT_TRUE(doc.GetMixerChannel(1, 0, &r));
    EXPECT_EQ(r.words[2], 0u) << "a channel with its input keeps it off";
    SetSongApp(&m_app);
  }
}


// The track window's stereo link of an odd channel pairs the strip before it: when that one is
// locked against pairing the user is told, and nothing is paired.
TEST_F(HostedMixer, ALinkOfAChannelLockedAgainstPairingIsRefusedAndTold) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const BoxHook hook = RecordModuleBoxes(m_hosted.Module());
  ASSERT_NE(hook, nullptr);
  ASSERT_EQ(mixer->SetChannelLock(2, 4, TRUE), S_OK);
  const DWORD join[2] = {1, 4};
  EXPECT_EQ(mixer->SetChannel(3, MIXER_SET_JOIN, join), S_OK);
  hook(&ReportBox);
  EXPECT_EQ(ModuleBoxes(), std::vector<std::string>{"This operation is locked."});
  MixerChannelRecord r{};
  for (int c : {2, 3}) {
    ASSERT_EQ(mixer->GetChannel(c, &r), S_OK);
    EXPECT_EQ(r.words[3], 0u) << c;
  }
}

// An input switched on takes its port from any other channel that had it on: the song reads every
// channel of the mixer again, so its own records (what the recorder and the track window read)
// follow without being asked to.
TEST_F(HostedMixer, AnInputSwitchedOnIsReadAgainByTheSongForEveryChannel) {
  m_app.AddPorts(0, 2);
  m_app.AddPorts(1, 2);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ASSERT_TRUE(doc.ReadMixerChannels());
  const int on[2] = {1, 0};
  MixerChannelRecord r{};
  ASSERT_EQ(mixer->SetChannel(0, MIXER_SET_WORD2, on), S_OK);
  ASSERT_TRUE(doc.GetMixerChannel(1, 0, &r));
  EXPECT_EQ(r.words[2], 1u) << "channel 1 on";
  // Channel 3 on the same input 0; not channel 1's partner.
  ASSERT_EQ(mixer->SetChannel(2, MIXER_SET_WORD2, on), S_OK);
  ASSERT_TRUE(doc.GetMixerChannel(1, 2, &r));
  EXPECT_EQ(r.words[2], 1u) << "channel 3 on";
  ASSERT_TRUE(doc.GetMixerChannel(1, 0, &r));
  EXPECT_EQ(r.words[2], 0u) << "channel 1 let its input go";
  ASSERT_EQ(mixer->GetChannel(0, &r), S_OK);
  EXPECT_EQ(r.words[2], 0u);
}

// Ports the song's device no longer has are let go when the song tells its ports changed: a CH
// strip on a lost input, and every one without, takes the lowest usable input, switched on; the
// MASTER on a lost pair plays on the lowest usable pair; the song's records follow.
TEST_F(HostedMixer, PortsTheSongLosesAreLetGo) {
  m_app.AddPorts(0, 4);
  m_app.AddPorts(1, 4);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const int input3[2] = {3, 1}, on[2] = {1, 0};
  ASSERT_EQ(mixer->SetChannel(1, MIXER_SET_INPUT, input3), S_OK);
  ASSERT_EQ(mixer->SetChannel(1, MIXER_SET_WORD2, on), S_OK);
  ASSERT_TRUE(doc.ReadMixerChannels());

  constexpr UINT n = 64;
  auto masterOn = [&] {
    std::vector<float> ch(n, 0.5f), out[4];
    MixerChannelBuffer chans[1] = {{0, ch.data(), 0}};
    for (auto& o : out) o.assign(n, 0.0f);
    float* outs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    AudioMixRecord rec{0, 0, 0, 0, n, nullptr, 4, outs, 1, chans, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(mixer->MixRecord(&rec), S_OK);
    std::vector<int> playing;
    for (int p = 0; p < 4; ++p)
      if (out[p][10] != 0.0f) playing.push_back(p);
    return playing;
  };
  EXPECT_EQ(masterOn(), (std::vector<int>{0, 1}));

  m_app.Close(1, 0);
  m_app.Close(1, 1);
  m_app.Close(0, 0);
  m_app.Close(0, 3);
  doc.UpdateAudioPortMaps();
  // What the program's main window does with the song's record.
  tagMPNOTIFY told{};
  told.kind = MPNOTIFY_AUDIOPORTS;
  FireSongNotify(&doc, &told);
  EXPECT_EQ(masterOn(), (std::vector<int>{2, 3})) << "the MASTER on the lowest usable pair";
  for (unsigned c : {0u, 1u, 7u}) {  // to the last of a new song's eight
    MixerChannelRecord r{};
    ASSERT_TRUE(doc.GetMixerChannel(1, c, &r));
    EXPECT_EQ(r.words[0], 1u) << c << ": the lowest usable input";
    EXPECT_EQ(r.words[2], 1u) << c << ": switched on";
  }
}

// A channel's input is kept in the song by the device's name and the port's number, and found
// again only on a device of that name that has the port; otherwise the channel takes input 0.
TEST_F(HostedMixer, AStoredInputIsFoundByItsDeviceAndNumber) {
  struct Case {
    const char* device;
    int inputs;
    DWORD expected;
    const char* what;
  } cases[] = {
      {"in", 4, 3, "the same device"},
      {"other", 4, 0, "another device"},
      {"in", 2, 0, "a device without the port"},
  };
  m_app.AddPorts(0, 4);
  m_app.AddPorts(1, 2);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const int input3[2] = {3, 1};
  ASSERT_EQ(mixer->SetChannel(1, MIXER_SET_INPUT, input3), S_OK);
  for (const Case& c : cases) {
    App other;
    other.AddPorts(0, c.inputs, c.device);
    other.AddPorts(1, 2);
    SetSongApp(&other);
    CBrevanoDoc reopened;
    IMPMixerClient* again = SaveAndReopen(mixer, reopened);
    ASSERT_NE(again, nullptr) << c.what;
    MixerChannelRecord r{};
    ASSERT_EQ(again->GetChannel(1, &r), S_OK);
    EXPECT_EQ(r.words[0], c.expected) << c.what;
    SetSongApp(&m_app);
  }
}

// A VST instrument the song asks for plays as the song's MIDI destination: the mixer registers
// its port with the song, which lists it among its MIDI outputs.
TEST_F(HostedMixer, AnInstrumentTheSongAddsGetsAMidiPortOfTheSong) {
  constexpr char kInstrument[] = "/usr/lib/vst/amsynth_vst.so";
  ZEP_REQUIRE_TOOL(access(kInstrument, R_OK) == 0, std::string(kInstrument) + " (scripts/packages/vst.txt)");
  VstHome home;
  ASSERT_TRUE(home.Link(kInstrument));
  IPlugScan* scan = home.Scan();
  ASSERT_NE(scan, nullptr);
  LONG instruments = 0;
  ASSERT_EQ(scan->GetCount(PLUGSCAN_VST_INSTRUMENT, &instruments), S_OK);
  ASSERT_EQ(instruments, 1);
  m_app.m_scan = scan;
  m_app.AddPorts(1, 2);

  auto instrumentPorts = [](CBrevanoDoc& doc) {
    int n = 0;
    // Every strip's automation port ("[A]" and its name) is one of the song's too.
    for (const auto& entry : doc.GetOutputPortMap()->Ports())
      n += entry.second->m_data.type == PORT_INSTRUMENT && entry.second->m_data.name.rfind("[A]", 0) != 0 ? 1 : 0;
    return n;
  };
  {
    CBrevanoDoc doc;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(doc.GetOutputPortMap(), nullptr);
    EXPECT_EQ(instrumentPorts(doc), 0);
    ASSERT_TRUE(AddInstrument(doc, 0));
    EXPECT_EQ(instrumentPorts(doc), 1) << "the instrument's MIDI port in the song";
    // The song asks the delay of the plug-in behind a port by the port's id; no plug-in has
    // another id.
    static const GUID kEffectDelay = {0xF56AF7CE, 0xDBB5, 0x11D6, {0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0}};
    IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
    ASSERT_NE(data, nullptr);
    int found = 0;
    for (const auto& [id, port] : doc.GetOutputPortMap()->Ports()) {
      if (port->m_data.type != PORT_INSTRUMENT || port->m_data.name.rfind("[A]", 0) == 0) continue;
      int delay = -1;
      EXPECT_EQ(data->GetMixerData(&kEffectDelay, id, 0, 4, &delay), S_OK) << port->m_data.name;
      EXPECT_GE(delay, 0);
      EXPECT_EQ(data->GetMixerData(&kEffectDelay, id, 0, 4, nullptr), E_POINTER);
      EXPECT_EQ(data->GetMixerData(&kEffectDelay, id, 0, 8, &delay), E_FAIL) << "a record of another size";
      ++found;
    }
    EXPECT_EQ(found, 1);
    int none = -1;
    EXPECT_EQ(data->GetMixerData(&kEffectDelay, 0xFFFF, 0, 4, &none), E_FAIL);
  }
  m_app.m_scan = nullptr;
}

// The default soft synth a song's mixer is given as the song connects it is the song's own
// set-up: a new song and an opened MIDI file have it in the rack and nothing to save.
TEST_F(HostedMixer, TheDefaultSoftSynthLeavesNothingToSave) {
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app));
  m_app.m_defaultSynths = {0};
  for (const int type : {0, 2}) {  // a new song, a MIDI file of format 1
    CBrevanoDoc doc;
    doc.SetLoadedFileType(type);
    ASSERT_TRUE(doc.ConnectMixer()) << type;
    IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
    ASSERT_NE(data, nullptr);
    MixerSynthList list{};
    ASSERT_EQ(data->GetMixerData(&MIXERDATA_SYNTHLIST, 0, 0, sizeof list, &list), S_OK);
    EXPECT_EQ(list.count, 1u) << type << ": the instrument is in the rack";
    for (DWORD i = 0; i < list.count; ++i) CoTaskMemFree(list.entries[i].name);
    CoTaskMemFree(list.entries);
    EXPECT_FALSE(doc.GetMasterPluginManager()->IsMixerModified()) << type;
  }
  m_app.m_defaultSynths.clear();
}

// The song's port of an instrument carries the instrument's delay, for the song's timing.
TEST_F(HostedMixer, AnInstrumentsPortCarriesItsDelay) {
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app, 300));
  CBrevanoDoc doc;
  ASSERT_NE(Link(doc), nullptr);
  ASSERT_TRUE(AddInstrument(doc, 0));
  std::vector<DWORD> words;
  for (const auto& [id, port] : doc.GetOutputPortMap()->Ports())
    if (port->m_data.type == PORT_INSTRUMENT && port->m_data.name.rfind("[A]", 0) != 0) words.push_back(port->m_data.portWord);
  EXPECT_EQ(words, std::vector<DWORD>{300});
}

// An instrument asks for the song's time while the program plays the song's blocks through its
// soft-synth feed: the position it is told is the block's place in the song, in samples, with the
// quarters, the bar and the loop read from the song, whether play started mid-song, jumped to
// another place or went round the loop.
TEST_F(HostedMixer, APluginIsToldTheSongPositionOfTheBlockBeingPlayed) {
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app));
  const auto ask = instrument.ask;
  {
    CBrevanoDoc doc;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(AddInstrument(doc, 0));
    const double rate = doc.GetSampleRate();
    ASSERT_GT(rate, 0.0);
    CBrevanoDoc::LocatorRange loop;
    loop.on = TRUE;
    loop.start = 2 * 960;  // one to three seconds at 120 beats a minute
    loop.end = 6 * 960;
    doc.SetLocatorRange(loop);

    zep::transport::SoftSynthEventFeed feed;
    constexpr UINT kFrames = 256;
    ASSERT_TRUE(feed.Setup(&doc, doc.GetMasterPluginManager(), static_cast<UINT>(rate), kFrames));
    feed.RefreshTargets();
    using namespace zep::vst;
    constexpr int kWanted = kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid | kVstTempoValid;
    const auto r = static_cast<int64_t>(rate);
    struct Case {
      const char* what;
      std::vector<std::pair<int64_t, int64_t>> spans;  // the song's frames the blocks play: first, count
      int skip;                                         // blocks played before the one asked about
      int64_t frame;                                    // where that block starts
    };
    const Case cases[] = {
        {"started at 5 s", {{5 * r, r}}, 0, 5 * r},
        {"one block on", {{5 * r, r}}, 1, 5 * r + kFrames},
        {"located from 7 s to 2.5 s", {{7 * r, 2 * kFrames}, {5 * r / 2, r}}, 2, 5 * r / 2},
        // The block that reaches the loop's end plays its last 64 frames, then the loop's start.
        {"round the loop", {{3 * r - 64, 64}, {r, r}}, 1, r + kFrames - 64},
    };
    // A frame as the transport's time (100 ns), rounded up so that it converts back to itself.
    const auto time = [r](int64_t frame) { return (frame * 10000000 + r - 1) / r; };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      feed.ResetPosition();
      for (const auto& [first, count] : c.spans) feed.AddTimeSpan(time(first), time(first + count));
      for (int i = 0; i <= c.skip; ++i) ASSERT_TRUE(feed.DeliverBuffer(zep::transport::FEED_TIMED));
      const auto* info = reinterpret_cast<const VstTimeInfo*>(ask(audioMasterGetTime, 0, kWanted, nullptr));
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->samplePos, static_cast<double>(c.frame));
      EXPECT_EQ(info->sampleRate, rate);
      ASSERT_EQ(info->flags & kWanted, kWanted);
      const double quarters = 2.0 * static_cast<double>(c.frame) / rate;  // 120 beats a minute
      EXPECT_NEAR(info->ppqPos, quarters, 2.0 / 960) << "to the song's tick";
      EXPECT_EQ(info->barStartPos, std::floor(quarters / 4) * 4) << "4/4 bars";
      EXPECT_EQ(info->cycleStartPos, 2.0);
      EXPECT_EQ(info->cycleEndPos, 6.0);
      EXPECT_EQ(info->tempo, 120.0);
      // The tempo at a sample position, as the song's own conversions find it.
      EXPECT_EQ(ask(audioMasterTempoAt, 0, static_cast<intptr_t>(c.frame), nullptr), 1200000);
    }
  }
}

// The rate a plug-in is told follows the formats the song gives that say their rate is valid; a
// format that does not say so leaves it as it was.
TEST_F(HostedMixer, APluginKeepsItsSampleRateThroughAFormatWithoutAValidRate) {
  VstHome home;
  FixtureInstrument instrument;
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkWithInstrument(home, instrument, doc);
  ASSERT_NE(mixer, nullptr);
  const double songRate = doc.GetSampleRate();
  ASSERT_GT(songRate, 0.0);
  struct Step {
    const char* what;
    DWORD flags, rate;
    double told;
  };
  const Step steps[] = {
      {"the rate not valid", 30, 22050, songRate},
      {"another valid rate", 31, 22050, 22050.0},
      {"no flags at all", 0, 96000, 22050.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MixerAudioFormat format{};
    format.flags = step.flags;
    format.sampleRate = step.rate;
    format.bufferFrames = 256;
    format.inputPorts = static_cast<DWORD>(doc.GetAudioPortMap(1) ? doc.GetAudioPortMap(1)->GetCount() : 0);
    format.outputPorts = static_cast<DWORD>(doc.GetAudioPortMap(0) ? doc.GetAudioPortMap(0)->GetCount() : 0);
    format.word10 = 2;
    ASSERT_TRUE(SUCCEEDED(mixer->SetHostInfo(&format)));
    const auto* info = reinterpret_cast<const zep::vst::VstTimeInfo*>(instrument.ask(zep::vst::audioMasterGetTime, 0, 0, nullptr));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sampleRate, step.told);
  }
}

// A plug-in asking for the host's latencies is told the audio device's, in samples, as the song's
// audio stream client opened it: none before the song has an audio device, the new ones once the
// device is opened again with others, none once the engine goes.
TEST_F(HostedMixer, APluginIsToldTheAudioDevicesLatencies) {
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app));
  const auto ask = instrument.ask;
  {
    zep::transport::testing::FakeEngineLink link;
    zep::transport::testing::FakeEngineCore engine;
    engine.SetLink(&link);
    CBrevanoDoc doc;
    struct Detach {
      CBrevanoDoc& doc;
      ~Detach() { doc.SetEngine(nullptr); }
    } detach{doc};
    ASSERT_NE(Link(doc), nullptr);
    ASSERT_TRUE(AddInstrument(doc, 0));
    struct Step {
      const char* what;
      std::function<void()> act;
      intptr_t input, output;
    };
    const Step steps[] = {
        {"no audio device", [] {}, 0, 0},
        {"a device of 256 in and 4800 out", [&] { link.SetOpenResult(256, 4800, 512); doc.SetEngine(&engine); }, 256, 4800},
        {"opened again with 64 and 1024", [&] { link.SetOpenResult(64, 1024, 256); ASSERT_EQ(doc.ReopenAudioClient(), 1); }, 64, 1024},
        {"the engine released", [&] { doc.SetEngine(nullptr); }, 0, 0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      EXPECT_EQ(ask(zep::vst::audioMasterGetInputLatency, 0, 0, nullptr), step.input);
      EXPECT_EQ(ask(zep::vst::audioMasterGetOutputLatency, 0, 0, nullptr), step.output);
    }
  }
}

// What an instrument plays out as MIDI goes to the port the song's thru setting names for plug-ins
// (its third word), as the bytes of that port's device: channel messages on their own channel; a
// clock, a bare system-exclusive status and the plug-in's system-exclusive dump send nothing. No
// port, a port the song does not have, or a number past the song's port numbers sends nothing.
TEST_F(HostedMixer, APluginsMidiOutputReachesTheDeviceOfThePortTheThruSettingNames) {
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app));
  {
    zep::transport::testing::FakeEngineCore engine;
    CBrevanoDoc doc;
    struct Detach {
      CBrevanoDoc& doc;
      ~Detach() { doc.SetEngine(nullptr); }
    } detach{doc};
    ASSERT_NE(Link(doc), nullptr);
    ASSERT_TRUE(AddInstrument(doc, 0));
    constexpr DWORD kDevice = 5;
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = "Out A";
    d.device = kDevice;
    d.present = d.open = 1;
    const WORD port = doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
    ASSERT_NE(port, 0);
    doc.SetEngine(&engine);

    using namespace zep::vst;
    auto midi = [](int status, int a, int b) {
      return VstMidiEvent{kVstMidiType, 32, 0, 0, 0, 0, {char(status), char(a), char(b), 0}, 0, 0, 0, 0};
    };
    VstMidiEvent played[] = {midi(0x91, 60, 100), midi(0xB2, 7, 90), midi(0xC3, 5, 0), midi(0xD4, 40, 0),
                             midi(0xE5, 0, 64),   midi(0x81, 60, 0),  midi(0xF8, 0, 0),  midi(0xF0, 0x7E, 0)};
    BYTE dump[] = {0xF0, 0x7E, 0x01, 0xF7};
    VstMidiSysexEvent sysex{kVstSysExType, 24, 0, 0, 4, 0, reinterpret_cast<char*>(dump), 0};
    struct {
      int32_t numEvents;
      intptr_t reserved;
      VstEvent* events[9];  // the eight above and the dump
    } list{};
    static_assert(std::size(played) + 1 == std::size(list.events));
    for (VstMidiEvent& e : played) list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&e);
    list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&sysex);

    using Sent = std::tuple<int, int, int, int, int>;  // device, status, data bytes, length
    const std::vector<Sent> channelMessages = {{5, 0x91, 60, 100, 0}, {5, 0xB2, 7, 90, 0}, {5, 0xC3, 5, 0, 0},
                                               {5, 0xD4, 40, 0, 0},   {5, 0xE5, 0, 64, 0}, {5, 0x81, 60, 0, 0}};
    const struct {
      const char* what;
      DWORD thruPort;
      std::vector<Sent> sent;
    } cases[] = {
        {"the device's port", port, channelMessages},
        {"no port", 0, {}},
        {"a port the song does not have", static_cast<DWORD>(port + 40), {}},
        {"a number past the song's port numbers", 0x10000u + port, {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CBrevanoDoc::MidiThruSettings thru;
      thru.port = c.thruPort;
      ASSERT_TRUE(doc.SetMidiThruSettings(thru));
      engine.Clear();
      EXPECT_EQ(instrument.ask(audioMasterProcessEvents, 0, 0, &list), 1);
      {
        std::lock_guard<std::mutex> g(doc.Transport().direct.Lock());
        doc.Transport().direct.FlushTo(&engine);
      }
      std::vector<Sent> sent;
      for (const auto& r : engine.Records())
        sent.emplace_back(r.record.device, r.record.status, r.record.data1, r.record.data2, r.record.length);
      EXPECT_EQ(sent, c.sent);
    }
  }
}

// Channel requests the host makes on a thread of its own are done on the document's thread, in
// the order the host made them (an input switched on after its port is set stays on); a channel
// out of range is refused at once. The song's records follow once they are done.
TEST_F(HostedMixer, RequestsFromAnotherThreadAreDoneOnTheDocumentsThreadInOrder) {
  m_app.AddPorts(0, 4);
  m_app.AddPorts(1, 2);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ASSERT_TRUE(doc.ReadMixerChannels());
  std::thread host([mixer] {
    const int input3[2] = {3, 1}, on[2] = {1, 0};
    EXPECT_EQ(mixer->SetChannel(1, MIXER_SET_INPUT, input3), S_OK);
    EXPECT_EQ(mixer->SetChannel(1, MIXER_SET_WORD2, on), S_OK);
    EXPECT_EQ(mixer->SetChannel(99, MIXER_SET_WORD2, on), E_INVALIDARG);
  });
  host.join();
  MixerChannelRecord r{};
  ASSERT_EQ(mixer->GetChannel(1, &r), S_OK);
  EXPECT_EQ(r.words[2], 0u) << "not before the document's thread runs them";
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  ASSERT_EQ(mixer->GetChannel(1, &r), S_OK);
  EXPECT_EQ(r.words[0], 3u);
  EXPECT_EQ(r.words[2], 1u);
  ASSERT_TRUE(doc.GetMixerChannel(1, 1, &r));
  EXPECT_EQ(r.words[0], 3u) << "the song's record";
  EXPECT_EQ(r.words[2], 1u);
}

// The mixer's main page as the program's plug-in window shows it, narrower than its strips: a
// request to show a strip (what the remote surface posts after a bank change) is served by the
// page's timer, which scrolls the channel view to that strip; a later request replaces one not
// yet served; a request for an AUX strip with activation opens the AUX/BUS window.
TEST_F(HostedMixer, TheMainPageBringsTheStripARequestNamesIntoView) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  const HWND channels = shown.channels, pageWindow = shown.page;
  // CH strips are 54 pixels apart from the view's first pixel.
  auto scrolledTo = [&](int channel) { return [=] { return CWnd::FromHandle(channels)->GetScrollPos(SB_HORZ) == 1 + 54 * channel; }; };
  ::PostMessage(pageWindow, 0x40A, 16, MAKELPARAM(5, 0));
  EXPECT_TRUE(Pump(scrolledTo(5))) << CWnd::FromHandle(channels)->GetScrollPos(SB_HORZ);
  ::PostMessage(pageWindow, 0x40A, 16, MAKELPARAM(2, 0));
  ::PostMessage(pageWindow, 0x40B, 16, MAKELPARAM(3, 0));
  EXPECT_TRUE(Pump(scrolledTo(3))) << CWnd::FromHandle(channels)->GetScrollPos(SB_HORZ);
  auto auxBusOpen = [] { return AuxBusWindow() != nullptr; };
  EXPECT_FALSE(auxBusOpen());
  ::PostMessage(pageWindow, 0x40B, 2, MAKELPARAM(1, 0));
  EXPECT_TRUE(Pump(auxBusOpen));
  EXPECT_EQ(CWnd::FromHandle(channels)->GetScrollPos(SB_HORZ), 1 + 54 * 3) << "the channel view stays";
}

// A volume moved many times between two runs of the message loop queues one volume refresh for its
// strip, which the page takes back as it serves it, so that the next move queues one again; many
// full refreshes of the song queue one, and a second one in the queue finds its work done.
TEST_F(HostedMixer, ManyChangesBeforeThePageRunsQueueOneRefresh) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Pump([] { return false; }, 50);
  // What the page's queue holds of one message with these parameters (taken out of it).
  const auto queued = [&](UINT message, WPARAM w, LPARAM l) {
    int n = 0;
    std::vector<MSG> others;
    MSG m{};
    while (::PeekMessage(&m, shown.page, message, message, PM_REMOVE)) {
      if (m.wParam == w && m.lParam == l) ++n;
      else others.push_back(m);
    }
    for (const MSG& o : others) ::PostMessage(o.hwnd, o.message, o.wParam, o.lParam);
    return n;
  };
  // CH1's fader thumb at volume 100, from the channel view's corner.
  const CPoint thumb(1 + 16, 318 + (85 - 85 * 100 / 127) + 15);
  Click(shown.channels, thumb);  // the first press gives the fader the keyboard
  Pump([] { return false; }, 20);
  queued(0x408, 16, 0);
  Drag(shown.channels, thumb, thumb + CPoint(0, 40), 20);
  EXPECT_EQ(queued(0x408, 16, 0), 1) << "twenty moves";
  ::SendMessage(shown.page, 0x408, 16, 0);
  Drag(shown.channels, thumb + CPoint(0, 40), thumb, 10);
  EXPECT_EQ(queued(0x408, 16, 0), 1) << "once served, the next move asks again";

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(doc.SendMixerHostInfo());  // each a refresh of everything
  EXPECT_EQ(queued(0x401, 63, -1), 1);
  EXPECT_EQ(::SendMessage(shown.page, 0x401, 63, -1), 1) << "the first does the work";
  EXPECT_EQ(::SendMessage(shown.page, 0x401, 63, -1), 0) << "a second finds it done";
}

// The mixer's time modes: it takes the host's events in ticks first, offers all three modes and
// reports the one the host set last; a missing answer field is refused.
TEST_F(HostedMixer, TheTimeModesOfferedAndTheOneSetLast) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  IMPClientMode* modes = nullptr;
  ASSERT_EQ(mixer->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&modes)), S_OK);
  int first = 0, current = 0, supported = 0;
  EXPECT_EQ(modes->GetModes(nullptr, &current, &supported), E_POINTER);
  EXPECT_EQ(modes->GetModes(&first, nullptr, &supported), E_POINTER);
  EXPECT_EQ(modes->GetModes(&first, &current, nullptr), E_POINTER);
  for (int mode : {1, 2}) {
    ASSERT_EQ(modes->SetMode(mode), S_OK) << mode;
    ASSERT_EQ(modes->GetModes(&first, &current, &supported), S_OK);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(current, mode);
    EXPECT_EQ(supported, 7);
  }
  modes->Release();
}

// A pair joined while the page is shown changes several strips under one suspension of the
// refreshes: the page's queue holds one refresh of everything, and then only the refresh of the
// channel the song named.
TEST_F(HostedMixer, APairJoinedWhileThePageIsShownQueuesOneRefreshOfEverything) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Pump([] { return false; }, 50);
  MSG m{};
  while (::PeekMessage(&m, shown.page, 0x401, 0x401, PM_REMOVE)) {
  }
  const DWORD leftFirst[2] = {1, 1};
  ASSERT_EQ(mixer->SetChannel(4, MIXER_SET_JOIN, leftFirst), S_OK);
  MixerChannelRecord r{};
  ASSERT_EQ(mixer->GetChannel(4, &r), S_OK);
  ASSERT_EQ(r.words[3], 1u) << "joined";
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  while (::PeekMessage(&m, shown.page, 0x401, 0x401, PM_REMOVE)) posted.emplace_back(m.wParam, m.lParam);
  const std::vector<std::pair<WPARAM, LPARAM>> expected{{63, -1}, {16, 4}};
  EXPECT_EQ(posted, expected);
}

namespace {
// The selection of the shown page (0 current, 1 previous, 2 the document's), and whether a
// view's keyboard cursor is on the control of a key.
std::array<int, 3> Selection(void* module, HWND host, int which) {
  std::array<int, 3> a{-1, -1, -1};
  auto read = reinterpret_cast<BOOL (*)(HWND, int, int*)>(dlsym(module, "ZepWaveBlendSelection"));
  if (read) read(host, which, a.data());
  return a;
}
bool CursorOn(HWND view, std::array<int, 4> key) {
  void *cursor = nullptr, *item = nullptr;
  ::SendMessage(view, 0x44A, 0, reinterpret_cast<LPARAM>(&cursor));
  ::SendMessage(view, 0x44B, reinterpret_cast<WPARAM>(key.data()), reinterpret_cast<LPARAM>(&item));
  return item && cursor == item;
}
}  // namespace

// Messages 0x404, 0x405 and 0x447 to the page select again the unit the document keeps: the
// page's selection moves there, the one before becomes the previous, and a unit that is already
// the selection changes nothing.
TEST_F(HostedMixer, ThePageSelectsTheUnitTheDocumentKeepsAgain) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  void* module = m_hosted.Module();
  auto keep = reinterpret_cast<BOOL (*)(IUnknown*, int, int, int)>(dlsym(module, "ZepWaveBlendKeepSelection"));
  ASSERT_NE(keep, nullptr);
  using Unit = std::array<int, 3>;
  const Unit ch1{16, 0, 0};
  for (int which : {0, 1, 2}) EXPECT_EQ(Selection(module, shown.page, which), ch1) << "at the start " << which;
  const struct {
    UINT message;
    Unit kept, current, previous;
  } kCases[] = {
      {0x404, {1, 0, 0}, {1, 0, 0}, ch1},
      {0x405, {16, 0, 3}, {16, 0, 3}, {1, 0, 0}},
      {0x447, {8, 0, 1}, {8, 0, 1}, {16, 0, 3}},
      {0x404, {8, 0, 1}, {8, 0, 1}, {16, 0, 3}},  // already the selection
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message << std::dec << ", kept " << c.kept[0] << "/" << c.kept[2]);
    ASSERT_TRUE(keep(mixer, c.kept[0], c.kept[1], c.kept[2]));
    EXPECT_EQ(::SendMessage(shown.page, c.message, 0, 0), 0);
    EXPECT_EQ(Selection(module, shown.page, 0), c.current);
    EXPECT_EQ(Selection(module, shown.page, 1), c.previous);
  }
  // A unit the user touches is the one the document keeps.
  Click(shown.master, CPoint(27 + 17, 252 + 5));  // the MASTER's MUTE
  EXPECT_EQ(Selection(module, shown.page, 2), (Unit{1, 0, 0}));
  EXPECT_EQ(Selection(module, shown.page, 0), (Unit{1, 0, 0}));
}

// When the channels are made anew (the Setting dialog's count posts 0x407), the page lays the
// channel view out again from its first strip and takes the master column back to its top; the
// keyboard cursor keeps its control while its strip is there, else goes to the same control of
// the last channel, and its strip is the selection: never a channel that is gone, and also when
// the MASTER held it. Hiding the send section takes a cursor off a send to its strip's fader.
TEST_F(HostedMixer, ALayoutResetBringsTheViewsBackToTheirStart) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  const RECT low{0, 0, 500, 400};  // lower than the master column
  ASSERT_EQ(shown.object->Move(&low), S_OK);
  Pump([] { return false; }, 50);
  CWnd* channels = CWnd::FromHandle(shown.channels);
  CWnd* master = CWnd::FromHandle(shown.master);
  void* module = m_hosted.Module();
  const struct {
    const char* typed;  // the Setting dialog's channel count (null: the message alone)
    int rights;         // Right commands before (the cursor goes on CH by CH on the fader row)
    bool masterTabbed;  // then Tab to the master column, which takes the selection
    int cursorChannel;  // after: the channel whose fader has the cursor and is the selection
  } kCases[] = {
      {nullptr, 4, false, 4},
      {"24", 1, false, 5},
      {"8", 8, false, 7},
      {"16", 0, true, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.typed ? c.typed : "0x407") << ", " << c.rights << " right");
    for (int i = 0; i < c.rights; ++i) channels->SendMessage(WM_COMMAND, 27210, 0);
    if (c.rights >= 8) EXPECT_GT(channels->GetScrollPos(SB_HORZ), 0) << "the cursor's strip in view";
    if (c.masterTabbed) {
      channels->SendMessage(WM_COMMAND, 27219, 0);
      Pump([] { return false; }, 50);
      ASSERT_EQ(Selection(module, shown.page, 0), (std::array<int, 3>{1, 0, 0}));
    }
    master->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_GT(master->GetScrollPos(SB_VERT), 0);
    if (c.typed) {
      g_setting = {27004, c.typed};
      AfxAddModalListener(AnswerSettingDialog, nullptr);
      ::SendMessage(shown.page, WM_COMMAND, 27225, 0);
      AfxRemoveModalListener(AnswerSettingDialog, nullptr);
      MSG reset{};
      ASSERT_TRUE(::PeekMessage(&reset, shown.page, 0x407, 0x407, PM_REMOVE)) << "the page's layout reset";
      EXPECT_EQ(::DispatchMessage(&reset), 1);
    } else {
      EXPECT_EQ(::SendMessage(shown.page, 0x407, 0, 0), 1);
    }
    EXPECT_EQ(channels->GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(master->GetScrollPos(SB_VERT), 0);
    EXPECT_TRUE(CursorOn(shown.channels, {16, 0, c.cursorChannel, 38}));
    EXPECT_EQ(Selection(module, shown.page, 0), (std::array<int, 3>{16, 0, c.cursorChannel}));
  }
  // Up from CH7's fader to its send 4 level; the section hidden by the page's command leaves no
  // cursor on a control that is no longer shown.
  for (int i = 0; i < 30 && !CursorOn(shown.channels, {16, 0, 7, 34}); ++i) channels->SendMessage(WM_COMMAND, 27212, 0);
  ASSERT_TRUE(CursorOn(shown.channels, {16, 0, 7, 34}));
  ::SendMessage(shown.page, WM_COMMAND, 27222, 0);
  EXPECT_TRUE(CursorOn(shown.channels, {16, 0, 7, 38})) << "the section hidden";
  EXPECT_EQ(Selection(module, shown.page, 0), (std::array<int, 3>{16, 0, 7}));
}

// A refresh of the SYNTH kind, and a full one, bring every SYNTH strip up to date: the song
// switching its instrument off and on shows on the strip's instrument button.
TEST_F(HostedMixer, ARefreshOfTheSynthKindShowsTheRackOnItsStrips) {
  VstHome home;
  FixtureInstrument instrument;
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkWithInstrument(home, instrument, doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Pump([] { return false; }, 50);
  IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
  ASSERT_NE(data, nullptr);
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  ASSERT_NE(valueOf, nullptr);
  const auto button = [&] {
    const int key[4] = {32, 0, 0, 28};  // the first rack entry's instrument button
    int value = -1;
    return valueOf(shown.channels, key, &value) ? value : -1;
  };
  ASSERT_EQ(button(), 1) << "on";
  // How the page hears of the change: the refresh it posted (32, -1), a refresh of everything
  // the song asks for (63, -1), or one of the SYNTH kind for another index (32, 2).
  const struct {
    DWORD on;
    WPARAM kinds;
    LPARAM index;
  } kCases[] = {{0, 32, -1}, {1, 32, -1}, {0, 63, -1}, {1, 32, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << ", refresh " << c.kinds << " " << c.index);
    const DWORD record[2] = {c.on, 1};
    ASSERT_EQ(data->SetMixerData(&MIXERDATA_SYNTHSTATE, 0, 0, sizeof record, record), S_OK);
    MSG posted{};
    ASSERT_TRUE(::PeekMessage(&posted, shown.page, 0x401, 0x401, PM_REMOVE));
    EXPECT_EQ(posted.wParam, 32u);
    EXPECT_EQ(posted.lParam, -1);
    if (c.kinds == 63) {
      ASSERT_TRUE(doc.SendMixerHostInfo());
      ASSERT_TRUE(::PeekMessage(&posted, shown.page, 0x401, 0x401, PM_REMOVE));
      ASSERT_EQ(posted.wParam, 63u);
    }
    EXPECT_EQ(::SendMessage(shown.page, 0x401, c.kinds, c.index), 1);
    EXPECT_EQ(button(), static_cast<int>(c.on));
  }
}

// The editor of an effect in an instrument's strip is that effect's: Edit... in the menu of the
// second instrument's strip opens the editor of its effect, not of the first instrument's strip
// at the same place, and Remove closes it there, also after the first instrument left the rack
// and the second moved up into its place.
TEST_F(HostedMixer, AnInstrumentStripsEffectEditorGoesWithItsEffectWhereverTheRackMovesIt) {
  void* echo = dlopen((BinDir() + "/fxecho.so").c_str(), RTLD_NOW);
  ASSERT_NE(echo, nullptr) << dlerror();
  auto registerEcho = reinterpret_cast<HRESULT (*)()>(dlsym(echo, "DllRegisterServer"));
  ASSERT_TRUE(registerEcho && registerEcho() == S_OK);
  VstHome home;
  FixtureInstrument instrument;
  ASSERT_TRUE(instrument.Install(home, m_app, 0, 8));  // stereo outputs: the echo fits their strips
  auto programOf = reinterpret_cast<BOOL (*)(HWND, char*, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendEditorProgram"));
  ASSERT_NE(programOf, nullptr);
  // The page's messages that find a control by its key and open its menu; the program's echo,
  // Edit... and Remove in the menus of an insert slot and of an instrument.
  constexpr UINT kFindItem = WM_USER + 75, kItemMenu = WM_USER + 77;
  constexpr UINT kEcho = 19000, kEdit = 25000, kRemove = 25001;
  constexpr int kSynthStrip = 32, kInsertSlot = 2, kInstrument = 28;
  const struct {
    const char* name;
    bool firstLeaves;  // the first instrument is removed from the rack before the effect
  } kCases[] = {{"the rack as it was", false}, {"the second instrument moved up", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc doc;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(AddInstrument(doc, 0));
    ASSERT_TRUE(AddInstrument(doc, 0));
    ShownPage shown;
    ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
    Pump([] { return false; }, 50);
    // Commands from the menu of a control of a rack entry's first strip.
    const auto choose = [&](int entry, int control, std::initializer_list<UINT> commands) {
      const int key[4] = {kSynthStrip, entry, 0, control};
      void* item = nullptr;
      ::SendMessage(shown.channels, kFindItem, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&item));
      ASSERT_NE(item, nullptr) << "entry " << entry << ", control " << control;
      for (const UINT command : commands) {
        CMenu::SetAutoChoice(command);
        ::SendMessage(shown.channels, kItemMenu, 0, reinterpret_cast<LPARAM>(item));
        CMenu::SetAutoChoice(0);
        Pump([] { return false; }, 50);
      }
    };
    choose(0, kInsertSlot, {kEcho});
    choose(1, kInsertSlot, {kEcho, kEdit});
    std::pair<decltype(programOf), std::vector<HWND>> found{programOf, {}};
    ::EnumWindows(
        [](HWND w, LPARAM out) -> BOOL {
          auto* f = reinterpret_cast<decltype(found)*>(out);
          char name[64] = {};
          if (::IsWindowVisible(w) && f->first(w, name, sizeof name)) f->second.push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    ASSERT_EQ(found.second.size(), 1u) << "the strip's editor";
    const HWND editor = found.second[0];
    if (c.firstLeaves) {
      choose(0, kInstrument, {kRemove});
      EXPECT_TRUE(::IsWindow(editor)) << "the first instrument's going leaves the second's effect";
    }
    choose(c.firstLeaves ? 0 : 1, kInsertSlot, {kRemove});
    EXPECT_FALSE(::IsWindow(editor)) << "the second instrument's effect's editor";
    if (::IsWindow(editor)) ::PostMessage(editor, WM_CLOSE, 0, 0);
    Pump([] { return false; }, 50);
  }
}

// The Setting dialog's knob operation reaches the open AUX/BUS window: a BUS strip's pan then
// follows a straight drag (ten pixels up: ten steps right), and the window's own status bar names
// the control and its value as the user moves it.
TEST_F(HostedMixer, TheKnobSettingReachesTheAuxBusWindowWhichShowsItsControlsOnItsStatusBar) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  ::PostMessage(shown.page, 0x40C, 0, 0);
  ASSERT_TRUE(Pump([] { return AuxBusWindow() != nullptr; }));
  CWnd* frame = CWnd::FromHandle(AuxBusWindow());
  CWnd* view = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
  auto* status = dynamic_cast<CStatusBar*>(frame->GetDlgItem(AFX_IDW_STATUS_BAR));
  ASSERT_TRUE(view && status);
  CRect viewRect, barRect, client;
  view->GetWindowRect(&viewRect);
  status->GetWindowRect(&barRect);
  frame->GetClientRect(&client);
  EXPECT_EQ(barRect.Width(), client.Width()) << "one pane across the window";
  EXPECT_LE(viewRect.bottom, barRect.top) << "under the strips";
  EXPECT_GE(viewRect.Height(), 340) << "the strips whole above it";

  // BUS1 on the stereo bus enables its pan (the first press gives the button the keyboard).
  for (int press = 0; press < 2; ++press) Click(view->m_hWnd, CPoint(10 + 17, 263 + 5));
  CString text;
  status->GetPaneText(0, text);
  EXPECT_STREQ(text, "Routing Stereo : ON");
  // The Setting dialog answered with "Move mouse vertically/horizontally".
  AfxAddModalListener(AnswerSettingDialog, nullptr);
  ::SendMessage(shown.page, WM_COMMAND, 27225, 0);
  AfxRemoveModalListener(AnswerSettingDialog, nullptr);
  const CPoint knob(10 + 17, 97 + 17);
  Click(view->m_hWnd, knob);  // the first press gives the knob the keyboard
  Drag(view->m_hWnd, knob, knob - CPoint(0, 10));
  status->GetPaneText(0, text);
  EXPECT_STREQ(text, "Pan : R10");
}

// The Setting dialog's answer: another channel count remakes the channels, which the song then
// reads again (as many records as the mixer has channels), marks the song changed and starts the
// page's views again; the count the mixer has keeps all of that as it is. Either way the knob
// operation reaches the plug-ins as their editors' knob mode (2 straight, 0 rotate), and an
// editor opened later takes it too.
TEST_F(HostedMixer, TheSettingDialogRemakesTheChannelsForAnotherCountOnlyAndTellsThePluginsTheKnobMode) {
  VstHome home;
  FixtureInstrument instrument;
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkWithInstrument(home, instrument, doc);
  ASSERT_NE(mixer, nullptr);
  ASSERT_TRUE(doc.ReadMixerChannels());
  auto modified = reinterpret_cast<BOOL (*)(IUnknown*, BOOL*)>(dlsym(m_hosted.Module(), "ZepWaveBlendModified"));
  ASSERT_NE(modified, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Pump([] { return false; }, 50);
  zep::vst::fixture::Log* log = instrument.log();
  const auto knobModes = [&] {
    std::vector<int64_t> modes;
    for (int i = 0; i < log->count; ++i)
      if (log->calls[i].opcode == zep::vst::effSetEditKnobMode) modes.push_back(log->calls[i].value);
    log->count = 0;
    return modes;
  };

  const struct {
    const char* typed;
    UINT knob;
    unsigned channels;
    bool remade;
    int64_t knobMode;
  } kCases[] = {
      {"8", 27004, 8, false, 2},
      {"24", 27003, 24, true, 0},
      {"24", 27004, 24, false, 2},
      {"8", 27004, 8, true, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    // The song saved: nothing of the mixer is left to save.
    IPersistStream* persist = nullptr;
    IStream* state = nullptr;
    ASSERT_EQ(mixer->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &state), S_OK);
    EXPECT_EQ(persist->Save(state, TRUE), S_OK);
    state->Release();
    persist->Release();
    knobModes();

    g_setting = {c.knob, c.typed};
    AfxAddModalListener(AnswerSettingDialog, nullptr);
    ::SendMessage(shown.page, WM_COMMAND, 27225, 0);
    AfxRemoveModalListener(AnswerSettingDialog, nullptr);
    MixerChannelRecord r{};
    EXPECT_TRUE(doc.GetMixerChannel(1, c.channels - 1, &r)) << "the song's records";
    EXPECT_FALSE(doc.GetMixerChannel(1, c.channels, &r)) << "the song's records";
    BOOL changed = FALSE;
    ASSERT_TRUE(modified(mixer, &changed));
    EXPECT_EQ(changed != FALSE, c.remade) << "the song changed";
    MSG reset{};
    const bool posted = ::PeekMessage(&reset, shown.page, 0x407, 0x407, PM_REMOVE) != FALSE;
    EXPECT_EQ(posted, c.remade) << "the page's layout reset";
    if (posted) ::DispatchMessage(&reset);
    EXPECT_EQ(knobModes(), std::vector<int64_t>{c.knobMode}) << "the instrument told once";
  }

  // The instrument's editor opened by the song (the fixture has none of its own: the mixer's).
  IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
  ASSERT_NE(data, nullptr);
  const DWORD open[2] = {2, 2};
  ASSERT_EQ(data->SetMixerData(&MIXERDATA_SYNTHSTATE, 0, 0, sizeof open, open), S_OK);
  EXPECT_EQ(knobModes(), std::vector<int64_t>{2}) << "the editor takes the setting";
  const DWORD close[2] = {0, 2};
  EXPECT_EQ(data->SetMixerData(&MIXERDATA_SYNTHSTATE, 0, 0, sizeof close, close), S_OK);
}

// One unit of the page is the selection at a time, and only the view that holds it shows its
// keyboard cursor and marks that strip: a control of the master column touched hides the
// channels' cursor and mark; Tab brings them back where they were and hides the column's; a BUS
// control of the AUX/BUS window takes the selection from both (Tab then does nothing), the window
// hides and shows with the page, and closing it gives the selection back to the channels'
// selected strip.
TEST_F(HostedMixer, OnlyTheViewHoldingTheSelectionShowsItsCursorAndStripMark) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  ASSERT_EQ(shown.object->Show(SW_SHOW), S_OK);
  const auto cursorOf = [](HWND view) {
    void* item = nullptr;
    ::SendMessage(view, 0x44A, 0, reinterpret_cast<LPARAM>(&item));  // the view's cursor control
    return item;
  };
  // Pixels of a selected strip's background in the 54-pixel column from x of a view.
  const auto marked = [](HWND view, int x) {
    const CWindowImage shot = AfxGrabWindow(view);
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int dx = 0; dx < 54 && x + dx < shot.width; ++dx) n += shot.Pixel(x + dx, y) == 0xFF000000u + (96u << 16) + (100u << 8) + 124u;
    return n > 0;
  };
  // What the page's views show: whose cursor is up, and whether CH1 is marked.
  struct Shows {
    bool channels, master, ch1Marked;
  };
  const auto shows = [&](Shows want) {
    Shows seen{};
    const bool met = Pump([&] {
      seen = {cursorOf(shown.channels) != nullptr, cursorOf(shown.master) != nullptr, marked(shown.channels, 1)};
      return seen.channels == want.channels && seen.master == want.master && seen.ch1Marked == want.ch1Marked;
    }, 10000);
    return met ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "channels' cursor " << seen.channels << ", master's " << seen.master
                                             << ", CH1 marked " << seen.ch1Marked;
  };
  EXPECT_TRUE(shows({true, false, true})) << "at the start: CH1 and the channels' cursor";
  Click(shown.master, CPoint(27 + 17, 252 + 5));  // the MASTER's MUTE
  EXPECT_TRUE(shows({false, true, false})) << "the MASTER touched";
  ::SendMessage(shown.master, WM_COMMAND, 27219, 0);  // Tab
  EXPECT_TRUE(shows({true, false, true})) << "back to the channels";

  ::PostMessage(shown.page, 0x40C, 0, 0);
  ASSERT_TRUE(Pump([] { return AuxBusWindow() != nullptr; }));
  CWnd* frame = CWnd::FromHandle(AuxBusWindow());
  const HWND auxBus = frame->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd;
  EXPECT_TRUE(Pump([&] { return !marked(auxBus, 55); })) << "BUS2 unmarked";
  Click(auxBus, CPoint(55 + 10 + 17, 79 + 5));  // BUS2's MUTE
  EXPECT_TRUE(shows({false, false, false})) << "a BUS strip touched";
  EXPECT_NE(cursorOf(auxBus), nullptr);
  EXPECT_TRUE(Pump([&] { return marked(auxBus, 55) && !marked(auxBus, 1); })) << "BUS2 marked";
  ::SendMessage(shown.channels, WM_COMMAND, 27219, 0);  // Tab, while a BUS is the selection
  Pump([] { return false; }, 50);
  EXPECT_TRUE(shows({false, false, false})) << "Tab with a BUS selected";
  EXPECT_NE(cursorOf(auxBus), nullptr);
  // The window hides and shows with the page.
  ASSERT_EQ(shown.object->Show(SW_HIDE), S_OK);
  EXPECT_TRUE(Pump([] { return AuxBusWindow() == nullptr; })) << "hidden with the page";
  ASSERT_EQ(shown.object->Show(SW_SHOW), S_OK);
  EXPECT_TRUE(Pump([] { return AuxBusWindow() != nullptr; })) << "shown with the page";
  frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(Pump([] { return AuxBusWindow() == nullptr; }));
  EXPECT_TRUE(shows({true, false, true})) << "the AUX/BUS window closed";
}

// On a narrow page the menu bar's items go on in further rows, which the bar grows to show whole,
// with the channels and the master column below it; a wide page has one row again, the tool bar
// beside it.
TEST_F(HostedMixer, TheMenuBarGrowsToTheRowsItsItemsNeed) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  const HWND rebar = ::GetDlgItem(shown.page, 0xE81A);
  const HWND bar = ::GetDlgItem(rebar, 27053), tools = ::GetDlgItem(rebar, AFX_IDW_TOOLBAR);
  ASSERT_TRUE(bar && tools);
  const int row = ::GetSystemMetrics(SM_CYMENU) + 2;
  const auto heightAt = [&](int width, CRect* menu, CRect* channels) {
    const RECT r{0, 0, width, 600};
    if (shown.object->Move(&r) != S_OK) return false;
    ::GetWindowRect(bar, menu);
    ::GetWindowRect(shown.channels, channels);
    return true;
  };
  CRect menu, channels;
  for (int width : {1300, 120, 1300}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(heightAt(width, &menu, &channels));
    CRect toolBar;
    ::GetWindowRect(tools, &toolBar);
    if (width > 1000) {
      EXPECT_EQ(menu.Height(), row) << "one row";
      EXPECT_EQ(toolBar.top, menu.top) << "the tool bar beside it";
      EXPECT_GE(toolBar.left, menu.right);
    } else {
      EXPECT_GE(menu.Height(), 2 * row) << "the items' further rows shown";
    }
    EXPECT_GE(channels.top, menu.bottom) << "the channels below the menu bar";
  }
}

// The window that holds the page's host window passes its colour changes on to the page (posted),
// and keeps its activation to itself.
TEST_F(HostedMixer, TheHostsContainerPassesOnlyItsColourChangesToThePage) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  constexpr GUID kPageClass = {0xA3F93C81, 0xEB9D, 0x11D4, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(kPageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  IUnknown* object = mixer;
  ASSERT_EQ(page->SetObjects(1, &object), S_OK);
  CWnd container, view;
  ASSERT_TRUE(container.CreateEx(0, AfxRegisterWndClass(0), "Audio Mixer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 520, 640), nullptr, 0));
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 600), &container, 1));
  const RECT r{0, 0, 500, 600};
  ASSERT_EQ(page->Activate(view.m_hWnd, &r, FALSE), S_OK);
  const HWND shown = ::GetWindow(view.m_hWnd, GW_CHILD);
  ASSERT_NE(shown, nullptr);
  const auto posted = [&](UINT message) {
    MSG m{};
    bool any = false;
    while (::PeekMessage(&m, shown, message, message, PM_REMOVE)) any = true;
    return any;
  };
  posted(WM_SYSCOLORCHANGE);
  posted(WM_ACTIVATE);
  container.SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(posted(WM_SYSCOLORCHANGE));
  container.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(posted(WM_ACTIVATE));
  EXPECT_EQ(page->Deactivate(), S_OK);
  container.SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_FALSE(posted(WM_SYSCOLORCHANGE)) << "the page gone";
  page->SetObjects(0, nullptr);
  page->Release();
  container.DestroyWindow();
}

// The page's menus show the key of each command as the key table has it, after a tab, in place of
// any text that stood there; a command without a key shows none.
TEST_F(HostedMixer, TheMenusShowTheKeysOfTheirCommands) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  struct Item {
    UINT id;
    const char* text;
    const char* shown;
  } items[] = {
      {27238, "&Copy", "&Copy\tCtrl+C"},
      {27224, "&AUX/BUS\tShift+F9", "&AUX/BUS\tA"},
      {27229, "&Get Parameters", "&Get Parameters\t"},
  };
  for (const Item& i : items) popup.AppendMenu(MF_STRING, i.id, i.text);
  ::SendMessage(shown.page, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  for (int pos = 0; pos < 3; ++pos) {
    CString text;
    popup.GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
    EXPECT_STREQ(text, items[pos].shown);
  }
  popup.DestroyMenu();
}

// The program's frame asks the page for its help (IPropertyPage::Help, what the frame's Help
// command does): the manual beside the module goes to the desktop's opener, here a stand-in first
// on the PATH that writes down what it was given; nothing is said to the user.
TEST_F(HostedMixer, ThePagesHelpHandsTheManualBesideTheModuleToTheDesktopsOpener) {
  char dir[] = "/tmp/zepwvblhelpXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  struct Remove {
    std::string folder;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } remove{dir};
  const zep::testing::StandInOpener opener(dir);

  const BoxHook hook = RecordModuleBoxes(m_hosted.Module());
  ASSERT_NE(hook, nullptr);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  EXPECT_EQ(shown.object->Help(nullptr), S_OK);
  hook(&ReportBox);
  EXPECT_EQ(ModuleBoxes(), std::vector<std::string>{});
  const std::vector<std::string> told =
      opener.WaitFor(1, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }, 300);
  ASSERT_FALSE(told.empty()) << "the opener was given nothing";
  const std::string& target = told[0];
  EXPECT_TRUE(target.starts_with("file://") && target.ends_with("/WaveBlend.html")) << target;
  EXPECT_TRUE(std::filesystem::exists(target.substr(std::string("file://").size()))) << target;
}

// View > Soft Synth Rack asks the host for the window plug-in of the rack's class, which no part
// of the program provides: the user is told it is not installed, the class named.
TEST_F(HostedMixer, SoftSynthRackSaysItsWindowPlugInIsNotInstalled) {
  const BoxHook hook = RecordModuleBoxes(m_hosted.Module());
  ASSERT_NE(hook, nullptr);
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  const size_t instances = doc.GetMasterPluginManager()->Instances().GetCount();
  ::SendMessage(shown.page, WM_COMMAND, 27223, 0);
  const std::vector<std::string> boxes = ModuleBoxes();
  hook(&ReportBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("not installed"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("{F4987EE8-086F-42E8-A74A-0946CADE1BDD}"), std::string::npos) << boxes[0];
  EXPECT_EQ(doc.GetMasterPluginManager()->Instances().GetCount(), instances) << "nothing opened";
}

// The page asks the program's frame for the size its strips need, within the screen: the channel
// area (a new song's 8 CH strips of 54 pixels, 4 EFF strips of 70, 2 more) and the 98-pixel master column
// beside it, 591 pixels high with the send section and 441 without; a width at the screen's
// becomes the screen's less 42, a height from the screen's less 90 that. Shown, the master
// column keeps its 98 pixels and the channels take the rest, never less than nothing.
TEST_F(HostedMixer, ThePageAsksForTheSizeItsStripsNeedWithinTheScreen) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  constexpr GUID kPageClass = {0xA3F93C81, 0xEB9D, 0x11D4, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(kPageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  IUnknown* object = mixer;
  ASSERT_EQ(page->SetObjects(1, &object), S_OK);
  const CSize screen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  const auto clamp = [&](CSize s) {
    return CSize(s.cx >= screen.cx ? screen.cx - 42 : s.cx, s.cy >= screen.cy - 90 ? screen.cy - 90 : s.cy);
  };
  // The page's size as it answers it; the strings it hands over are the caller's to free.
  const auto pageSize = [](IPropertyPage* of, CSize* size) {
    PROPPAGEINFO info{};
    const HRESULT hr = of->GetPageInfo(&info);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    *size = CSize(info.size);
    return hr;
  };
  CSize size;
  ASSERT_EQ(pageSize(page, &size), S_OK);
  EXPECT_EQ(size, clamp(CSize(54 * 8 + 70 * 4 + 2 + 98, 591)));
  page->Release();

  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  ::SendMessage(shown.page, WM_COMMAND, 27222, 0);  // the send section hidden
  ASSERT_EQ(pageSize(shown.object, &size), S_OK);
  CRect outer;
  ::GetWindowRect(shown.page, &outer);
  EXPECT_EQ(size, CSize(outer.Width(), 441)) << "shown: its own width";
  struct Case {
    int width, channels;
  };
  // 400 pixels are lower than the column: the shared bar takes its width off the channels'.
  const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  for (const Case& c : {Case{500, 500 - 98 - bar}, Case{60, 0}}) {
    const RECT r{0, 0, c.width, 400};
    ASSERT_EQ(shown.object->Move(&r), S_OK);
    CRect channels, master;
    ::GetWindowRect(shown.channels, &channels);
    ::GetWindowRect(shown.master, &master);
    EXPECT_EQ(master.Width(), 98) << c.width;
    EXPECT_EQ(channels.Width(), c.channels) << c.width;
  }
}

// The channel view and the master column scroll up and down together by one bar at the page's
// right, shown only while the column is lower than what it holds (517 pixels with the send
// section, 366 without); the channels take the width the column and the bar leave. A step or a
// page of the bar moves both panes once, a tenth of what is hidden a page and a hundredth a
// step, and the far end is one pixel short of the range's. Across, the channel view alone
// scrolls, by the strips' width, and not at all once it is wider than its strips.
TEST_F(HostedMixer, TheChannelsAndTheMasterColumnShareOneVerticalBar) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  CWnd* channels = CWnd::FromHandle(shown.channels);
  CWnd* master = CWnd::FromHandle(shown.master);
  const HWND splitter = ::GetParent(shown.channels);
  const HWND bar = ::GetDlgItem(splitter, AFX_IDW_VSCROLL_FIRST);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(::GetParent(shown.master), splitter);
  ASSERT_EQ(shown.object->Show(SW_SHOW), S_OK);
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const auto columnHeight = [&] {
    CRect r;
    master->GetClientRect(&r);
    return r.Height();
  };
  const auto place = [&](int width, int height) {
    const RECT r{0, 0, width, height};
    return shown.object->Move(&r) == S_OK;
  };
  // The menu, tool and status bars' height, once the bars have their place at this width.
  ASSERT_TRUE(place(800, 700));
  ASSERT_TRUE(place(800, 800));
  const int bars = 800 - columnHeight();
  const auto scroll = [&](UINT code, int pos = 0) {
    ::SendMessage(splitter, WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
  };
  bool sendShown = true;
  struct Case {
    bool send;
    int column;  // the master column's height
    bool scrolls;
  } cases[] = {
      {true, 516, false}, {true, 515, true}, {true, 400, true},
      {false, 365, false}, {false, 364, true}, {false, 400, false}, {false, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.send ? "send section, " : "no send section, ") << c.column);
    if (c.send != sendShown) {
      ::SendMessage(shown.page, WM_COMMAND, 27222, 0);
      sendShown = c.send;
    }
    ASSERT_TRUE(place(800, c.column + bars));
    ASSERT_EQ(columnHeight(), c.column);
    EXPECT_EQ(::IsWindowVisible(bar) != FALSE, c.scrolls);
    CRect left, right;
    ::GetWindowRect(shown.channels, &left);
    ::GetWindowRect(shown.master, &right);
    EXPECT_EQ(right.Width(), 98);
    EXPECT_EQ(left.Width(), 800 - 98 - (c.scrolls ? barWidth : 0));
    EXPECT_EQ(right.left, left.right) << "the column beside the channels";
    // What the column lacks, and the last position (one short of it).
    const int hidden = (c.send ? 517 : 366) - (c.column + 1), end = c.scrolls ? hidden - 1 : 0;
    const int page = std::max(1, hidden / 10), line = std::max(1, page / 10);
    scroll(SB_THUMBPOSITION, 0);
    scroll(SB_LINEDOWN);
    EXPECT_EQ(master->GetScrollPos(SB_VERT), std::min(line, end)) << "one step";
    scroll(SB_PAGEDOWN);
    EXPECT_EQ(master->GetScrollPos(SB_VERT), std::min(line + page, end)) << "and a page";
    scroll(SB_THUMBPOSITION, 1000);
    EXPECT_EQ(master->GetScrollPos(SB_VERT), end) << "the far end";
    EXPECT_EQ(channels->GetScrollPos(SB_VERT), master->GetScrollPos(SB_VERT)) << "one bar for both";
    scroll(SB_PAGEUP);
    EXPECT_EQ(master->GetScrollPos(SB_VERT), std::max(0, end - page)) << "a page back";
  }
  // The page made high again: both panes at the top.
  ASSERT_TRUE(place(800, 800));
  EXPECT_FALSE(::IsWindowVisible(bar));
  EXPECT_EQ(master->GetScrollPos(SB_VERT), 0);

  // Across: a new song's eight CH strips and four EFF returns, 714 pixels.
  struct Across {
    int width;
    int end;  // the last position
  } widths[] = {{98 + 500, 714 - 501 - 1}, {98 + 713, 0}, {98 + 1300, 0}};
  for (const Across& a : widths) {
    SCOPED_TRACE(a.width);
    ASSERT_TRUE(place(a.width, 800));
    channels->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5000), 0);
    EXPECT_EQ(channels->GetScrollPos(SB_HORZ), a.end);
    channels->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    EXPECT_EQ(channels->GetScrollPos(SB_HORZ), std::max(0, a.end - std::max(1, (714 - 501) / 10 / 10))) << "a step back";
  }
}

// The states the menus and the tool bar show for the page's commands as the user works them: the
// send section's check and its modes enabled only while it shows, one mode checked, automation
// read and write never checked together, peak hold, Paste only with something copied; the
// commands without a state (the rack, Get and Insert Parameters, AUX/BUS) always enabled. The
// tool bar holds its ten buttons in their groups.
TEST_F(HostedMixer, TheCommandsShowTheStateTheMixerIsIn) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  CWnd* page = CWnd::FromHandle(shown.page);
  ASSERT_NE(page, nullptr);

  CToolBar* bar = nullptr;
  for (HWND w = ::GetWindow(shown.page, GW_CHILD); w && !bar; w = ::GetWindow(w, GW_HWNDNEXT))
    for (HWND c = ::GetWindow(w, GW_CHILD); c && !bar; c = ::GetWindow(c, GW_HWNDNEXT)) bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(c));
  ASSERT_NE(bar, nullptr);
  std::vector<UINT> buttons;
  for (int i = 0; i < bar->GetCount(); ++i) buttons.push_back(bar->GetItemID(i));
  EXPECT_EQ(buttons, (std::vector<UINT>{27225, 0, 27230, 27231, 0, 27229, 27237, 0, 27228, 27224, 27222, 27223}));

  // One command's state as its update handler gives it (a command nobody handles is disabled).
  struct Probe : CCmdUI {
    int enabled = 1, checked = 0;
    void Enable(BOOL on) override {
      enabled = on ? 1 : 0;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(BOOL on) override { checked = on ? 1 : 0; }
    void SetText(LPCTSTR) override {}
  };
  const auto state = [page](UINT id) {
    Probe p;
    p.m_nID = id;
    p.DoUpdate(page, TRUE);
    return std::string(p.enabled ? "e" : "-") + (p.checked ? "x" : ".");
  };
  const UINT ids[] = {27222, 27240, 27241, 27242, 27230, 27231, 27228, 27239, 27223, 27229, 27237, 27224, 27225};
  const auto states = [&] {
    std::string out;
    for (UINT id : ids) out += state(id) + " ";
    return out;
  };
  const auto command = [page](UINT id) { page->SendMessage(WM_COMMAND, id, 0); };
  // Columns: send section, EFF, AUX, routing, read, write, peak hold, paste, rack, get, insert,
  // AUX/BUS, setting.
  // A new song's mixer reads its automation and holds no peak.
  ASSERT_EQ(states(), "ex ex e. e. ex e. e. -. e. e. e. e. e. ") << "a new song's mixer";
  struct Step {
    std::vector<UINT> commands;
    const char* then;
  };
  const Step steps[] = {
      {{27241}, "ex e. ex e. ex e. e. -. e. e. e. e. e. "},
      {{27222}, "e. -. -x -. ex e. e. -. e. e. e. e. e. "},
      // PageUp and PageDown step the mode only while the section shows.
      {{27220, 27221, 27221}, "e. -. -x -. ex e. e. -. e. e. e. e. e. "},
      {{27222, 27221}, "ex e. e. ex ex e. e. -. e. e. e. e. e. "},
      {{27230}, "ex e. e. ex e. e. e. -. e. e. e. e. e. "},
      {{27231}, "ex e. e. ex e. ex e. -. e. e. e. e. e. "},
      {{27230}, "ex e. e. ex ex e. e. -. e. e. e. e. e. "},
      {{27230}, "ex e. e. ex e. e. e. -. e. e. e. e. e. "},
      {{27228}, "ex e. e. ex e. e. ex -. e. e. e. e. e. "},
      {{27238}, "ex e. e. ex e. e. ex e. e. e. e. e. e. "},
  };
  for (const Step& step : steps) {
    for (UINT id : step.commands) command(id);
    std::string after;
    for (UINT id : step.commands) after += std::to_string(id) + " ";
    EXPECT_EQ(states(), step.then) << "after " << after;
  }
  // The tool bar shows the same states.
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  for (int i = 0; i < bar->GetCount(); ++i) {
    const UINT id = bar->GetItemID(i), style = bar->GetButtonStyle(i);
    if (!id) continue;
    EXPECT_EQ((style & TBBS_DISABLED) == 0, state(id)[0] == 'e') << id;
    EXPECT_EQ((style & TBBS_CHECKED) != 0, state(id)[1] == 'x') << id;
  }
}

// The Automation Read, Automation Write and Peak Hold switches belong to the running mixer:
// a song saved with Write on (Read off) and Peak Hold on opens with Read on and Peak Hold off.
TEST_F(HostedMixer, TheAutomationAndPeakHoldSwitchesAreNotKeptWithTheSong) {
  CBrevanoDoc doc, reopened;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const auto switches = [](HWND page) {
    std::string out;
    for (UINT id : {27230u, 27231u, 27228u}) {
      struct Check : CCmdUI {
        int checked = 0;
        void SetCheck(int check) override { checked = check; }
      } check;
      check.m_nID = id;
      check.DoUpdate(CWnd::FromHandle(page), TRUE);
      out += check.checked ? "x" : ".";
    }
    return out;  // Read, Write, Peak Hold
  };
  {
    ShownPage shown;
    ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
    EXPECT_EQ(switches(shown.page), "x..") << "a new song's mixer";
    ::SendMessage(shown.page, WM_COMMAND, 27231, 0);
    ::SendMessage(shown.page, WM_COMMAND, 27228, 0);
    ASSERT_EQ(switches(shown.page), ".xx");
  }
  IMPMixerClient* again = SaveAndReopen(mixer, reopened);
  ASSERT_NE(again, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(again, m_hosted.Module()));
  EXPECT_EQ(switches(shown.page), "x..") << "the song opened again";
}

// Copy and Paste take the page's selection, whichever view holds it: the MASTER's parameters are
// refused on a channel with the message, a channel's go onto the channel the cursor moved to,
// whose strip the page refreshes. While a strip's name is being typed the page's commands do
// nothing.
TEST_F(HostedMixer, CopyAndPasteTakeTheSelectionAndNoCommandActsWhileANameIsTyped) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  const BoxHook hook = RecordModuleBoxes(m_hosted.Module());
  ASSERT_NE(hook, nullptr);
  CWnd* page = CWnd::FromHandle(shown.page);
  CWnd* channels = CWnd::FromHandle(shown.channels);
  // Whether the page's queue held a refresh of these kinds and strip (the queue emptied of them).
  const auto refreshed = [&](WPARAM kinds, LPARAM index) {
    bool found = false;
    MSG m{};
    while (::PeekMessage(&m, shown.page, 0x401, 0x401, PM_REMOVE))
      found = found || (m.wParam == kinds && m.lParam == index);
    return found;
  };
  Click(shown.master, CPoint(27 + 17, 252 + 5));  // the MASTER's MUTE: the MASTER selected
  page->SendMessage(WM_COMMAND, 27238, 0);
  ::SendMessage(shown.master, WM_COMMAND, 27219, 0);  // Tab: CH1 selected
  page->SendMessage(WM_COMMAND, 27239, 0);
  EXPECT_EQ(ModuleBoxes(), std::vector<std::string>{"Cannot paste to a module of a different type."});
  ModuleBoxes().clear();
  page->SendMessage(WM_COMMAND, 27238, 0);
  channels->SendMessage(WM_COMMAND, 27210, 0);  // Right: CH2 selected
  refreshed(0, 0);
  page->SendMessage(WM_COMMAND, 27239, 0);
  EXPECT_TRUE(ModuleBoxes().empty());
  EXPECT_TRUE(refreshed(16, 1)) << "CH2 refreshed";

  // CH2's name opened for typing (Down twice: automation, then the name; Enter opens it).
  const auto pageHeight = [&] {
    PROPPAGEINFO info{};
    shown.object->GetPageInfo(&info);
    if (info.pszTitle) CoTaskMemFree(info.pszTitle);
    return info.size.cy;
  };
  ASSERT_EQ(pageHeight(), 591) << "the send section shown";
  for (int i = 0; i < 2; ++i) channels->SendMessage(WM_COMMAND, 27213, 0);
  channels->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  const auto typing = [] { return CWnd::GetFocus() && CWnd::GetFocus()->GetDlgCtrlID() == 27045; };
  ASSERT_TRUE(typing()) << "the name's box has the keyboard";
  CWnd* edit = CWnd::GetFocus();
  for (UINT id : {27222u, 27238u, 27239u}) page->SendMessage(WM_COMMAND, id, 0);
  EXPECT_EQ(pageHeight(), 591) << "the send section stays";
  EXPECT_FALSE(refreshed(16, 1)) << "nothing pasted";
  MSG escape{edit->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(edit->PreTranslateMessage(&escape));
  ASSERT_TRUE(Pump([&] { return !typing(); }, 5000)) << "the box closed";
  page->SendMessage(WM_COMMAND, 27222, 0);
  EXPECT_EQ(pageHeight(), 441) << "the send section hidden";
  hook(&ReportBox);
}

// A pair the song asks for with the user's standing choice (4) asks the user while that choice is
// "always open the dialog": OK makes the pair with the chosen side's settings, and "Always use the
// above setting." keeps the choice, so the next pair asks nobody; Cancel pairs nothing. A request
// with its own answer (1) never asks.
TEST_F(HostedMixer, APairTheSongAsksForAsksTheUserWhileTheSettingSaysSo) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const DWORD withSetting[2] = {1, 4}, leftFirst[2] = {1, 1};
  MixerChannelRecord r{};
  g_pair.button = IDCANCEL;
  ASSERT_EQ(mixer->SetChannel(0, MIXER_SET_JOIN, withSetting), S_OK);
  EXPECT_EQ(g_pair.shown, 1);
  ASSERT_EQ(mixer->GetChannel(0, &r), S_OK);
  EXPECT_EQ(r.words[3], 0u) << "cancelled";

  ASSERT_EQ(mixer->SetChannel(4, MIXER_SET_JOIN, leftFirst), S_OK);
  EXPECT_EQ(g_pair.shown, 1) << "an answer of its own asks nobody";
  ASSERT_EQ(mixer->GetChannel(4, &r), S_OK);
  EXPECT_EQ(r.words[3], 1u);

  g_pair = {10015, true, 0};  // R settings take priority, kept
  ASSERT_EQ(mixer->SetChannel(2, MIXER_SET_JOIN, withSetting), S_OK);
  EXPECT_EQ(g_pair.shown, 1);
  ASSERT_EQ(mixer->GetChannel(2, &r), S_OK);
  EXPECT_EQ(r.words[3], 1u);
  ASSERT_EQ(mixer->SetChannel(6, MIXER_SET_JOIN, withSetting), S_OK);
  EXPECT_EQ(g_pair.shown, 1) << "the kept choice asks nobody";
  ASSERT_EQ(mixer->GetChannel(6, &r), S_OK);
  EXPECT_EQ(r.words[3], 1u);
}

namespace {

// The mixer's key file in the test's home.
std::string KeyFilePath() {
  return std::string(std::getenv("HOME")) + "/.local/share/VELTRA/Merlune Common/WaveBlender/WaveBlendKey2.stg";
}

std::string FileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string out;
  if (!f) return std::string("(missing)");
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

// The main page shown over the song's mixer in a window of the test's, `shown` run with that
// window, and the page closed again.
void ShowMainPage(IMPMixerClient* mixer, void* module, const std::function<void(HWND)>& shown = {}) {
  ShownPage page;
  ASSERT_TRUE(page.Show(mixer, module));
  if (shown) shown(page.host.m_hWnd);
}

}  // namespace

// The main page reads the mixer's shortcut keys and writes them back when it goes: a missing key
// file is written, one that is there but does not open (not a compound file, cut short) is left
// exactly as it was.
TEST_F(HostedMixer, AKeyFileThatDoesNotOpenIsNeverWrittenOver) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const std::string path = KeyFilePath();
  const auto put = [&](const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  };
  std::remove(path.c_str());
  ShowMainPage(mixer, m_hosted.Module());
  const std::string written = FileBytes(path);
  ASSERT_EQ(written.substr(0, 4), "\xD0\xCF\x11\xE0") << "a missing key file is written";
  for (const std::string& damaged : {std::string("not a key file"), written.substr(0, written.size() / 2)}) {
    SCOPED_TRACE(damaged.size());
    put(damaged);
    ShowMainPage(mixer, m_hosted.Module());
    EXPECT_EQ(FileBytes(path), damaged);
  }
}

// A key file whose second group's stream is damaged gives the page the first group's keys and no
// others: the reading ends at the damaged group and the defaults are not put back.
TEST_F(HostedMixer, AKeyFileDamagedAtItsSecondGroupKeepsItsFirst) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  const std::string path = KeyFilePath();
  std::remove(path.c_str());
  ShowMainPage(mixer, m_hosted.Module());  // the default keys written, one stream per group: Edit, View, ...
  {
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(zep::Utf8ToUtf16(path).c_str(), nullptr, 0x12, nullptr, 0, &root), S_OK);
    IStorage* accel = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Accel", nullptr, 0x12, nullptr, 0, &accel), S_OK);
    IStream* view = nullptr;
    ASSERT_EQ(accel->OpenStream(u"1", nullptr, 0x12, 0, &view), S_OK);
    ULARGE_INTEGER none{};
    ASSERT_EQ(view->SetSize(none), S_OK);
    ULONG wrote = 0;
    ASSERT_EQ(view->Write("\x30no", 3, &wrote), S_OK);
    view->Release();
    accel->Commit(0);
    accel->Release();
    root->Commit(0);
    root->Release();
  }
  const std::string damaged = FileBytes(path);
  auto keyText = reinterpret_cast<BOOL (*)(HWND, UINT, char*, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendKeyText"));
  ASSERT_NE(keyText, nullptr);
  ShowMainPage(mixer, m_hosted.Module(), [&](HWND host) {
    const struct {
      UINT command;
      const char* key;
    } rows[] = {{27238, "Ctrl+C"}, {27239, "Ctrl+V"}, {27222, ""}, {27224, ""}, {27210, ""}};
    for (const auto& row : rows) {
      char text[64] = "?";
      ASSERT_TRUE(keyText(host, row.command, text, sizeof text));
      EXPECT_EQ(std::string(text), row.key) << row.command;
    }
  });
  EXPECT_EQ(FileBytes(path), damaged) << "a file that did not read whole is left as it is";
}

// The send section's mode is the song's while it is open: a page closed in the routing mode,
// chosen in the View menu or with the master column's button, opens again in it, its routing
// buttons shown and its sends hidden.
TEST_F(HostedMixer, ThePageOpensAgainInTheSendModeItClosedIn) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  ASSERT_NE(valueOf, nullptr);
  constexpr int kRoutingBus1[4] = {16, 0, 0, 17}, kSendOn1[4] = {16, 0, 0, 6};
  const auto shows = [&](HWND view, const int* key) {
    int value = 0;
    return valueOf(view, key, &value) != FALSE;
  };
  for (const bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "View > Routing" : "the master's Routing button");
    {
      ShownPage shown;
      ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
      ::SendMessage(shown.page, WM_COMMAND, 27240, 0);  // View > EFF Send
      EXPECT_TRUE(shows(shown.channels, kSendOn1));
      if (fromMenu) ::SendMessage(shown.page, WM_COMMAND, 27242, 0);
      else Click(shown.master, CPoint(74, 90));
      EXPECT_TRUE(shows(shown.channels, kRoutingBus1));
    }
    ShownPage again;
    ASSERT_TRUE(again.Show(mixer, m_hosted.Module()));
    EXPECT_TRUE(shows(again.channels, kRoutingBus1));
    EXPECT_FALSE(shows(again.channels, kSendOn1));
  }
}

// A user's first song copies the libraries shipped beside the module into the mixer's data folder;
// a library the user already has there is never replaced, a missing one is copied again.
TEST_F(HostedMixer, TheShippedLibrariesSeedTheDataFolderWhereTheyAreMissing) {
  char dir[] = "/tmp/zepseedXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir, 1);
  const std::string data = std::string(dir) + "/.local/share/VELTRA/Merlune Common/WaveBlender/";
  const auto bytes = FileBytes;
  const std::string effects = bytes(BinDir() + "/wvblfx.stg"), remote = bytes(BinDir() + "/wvblrc.stg");
  ASSERT_NE(effects, "(missing)");
  ASSERT_NE(remote, "(missing)");
  {
    CBrevanoDoc doc;
    ASSERT_NE(Link(doc), nullptr);
    EXPECT_EQ(bytes(data + "wvblfx.stg"), effects);
    EXPECT_EQ(bytes(data + "wvblrc.stg"), remote);
  }
  {
    std::FILE* mine = std::fopen((data + "wvblfx.stg").c_str(), "wb");
    ASSERT_NE(mine, nullptr);
    std::fputs("the user's own", mine);
    std::fclose(mine);
  }
  ASSERT_EQ(std::remove((data + "wvblrc.stg").c_str()), 0);
  {
    CBrevanoDoc doc;
    ASSERT_NE(Link(doc), nullptr);
    EXPECT_EQ(bytes(data + "wvblfx.stg"), "the user's own");
    EXPECT_EQ(bytes(data + "wvblrc.stg"), remote);
  }
  setenv("HOME", home.c_str(), 1);
  std::system(("rm -rf " + std::string(dir)).c_str());
}

// The song tells its mixer when its engine is attached and released: the engine meters every
// kind of strip only while attached with the "LevelMeter" setting on, and the meters are read
// only while attached.
TEST_F(HostedMixer, TheEngineNoticesSwitchTheMetersAsTheSettingSays) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = Link(doc);
  ASSERT_NE(mixer, nullptr);
  auto metering = reinterpret_cast<BOOL (*)(IUnknown*, int*, BOOL*)>(dlsym(m_hosted.Module(), "ZepWaveBlendMetering"));
  ASSERT_NE(metering, nullptr);
  auto setLevelMeter = [](DWORD on) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\WaveBlend\\WaveBlend Setup", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "LevelMeter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on), ERROR_SUCCESS);
    RegCloseKey(key);
  };
  int options = -1;
  BOOL read = FALSE;
  ASSERT_TRUE(metering(mixer, &options, &read));
  EXPECT_EQ(options, 63) << "a started mixer counts as attached; the setting is on by default";
  EXPECT_TRUE(read);

  const struct {
    DWORD levelMeter;
    const GUID* notice;
    int options;
    bool read;
  } kCases[] = {
      {1, &MPNOTIFY_ENGINE_RELEASE, 0, false},
      {1, &MPNOTIFY_ENGINE, 63, true},
      {0, &MPNOTIFY_ENGINE, 0, true},
      {0, &MPNOTIFY_ENGINE_RELEASE, 0, false},
      {1, &MPNOTIFY_ENGINE_RELEASE, 0, false},
      {1, &MPNOTIFY_ENGINE, 63, true},
  };
  for (const auto& c : kCases) {
    setLevelMeter(c.levelMeter);
    tagMPNOTIFY told{};
    told.kind = *c.notice;
    FireSongNotify(&doc, &told);
    ASSERT_TRUE(metering(mixer, &options, &read));
    const char* what = c.notice == &MPNOTIFY_ENGINE ? "attached" : "released";
    EXPECT_EQ(options, c.options) << what << ", LevelMeter " << c.levelMeter;
    EXPECT_EQ(read != FALSE, c.read) << what << ", LevelMeter " << c.levelMeter;
  }
}

// The song reads its mixer's rack (entries by rack id, the list in rack order, programs) and
// drives it (switch, editor, program, program name, replace, remove) through the mixer data.
TEST_F(HostedMixer, TheSongReadsAndDrivesTheRackByItsEntriesIds) {
  constexpr char kInstrument[] = "/usr/lib/vst/amsynth_vst.so";
  ZEP_REQUIRE_TOOL(access(kInstrument, R_OK) == 0, std::string(kInstrument) + " (scripts/packages/vst.txt)");
  VstHome home;
  ASSERT_TRUE(home.Link(kInstrument));
  IPlugScan* scan = home.Scan();
  ASSERT_NE(scan, nullptr);
  m_app.m_scan = scan;
  m_app.AddPorts(1, 2);
  auto text = [](const WCHAR* w) {
    std::string s;
    for (; w && *w; ++w) s.push_back(static_cast<char>(*w));
    return s;
  };
  {
    CBrevanoDoc doc;
    IMPMixerClient* mixer = Link(doc);
    ASSERT_NE(mixer, nullptr);
    IMPMixerData* data = doc.GetMasterPluginManager()->GetMixerData();
    ASSERT_NE(data, nullptr);
    auto list = [&] {
      MixerSynthList l{99, reinterpret_cast<MixerSynthInfo*>(1)};
      std::vector<std::pair<MixerSynthInfo, std::string>> entries;
      EXPECT_EQ(data->GetMixerData(&MIXERDATA_SYNTHLIST, 0, 0, sizeof l, &l), S_OK);
      for (DWORD i = 0; i < l.count; ++i) {
        entries.push_back({l.entries[i], text(l.entries[i].name)});
        CoTaskMemFree(l.entries[i].name);
      }
      if (l.count == 0) {
        EXPECT_EQ(l.entries, nullptr) << "an empty rack has no block";
      }
      CoTaskMemFree(l.entries);
      return entries;
    };
    auto program = [&](DWORD id) {
      int p = -1;
      return data->GetMixerData(&MIXERDATA_PROGRAM, id, 0, 4, &p) == S_OK ? p : -1;
    };
    auto programName = [&](DWORD id, DWORD index) {
      MixerProgramName n{};
      if (data->GetMixerData(&MIXERDATA_PROGRAMNAME, id, index, sizeof n, &n) != S_OK) return std::string("(failed)");
      EXPECT_EQ(n.index, index);
      const std::string s = text(n.name);
      CoTaskMemFree(n.name);
      return s;
    };
    EXPECT_TRUE(list().empty());

    // What no entry answers, what a wrong size or no record is refused with, before any entry.
    ASSERT_TRUE(AddInstrument(doc, 0));
    ASSERT_TRUE(AddInstrument(doc, 0));
    auto entries = list();
    ASSERT_EQ(entries.size(), 2u);
    const DWORD first = entries[0].first.id, second = entries[1].first.id;
    EXPECT_NE(first, second);
    unsigned char untouched[64];
    std::memset(untouched, 0xAB, sizeof untouched);
    const struct {
      const GUID* key;
      DWORD a, size;
      bool out;
      HRESULT result;
    } kRefused[] = {
        {&MIXERDATA_SYNTHINFO, first, 16, true, E_FAIL},  // another size
        {&MIXERDATA_SYNTHINFO, first, sizeof(MixerSynthInfo), false, E_POINTER},
        {&MIXERDATA_SYNTHINFO, 0xFFFF, sizeof(MixerSynthInfo), true, E_FAIL},  // no entry has the id
        {&MIXERDATA_SYNTHLIST, 0, 4, true, E_FAIL},
        {&MIXERDATA_SYNTHLIST, 0, sizeof(MixerSynthList), false, E_POINTER},
        {&MIXERDATA_PROGRAMNAME, 0xFFFF, sizeof(MixerProgramName), true, E_FAIL},
        {&MIXERDATA_PROGRAMLIST, 0xFFFF, sizeof(MixerProgramList), true, E_FAIL},
        {&MIXERDATA_PROGRAMLIST, first, 4, true, E_FAIL},
        {&MIXERDATA_PROGRAM, 0xFFFF, 4, true, E_FAIL},
        {&MIXERDATA_PROGRAM, first, 4, false, E_POINTER},
        {&MIXERDATA_PROGRAM, first, 8, true, E_FAIL},
    };
    for (const auto& c : kRefused) {
      unsigned char out[64];
      std::memset(out, 0xAB, sizeof out);
      EXPECT_EQ(data->GetMixerData(c.key, c.a, 0, c.size, c.out ? out : nullptr), c.result) << c.key->Data1 << " size " << c.size;
      EXPECT_EQ(std::memcmp(out, untouched, sizeof out), 0) << c.key->Data1 << ": the record is left as it was";
    }

    for (const auto& [info, name] : entries) {
      EXPECT_EQ(info.plugin, 0u) << "the scanner's instrument";
      EXPECT_EQ(info.flags & 1u, 1u) << "on";
      EXPECT_FALSE(name.empty());
      MixerSynthInfo one{};
      ASSERT_EQ(data->GetMixerData(&MIXERDATA_SYNTHINFO, info.id, 0, sizeof one, &one), S_OK);
      EXPECT_EQ(one.id, info.id);
      EXPECT_EQ(text(one.name), name);
      CoTaskMemFree(one.name);
    }

    // Programs: the current one is set and read back; the list names each; another program takes
    // a name of its own.
    ASSERT_EQ(data->SetMixerData(&MIXERDATA_PROGRAM, second, 3, 0, nullptr), S_OK);
    EXPECT_EQ(program(second), 3);
    EXPECT_EQ(program(first), 0) << "the other entry keeps its program";
    MixerProgramList programs{};
    ASSERT_EQ(data->GetMixerData(&MIXERDATA_PROGRAMLIST, second, 0, sizeof programs, &programs), S_OK);
    ASSERT_GT(programs.count, 3u);
    for (DWORD i = 0; i < programs.count; ++i) {
      EXPECT_EQ(programs.entries[i].index, i);
      if (i == 3) {
        EXPECT_EQ(text(programs.entries[i].name), programName(second, 3));
      }
      CoTaskMemFree(programs.entries[i].name);
    }
    CoTaskMemFree(programs.entries);
    const std::u16string renamed = u"Zep Lead";
    ASSERT_EQ(data->SetMixerData(&MIXERDATA_SETPROGRAMNAME, second, 5, sizeof(void*), renamed.c_str()), S_OK);
    EXPECT_EQ(programName(second, 5), "Zep Lead");
    EXPECT_EQ(program(second), 3) << "naming a program does not choose it";

    // Switched off and on again by the mask's first bit; a mask without it changes nothing.
    auto isOn = [&](DWORD id) {
      MixerSynthInfo one{};
      if (data->GetMixerData(&MIXERDATA_SYNTHINFO, id, 0, sizeof one, &one) != S_OK) return -1;
      CoTaskMemFree(one.name);
      return static_cast<int>(one.flags & 1u);
    };
    const struct {
      DWORD values, mask;
      int on;
    } kSwitch[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}};
    for (const auto& c : kSwitch) {
      const DWORD record[2] = {c.values, c.mask};
      ASSERT_EQ(data->SetMixerData(&MIXERDATA_SYNTHSTATE, first, 0, sizeof record, record), S_OK);
      EXPECT_EQ(isOn(first), c.on) << "values " << c.values << " mask " << c.mask;
      EXPECT_EQ(isOn(second), 1);
    }

    // Requests that are refused or ask for nothing.
    const DWORD other[2] = {1, 0};
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_SOFTSYNTH, 0, 0, sizeof other, other), S_OK);
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_REPLACESYNTH, second, 0, sizeof other, other), S_OK);
    EXPECT_EQ(program(second), 3) << "a first word other than 0 replaces nothing";
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_REMOVESYNTH, first, 0, 4, other), E_FAIL) << "another size";
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_SYNTHSTATE, first, 0, 8, nullptr), E_POINTER);
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_SETPROGRAMNAME, first, 0, sizeof(void*), nullptr), E_POINTER);
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_SYNTHLIST, first, 0, 8, other), E_FAIL) << "not a key to write";
    EXPECT_EQ(data->SetMixerData(&MIXERDATA_REMOVESYNTH, 0xFFFF, 0, 0, nullptr), S_OK);
    EXPECT_EQ(list().size(), 2u);

    // Replaced: the entry keeps its id and place, its new instrument starts at its first program.
    const DWORD replace[2] = {0, 0};
    ASSERT_EQ(data->SetMixerData(&MIXERDATA_REPLACESYNTH, second, 0, sizeof replace, replace), S_OK);
    entries = list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].first.id, second);
    EXPECT_EQ(program(second), 0);

    // Removed: the other entry keeps its id and moves up.
    ASSERT_EQ(data->SetMixerData(&MIXERDATA_REMOVESYNTH, first, 0, 0, nullptr), S_OK);
    entries = list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first.id, second);
    EXPECT_EQ(isOn(first), -1);
  }
  m_app.m_scan = nullptr;
}

// Keeping the last window size, a new song shows the send section as the song closed last left
// it; at the default size it shows. Every song closed keeps its choice for the next one.
TEST_F(HostedMixer, ANewSongShowsTheSendSectionAsTheLastSongLeftItWhileTheLastSizeIsKept) {
  constexpr char kSetup[] = "Software\\VELTRA\\MERLUNE\\WaveBlend\\WaveBlend Setup";
  const auto put = [&](const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSetup, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
  };
  const auto stored = [&]() -> long {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSetup, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, type = 0, size = sizeof value;
    const LSTATUS s = RegQueryValueExA(key, "SendDisp", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return s == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
  };
  const struct {
    DWORD windowMode, sendDisp;
    bool toggle;  // the user switches the section once
    long after;   // what the closed song leaves
  } kCases[] = {
      {1, 0, false, 0}, {1, 1, false, 1}, {1, 7, false, 1}, {0, 0, false, 1}, {1, 0, true, 1}, {1, 1, true, 0}, {0, 1, true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "WindowMode " << c.windowMode << ", SendDisp " << c.sendDisp << (c.toggle ? ", switched" : ""));
    put("WindowMode", c.windowMode);
    put("SendDisp", c.sendDisp);
    {
      CBrevanoDoc doc;
      IMPMixerClient* mixer = Link(doc);
      ASSERT_NE(mixer, nullptr);
      if (c.toggle) {
        ShownPage shown;
        ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
        CWnd::FromHandle(shown.page)->SendMessage(WM_COMMAND, 27222, 0);
      }
    }
    EXPECT_EQ(stored(), c.after);
  }
}
