// The arranger's real-time and reading costs, each beside its peer in the same run:
// - one 50 ms playback window (96 ticks at 120 beats per minute) of 16 style blocks, each with
//   sixteenth notes on four channels, played into a counting output; the counter
//   "share_of_window" is the call's time as a part of those 50 ms (goal: below 0.01);
// - a style file of eight sections read, checked and every section extracted, beside the same
//   track read by main/files' MIDI chunk parser (goal: within 2 times).
#include <benchmark/benchmark.h>

#include <vector>

#include "main/files/MidiChunkParser.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"

namespace {

using namespace arrange;

constexpr int kWindowTicks = 96;
constexpr double kWindowSeconds = 0.050;

StyleSpec DenseStyle(int sections) {
  StyleSpec spec;
  for (int s = 0; s < sections; ++s) {
    StyleSectionSpec sec{"Main " + std::string(1, static_cast<char>('A' + s)), 4 * 3840, {}, {}};
    for (DWORD t = 0; t < 4 * 3840; t += 240)
      for (BYTE c : {2, 3, 4, 5}) sec.notes.push_back({t, c, static_cast<BYTE>(48 + (t / 240 + c) % 24), 90, 200});
    for (DWORD t = 0; t < 4 * 3840; t += 960) sec.messages.push_back({t, {0xB3, 11, static_cast<BYTE>(60 + t % 40)}});
    spec.sections.push_back(sec);
  }
  std::vector<std::string> names;
  for (const StyleSectionSpec& s : spec.sections) names.push_back(s.name);
  spec.tables.push_back({names, {OpenTable(2, 10, 0, 3), OpenTable(3, 11, 0, 1), OpenTable(4, 12, 1, 2), OpenTable(5, 13, 0, 5)}});
  return spec;
}

class CountingPlayer : public CStylePlayer {
 public:
  size_t events = 0;
  void GetChordAt(int64_t, int) override {
    m_chord = 0x09087F7F;  // A minor
    m_nextChord = m_chord;
    m_chordStart = 0;
    m_nextChange = 0;
  }
  void OutputEvent(IMPEventListLocal*, tagMPEVENT&) override { ++events; }
};

void BM_WindowOfSixteenBlocks(benchmark::State& state) {
  CStyleFile file;
  file.ReadImage(WriteStyleFile(DenseStyle(1)), "dense.sty", 960);
  std::vector<std::unique_ptr<CountingPlayer>> blocks;
  for (int i = 0; i < 16; ++i) {
    blocks.push_back(std::make_unique<CountingPlayer>());
    blocks.back()->LoadSection(file, 0, 0, 1 << 30, 960, nullptr, 1);
    blocks.back()->Start(0, nullptr, 0, FALSE, FALSE);
  }
  int64_t t = 0;
  for (auto _ : state) {
    for (auto& b : blocks) b->PlayTicks(t, t + kWindowTicks - 1, nullptr, TRUE);
    t += kWindowTicks;
  }
  size_t events = 0;
  for (auto& b : blocks) events += b->events;
  benchmark::DoNotOptimize(events);
  state.counters["share_of_window"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWindowSeconds, benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowOfSixteenBlocks);

const std::vector<BYTE>& EightSections() {
  static const std::vector<BYTE> image = WriteStyleFile(DenseStyle(8));
  return image;
}

void BM_StyleFileRead(benchmark::State& state) {
  const std::vector<BYTE>& image = EightSections();
  for (auto _ : state) {
    CStyleFile file;
    file.ReadImage(image, "dense.sty", 960);
    StyleEventList lists[16];
    for (int s = 0; s < file.GetSectionCount(); ++s) file.ExtractSection(s, lists, 1, nullptr);
    benchmark::DoNotOptimize(lists[2].size());
  }
}
BENCHMARK(BM_StyleFileRead);

void BM_MidiChunkParserPeer(benchmark::State& state) {
  const std::vector<BYTE>& image = EightSections();
  const size_t end = 22 + ((size_t(image[18]) << 24) | (size_t(image[19]) << 16) | (size_t(image[20]) << 8) | image[21]);
  for (auto _ : state) {
    CMidiChunkParser parser(image.data(), 22, end, 960);
    std::vector<SongEventData> events;
    std::vector<BYTE> bytes;
    SongEventData ev;
    while (!parser.AtEnd() && parser.Next(&ev, &bytes)) events.push_back(ev);
    benchmark::DoNotOptimize(events.size());
  }
}
BENCHMARK(BM_MidiChunkParserPeer);

}  // namespace

BENCHMARK_MAIN();
