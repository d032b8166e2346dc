// The program's shell: opening the one-million-note MIDI file until its frame is painted, beside
// midicsv reading the same file; the 20 ms position update of a playing song with 32 position
// sinks and three transport bars (its share of the period is the "of_period_%" counter); opening
// the Window menu with 50 plug-in windows and the VST menu with 400 plug-ins, each beside a bare
// menu of the same size (the "of_frame_%" counter: the share of one 60 Hz frame); Un-mix of the
// million notes mixed into one block, beside the same events inserted by the song into new blocks;
// a key typed into the block-name editor of the frame, from key press to text, beside the same
// key typed into a bare edit outside every frame.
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
#include "main/shell/PluginMenus.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/fixtures/FakeTransportBar.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "platform/afx/ui/Keyboard.h"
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

class PositionSink final : public IMPPositionSink {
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

// A menu opening as the window layer opens it: WM_INITMENUPOPUP to the frame, which updates
// every item through the command routing.
void OpenMenu(CMainFrame* frame, CMenu* menu, int index) {
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu->GetSafeHmenu()), index);
}

void ReportFrameShare(benchmark::State& state, double seconds) {
  if (state.iterations())
    state.counters["of_frame_%"] = seconds / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
}

// A popup of `count` plain items whose commands nobody handles.
CMenu* BareMenu(int count) {
  auto* menu = new CMenu;
  menu->CreatePopupMenu();
  for (int i = 0; i < count; ++i) menu->AppendMenu(MF_STRING, 40000 + i, ("Item " + std::to_string(i)).c_str());
  return menu;
}

CMainFrame* NewFrame() {
  CSongDocument* doc = nullptr;
  if (theApp.CreateSongFromTemplate(&doc) != 0 || !doc) return nullptr;
  return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
}

