/*
 * Lays style blocks on the song's timeline in ticks, converting from measures where needed.
 * PlaceScenes, PrepareRange and AddIntroAndEnding each open an edit of the editor and close it
 * again; the helpers that clear, cut and add blocks open none and rely on their caller's. Blocks
 * are looked up anew after each round of changes, because moving, cutting and removing alter the
 * set.
 */
#include "plugins/arrange/ui/RunPlacement.h"

#include <algorithm>

#include "platform/afx/CriticalSection.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/UiText.h"

namespace arrange {
namespace {
constexpr UINT IDS_CREATE_BLOCK = 815, IDS_CREATE_INTRO = 22041;
}  // namespace

// Returns a copy of the pointers, so callers can move or remove blocks while they walk it.
// Invisible blocks are left out.
std::vector<CStyleBlk*> CRunPlacement::Blocks() {
  std::vector<CStyleBlk*> out;
  for (POSITION p = m_editor->GetHeadStylePos(); p;) {
    CStyleBlk* b = nullptr;
    if (!m_editor->GetNextStyle(p, &b)) break;
    if (b && b->m_visible) out.push_back(b);
  }
  return out;
}

// A section of -1 or an empty span gives null, so callers pass the result of a failed search
// straight in. The block is deleted here if the editor does not take it.
CStyleBlk* CRunPlacement::AddSectionBlock(const CStyleFile& style, int section, int64_t top, int64_t end, bool rhythmOnly) {
  if (section < 0 || section >= style.GetSectionCount() || end <= top) return nullptr;
  CStyleBlk* blk = NewSectionBlock(m_editor, style, section, static_cast<DWORD>(top), static_cast<DWORD>(end), m_canvas);
  if (!blk) return nullptr;
  // Rhythm only mutes parts 10 to 15; otherwise they are unmuted explicitly. The other parts are
  // left as they are.
  for (int part = 10; part < 16; ++part) blk->SetMute(part, rhythmOnly ? 1 : 0);
  if (!m_editor->AddStyle(static_cast<unsigned long>(top), blk, TRUE)) {
    delete blk;
    return nullptr;
  }
  blk->m_visible = TRUE;
  return blk;
}

// Two passes are needed because a block reaching over both ends has neither edge inside and the
// second would skip it. With a range of 1000 to 2000, a block from 0 to 4000 becomes 0 to 1000 and
// 2000 to 4000, which the second pass then leaves alone.
void CRunPlacement::ClearRange(int64_t t0, int64_t t1) {
  // A block over the whole range is cut in two and both halves leave it: its part after the
  // range becomes a block of its own at once, the block itself ends where the range starts.
  for (CStyleBlk* b : Blocks()) {
    const int64_t top = b->GetTimeTop(), end = b->GetTimeEnd();
    if (top >= t0 || end <= t1) continue;
    CStyleBlk* after = nullptr;
    if (m_editor->NewStyle(&after, 0, 0, 0) && after) {
      after->CopyFrom(*b, static_cast<DWORD>(t1), static_cast<DWORD>(end));
      if (m_editor->AddStyle(static_cast<unsigned long>(t1), after, TRUE)) {
        CSingleLock hold(&m_editor->GetDocument()->m_lock, TRUE);
        after->m_visible = TRUE;
      } else {
        delete after;
      }
    }
    m_editor->StyleMove(b, static_cast<unsigned long>(top), static_cast<unsigned long>(t0));
  }
  for (CStyleBlk* b : Blocks()) {
    const int64_t top = b->GetTimeTop(), end = b->GetTimeEnd();
    // A block that merely touches the range, ending at t0 or starting at t1, is outside it.
    const bool startIn = top >= t0 && top < t1, endIn = end > t0 && end <= t1;
    if (!startIn && !endIn) continue;
    if (startIn && endIn) {
      m_editor->RemoveAtStyle(b);
    } else if (startIn) {
      // Only the part after the range stays.
      if (t1 - top < end - top) m_editor->StyleMove(b, static_cast<unsigned long>(t1), static_cast<unsigned long>(end));
      else m_editor->RemoveAtStyle(b);
    } else {
      if (end - t0 < end - top) m_editor->StyleMove(b, static_cast<unsigned long>(top), static_cast<unsigned long>(t0));
      else m_editor->RemoveAtStyle(b);
    }
  }
}

BOOL CRunPlacement::PlaceScenes(const CStyleFile& style, const std::vector<RunScene>& scenes, int64_t t0, int64_t t1) {
  if (!m_editor->OpenEdit(UndoText(IDS_CREATE_BLOCK, "Create Style Block"))) return FALSE;
  ClearRange(t0, t1);
  // Holds the section indexes of the Mains in file order; a scene's variation is an index into
  // this list. The rhythm scenes' -1 falls back to the first Main.
  std::vector<int> mains;
  for (int i = 0; i < style.GetSectionCount(); ++i)
    if (style.GetSectionName(i).Find("Main") >= 0) mains.push_back(i);
  // A variation past the style's Main sections takes the first one.
  auto mainOf = [&](int v) { return mains.empty() ? -1 : mains[v >= 0 && v < static_cast<int>(mains.size()) ? v : 0]; };
  auto tick = [&](int measure) { return m_editor->MeasToTime({measure, 1, 0}); };
  for (size_t i = 0; i < scenes.size(); ++i) {
    const RunScene& s = scenes[i];
    if (s.start == s.end) continue;
    // A fill takes the scene's last measure: a scene from 5 to 9 gets its Main from 5 to 8 and the
    // fill from 8 to 9.
    const int e = s.fill ? s.end - 1 : s.end;
    const bool rhythmOnly = s.variation == -1;
    const int m = mainOf(s.variation);
    const bool last = i + 1 == scenes.size();
    auto placeFill = [&] {
      // The fill is looked up behind the Main being left, offset by the variation that follows.
      // With Mains at sections 0 and 3, going from 0 to 1 gives section 2, and from 1 to 0 gives
      // section 4.
      int v = s.variation, w = last || scenes[i + 1].variation == -1 ? 0 : scenes[i + 1].variation;
      // With four Mains, changes among the first two variations use the section right behind the
      // Main being entered. With Mains at 0, 2, 4 and 6, going from 0 to 1 gives section 3, and
      // from 1 to 0 gives section 1.
      if (mains.size() == 4) {
        if (v == 0 && w == 1) v = 1, w = 0;
        else if (v == 1 && w == 0) v = 0, w = 0;
        else if (v == 1 && w == 1) v = 1, w = 0;
      }
      // A fill index past the style's sections places no fill.
      const int fill = mainOf(v) + w + 1;
      if (mainOf(v) >= 0 && fill < style.GetSectionCount()) AddSectionBlock(style, fill, tick(e), tick(e + 1), rhythmOnly);
    };
    // A scene of one measure has no room for both: it is the fill alone, or the Main alone when it
    // is the last scene.
    if (s.fill && e == s.start) {
      if (!last) placeFill();
      else AddSectionBlock(style, m, tick(s.start), tick(s.start + 1), rhythmOnly);
      continue;
    }
    AddSectionBlock(style, m, tick(s.start), tick(e), rhythmOnly);
    if (s.fill) placeFill();
  }
  m_editor->CloseEdit(FALSE);
  return TRUE;
}

// Returns TRUE when no visible block overlapped the range, which then gets a single Main block,
// and FALSE when existing blocks were kept and completed.
BOOL CRunPlacement::PrepareRange(const CStyleFile& style, int64_t t0, int64_t t1) {
  bool opened = false;
  // The edit is opened at the first change, so a call that changes nothing opens none.
  const auto open = [&] {
    if (!opened) opened = m_editor->OpenEdit(UndoText(IDS_CREATE_INTRO, "Create Style Block")) != FALSE;
    return opened;
  };
  // Stays -1 in a style without a Main; AddSectionBlock then adds nothing and the gaps remain.
  int main = -1;
  for (int i = 0; i < style.GetSectionCount() && main < 0; ++i)
    if (style.GetSectionName(i).Find("Main") >= 0) main = i;
  const auto addMain = [&](int64_t top, int64_t end) {
    if (open()) AddSectionBlock(style, main, top, end, false);
  };
  BOOL whole = TRUE;
  for (CStyleBlk* b : Blocks())
    if (static_cast<int64_t>(b->GetTimeTop()) < t1 && static_cast<int64_t>(b->GetTimeEnd()) > t0) whole = FALSE;
  if (whole) {
    addMain(t0, t1);
  } else {
    // The parts reaching out of the range are cut off; a block that would keep nothing goes.
    for (CStyleBlk* b : Blocks()) {
      int64_t top = b->GetTimeTop(), end = b->GetTimeEnd();
      // An overhang of a single tick is tolerated. With t1 at 1000, a block from 400 to 1500 is
      // cut to end at 1000, while one from 999 to 1500 would keep one tick and is removed.
      if (top < t1 && t1 <= end && end - t1 + 1 > 2) {
        if (!open()) break;
        if (end - t1 + 1 >= end - top) {
          m_editor->RemoveAtStyle(b);
          continue;
        }
        m_editor->StyleMove(b, static_cast<unsigned long>(top), static_cast<unsigned long>(t1));
        // Keeps the local end in step, as the same block may also reach out before t0.
        end = t1;
      }
      if (top <= t0 && t0 < end && t0 - top + 1 > 2) {
        if (!open()) break;
        if (t0 - top + 1 < end - top) m_editor->StyleMove(b, static_cast<unsigned long>(t0), static_cast<unsigned long>(end));
        else m_editor->RemoveAtStyle(b);
      }
    }
    // The gaps: from t0 on, past each block, a Main block up to the next block's start.
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (CStyleBlk* b : Blocks()) spans.emplace_back(b->GetTimeTop(), b->GetTimeEnd());
    // Spans count as covered up to and including their end. For a range of 0 to 7680 with a block
    // from 1920 to 3840, the scan adds 0 to 1920, jumps to 3841 and adds 3840 to 7680.
    for (int64_t h = t0; h <= t1;) {
      const auto covering = std::find_if(spans.begin(), spans.end(), [&](const auto& s) { return s.first <= h && h <= s.second; });
      if (covering != spans.end()) {
        h = covering->second + 1;
        continue;
      }
      int64_t g = -1;
      for (const auto& s : spans)
        if (s.first >= h && (g < 0 || s.first < g)) g = s.first;
      // A gap starts where the block before it ends (at the range's start itself).
      const int64_t from = h == t0 ? h : h - 1;
      if (g < 0) {
        if (t1 - h > 2) addMain(from, t1);
        break;
      }
      // Gaps of two ticks or less are passed over. The next block may start beyond the range, so
      // the new one is clipped to t1.
      if (g - h > 2 && from < std::min(t1, g)) addMain(from, std::min(t1, g));
      h = g + 1;
    }
  }
  if (opened) m_editor->CloseEdit(FALSE);
  return whole;
}

// The denominator is a power of two: 6/8 is stored as 6 and 3, so at 480 ticks a measure is 6 *
// (1920 >> 3) = 1440 and a section of 2880 ticks has 2. An incomplete measure is dropped; a
// measure of zero ticks gives 0.
int SectionMeasures(const CStyleFile& style, int index, int ticksPerQuarter) {
  const DWORD measure = static_cast<DWORD>(style.GetNumerator()) * static_cast<DWORD>(ticksPerQuarter * 4 >> style.GetDenominator());
  return measure ? static_cast<int>(style.GetSectionLength(index) / measure) : 0;
}

// "Main B" gives B, and a fill name ending in AB gives its second last letter, A. With four Mains,
// C and D are turned into A.
CString CRunPlacement::SectionLetter(const CString& name, bool fourMains) {
  if (name.IsEmpty()) return CString();
  const int at = name.Find("Fill") >= 0 && name.GetLength() >= 2 ? name.GetLength() - 2 : name.GetLength() - 1;
  CString letter = name.Mid(at, 1);
  if (fourMains && (letter.CompareNoCase("C") == 0 || letter.CompareNoCase("D") == 0)) letter = "A";
  return letter;
}

// Removes whole blocks, without trimming. With fromEnd false, a block starting at b stays, which
// is the one an intro leads into; with fromEnd true, a block ending at a stays, which is the one
// an ending follows.
void CRunPlacement::RemoveBlocksBetween(int64_t a, int64_t b, bool fromEnd) {
  for (CStyleBlk* blk : Blocks()) {
    const int64_t top = blk->GetTimeTop(), end = blk->GetTimeEnd();
    const bool startIn = fromEnd ? (top >= a && top <= b) : (top >= a && top < b);
    const bool endIn = fromEnd ? (end > a && end <= b) : (end >= a && end < b);
    if (startIn || endIn || (top <= a && end >= b)) m_editor->RemoveAtStyle(blk);
  }
}

// Reads the style file of the neighbouring block into the caller's style and finds the section by
// exact name, so a block of "Main B" gives "Intro B" or "Ending B". Returns -1 without a block, a
// readable file or a match.
int CRunPlacement::FrameSection(CStyleBlk* next, const char* kind, CStyleFile& style) {
  if (!next || !style.Read(next->GetFileName(), m_editor->GetTimeBase())) return -1;
  CString name;
  name.Format("%s %s", kind, static_cast<const char*>(SectionLetter(next->GetSectionName(), style.CountMainSections() == 4)));
  for (int i = 0; i < style.GetSectionCount(); ++i)
    if (style.GetSectionName(i) == name) return i;
  return -1;
}

// For both choices 1 means none and 2 rhythm only. Returns the measure where the position was set,
// or 0 if the edit could not be opened.
int CRunPlacement::AddIntroAndEnding(int first, int rangeStart, int rangeEnd, BYTE intro, BYTE ending) {
  if (!m_editor->OpenEdit(UndoText(IDS_CREATE_INTRO, "Create Style Block"))) return 0;
  auto tick = [&](int measure) { return m_editor->MeasToTime({measure, 1, 0}); };
  int located = 0;
  const int b = first > 0 ? first : rangeStart;
  int64_t t = tick(b);
  bool introDone = false;
  if (intro != 1 && b != 0) {
    introDone = true;
    CStyleBlk* at = nullptr;
    for (CStyleBlk* blk : Blocks())
      if (static_cast<int64_t>(blk->GetTimeTop()) == t) {
        at = blk;
        break;
      }
    CStyleFile style;
    if (const int i = FrameSection(at, "Intro", style); i >= 0) {
      const int length = SectionMeasures(style, i, m_editor->GetTimeBase());
      // The intro ends at measure b and starts no earlier than measure 2, shortened if need be.
      // With b at 9 and 4 measures it starts at 5; with b at 5 or 4 it starts at 2. With b at 2 no
      // room is left and none is placed.
      int s = b >= length ? b - length : 2;
      if (b == length || b - length == 1) s = 2;
      const int64_t ts = tick(s);
      if (ts < t) {
        RemoveBlocksBetween(ts, t, false);
        AddSectionBlock(style, i, ts, t, intro == 2);
        if (m_canvas) {
          // The first chord moves to the intro's start.
          m_canvas->DeleteChordsInRange(ts, t);
          m_canvas->MoveFirstChordFrom(t, ts);
        }
        // The position set below then is the intro's start; if no intro was placed it stays at
        // measure b.
        t = ts;
      }
    }
    _EDT_MEAS m{};
    m_editor->TimeToMeas(t, m);
    located = m.measure;
    m_editor->SetCurPos(static_cast<unsigned>(t), 1);
  }
  if (!introDone) {
    // With no intro, the position goes one measure before the range, but not below measure 1.
    located = rangeStart > 1 ? rangeStart - 1 : 1;
    m_editor->SetCurPos(static_cast<unsigned>(tick(located)), 1);
  }
  if (ending != 1) {
    const int64_t end = tick(rangeEnd);
    CStyleBlk* last = nullptr;
    const std::vector<CStyleBlk*> all = Blocks();
    // Searched from the back for a block that ends exactly at the range's end; without one there
    // is no ending.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (static_cast<int64_t>((*it)->GetTimeEnd()) == end) {
        last = *it;
        break;
      }
    CStyleFile style;
    if (const int i = FrameSection(last, "Ending", style); i >= 0) {
      const int length = SectionMeasures(style, i, m_editor->GetTimeBase());
      const int64_t e2 = tick(length + rangeEnd);
      RemoveBlocksBetween(end, e2, true);
      AddSectionBlock(style, i, end, e2, ending == 2);
    }
  }
  m_editor->CloseEdit(FALSE);
  return located;
}

}  // namespace arrange
