// The program's shell: opening the one-million-note MIDI file until its frame is painted, beside
// midicsv reading the same file; the 20 ms position update of a playing song with 32 position
// sinks and three transport bars (its share of the period is the "of_period_%" counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "interfaces/MPClient.h"
#include "main/files/FileManager.h"
#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "main/shell/TransportBarHost.h"
#include "main/shell/fixtures/FakeTransportBar.h"
#include "main/song/BrevanoDoc.h"
#include "platform/win32/Registry.h"

namespace {

CBrevanoApp theApp;

void StartApp() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("ZEP_REGISTRY_DIR")) {
    static const std::string dir = "/tmp/zep-bench-shell-" + std::to_string(getpid());
    setenv("ZEP_REGISTRY_DIR", dir.c_str(), 1);
  }
  static char arg0[] = "bench_shell";
  static char* argv[] = {arg0, nullptr};
  AfxWinInit(1, argv);
  theApp.m_lpCmdLine = nullptr;
  theApp.SetRegistryKey("VELTRA");
  theApp.CreatePluginList();
  theApp.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CTrackParamPane)));
  SetFileMessageSink([](const char*) {});
}

void CloseSongs() {
  while (CMainFrame* f = theApp.GetSongFrame(0)) {
    if (CSongDocument* d = f->GetSongDocument()) d->SetModifiedFlag(FALSE);
    f->SendMessage(WM_CLOSE);
  }
  theApp.m_pMainWnd = nullptr;
}

void BM_OpenUntilPainted(benchmark::State& state) {
  StartApp();
  const std::string& file = zep::bench::MillionNoteFile();
  for (auto _ : state) {
    CSongDocument* doc = nullptr;
    if (theApp.OpenSong(file.c_str(), &doc) != 0 || !doc) state.SkipWithError("open failed");
    if (CWnd* main = theApp.m_pMainWnd) {
      main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      AfxPumpPending();
    }
    state.PauseTiming();
    CloseSongs();
    state.ResumeTiming();
  }
}

void BM_ReadMidicsv(benchmark::State& state) {
  const std::string cmd = "midicsv '" + zep::bench::MillionNoteFile() + "' /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("midicsv failed");
}

class PositionSink : public IMPPositionSink {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMPPositionSink) return (*out = nullptr), E_NOINTERFACE;
    *out = static_cast<IMPPositionSink*>(this);
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(OnPosition)(int64_t position) override {
    last = position;
    return S_OK;
  }
  int64_t last = 0;
};

void BM_UpdatePosition32Sinks3Bars(benchmark::State& state) {
  StartApp();
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
  for (int kind = 1; kind <= 3; ++kind) {
    HKEY key = nullptr;
    const std::string name = std::string(kTransportBarKey) + "\\{0000000" + std::to_string(kind) +
                             "-0000-0000-0000-000000000000}";
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const DWORD v = static_cast<DWORD>(kind);
    RegSetValueEx(key, "Bar Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
  }
  CTPToolBar::SetFactory(&zep::shell::fixtures::FakeTransportComponent);
  CSongDocument* doc = nullptr;
  if (theApp.CreateSongFromTemplate(&doc) != 0 || !doc) {
    state.SkipWithError("no song");
    return;
  }
  auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
  std::vector<PositionSink> sinks(32);
  IConnectionPoint* point = nullptr;
  doc->Song().GetMasterPluginManager()->Container()->FindConnectionPoint(IID_IMPPositionSink, &point);
  for (PositionSink& s : sinks) {
    DWORD cookie = 0;
    if (point) point->Advise(&s, &cookie);
  }
  if (!frame || !frame->GetTransportBar(3) || !point) state.SkipWithError("frame, bars or sinks missing");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame->UpdatePosition();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (point) point->Release();
  // One update's share of the 20 ms period, in percent.
  if (state.iterations()) state.counters["of_period_%"] = seconds / static_cast<double>(state.iterations()) / 0.020 * 100.0;
  CloseSongs();
  CTPToolBar::SetFactory(nullptr);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
}

}  // namespace

BENCHMARK(BM_OpenUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMidicsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdatePosition32Sinks3Bars)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
