// Setup > MIDI's device page, OK with every listed port chosen for output and input (the two
// loopback devices and the MIDI ports of a JACK client on a private `jackd -d dummy`, 32 each
// way), from OK to the sheet closed, beside the application's own device set-up
// (SetupMidiDevices(0, 1)) opening the same ports from the profile, in the same run. Before each
// iteration, outside the timing, only the first port of each list is open. The program runs on
// the engine module with its null audio driver.
#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dialogs/BenchProgram.h"
#include "interfaces/EngineCore.h"
#include "main/dialogs/midi/MidiPropSheet.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/com/Com.h"
#include "platform/media/asio/tests/JackServer.h"
#include "platform/win32/CodePage.h"

namespace {

CBrevanoApp theApp;
using Clock = std::chrono::steady_clock;
constexpr int kJackPorts = 30;  // with the two loopbacks, 32 each way
constexpr UINT kMidiDeviceCommand = 32790;
constexpr char kSection[] = "MIDI Setup";

// The private server and a client of it whose ports the program lists.
struct JackPeer {
  media::test::JackServer server;
  jack_client_t* client = nullptr;
  bool Start() {
    if (!media::test::JackServer::Installed() || !server.Start(48000, 256)) return false;
    client = jack_client_open("zepbenchports", JackNoStartServer, nullptr);
    if (!client) return false;
    for (int k = 1; k <= kJackPorts; ++k) {
      const std::string n = std::to_string(k);
      if (!jack_port_register(client, ("in_" + n).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) ||
          !jack_port_register(client, ("out_" + n).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0))
        return false;
    }
    return jack_activate(client) == 0;
  }
  ~JackPeer() {
    if (client) jack_client_close(client);
  }
};

std::vector<std::string> DeviceNames(bool output) {
  std::vector<std::string> names;
  IEngineCore* core = theApp.GetEngineCore();
  INT count = 0;
  if (!core || FAILED(output ? core->GetMidiOutCount(&count) : core->GetMidiInCount(&count))) return names;
  for (INT i = 0; i < count; ++i) {
    LPWSTR wide = nullptr;
    if (FAILED(output ? core->GetMidiOutName(static_cast<UINT>(i), &wide) : core->GetMidiInName(static_cast<UINT>(i), &wide)) ||
        !wide)
      continue;
    names.push_back(zep::Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide)));
    CoTaskMemFree(wide);
  }
  return names;
}

// The profile's choice of devices: the first `count` of each list.
void ChooseInProfile(size_t count) {
  for (bool output : {true, false}) {
    const std::vector<std::string> names = DeviceNames(output);
    const std::string list = std::string(kSection) + (output ? "\\Out Driver" : "\\In Driver");
    theApp.WriteProfileInt(kSection, output ? "Out" : "In", static_cast<int>(std::min(count, names.size())));
    for (size_t n = 0; n < names.size() && n < count; ++n)
      theApp.WriteProfileString(list.c_str(), std::to_string(n).c_str(), names[n].c_str());
  }
}

// The program with one new song and its frame, the ports listed; null when something is missing.
CMainFrame* Program(std::string* missing) {
  static std::string why;
  static CMainFrame* frame = []() -> CMainFrame* {
    static std::string folder = [] {
      std::string t = "/tmp/zep_mididev_bench.XXXXXX";
      return std::string(mkdtemp(t.data()) ? t : "/tmp");
    }();
    static JackPeer peer;
    if (!peer.Start()) {
      why = "a private jackd (package jackd2) did not start";
      return nullptr;
    }
    if (!zep::bench::StartProgram(theApp, folder, {})) {
      why = "the engine module did not register";
      return nullptr;
    }
    CSongDocument* doc = nullptr;
    if (theApp.CreateSongFromTemplate(&doc) != 0) {
      why = "no song";
      return nullptr;
    }
    if (DeviceNames(true).size() < kJackPorts + 2 || DeviceNames(false).size() < kJackPorts + 2) {
      why = "the engine does not list the JACK client's ports";
      return nullptr;
    }
    return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
  }();
  *missing = why;
  return frame;
}

// Only the first device of each list open, as before each iteration.
void OpenFirstOnly() {
  ChooseInProfile(1);
  theApp.SetupMidiDevices(0, 1);
}

// Chooses every entry of both lists as the sheet opens, presses OK and notes when.
struct ChooseAll {
  Clock::time_point pressed;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* sheet = begin && modal ? dynamic_cast<CMidiPropSheet*>(CWnd::FromHandle(modal)) : nullptr;
    if (!sheet) return;
    for (UINT id : {CMidiDevPropPage::kOutList, CMidiDevPropPage::kInList}) {
      auto* list = static_cast<CListBox*>(sheet->m_device.GetDlgItem(id));
      for (int i = 0; list && i < list->GetCount(); ++i) list->SetSel(i, TRUE);
    }
    static_cast<ChooseAll*>(self)->pressed = Clock::now();
    sheet->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

int OpenCount(bool output) {
  int open = 0;
  for (const auto& [key, port] : theApp.GetMidiPortMap(output)->Ports()) open += port->m_data.present && port->m_data.open;
  return open;
}

void BM_MidiDevicePageOk(benchmark::State& state) {
  std::string missing;
  CMainFrame* frame = Program(&missing);
  if (!frame) {
    state.SkipWithError(missing.c_str());
    return;
  }
  for (auto _ : state) {
    OpenFirstOnly();
    ChooseAll script;
    AfxAddModalListener(&ChooseAll::OnModal, &script);
    frame->SendMessage(WM_COMMAND, kMidiDeviceCommand, 0);
    const auto done = Clock::now();
    AfxRemoveModalListener(&ChooseAll::OnModal, &script);
    state.SetIterationTime(std::chrono::duration<double>(done - script.pressed).count());
  }
  state.SetLabel(std::to_string(OpenCount(true)) + " out, " + std::to_string(OpenCount(false)) + " in open");
}

void BM_SetupMidiDevicesAlone(benchmark::State& state) {
  std::string missing;
  if (!Program(&missing)) {
    state.SkipWithError(missing.c_str());
    return;
  }
  for (auto _ : state) {
    OpenFirstOnly();
    ChooseInProfile(SIZE_MAX);
    const auto t0 = Clock::now();
    theApp.SetupMidiDevices(0, 1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.SetLabel(std::to_string(OpenCount(true)) + " out, " + std::to_string(OpenCount(false)) + " in open");
}

BENCHMARK(BM_MidiDevicePageOk)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_SetupMidiDevicesAlone)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
