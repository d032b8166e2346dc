// The registered module end to end: notes made through the staff window's interface on the
// score data the song's plug-in manager created, saved with the song file and loaded again
// with it into a new song, the groups found again through their events.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "plugins/score/data/tests/Packed.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {
namespace {

using ScoreWithTheSong = ScoreHostTest;

POSITION FirstBlockedMidiTrack(CBrevanoDoc& doc, POSITION* block) {
  for (POSITION t = doc.Tracks().GetHeadPosition(); t;) {
    const POSITION here = t;
    SongList<::CTrack>::GetNext(t);
    TrackData d;
    doc.GetTrackData(here, &d);
    if (d.type != TRACK_MIDI || here == doc.Tracks().GetHeadPosition()) continue;
    if ((*block = doc.GetFirstBlockPosition(here))) return here;
  }
  return nullptr;
}

TEST_F(ScoreWithTheSong, SavedWithTheSongFileAndLoadedBackWithIt) {
  SetFileMessageSink([](const char*) {});
  ASSERT_EQ(RegSvr(""), 0);
  Registry();
  const POSITION block = AddBlock(m_midi, 1920, 7680);
  IUnknown* score = nullptr;
  ASSERT_EQ(Song().EnsureScoreData(&score), S_OK);
  Ref<IScoreData> data;
  ASSERT_EQ(score->QueryInterface(IID_IScoreData, data.out()), S_OK);

  // The staff window: a client edit and its own host edit around the command.
  ASSERT_EQ(data->BeginEdit(), S_OK);
  ASSERT_EQ(Song().EventList()->BeginEdit(1, u"Notes"), S_OK);
  for (LONG t : {2400, 2000}) {
    NOTEDATA n{};
    n.lineId = -1;
    n.time = t;
    n.note = static_cast<BYTE>(t == 2000 ? 60 : 64);
    n.velocity = 100;
    n.length = 120;
    ASSERT_EQ(data->AddEditTarget(m_midi, block, nullptr, 0, 0, n), S_OK);
  }
  ASSERT_EQ(data->MakeNotes(m_midi, block, 3, 0), S_OK);  // a voice line: notation that sounds
  EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
  ASSERT_EQ(data->EndEdit(), S_OK);

  const std::string path = ::testing::TempDir() + "score-song-" + std::to_string(getpid()) + ".amq";
  SongFileState state;
  ASSERT_TRUE(SaveSongFile(*m_doc, path.c_str(), FILETYPE_SONG, state));

  CBrevanoDoc back;
  StandInFrame window;
  back.SetMainWindow(&window);
  window.SetDocument(&back);
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
  std::remove(path.c_str());
  POSITION backBlock = nullptr;
  const POSITION backTrack = FirstBlockedMidiTrack(back, &backBlock);
  ASSERT_NE(backTrack, nullptr);
  IUnknown* again = nullptr;
  ASSERT_EQ(back.GetMasterPluginManager()->EnsureScoreData(&again), S_OK);
  Ref<IScoreData> reread;
  ASSERT_EQ(again->QueryInterface(IID_IScoreData, reread.out()), S_OK);
  POSITION pos = nullptr;
  ASSERT_EQ(reread->GetItemListHead(backTrack, &pos), S_OK);
  int art = -1;
  ASSERT_EQ(reread->GetListEntry(backTrack, pos, &art), S_OK);
  int count = 0, time = 0;
  EXPECT_EQ(reread->GetGroupObjectCount(art, &count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(reread->GetBlockTime(art, &time), S_OK);
  EXPECT_EQ(time, 2000);
  EXPECT_EQ(reread->IsGroupLive(art), S_OK);
  POSITION groupBlock = nullptr;
  EXPECT_EQ(reread->GetGroupBlock(art, &groupBlock), S_OK);
  EXPECT_EQ(groupBlock, backBlock);  // relinked through the loaded events' attachments
  SCOREITEMRECORD item{};
  EXPECT_EQ(reread->GetScoreItem(art, 1, &item), S_OK);
  EXPECT_EQ(Packed(item.pitch), 64);
  EXPECT_EQ(Packed(item.timeOffset), 400);
  Ref<IScoreData2> second;
  ASSERT_EQ(again->QueryInterface(IID_IScoreData2, second.out()), S_OK);
  int next = -1;
  EXPECT_EQ(second->GetNextArtNumber(&next), S_OK);
  EXPECT_EQ(next, 1);
}

}  // namespace
}  // namespace zep::score::test
