// A compound file of 200 streams totalling 50 MB, written in 64 KB pieces and read back in
// full: ours beside libgsf doing the same work on the same folder.
#include <benchmark/benchmark.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/storage/Storage.h"

namespace {

// Times writing a many-stream compound file and reading it all back, once through the storage
// interfaces and once through libgsf. Both benchmarks use the same sizes, stream names and data
// from Piece(), and differ only in the library calls. Each pass creates the file, closes it, opens
// it again and counts the bytes read; a total that differs from what was written marks the run as
// failed. The file is deleted after the last pass.
constexpr int kStreams = 200;
// 52,428,800 / 200 = 262,144 bytes for a stream, which is exactly four pieces.
constexpr size_t kStreamSize = 50u * 1024 * 1024 / kStreams;
constexpr size_t kPiece = 64 * 1024;

const std::vector<uint8_t>& Piece() {
  static const std::vector<uint8_t> v = [] {
    std::vector<uint8_t> p(kPiece);
    // The product repeats every 256 bytes, and the shifted term adds one after every 512: byte 0
    // is 0 and byte 512 is 1.
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 131 + (i >> 9));
    return p;
  }();
  return v;
}

std::string FilePath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

std::string StreamName(int i) { return "stream" + std::to_string(i); }

// Widens byte by byte, which is correct for ASCII text such as "stream17".
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Ours(benchmark::State& state) {
  const std::string path = FilePath("bench_ours_");
  const std::u16string wpath = Wide(path);
  std::vector<uint8_t> in(kPiece);
  // The same mode serves the file and its streams; streams inside a storage have to be opened with
  // exclusive sharing.
  const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  for (auto _ : state) {
    IStorage* root = nullptr;
    if (StgCreateDocfile(wpath.c_str(), create, 0, &root) != S_OK) state.SkipWithError("create");
    for (int i = 0; i < kStreams; ++i) {
      IStream* s = nullptr;
      root->CreateStream(Wide(StreamName(i)).c_str(), create, 0, 0, &s);
      for (size_t at = 0; at < kStreamSize; at += kPiece) {
        ULONG done;
        s->Write(Piece().data(), ULONG(std::min(kPiece, kStreamSize - at)), &done);
      }
      s->Release();
    }
    // The root must be released before the file is opened again, since it was created for
    // exclusive use.
    root->Release();
    size_t total = 0;
    if (StgOpenStorage(wpath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root) != S_OK)
      state.SkipWithError("open");
    for (int i = 0; i < kStreams; ++i) {
      IStream* s = nullptr;
      root->OpenStream(Wide(StreamName(i)).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
      ULONG got = 0;
      while (s->Read(in.data(), ULONG(in.size()), &got) == S_OK && got > 0) total += got;
      s->Release();
    }
    root->Release();
    if (total != kStreamSize * kStreams) state.SkipWithError("short read");
    benchmark::DoNotOptimize(in.data());
  }
  unlink(path.c_str());
  // The factor 2 counts the bytes once for writing and once for reading, 104,857,600 for a pass.
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kStreamSize * kStreams);
}

void Libgsf(benchmark::State& state) {
  gsf_init();
  const std::string path = FilePath("bench_gsf_");
  std::vector<uint8_t> in(kPiece);
  for (auto _ : state) {
    GsfOutput* file = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    for (int i = 0; i < kStreams; ++i) {
      GsfOutput* s = gsf_outfile_new_child(ole, StreamName(i).c_str(), FALSE);
      for (size_t at = 0; at < kStreamSize; at += kPiece)
        gsf_output_write(s, std::min(kPiece, kStreamSize - at), Piece().data());
      // A child is closed before its reference is dropped, and the container is closed after its
      // last child, which completes the file.
      gsf_output_close(s);
      g_object_unref(s);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(file);
    size_t total = 0;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), nullptr);
    GsfInfile* infile = gsf_infile_msole_new(input, nullptr);
    if (!infile) state.SkipWithError("open");
    for (int i = 0; i < kStreams; ++i) {
      GsfInput* s = gsf_infile_child_by_name(infile, StreamName(i).c_str());
      while (gsf_input_remaining(s) > 0) {
        // gsf_input_read fails when asked for more than remains, so the request is cut to the rest
        // of the stream.
        size_t n = size_t(std::min<gsf_off_t>(gsf_input_remaining(s), gsf_off_t(in.size())));
        gsf_input_read(s, n, in.data());
        total += n;
      }
      g_object_unref(s);
    }
    g_object_unref(infile);
    g_object_unref(input);
    if (total != kStreamSize * kStreams) state.SkipWithError("short read");
    benchmark::DoNotOptimize(in.data());
  }
  unlink(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kStreamSize * kStreams);
}

// Wall time sets the iteration count and the byte rate, so time spent waiting for the disk is
// included.
BENCHMARK(Ours)->Name("CompoundFile/WriteRead50MB/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Libgsf)->Name("CompoundFile/WriteRead50MB/libgsf")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
