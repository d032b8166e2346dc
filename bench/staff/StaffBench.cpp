// The measure builder over the one-million-note file beside a bare walk of the same events.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "framework/doc/Lists.h"
#include "main/files/SongFile.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffDoc.h"

namespace {

constexpr DWORD kFilter = 0x203F0FFF;

// The staff document connected to the song's events only: the builder reads no score data here.
class EventsOnlyDoc : public CStaffDoc {
 public:
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override {
    return CPersistDoc::OnConnect(host, mode, reserved, occasions);
  }
};

struct Block {
  POSITION track, block;
  int start, end;
};

class Song {
 public:
  Song() {
    m_doc = std::make_unique<CBrevanoDoc>();
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc.get());
    SongFileState state;
    OpenSongFile(*m_doc, zep::bench::MillionNoteFile().c_str(), &state);
    m_staff = new EventsOnlyDoc;
    m_staff->GetIdentity()->AddRef();
    IMPClient* client = nullptr;
    m_staff->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    DWORD flags = 0;
    client->Connect(m_doc->GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags);
    client->Release();
    m_staff->GetTimeValue(2, &m_q);
    POSITION track = nullptr, nextTrack = nullptr;
    _MPTRACKINFO t{};
    bool conductor = true;
    for (BOOL ok = m_staff->GetFirstTrack(&track, &t, &nextTrack, 31); ok && track;
         ok = nextTrack ? m_staff->GetNextTrack(&track, &t, &nextTrack, 31) : FALSE) {
      if (t.name) CoTaskMemFree(t.name);
      if (t.attach) t.attach->Release();
      if (!conductor && t.type == 2) {
        POSITION block = nullptr, nextBlock = nullptr;
        _MPBLOCKINFO b{};
        for (BOOL more = m_staff->GetFirstBlock(track, &block, &b, &nextBlock, 31); more && block;
             more = nextBlock ? m_staff->GetNextBlock(track, &block, &b, &nextBlock, 31) : FALSE) {
          if (b.name) CoTaskMemFree(b.name);
          if (b.attach) b.attach->Release();
          m_blocks.push_back({track, block, static_cast<int>(b.start), static_cast<int>(b.end)});
        }
      }
      conductor = false;
    }
    m_font.m_staffSpace = 12;
  }
  ~Song() {
    m_staff->Disconnect();
    m_staff->GetIdentity()->Release();
  }
  POSITION FirstEvent(const Block& b) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    m_staff->GetFirstEventEx(b.track, b.block, &event, &e, &next, kFilter);
    ClearEventRecord(&e);
    return event;
  }

  StandInApp m_app;
  StandInFrame m_window;
  std::unique_ptr<CBrevanoDoc> m_doc;
  EventsOnlyDoc* m_staff = nullptr;
  std::vector<Block> m_blocks;
  CStaffFont m_font;
  int m_q = 960;
};

Song& TheSong() {
  static Song song;
  return song;
}

void BM_EventWalk(benchmark::State& state) {
  Song& song = TheSong();
  size_t events = 0;
  for (auto _ : state) {
    events = 0;
    for (const Block& b : song.m_blocks) {
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      BOOL ok = song.m_staff->GetFirstEventEx(b.track, b.block, &event, &e, &next, kFilter);
      while (ok && event) {
        ++events;
        if (e.attach) {
          e.attach->Release();
          e.attach = nullptr;
        }
        if (!next) break;
        ok = song.m_staff->GetNextEventEx(b.track, b.block, &event, &e, &next, kFilter);
      }
      ClearEventRecord(&e);
    }
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
}

void BM_BuildAndFinish(benchmark::State& state) {
  Song& song = TheSong();
  size_t heads = 0, measures = 0;
  for (auto _ : state) {
    heads = measures = 0;
    for (const Block& b : song.m_blocks) {
      int first = 1, last = 1, beat = 0;
      UINT tick = 0;
      song.m_staff->TicksToPosition(b.start, &first, &beat, &tick, MPTIME_TICKS, 0);
      song.m_staff->TicksToPosition(b.end, &last, &beat, &tick, MPTIME_TICKS, 0);
      POSITION cursor = song.FirstEvent(b);
      CPtrList carry(10);
      std::unique_ptr<CStaffMeasure> previous;
      for (int m = first; m <= last; ++m) {
        auto measure = std::make_unique<CStaffMeasure>();
        CPtrList carryOut(10);
        measure->Build(song.m_staff, b.track, b.block, &cursor, m, &song.m_font, &carry, &carryOut, 7, 5, 0, song.m_q,
                       nullptr, 0, b.start);
        measure->Finish(0);
        heads += measure->Work().size();
        ++measures;
        carry.AddTail(&carryOut);
        // A measure lives while the next one may tie from its heads.
        previous = std::move(measure);
      }
      while (!carry.IsEmpty()) {
        auto* h = static_cast<CSymHead*>(carry.RemoveHead());
        if (!h->m_placed) delete h;
      }
    }
    benchmark::DoNotOptimize(heads);
  }
  state.counters["heads"] = static_cast<double>(heads);
  state.counters["measures"] = static_cast<double>(measures);
}

BENCHMARK(BM_EventWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndFinish)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
