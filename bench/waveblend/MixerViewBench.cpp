// The audio mixer's main page at 1920x1080 over 128 CH strips: one full repaint of the channel
// view and the master column, against one 60 Hz frame (16.7 ms; the frame_percent counter); and
// one meter tick over the 128 strips with every level moved, against the 50 ms period (the
// period_percent counter must stay under 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/views/MixViews.h"

namespace {

using namespace zep::mixer;
using namespace zep::mixview;

CWinApp theApp("ZepWaveBlendViewBench");

constexpr int kChannels = 128, kWidth = 1920, kHeight = 1080;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class Host : public MixerHost {
 public:
  int ChannelCount() const override { return kChannels; }
  int ChannelLimit() const override { return kChannels; }
};

// The page's two panes over a mixer of 128 CH strips, side by side in a 1920x1080 window.
struct Page {
  Page() : mixer(&host) {
    CoInitialize(nullptr);
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    const DWORD format[11] = {1, 48000, 0, 256, 0, 0, 0, 2, 0, 0, 0};
    engine->SetAudioFormat(format);
    mixer.ConnectEngine(engine);
    mixer.CreateMainUnit();
    frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    channels.CreateView(&frame, 1, &mixer, &state, &art);
    channels.MoveWindow(0, 0, kWidth - CWaveBlendMstrView::kWidth, kHeight);
    master.CreateView(&frame, 2, &mixer, &state, &art);
    master.MoveWindow(kWidth - CWaveBlendMstrView::kWidth, 0, CWaveBlendMstrView::kWidth, kHeight);
  }
  ~Page() {
    master.DestroyWindow();
    channels.DestroyWindow();
    frame.DestroyWindow();
    mixer.DisconnectEngine();
    engine->Release();
  }
  // One buffer of a constant level on every strip, so that the meters read it.
  void Play(float level) {
    std::vector<float> in(256, level), out[4] = {std::vector<float>(256), std::vector<float>(256),
                                                  std::vector<float>(256), std::vector<float>(256)};
    std::vector<MixerChannelBuffer> chans(kChannels, MixerChannelBuffer{0, in.data(), 0});
    float* outs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    AudioMixRecord rec{0, 0, 0, 0, 256, nullptr, 4, outs, kChannels, chans.data(), 0, nullptr, nullptr, nullptr};
    mixer.ProcessBuffer(&rec);
  }
  Host host;
  CMixer mixer;
  zep::mix::CMixEngine* engine = nullptr;
  CWnd frame;
  MixViewState state;
  CStripArt art;
  CWaveBlendChView channels;
  CWaveBlendMstrView master;
};

void BM_MainPageRepaint128Channels(benchmark::State& state) {
  Page page;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    page.channels.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    page.master.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  state.counters["frame_percent"] = 100.0 * Seconds(start) / static_cast<double>(state.iterations()) / 0.0167;
}
BENCHMARK(BM_MainPageRepaint128Channels)->Unit(benchmark::kMillisecond);

void BM_MeterTick128Strips(benchmark::State& state) {
  Page page;
  int n = 0;
  double ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page.Play(++n % 2 ? 0.5f : 0.05f);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    page.mixer.UpdateMeters(FALSE);
    page.channels.UpdateMeters();
    page.master.UpdateMeters();
    ticks += Seconds(start);
  }
  state.counters["period_percent"] = 100.0 * ticks / static_cast<double>(state.iterations()) / 0.050;
}
BENCHMARK(BM_MeterTick128Strips)->Unit(benchmark::kMicrosecond);

}  // namespace
