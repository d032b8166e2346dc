// Every measure of every track of the openttd-openmsx MIDI files built at the 16th and the 32nd
// grid: each note starts exactly one head (the start of its tie chain), a measure's lengths are
// written or reported as unwritable, never lost, and in every written measure each voice is
// tiled by its chords and rests.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <strings.h>

#include "framework/doc/Lists.h"
#include "main/files/SongFile.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

std::vector<std::string> OpenMsxFiles() {
  std::vector<std::string> files;
  if (FILE* p = popen("dpkg -L openttd-openmsx 2>/dev/null", "r")) {
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".mid") == 0) files.push_back(s);
    }
    pclose(p);
  }
  return files;
}

class OpenMsx : public StaffHostTest {};

// Whether every voice the staff shows is covered from the bar line to the next by its chords,
// rests and whole notes, without a gap and without running past the measure.
bool VoicesTile(const CStaffMeasure& m) {
  for (int v = 0; v < 4; ++v) {
    if (!m.VoiceInUse(v)) continue;
    int end = 0;
    for (CSymBase* s : m.m_staves[v]) {
      const int onset = s->GetTime();
      int length = 0;
      if (auto* n = dynamic_cast<CSymNote*>(s)) length = n->Length();
      else if (auto* r = dynamic_cast<CSymRest*>(s)) length = r->m_length;
      else if (auto* h = dynamic_cast<CSymHead*>(s)) length = h->m_length;
      if (onset > end) return false;
      end = std::max(end, onset + length);
    }
    if (end != m.m_measureLength) return false;
  }
  return true;
}

TEST_F(OpenMsx, EveryNoteStartsOneHeadAndEveryVoiceIsTiledAtTheSixteenthAndThirtySecondGrids) {
  const auto files = OpenMsxFiles();
  ZEP_REQUIRE_TOOL(!files.empty(), "the MIDI files of package openttd-openmsx");
  RegisterScoreData();
  CStaffFont font;
  int notes = 0, unwritten = 0, measures = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    SongFileState state;
    ASSERT_TRUE(OpenSongFile(*m_doc, path.c_str(), &state));
    DWORD flags = 0;
    if (m_staff) {
      m_staff->Disconnect();
      m_staff->GetIdentity()->Release();
      m_staff = nullptr;
    }
    ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
    int q = 0;
    ASSERT_TRUE(m_staff->GetTimeValue(2, &q));
    CDocAccess read(m_staff);
    POSITION track = nullptr, nextTrack = nullptr;
    _MPTRACKINFO t{};
    BOOL ok = m_staff->GetFirstTrack(&track, &t, &nextTrack, 31);
    bool conductor = true;
    while (ok && track) {
      if (t.name) CoTaskMemFree(t.name);
      if (t.attach) t.attach->Release();
      if (!conductor && t.type == 2) {
        POSITION block = nullptr, nextBlock = nullptr;
        _MPBLOCKINFO b{};
        BOOL more = m_staff->GetFirstBlock(track, &block, &b, &nextBlock, 31);
        while (more && block) {
          if (b.name) CoTaskMemFree(b.name);
          if (b.attach) b.attach->Release();
          int first = 1, last = 1, beat = 0;
          UINT tick = 0;
          m_staff->TicksToPosition(b.start, &first, &beat, &tick, MPTIME_TICKS, 0);
          m_staff->TicksToPosition(b.end, &last, &beat, &tick, MPTIME_TICKS, 0);
          for (int quantize : {5, 6}) {
            // Each note event of the block, and how many heads start a chain for it.
            std::map<POSITION, int> starts;
            {
              POSITION event = nullptr, next = nullptr;
              tagMPEVENT e{};
              BOOL walk = m_staff->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF);
              while (walk && event) {
                if (e.kind == MPEVENT_NOTE) starts[event] = 0;
                ClearEventRecord(&e);
                if (!next) break;
                walk = m_staff->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF);
              }
              ClearEventRecord(&e);
            }
            StaffEventCursor cursor;
            cursor.Start(m_staff, track, block);
            CPtrList carry(10);
            std::vector<std::unique_ptr<CStaffMeasure>> built;
            for (int m = first; m <= last + 1; ++m) {
              auto measure = std::make_unique<CStaffMeasure>();
              CPtrList carryOut(10);
              const BYTE r = measure->Build(m_staff, track, block, &cursor, m, &font, &carry, &carryOut, 7, quantize, 0,
                                            q, nullptr, 0, static_cast<int>(b.start));
              ASSERT_EQ(r, kBuildOk) << "measure " << m << " at " << quantize;
              const BYTE f = measure->Finish(0);
              ASSERT_NE(f, kBuildNoMemory);
              unwritten += f == kBuildUnwritten;
              ++measures;
              if (f == kBuildOk) {
                EXPECT_TRUE(VoicesTile(*measure)) << "measure " << m << " at " << quantize;
              }
              for (const CSymHead* h : measure->Work())
                if (!(h->m_tieFlags & kTieFromPrevious) && starts.count(h->m_event)) ++starts[h->m_event];
              carry.AddTail(&carryOut);
              built.push_back(std::move(measure));
            }
            while (!carry.IsEmpty()) {
              auto* h = static_cast<CSymHead*>(carry.RemoveHead());
              if (!h->m_placed) delete h;
            }
            for (const auto& [event, count] : starts) {
              EXPECT_EQ(count, 1) << "a note of the block at grid " << quantize;
              ++notes;
            }
          }
          if (!nextBlock) break;
          more = m_staff->GetNextBlock(track, &block, &b, &nextBlock, 31);
        }
      }
      conductor = false;
      if (!nextTrack) break;
      ok = m_staff->GetNextTrack(&track, &t, &nextTrack, 31);
    }
  }
  EXPECT_GT(notes, 10000);
  // Most measures are written whole; what triplet and tuplet passes still to come would write
  // is reported, never dropped silently.
  EXPECT_LT(unwritten, measures);
  std::printf("[ openmsx ] %d notes, %d measures, %d with unwritten lengths\n", notes, measures, unwritten);
}

}  // namespace
}  // namespace zep::staff::test
