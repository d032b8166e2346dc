// Naming what an event-list screen shows: 100 rows of voices (Patch.ini), controllers (the
// device ini) and system exclusive messages (a preset editor file of 2,000 entries), against
// one 60 Hz frame (16.7 ms, the "frame_ms" counter); and the one-pass offset-range match of a
// 3-byte entry with 00..7F offsets beside one exact comparison of it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/SysexNames.h"
#include "plugins/entrybank/manager/DataManager.h"
#include "plugins/entrybank/manager/NameResolver.h"

namespace {

namespace fs = std::filesystem;

class Host : public zep::com::Implements<IUnknown> {};

struct Device {
  // The process id keeps two runs at the same time from sharing, and deleting, one folder.
  fs::path dir = fs::temp_directory_path() / ("entrybank_bench_" + std::to_string(::getpid()));
  // Writes the three files the manager reads. The streams close when the constructor returns, so
  // everything is on disk before a database is selected.
  Device() {
    fs::create_directories(dir);
    std::ofstream ini(dir / "tg.ini");
    ini << "[CC]\n";
    for (int n = 0; n < 128; ++n) ini << n << "=Controller " << n << "\n";
    ini << "[NRPN]\nFirstEntry=0\nLastEntry=0\n0=Group\n[Group]\nFirstEntry=0\nLastEntry=127\n";
    for (int n = 0; n < 128; ++n) ini << n << "=Parameter " << n << "\n";
    std::ofstream patch(dir / "Patch.ini");
    // A chain of sections: First Select leads to Msb0, that to Lsb0, and Lsb0 holds the 128 voice
    // names.
    patch << "[Device Name]\nSelectMode=0\n[First Select]\nFirstEntry=0\nLastEntry=0\n0=Msb0\n"
             "[Msb0]\nFirstEntry=0\nLastEntry=0\n0=Lsb0\n[Lsb0]\nFirstEntry=0\nLastEntry=127\n";
    for (int n = 0; n < 128; ++n) patch << n << "=Voice " << n << "\n";
    std::ofstream tpm(dir / "bank.tpm", std::ios::binary);
    tpm << "[midi_format]\r\n0=Bulk\r\n[midi_format_list]\r\nBulk=Fmt\r\n[Fmt]\r\nmidi_type=0\r\n"
           "midi_format=3,F04310\r\ndevice_num_pos=2\r\n[block_list]\r\nsize=1\r\n0=Params\r\n"
           "[Params]\r\ninfo0=000000,7F7F7F,00,00\r\nName=Params\r\nsize=2000\r\n";
    // The entry number is split into two 7-bit bytes followed by 00: entry 300 becomes
    // 300=022C00,Entry 300, since 300 is 2 x 128 + 44.
    for (int e = 0; e < 2000; ++e) {
      char line[64];
      std::snprintf(line, sizeof line, "%d=%02X%02X00,Entry %d\r\n", e, e / 128, e % 128, e);
      tpm << line;
    }
  }
  ~Device() { fs::remove_all(dir); }
};

void NameScreen(benchmark::State& state) {
  // Static, so the files are written once even when the library calls this function several times,
  // and removed at process exit.
  static Device device;
  auto* manager = new entrybank::CDataManager;
  manager->AddRef();
  auto* host = new Host;
  host->AddRef();
  manager->Connect(host);
  DeviceDatabaseDescriptor d{};
  d.device = GUID{1};
  d.deviceIni = entrybank::TaskText((device.dir / "tg.ini").string());
  manager->SelectDatabase(&d);
  // Set after SelectDatabase, because it changes the entry which that call made current.
  manager->CurrentEntry()->presetFile = (device.dir / "bank.tpm").string();
  std::vector<DatabaseRequest> rows;
  std::vector<std::vector<BYTE>> sysex;
  // Only rows with i % 5 == 4 are system exclusive, 20 out of 100, so this never has to grow. The
  // requests point into these byte vectors, which must therefore outlive the loop that names them.
  sysex.reserve(20);
  for (int i = 0; i < 100; ++i) {
    DatabaseRequest r{};
    // Of every five rows two are voices, two are controllers and one is a system exclusive
    // message. In the controller pair odd i gives a plain controller and even i an NRPN, 20 of
    // each in all.
    if (i % 5 < 2) {
      r.event.kind = MPEVENT_VOICE;
      r.event.bytes[2] = static_cast<BYTE>(i);
    } else if (i % 5 < 4) {
      r.event.kind = i % 2 ? MPEVENT_CONTROL : MPEVENT_NRPN;
      r.event.bytes[0] = static_cast<BYTE>(i % 2 ? i : 0);
      r.event.bytes[1] = static_cast<BYTE>(i);
    } else {
      // Row 4 asks for entry 0 and row 99 for entry 1900, whose bytes are 0E 6C, so a search
      // through the list meets both near and far entries.
      const int e = 100 * (i / 5);  // spread over the 2,000 entries
      sysex.push_back({0x43, 0x10, static_cast<BYTE>(e / 128), static_cast<BYTE>(e % 128), 0x00, 0x40, 0xF7});
      r.event.kind = MPEVENT_SYSEX;
      r.event.length = static_cast<DWORD>(sysex.back().size());
      r.event.data = sysex.back().data();
    }
    rows.push_back(r);
  }
  for (auto _ : state) {
    // Each request is copied, so the name written by GetName goes into the copy and the template
    // row stays unchanged for the next pass. The name is task memory that the caller frees, hence
    // the CoTaskMemFree within the timed loop.
    for (DatabaseRequest r : rows) {
      manager->GetName(&r);
      benchmark::DoNotOptimize(r.name);
      CoTaskMemFree(r.name);
    }
  }
  // A constant printed beside the measured time for comparison; nothing here enforces it.
  state.counters["frame_ms"] = 16.7;
  manager->Disconnect();
  manager->Release();
  host->Release();
}
BENCHMARK(NameScreen)->Unit(benchmark::kMillisecond);

const std::vector<BYTE> kMessage = {0x4C, 0x20, 0x7F};

void CompareOnce(benchmark::State& state) {
  // The same three bytes as kMessage, so the comparison cannot stop early at a mismatch.
  const std::string entry = "4C207F";
  for (auto _ : state) benchmark::DoNotOptimize(entrybank::CompareHex(entry, kMessage.data(), kMessage.size(), 0));
}
BENCHMARK(CompareOnce);

// Every byte may be raised by 00..7F: 128^3 combinations for a walk over all of them.
void RangeMatchOnePass(benchmark::State& state) {
  // Byte 4C is 00 raised by 4C, 20 is 00 raised by 20, and 7F sits on the upper limit, so the
  // message lies within the range in every byte.
  const std::string entry = "000000", low = "000000", high = "7F7F7F";
  for (auto _ : state)
    benchmark::DoNotOptimize(entrybank::RangeMatch(entry, low, high, kMessage.data(), kMessage.size(), 0));
}
BENCHMARK(RangeMatchOnePass);

}  // namespace
BENCHMARK_MAIN();
