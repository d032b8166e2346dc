// The MIDI mixer following one 50 ms played chunk of 2,000 events (notes and controllers on
// sixteen channels) through the host event list, beside a bare walk of the same list. The
// counter "share_of_slice" is the call's time as a part of the 50 ms it covers (goal: the
// mixer within 1.5 times the walk, below 0.05). And Get Parameters reading a song of sixteen
// tracks and a million events, beside a walk of the same events through the host's IMPEventList
// (goal: within 2 times). And a full repaint of the channel pane against one 60 Hz frame, also
// after a song change that reads every strip again, beside a bare fill of a window of its size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "main/host/PluginManager.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"
#include "plugins/partblend/doc/PartBlendDoc.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixPane.h"

namespace {

constexpr int kEvents = 2000;
constexpr int kSliceTicks = 96;  // 50 ms at 120 beats per minute, 960 ticks to the quarter
constexpr double kSliceSeconds = 0.050;

// Reads every event of the chunk and nothing more.
class WalkingPlugin : public IMPClientMode {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange*) override {
    POSITION cur, next;
    tagMPEVENT rec;
    int64_t sum = 0;
    for (HRESULT hr = list->GetFirst(&cur, &rec, &next, 0x1036E); SUCCEEDED(hr) && cur;
         hr = list->GetNext(&cur, &rec, &next, 0x1036E))
      sum += rec.bytes[1];
    benchmark::DoNotOptimize(sum);
    return S_OK;
  }
  STDMETHODIMP GetModes(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMode(int) override { return E_NOTIMPL; }
};

void Fill(CHostEventList& list) {
  list.Reserve(kEvents);
  static const BYTE kControllers[4] = {7, 10, 91, 1};
  for (int i = 0; i < kEvents; ++i) {
    HostEventEntry e;
    e.origin = 1;
    e.event.kind = i % 2 ? MPEVENT_CONTROL : MPEVENT_NOTE;
    e.event.port = 0;
    e.event.channel = static_cast<DWORD>(i % 16);
    e.event.time = i * kSliceTicks / kEvents;
    e.event.bytes[0] = i % 2 ? kControllers[(i / 2) % 4] : static_cast<BYTE>(36 + i % 60);
    e.event.bytes[1] = static_cast<BYTE>(1 + i % 126);
    e.event.duration = 48;
    list.Append(e);
  }
}

void Run(benchmark::State& state, IMPClientMode* mode) {
  CBrevanoDoc doc;
  CHostEventList list(&doc, 0);
  Fill(list);
  PluginSliceTarget target;
  target.mode = mode;
  target.occasions = MPOCCASION_REALTIME;
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> g(list.Lock());
    HandSliceToPlugin(&list, target, 0, kSliceTicks, MPTIME_TICKS, 0, MPOCCASION_REALTIME, 0, 0);
  }
  state.counters["share_of_slice"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSliceSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_MixerFollowsPlayedChunk(benchmark::State& state) {
  auto* mixer = new CPartBlendDoc;
  IUnknown* identity = mixer->GetIdentity();
  identity->AddRef();
  // Every channel heard, so that no note is taken out and each pass meets the same chunk.
  for (int c = 0; c < 16; ++c) mixer->ApplyParameter(MixWord(c, MIXPRM_MUTE, 0));
  IMPClientMode* mode = nullptr;
  identity->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&mode));
  Run(state, mode);
  mode->Release();
  identity->Release();
}
BENCHMARK(BM_MixerFollowsPlayedChunk)->Unit(benchmark::kMicrosecond);

void BM_BareWalkOfTheSameChunk(benchmark::State& state) {
  WalkingPlugin walk;
  Run(state, &walk);
}
BENCHMARK(BM_BareWalkOfTheSameChunk)->Unit(benchmark::kMicrosecond);

// ---- Get Parameters ----

constexpr int kTracks = 16, kPerTrack = 62500;  // a million events
constexpr DWORD kScanKinds = 0x1030E;             // what the mixer reads of a song

int NoBox(LPCTSTR, LPCTSTR, UINT) { return IDOK; }

