// Edit > Effect > ECHO over one audio block of 60 s of 44.1 kHz stereo, from the dialog's OK to
// the rendered file applied to the block, beside `sox <file> <out> echo ...` on the same file in
// the same run. The program runs on the engine module with its null audio driver; each
// iteration's edit is undone and its file deleted outside the timing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/dialogs/BenchProgram.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

// The echo case brings up the program with a saved and reopened song, then sends the effect's menu
// command to the frame. That call runs the dialog, and the PressOk listener notes the time and
// posts OK from inside it. The time from that note to the command's return is the iteration's
// result. The sox case needs only the source file and runs the tool through the shell. Both share
// one folder and one source file, each made on first use.
CBrevanoApp theApp;
using namespace songtest;
using Clock = std::chrono::steady_clock;

std::string Folder() {
  static const std::string dir = [] {
    std::string t = "/tmp/zep_effect_bench.XXXXXX";
    return std::string(mkdtemp(t.data()) ? t : "/tmp");
  }();
  return dir;
}

// The path doubles as the success flag: it is empty when sox could not make the file, and callers
// test for that before they use it.
const std::string& SourceFile() {
  static const std::string path = [] {
    const std::string p = Folder() + "/source.wav";
    const std::string command = "sox -q -n -r 44100 -c 2 -b 16 " + p + " synth 60 sine 440 sine 660 2>/dev/null";
    return std::system(command.c_str()) == 0 ? p : std::string();
  }();
  return path;
}

// The program with one song whose audio track holds the minute as one selected block; the
// frame, or null.
CMainFrame* OpenSongWithMinute() {
  static CMainFrame* frame = []() -> CMainFrame* {
    SetFileMessageSink([](const char*) {});
    if (!zep::bench::StartProgram(theApp, Folder(), {"fxecho.so"}) || SourceFile().empty()) return nullptr;
    // Widening byte by byte is enough for a plain ASCII path. The event's bytes get a copy of the
    // pointer in a.path, not of the text, so `wide` has to stay alive while the song is built from
    // them.
    const std::u16string wide(SourceFile().begin(), SourceFile().end());
    AudioBlockData a{};
    a.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(wide.c_str()));
    // In units of 100 ns: 60 s x 10,000,000 = 600,000,000.
    a.regionEnd = 60LL * 10000000;
    Ev e{Fixed(0, EVK_AUDIO, 0, 0), {}};
    e.bytes.resize(sizeof a);
    std::memcpy(e.bytes.data(), &a, sizeof a);
    CBrevanoDoc built;
    if (!Build(built, {Conductor(), Track(0, {Block(0, 115200, {e})}, TRACK_AUDIO)})) return nullptr;
    SongFileState state;
    const std::string file = Folder() + "/minute.amq";
    if (!SaveAsType(built, file.c_str(), FILETYPE_SONG, state)) return nullptr;
    CSongDocument* doc = nullptr;
    if (theApp.OpenSong(file.c_str(), &doc) != 0) return nullptr;
    auto* main = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    CBrevanoDoc* song = main ? main->GetSong() : nullptr;
    if (!song) return nullptr;
    // Sends the rendered files to the folder in which the benchmark counts and deletes them.
    song->MutableSettings().audioRecordFolder = Folder();
    song->MutableSettings().audioRecordName = "fx";
    POSITION track = song->Tracks().GetHeadPosition();
    // Steps over the head track, the conductor, to reach the audio track whose only block is
    // selected.
    SongList<CTrack>::GetNext(track);
    song->SelectBlock(track, SongList<CTrack>::GetAt(track)->Blocks().GetHeadPosition());
    return main;
  }();
  return frame;
}

// The command of the engine's echo, 0 when it has none.
UINT EchoCommand() {
  // The command is the first effect id plus the effect's index, so an echo listed third gives
  // ID_EFFECT_FIRST + 2. Each name is copied and then freed before the comparison, so the early
  // return leaks nothing.
  UINT count = 0;
  theApp.GetEffectCount(&count);
  for (UINT n = 0; n < count; ++n) {
    MPEFFECTINFO info{};
    if (FAILED(theApp.GetEffectInfo(static_cast<int>(n), &info, 1))) break;
    const std::string name = info.name ? zep::FromUtf16(reinterpret_cast<const char16_t*>(info.name)) : "";
    CoTaskMemFree(info.name);
    if (name == "ECHO") return ID_EFFECT_FIRST + n;
  }
  return 0;
}

// Presses OK as the effect's dialog opens and notes when.
struct PressOk {
  Clock::time_point pressed;
  // Called for other modal windows and for closing ones too, so everything but an opening effect
  // dialog is passed over. OK is posted rather than sent, so that the dialog handles it from its
  // message loop after this listener has returned.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* d = begin && modal ? dynamic_cast<CDmoEffectDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    static_cast<PressOk*>(self)->pressed = Clock::now();
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

void BM_EchoFromOkToApplied(benchmark::State& state) {
  CMainFrame* frame = OpenSongWithMinute();
  const UINT echo = frame ? EchoCommand() : 0;
  if (!echo) {
    state.SkipWithError("the program, its engine or the echo did not come up");
    return;
  }
  PressOk press;
  AfxAddModalListener(&PressOk::OnModal, &press);
  for (auto _ : state) {
    frame->SendMessage(WM_COMMAND, echo, 0);
    const auto applied = Clock::now();
    // With manual timing only this value counts, so the undo and the deletion below need no pause.
    state.SetIterationTime(std::chrono::duration<double>(applied - press.pressed).count());
    frame->SendMessage(WM_COMMAND, 57643, 0);  // Undo
    // Exactly one new .wav is expected per OK. The source file is spared because every iteration
    // reads it again.
    int renders = 0;
    for (const auto& f : std::filesystem::directory_iterator(Folder()))
      if (f.path().extension() == ".wav" && f.path() != SourceFile()) renders += std::filesystem::remove(f.path());
    if (renders != 1) state.SkipWithError("OK rendered no file");
  }
  AfxRemoveModalListener(&PressOk::OnModal, &press);
  // An iteration-invariant rate is 60 times the iterations over the measured seconds: half a
  // second per echo shows as 120 times real time.
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SoxEchoSameFile(benchmark::State& state) {
  if (SourceFile().empty()) {
    state.SkipWithError("sox is not available");
    return;
  }
  const std::string out = Folder() + "/sox_out.wav";
  const std::string command = "sox -q " + SourceFile() + " " + out + " echo 0.8 0.9 500 0.5 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sox failed");
      break;
    }
  }
  std::remove(out.c_str());
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_EchoFromOkToApplied)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
// Real time is needed here because sox works in a child process, whose CPU time is not counted as
// the benchmark's own.
BENCHMARK(BM_SoxEchoSameFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_MAIN();