void TimeOpening(benchmark::State& state, CMainFrame* frame, CMenu* menu, int index) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) OpenMenu(frame, menu, index);
  ReportFrameShare(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

constexpr int kPluginWindows = 50, kVstPlugins = 400;

// The Window menu with the song's 50 plug-in windows (the menu lists nine and "Others...").
void BM_OpenWindowMenu50PluginWindows(benchmark::State& state) {
  StartApp();
  CMainFrame* frame = NewFrame();
  if (!frame) return state.SkipWithError("no song");
  CPluginList& list = frame->GetSong()->GetMasterPluginManager()->Instances();
  for (int i = 0; i < kPluginWindows; ++i) {
    auto* instance = new CPluginTable;
    instance->m_info.name = ("Editor " + std::to_string(i)).c_str();
    instance->m_info.window = frame->StatusBar().m_hWnd;  // any window but the frame
    list.AddTail(instance);
  }
  CMenu* window = frame->GetMenu()->GetSubMenu(6);
  TimeOpening(state, frame, window, 6);
  state.counters["items"] = window->GetMenuItemCount();
  while (!list.IsEmpty()) {
    CPluginTable* instance = list.GetTail();
    list.Detach(list.GetTailPosition());
    delete instance;
  }
  CloseSongs();
}

void BM_OpenBareMenuOfTheWindowMenusSize(benchmark::State& state) {
  StartApp();
  CMainFrame* frame = NewFrame();
  if (!frame) return state.SkipWithError("no song");
  std::vector<std::string> titles(kPluginWindows, "Editor");
  RebuildPluginWindowItems(frame->GetMenu()->GetSubMenu(6), titles);
  const int count = frame->GetMenu()->GetSubMenu(6)->GetMenuItemCount();
  CMenu* bare = BareMenu(count);
  TimeOpening(state, frame, bare, 6);
  state.counters["items"] = count;
  bare->DestroyMenu();
  delete bare;
  CloseSongs();
}

// The Edit menu's VST submenu of 400 scanned plug-ins (301 commands: 33466 to 33766).
void BM_OpenVstMenu400Plugins(benchmark::State& state) {
  StartApp();
  static zep::shell::fixtures::FakePlugScan scan;
  zep::shell::fixtures::FillFakeVst(scan, kVstPlugins);
  theApp.m_plugScan = &scan;
  CMainFrame* frame = NewFrame();
  theApp.m_plugScan = nullptr;
  if (!frame) return state.SkipWithError("no song");
  CMenu* edit = frame->GetMenu()->GetSubMenu(1);
  CMenu* vst = nullptr;
  for (int i = 0; i < edit->GetMenuItemCount() && !vst; ++i) {
    CMenu* sub = edit->GetSubMenu(i);
    CString text;
    edit->GetMenuString(i, text, MF_BYPOSITION);
    if (sub && text == "&Effect") vst = sub->GetSubMenu(0);
  }
  if (!vst) return state.SkipWithError("no VST menu");
  TimeOpening(state, frame, vst, 0);
  state.counters["items"] = vst->GetMenuItemCount();
  CloseSongs();
}

void BM_OpenBareMenuOfTheVstMenusSize(benchmark::State& state) {
  StartApp();
  CMainFrame* frame = NewFrame();
  if (!frame) return state.SkipWithError("no song");
  // The VST menu's top level: the flat entries and the folder popup.
  const int count = (ID_VST_LAST - ID_VST_FIRST + 1) - (ID_VST_LAST - ID_VST_FIRST + 1) / 10 + 1;
  CMenu* bare = BareMenu(count);
  TimeOpening(state, frame, bare, 0);
  state.counters["items"] = count;
  bare->DestroyMenu();
  delete bare;
  CloseSongs();
}

// The million-note file opened and its sixteen tracks mixed into one block on one track, that
// block selected, the history cleared: what Un-mix starts from.
CBrevanoDoc* OpenMixedMillion() {
  CloseSongs();
  CSongDocument* doc = nullptr;
  if (theApp.OpenSong(zep::bench::MillionNoteFile().c_str(), &doc) != 0 || !doc) return nullptr;
  CBrevanoDoc& song = doc->Song();
  song.ClearBlockSelection();
  for (POSITION t = song.Tracks().GetHeadPosition(); t;) {
    const POSITION track = t;
    song.Tracks().GetNext(t);
    for (int i = 0; POSITION b = song.GetBlockAt(track, i); ++i) song.SelectBlock(track, b);
  }
  if (!CBlockCommand(&song).MixBlocks()) return nullptr;
  // The mixed track is the one playing every channel.
  song.ClearBlockSelection();
  int blocks = 0;
  for (POSITION t = song.Tracks().GetHeadPosition(); t;) {
    const POSITION track = t;
    song.Tracks().GetNext(t);
    TrackData td;
    if (!song.GetTrackData(track, &td) || td.channel != 0xFFFFFFFF) continue;
    for (int i = 0; POSITION b = song.GetBlockAt(track, i); ++i, ++blocks) song.SelectBlock(track, b);
  }
  song.ClearUndoHistory();
  return blocks == 1 ? &song : nullptr;
}

// Each run starts from the freshly mixed song and what `prepare` reads from it, both untimed;
// `timed` is measured.
template <typename Prepare, typename Timed>
void OnMixedMillion(benchmark::State& state, Prepare prepare, Timed timed) {
  StartApp();
  for (auto _ : state) {
    state.PauseTiming();
    CBrevanoDoc* song = OpenMixedMillion();
    if (!song) {
      state.SkipWithError("no mixed song");
      break;
    }
    auto prepared = prepare(song);
    state.ResumeTiming();
    timed(song, prepared);
  }
  CloseSongs();
}

void BM_UnmixMillionNotes(benchmark::State& state) {
  OnMixedMillion(
      state, [](CBrevanoDoc*) { return 0; },
      [&](CBrevanoDoc* song, int) {
        if (!CBlockCommand(song).UnmixBlocks()) state.SkipWithError("Un-mix refused");
      });
}

// What the direct inserts start from: the mixed block's events and its track's settings.
struct MixedEvents {
  std::vector<SongEventData> events;
  TrackData td;
};

// The same events read out of the mixed block beforehand, then inserted by the song's own
// InsertEvent into one new block on each of sixteen new tracks.
void BM_InsertUnmixedEventsDirectly(benchmark::State& state) {
  OnMixedMillion(
      state,
      [](CBrevanoDoc* song) {
        MixedEvents m;
        POSITION p = song->GetFirstSelectedBlockPosition(), track = nullptr, block = nullptr;
        song->GetNextSelectedBlock(&p, &track, &block);
        for (POSITION e = song->GetFirstEventPosition(track, block); e;) {
          SongEventData d{};
          if (!song->GetNextEvent(track, block, &e, &d, FALSE)) break;
          m.events.push_back(d);
        }
        song->GetTrackData(track, &m.td);
        return m;
      },
      [&](CBrevanoDoc* song, MixedEvents& m) {
        // One undoable step, as every change of a song is.
        CSongEdit edit(song, 1, "Insert");
        POSITION tracks[16] = {}, blocks[16] = {};
        for (int c = 0; c < 16; ++c) {
          TrackData copy = m.td;
          copy.channel = static_cast<DWORD>(c);
          tracks[c] = song->InsertTrack(&copy, TRUE, 0);
          BlockData nb;
          InitBlockData(&nb);
          blocks[c] = song->InsertBlock(tracks[c], &nb, FALSE, 0, nullptr);
        }
        size_t inserted = 0;
        for (SongEventData& d : m.events) {
          const int c = d.channel > 15 ? 0 : static_cast<int>(d.channel);
          inserted += song->InsertEvent(tracks[c], blocks[c], &d, FALSE, 0) != nullptr;
        }
        if (inserted != m.events.size()) state.SkipWithError("an insert was refused");
      });
}

}  // namespace

