// The song the staff benchmarks share: the 16-track, one-million-note file opened once, a staff
// document connected to its events, and the blocks of its MIDI tracks.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "framework/doc/Lists.h"
#include "main/files/SongFile.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/FontResources.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/StaffDoc.h"

namespace zep::bench::staff {

inline constexpr DWORD kFilter = 0x203F0FFF;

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
        m_tracks.push_back(track);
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

  StandInApp m_app;
  StandInFrame m_window;
  std::unique_ptr<CBrevanoDoc> m_doc;
  EventsOnlyDoc* m_staff = nullptr;
  std::vector<POSITION> m_tracks;
  std::vector<Block> m_blocks;
  CStaffFont m_font;
  int m_q = 960;
};

// The staff module's two music fonts, added for this process once, from beside the benchmark.
inline void AddStaffFonts() {
  static const bool added = [] {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string dir = ".";
    if (n > 0) {
      path[n] = 0;
      dir.assign(path);
      dir = dir.substr(0, dir.rfind('/'));
    }
    for (const char* f : {"/staff/ZVmusic3.ttf", "/staff/ZVmusic2.ttf"})
      AddFontResourceEx((dir + f).c_str(), FR_PRIVATE, nullptr);
    return true;
  }();
  (void)added;
}

inline Song& TheSong() {
  static Song song;
  return song;
}

// A benchmark's set-up: the song is opened before the benchmark function runs, so that neither
// its wall time nor a profiler's count of the function holds the file's loading.
inline void OpenTheSong(const benchmark::State&) { TheSong(); }

}  // namespace zep::bench::staff