// The mixer finds its defaults file beside its module: here beside the benchmark, where the
// build puts it. Its data folder is a fresh one.
void StandInModule() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("zep_bench_partblend_" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  static CPlugApp* app = new CPlugApp;
  app->m_moduleFolder = (std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/").c_str();
}

// A mixer connected to a song with one open device port, initialised as when its window first
// opens (the port list, the settings); `connected` when all of it worked.
struct ConnectedMixer {
  CBrevanoDoc doc;
  CPartBlendDoc* mixer = nullptr;
  IUnknown* identity = nullptr;
  IMPClient* client = nullptr;
  bool connected = false;
  ConnectedMixer() {
    StandInModule();
    AfxSetMessageBoxHook(&NoBox);
    doc.CreateDefaultSong();
    if (!doc.GetOutputPortMap()) doc.CreateOutputPortMap();
    doc.GetOutputPortMap()->DeleteAll();
    MidiPortData port;
    InitMidiPortData(port);
    port.type = PORT_DEVICE;
    port.name = "Bench Out";
    port.present = port.open = 1;
    doc.GetOutputPortMap()->AddPort(new CMidiPort(port));
    mixer = new CPartBlendDoc;
    identity = mixer->GetIdentity();
    identity->AddRef();
    identity->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    DWORD occasions = 0x77;
    if (!client || FAILED(client->Connect(doc.GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &occasions)))
      return;
    mixer->InitialiseDocument();
    connected = true;
  }
};

// Sixteen tracks on the mixer's port, one channel each: notes with volume, pan, reverb and
// program changes among them; the song position at the end, so that the whole song is read.
struct ScannedSong : ConnectedMixer {
  std::vector<std::pair<POSITION, POSITION>> blocks;
  int end = 0;
  ScannedSong() {
    if (!connected) return;
    // The tracks after the conductor on the mixer's port, one channel each, set as a plug-in
    // sets them.
    IMPEventList* list = doc.GetMasterPluginManager()->EventList();
    std::vector<std::pair<MPOBJECTID, _MPTRACKINFO>> all;
    MPOBJECTID ids{};
    _MPTRACKINFO info{};
    POSITION next = nullptr;
    constexpr DWORD kMidiTracks = 2;
    for (HRESULT hr = list->GetFirst(&ids, MPLEVEL_TRACK, &info, &next, kMidiTracks); SUCCEEDED(hr);
         hr = list->GetNext(&ids, MPLEVEL_TRACK, &info, &next, kMidiTracks)) {
      CoTaskMemFree(info.name);
      info.name = nullptr;
      if (info.index > 0) all.emplace_back(ids, info);  // not the conductor
      if (!next) break;
    }
    std::vector<POSITION> tracks;
    list->BeginEdit(1, u"Ports");
    for (size_t k = 0; k < all.size() && tracks.size() < kTracks; ++k) {
      auto& [at, t] = all[k];
      t.port = mixer->GetCurrentPortId();
      t.channel = static_cast<DWORD>(tracks.size());
      if (FAILED(list->Set(&at, MPLEVEL_TRACK, &t, 0x10 | 0x20))) break;
      tracks.push_back(at.track);
    }
    list->EndEdit(1);
    if (tracks.size() != kTracks) return;
    CSongDocEdit edit(&doc, 1, "Build");
    static const BYTE kControllers[3] = {7, 10, 91};
    for (const POSITION track : tracks) {
      BlockData bd;
      bd.end = kPerTrack * 10;
      const POSITION block = doc.InsertBlock(track, &bd, FALSE, 0, nullptr);
      for (int i = 0; i < kPerTrack; ++i) {
        SongEventData d;
        InitSongEventData(&d);
        d.time = i * 10;
        if (i % 4) {
          d.kind = EVK_NOTE;
          d.bytes[0] = static_cast<BYTE>(36 + i % 60);
          d.bytes[1] = 100;
          d.value = 5;
        } else if (i % 64 == 0) {
          d.kind = EVK_PROGRAM;
          d.bytes[0] = static_cast<BYTE>(i % 128);
        } else {
          d.kind = EVK_CONTROL;
          d.bytes[0] = kControllers[(i / 4) % 3];
          d.bytes[1] = static_cast<BYTE>(i % 128);
        }
        doc.InsertEvent(track, block, &d, FALSE, 0);
      }
      blocks.emplace_back(track, block);
    }
    end = kPerTrack * 10;
    mixer->SetCurrentTime(end);

  }
};

ScannedSong& TheSong() {
  static ScannedSong* song = new ScannedSong;
  return *song;
}

void BM_GetParameters(benchmark::State& state) {
  ScannedSong& s = TheSong();
  if (s.blocks.size() != kTracks) {
    state.SkipWithError("the mixer did not connect to the song");
    return;
  }
  for (auto _ : state) s.mixer->GetParameters(FALSE);
  // Channel 3's last volume: event 62,496 of its track, value 62,496 mod 128.
  if (s.mixer->GetStrip(3).volume != 32) state.SkipWithError("the song was not read");
  state.SetItemsProcessed(state.iterations() * kTracks * kPerTrack);
}
BENCHMARK(BM_GetParameters)->Unit(benchmark::kMillisecond);

void BM_RawWalkOfTheSameSong(benchmark::State& state) {
  ScannedSong& s = TheSong();
  if (s.blocks.size() != kTracks) {
    state.SkipWithError("the mixer did not connect to the song");
    return;
  }
  IMPEventList* list = s.doc.GetMasterPluginManager()->EventList();
  for (auto _ : state) {
    int64_t sum = 0;
    int n = 0;
    list->BeginEdit(0, nullptr);
    for (const auto& [track, block] : s.blocks) {
      MPOBJECTID ids{track, block, nullptr};
      tagMPEVENT rec{};
      POSITION next = nullptr;
      HRESULT hr = list->GetFirst(&ids, MPLEVEL_EVENT, &rec, &next, kScanKinds);
      while (SUCCEEDED(hr) && ids.event) {
        sum += rec.time + rec.bytes[0];
        ++n;
        if (!next) break;
        hr = list->GetNext(&ids, MPLEVEL_EVENT, &rec, &next, kScanKinds);
      }
    }
    list->EndEdit(FALSE);
    benchmark::DoNotOptimize(sum);
    if (n != kTracks * kPerTrack / 4) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kTracks * kPerTrack);
}
BENCHMARK(BM_RawWalkOfTheSameSong)->Unit(benchmark::kMillisecond);

// ---- the channel pane ----

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sixteen strips, their meters lit, in a window of the mixer's first size, on one connected mixer:
// each iteration repaints the pane and its control windows (knobs, buttons, faders, meters), the
// song's change of every channel read first when `songChange` is set; the frame_percent counter
// against one 60 Hz frame (16.7 ms).
void ChannelPane(benchmark::State& state, bool songChange) {
  static ConnectedMixer* m = new ConnectedMixer;
  IPartBlendDoc* document = nullptr;
  if (!m->connected ||
      FAILED(m->identity->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&document)))) {
    state.SkipWithError("the mixer did not connect to the song");
    return;
  }
  CWnd frame;
  frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 965, 516, nullptr, nullptr);
  CPartBlendChView pane;
  pane.Create(&frame, CRect(0, 0, 16 * mixlayout::kStripWidth, 460), document);
  for (int c = 0; c < 16; ++c) pane.m_meters[c] = 8 + c;
  if (!songChange) pane.m_selected = 2;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (songChange) pane.SendMessage(partblend::kMsgRefresh, 0xFFFF, 0);
    pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  state.counters["frame_percent"] = 100.0 * Seconds(start) / static_cast<double>(state.iterations()) / 0.0167;
  pane.DestroyWindow();
  frame.DestroyWindow();
  document->Release();
}

void BM_ChannelPaneRepaint(benchmark::State& state) { ChannelPane(state, false); }
BENCHMARK(BM_ChannelPaneRepaint)->Unit(benchmark::kMillisecond);

// The song changed every channel: the pane reads all sixteen strips again and repaints them.
void BM_ChannelPaneAfterSongChange(benchmark::State& state) { ChannelPane(state, true); }
BENCHMARK(BM_ChannelPaneAfterSongChange)->Unit(benchmark::kMillisecond);

// The peer: a window of the pane's size that only fills itself with one colour.
class CFilledPane : public CWnd {
 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(44, 46, 54));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFilledPane, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void BM_BareFillOfThePane(benchmark::State& state) {
  StandInModule();
  CWnd frame;
  frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 965, 516, nullptr, nullptr);
  CFilledPane pane;
  pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 16 * mixlayout::kStripWidth, 460), &frame, 1);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  state.counters["frame_percent"] = 100.0 * Seconds(start) / static_cast<double>(state.iterations()) / 0.0167;
  pane.DestroyWindow();
  frame.DestroyWindow();
}
BENCHMARK(BM_BareFillOfThePane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