// One key press and release through the keyboard's path: the thread's pre-translation (the
// frame's shortcut keys) and the edit's own handling; the edit's text must have grown.
void TypeKeys(benchmark::State& state, CEdit* edit) {
  int typed = 0;
  for (auto _ : state) {
    keybd_event('B', 0, 0, 0);
    keybd_event('B', 0, KEYEVENTF_KEYUP, 0);
    if (++typed == 200) {
      state.PauseTiming();
      if (edit->GetWindowTextLength() < 200) state.SkipWithError("a key did not become text");
      edit->SetWindowText("");
      typed = 0;
      state.ResumeTiming();
    }
  }
}

void BM_TypeIntoBlockNameEditor(benchmark::State& state) {
  StartApp();
  CloseSongs();
  CSongDocument* doc = nullptr;
  if (theApp.OpenSong(zep::bench::MillionNoteFile().c_str(), &doc) != 0 || !doc) {
    state.SkipWithError("open failed");
    return;
  }
  CBrevanoDoc& song = doc->Song();
  CMainFrame* frame = theApp.GetSongFrame(0);
  auto* blocks = frame ? dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1)) : nullptr;
  const POSITION track = song.Tracks().FindIndex(1);
  if (!blocks || !track || !song.GetBlockAt(track, 0)) {
    state.SkipWithError("no track window with a block");
    return;
  }
  song.ClearBlockSelection();
  song.SelectBlock(track, song.GetBlockAt(track, 0));
  frame->ActivateFrame();
  frame->SendMessage(WM_COMMAND, ID_RENAME_BLOCK, 0);
  CEdit* editor = blocks->GetRoll()->NameEditor();
  if (!editor) {
    state.SkipWithError("no block-name editor");
    return;
  }
  editor->SetFocus();
  AfxPumpPending();
  TypeKeys(state, editor);
  CloseSongs();
}

void BM_TypeIntoBareEdit(benchmark::State& state) {
  StartApp();
  CloseSongs();
  CWnd top;
  CEdit edit;
  if (!top.CreateEx(0, nullptr, "bare", WS_POPUP | WS_VISIBLE, 0, 0, 300, 40, nullptr, nullptr) ||
      !edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 280, 20), &top, 1)) {
    state.SkipWithError("no edit");
    return;
  }
  top.SetActiveWindow();
  edit.SetFocus();
  AfxPumpPending();
  TypeKeys(state, &edit);
  top.DestroyWindow();
}

BENCHMARK(BM_OpenWindowMenu50PluginWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBareMenuOfTheWindowMenusSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenVstMenu400Plugins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBareMenuOfTheVstMenusSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMidicsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdatePosition32Sinks3Bars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnmixMillionNotes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertUnmixedEventsDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeIntoBlockNameEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeIntoBareEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
