// A tablature track split over its strings' channels: every note and score-only note fingered
// and moved to the channel of its string, the other events to the channels of the strings they
// belong to, as one undoable edit.
#include <algorithm>
#include <cstring>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"
#include "plugins/staff/window/TabFingering.h"

using namespace zep::staff;

namespace {
// Blocks of any other type are passed over in the first pass, after their name and attachment are
// released.
constexpr DWORD kOrdinaryBlock = 2;
}  // namespace

// The low four bits of the accidental pick a shift in semitones; codes above 5 shift nothing.
// Pitch 60 with code 1 sounds as 58, with code 5 as 62. The clamp keeps the result a valid MIDI
// pitch at both ends.
int CStaffLayout::SoundingPitch(const SCOREITEMRECORD& item) {
  static constexpr int kShift[6] = {0, -2, -1, 0, 1, 2};
  const int code = static_cast<int>(item.accidental & 0x0F);
  return std::clamp(item.pitch + (code <= 5 ? kShift[code] : 0), 0, 127);
}

// Both arrays are indexed by string and must hold at least as many entries as the clamped string
// count, so at least one even when strings is 0. The fingering treats string 0 as the highest, so
// the arrays must run from the highest string to the lowest.
BOOL CStaffLayout::SplitTabChannels(POSITION track, int strings, const BYTE* openPitches, const BYTE* channels) {
  if (!track || !openPitches || !channels) return FALSE;
  CTabScr tab(m_tpq);
  tab.SetStringCount(static_cast<BYTE>(std::clamp(strings, 1, 16)));
  for (int s = 0; s < tab.m_stringCount; ++s) tab.SetOpenPitch(static_cast<BYTE>(s), openPitches[s]);
  // The score data's target list first: without it nothing may change, and no step is made.
  if (!m_doc->BeginScoreEdit()) return FALSE;
  // Ends the score edit exactly once, on an early return as well as at the explicit call. End
  // clears doc, so the destructor that follows does nothing.
  struct Targets {
    CStaffDoc* doc;
    void End() {
      if (doc) doc->EndScoreEdit();
      doc = nullptr;
    }
    ~Targets() { End(); }
  } targets{m_doc};
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;

  // The host's events that the score data does not hold.
  POSITION block = nullptr, nextBlock = nullptr;
  _MPBLOCKINFO b{};
  BOOL ok = m_doc->GetFirstBlock(track, &block, &b, &nextBlock, 2);
  // A failure with no block set is taken as a track without blocks, and the score notes are still
  // handled.
  if (!ok && block) return FALSE;
  for (; ok && block; ok = nextBlock ? m_doc->GetNextBlock(track, &block, &b, &nextBlock, 2) : FALSE) {
    // Freed at the top of each pass, before the type test can skip the block. Nulling the pointers
    // keeps the release after the loop from freeing them twice.
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    if (b.type != kOrdinaryBlock) continue;
    // Restarted for each block, since InsertByTime only searches forward and a new block may begin
    // earlier than the last event inserted.
    size_t hint = 0;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL more = m_doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); more && event;
         more = next ? m_doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      const bool linked = m_doc->ScoreItemOf(&e) != -1;
      if (!linked) {
        CPos1 p;
        p.time = static_cast<int>(std::clamp<int64_t>(int64_t{b.start} + e.time, 0, INT32_MAX));
        p.kind = static_cast<int>(e.kind);
        p.track = track;
        p.block = block;
        p.event = event;
        // Such an event carries a note in its data: pitch in byte 1, velocity in byte 2, length in
        // bytes 4 to 7, hence the minimum of 8. It enters the list as a note so that it gets a
        // string too.
        if (IsTaggedDataEvent(e) && e.data && e.length >= 8) {
          p.kind = static_cast<int>(MPEVENT_NOTE);
          p.pitch = e.data[1];
          p.velocity = e.data[2];
          DWORD length = 0;
          std::memcpy(&length, e.data + 4, sizeof length);
          p.length = static_cast<int>(std::min<DWORD>(length, INT32_MAX));
        } else if (e.kind < MPEVENT_SYSEX) {
          // For a pitch bend these two bytes are the low and high halves that AssignEventStrings
          // puts together.
          p.pitch = e.bytes[0];
          p.velocity = e.bytes[1];
          p.length = static_cast<int>(std::min<DWORD>(e.duration, INT32_MAX));
        }
        tab.InsertByTime(&hint, p);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();

  // The notes the score data keeps.
  POSITION cursor = nullptr;
  if (m_doc->GetScoreItemList(track, &cursor))
    for (int guard = 0; cursor && guard < 1000000; ++guard) {
      // An element whose block, time or count cannot be had adds no notes, but the walk still
      // moves on. The guard ends a list that never does.
      int entry = -1, offset = 0, count = 0;
      if (m_doc->FindScoreItem(track, cursor, &entry) && entry >= 0 && m_doc->GetScoreBlockTime(entry, &offset) &&
          m_doc->GetScoreItemCount(entry, &count)) {
        POSITION scoreBlock = nullptr;
        m_doc->GetScoreEntryValue(entry, &scoreBlock);
        size_t hint = 0;
        for (int i = 0; i < count; ++i) {
          SCOREITEMRECORD r{};
          if (!m_doc->GetScoreItem(entry, i, &r)) continue;
          CPos1 p;
          p.time = static_cast<int>(std::clamp<int64_t>(int64_t{offset} + r.timeOffset, 0, INT32_MAX));
          p.kind = static_cast<int>(MPEVENT_NOTE);
          p.noteKind = static_cast<int>(r.objectClass);
          p.velocity = r.velocity;
          p.length = static_cast<int>(std::min<DWORD>(r.length, INT32_MAX));
          // These numbers tie score-only notes into chains, with -1 for no link. Only the middle
          // link's code is kept, as HeadsChain tests no other.
          for (int k = 0; k < 3; ++k) p.links[k] = static_cast<int>(r.lines[k].number);
          p.linkKind = r.lines[1].code;
          p.pitch = static_cast<BYTE>(SoundingPitch(r));
          p.track = track;
          p.block = scoreBlock;
          p.scoreBlock = entry;
          p.item = i;
          tab.InsertByTime(&hint, p);
        }
      }
      if (!m_doc->NextScoreItem(track, &cursor)) break;
    }

  tab.AssignStrings();
  auto channelOf = [&](int string) { return channels[std::clamp(string, 0, tab.m_stringCount - 1)] & 0x0F; };
  bool scoreTargets = false;
  for (const CPos1& p : tab.m_items) {
    if (p.ScoreOnly()) {
      NOTEDATA note{};
      note.channel = static_cast<DWORD>(channelOf(p.string));
      m_doc->AddScoreEditTarget(track, p.block, nullptr, p.scoreBlock, p.item, note);
      scoreTargets = true;
      continue;
    }
    tagMPEVENT e{};
    if (!m_doc->GetEventEx(track, p.block, p.event, &e, 0x203F0FFF)) continue;
    // For events other than notes, length now holds a mask of strings, not a duration. Mask 5
    // names strings 0 and 2 and gives the channel of string 2; 0xFFFF gives that of the last
    // string.
    int channel = -1;
    if (p.IsNote()) {
      channel = channelOf(p.string);
    } else {
      // The last string of its mask; none keeps the channel.
      for (int s = 0; s < tab.m_stringCount; ++s)
        if (p.length & (1 << s)) channel = channelOf(s);
    }
    if (channel >= 0 && static_cast<DWORD>(channel) != e.channel) {
      e.channel = static_cast<DWORD>(channel);
      // SetEvent takes the position by address, so it gets a copy and the list's own stays as it
      // was.
      POSITION at = p.event;
      m_doc->SetEvent(track, p.block, &at, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE);
    }
    ClearEventRecord(&e);
  }
  // Called once, after the loop has added all the targets.
  if (scoreTargets) m_doc->RelinkScoreTargets();
  targets.End();  // inside the edit, whose step takes what the score data did
  return TRUE;
}
