// Songs with audio blocks for the shell tests: an audio event over a wave file, and a song built
// apart, saved as a song file and opened in its frame, so that the frame's views are made over
// the song's own tracks.
#pragma once

#include <cstring>
#include <string>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/shell/tests/ShellFixture.h"

namespace zep::shell::test {

// An audio event at the block's start playing `path` (which must outlive the event's use) from
// the file's start for `length` (100-ns units).
inline songtest::Ev AudioEvent(const std::u16string& path, int64_t length = 10000000) {
  AudioBlockData d{};
  d.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(path.c_str()));
  d.regionStart = 0;
  d.regionEnd = length;
  songtest::Ev e{songtest::Fixed(0, EVK_AUDIO, 0, 0), {}};
  e.bytes.resize(sizeof d);
  std::memcpy(e.bytes.data(), &d, sizeof d);
  return e;
}

// `tracks` saved to `file` and opened: the frame (the main window now), laid out at 1000 x 600;
// null when the song did not open.
inline CMainFrame* OpenBuiltSong(const std::vector<songtest::TrackSpec>& tracks, const std::string& file) {
  CBrevanoDoc built;
  EXPECT_TRUE(songtest::Build(built, tracks));
  SongFileState state;
  EXPECT_TRUE(SaveAsType(built, file.c_str(), FILETYPE_SONG, state));
  CSongDocument* doc = nullptr;
  EXPECT_EQ(App().OpenSong(file.c_str(), &doc), 0);
  auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  EXPECT_NE(frame, nullptr);
  if (!frame) return nullptr;
  frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
  frame->RecalcLayout();
  return frame;
}

// Selects every block of the track at `track` (0 the conductor), or of every track for -1.
inline void SelectBlocks(CBrevanoDoc* song, int track = -1) {
  int n = 0;
  for (POSITION t = song->Tracks().GetHeadPosition(); t; ++n) {
    POSITION at = t;
    CTrack* tr = SongList<CTrack>::GetNext(t);
    if (track >= 0 && n != track) continue;
    for (POSITION b = tr->Blocks().GetHeadPosition(); b; tr->Blocks().GetNext(b)) song->SelectBlock(at, b);
  }
}

// The wave file of the first event of each block of the track at `track`.
inline std::vector<std::string> AudioBlockPaths(CBrevanoDoc* song, int track = 1) {
  std::vector<std::string> paths;
  POSITION t = song->Tracks().GetHeadPosition();
  for (int n = 0; t && n < track; ++n) SongList<CTrack>::GetNext(t);
  if (!t) return paths;
  for (POSITION b = SongList<CTrack>::GetAt(t)->Blocks().GetHeadPosition(); b;) {
    const CBlock* block = SongList<CBlock>::GetNext(b);
    const WCHAR* wide = block->Events().IsEmpty() ? nullptr : AudioPath(&block->Events().GetHead()->m_data);
    const std::u16string path = wide ? reinterpret_cast<const char16_t*>(wide) : u"";
    paths.emplace_back(path.begin(), path.end());
  }
  return paths;
}

}  // namespace zep::shell::test
