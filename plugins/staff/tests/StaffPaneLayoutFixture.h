// The staff pane's layout over the first MIDI track of a real song with the score data: one block
// of eight 4/4 measures from the start, the staff current with that block.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include <initializer_list>
#include <memory>

#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffLayout.h"

namespace zep::staff::test {

// A percussion staff's group: its place (15 hides it), stave and its one note.
struct PercussionGroup {
  int index;
  BYTE position, stave;
  int note;
};
// A staff setting made a percussion staff of `staves` + 1 staves showing just these groups.
inline void MakePercussionSetting(CStaffSetting* s, std::initializer_list<PercussionGroup> groups, BYTE staves) {
  s->m_byte0 = 2;
  s->m_byte1 = staves;
  for (int i = 0; i < s->GroupCount(); ++i) s->Group(i)->m_position = 15;
  for (const PercussionGroup& g : groups) {
    s->Note(g.note)->m_group = static_cast<BYTE>(g.index);
    s->Group(g.index)->RemoveAllNotes();
    s->Group(g.index)->AddNote(g.note);
    s->Group(g.index)->m_primary = 0;
    s->Group(g.index)->m_position = g.position;
    s->Group(g.index)->m_stave = g.stave;
  }
}
// A staff setting made a tablature of `count` strings on channels 1.. in standard tuning (the
// first string E 64), the stave space `gap`.
inline void MakeTablatureSetting(CStaffSetting* s, int count, int gap) {
  s->m_byte0 = 3;
  s->m_byte22 = static_cast<BYTE>(count);
  s->m_value23 = static_cast<DWORD>(gap);
  const BYTE channels[6] = {1, 2, 3, 4, 5, 6}, tuning[6] = {64, 59, 55, 50, 45, 40};
  std::memcpy(s->m_group1, channels, 6);
  std::memcpy(s->m_group2, tuning, 6);
}

class StaffPaneLayoutTest : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    ClearConductor();
    // The score data keeps marks of the tracks it has an entry for.
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, 0, 8 * m_bar);
    m_layout = std::make_unique<CStaffLayout>(m_staff);
    m_layout->SetShownTracks({m_midi});
    m_layout->m_curRow = 0;
    m_layout->m_curBlock = m_block;
    m_layout->RebuildTables();
  }
  void TearDown() override {
    m_layout.reset();
    ConnectedStaffTest::TearDown();
  }

  // Every note of the score data's entries of a track: song time and pitch, in time order.
  std::vector<std::pair<int, int>> ScoreItems(POSITION track) {
    std::vector<std::pair<int, int>> found;
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(track, &p)) return found;
    for (int guard = 0; p && guard < 1000; ++guard) {
      int art = -1, items = 0, groupTime = 0;
      if (m_staff->FindScoreItem(track, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items) &&
          m_staff->GetScoreBlockTime(art, &groupTime))
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD r{};
          if (m_staff->GetScoreItem(art, i, &r) && (r.objectClass == 1 || r.objectClass == 2))
            found.emplace_back(groupTime + r.timeOffset, r.pitch);
        }
      if (!m_staff->NextScoreItem(track, &p)) break;
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // A mark of the score data of that kind in the block at a song time.
  void AddScoreMarkAt(POSITION block, BYTE kind, int time) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = 79;
    r.time = time;
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  // The song times of the track's marks of the score data, in order.
  std::vector<int> ScoreMarkTimes(POSITION track) {
    std::vector<int> times;
    CDocAccess read(m_staff);
    ForEachScoreMark(m_staff, track, [&](int, const SCOREMARKRECORD&, int time) { times.push_back(time); });
    std::sort(times.begin(), times.end());
    return times;
  }
  // The host note of the block at a block time deleted: a note of the score data it sounded
  // stays, silent.
  void DeleteHostNoteAt(POSITION block, int time) {
    ASSERT_TRUE(m_doc->BeginUndo("silence"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_midi, block); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_midi, block, &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && static_cast<int>(d.time) == time) {
        EXPECT_TRUE(m_doc->DeleteEvent(m_midi, block, here, FALSE));
        break;
      }
    }
    m_doc->EndUndo(TRUE);
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffLayout> m_layout;
};

}  // namespace zep::staff::test
