// The pen's note commands, groupings and tuplets, handed to the score data with the selected
// notes as its targets, and the percussion notes the pen and the brush take from a staff's
// percussion groups or the percussion palette.
#include <algorithm>
#include <functional>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/dialogs/SongInfoDlg.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/StaffLayout.h"
#include "plugins/staff/window/TrackNotes.h"

using namespace zep::staff;

namespace {
constexpr DWORD kOrdinaryBlock = 2;
constexpr BYTE kPercussionStaff = 2, kTablatureStaff = 3;
// The UINT results here are 0 for success, a string id for a refusal with a reason, or this value
// for one without. It is nonzero, so a plain test for refusal catches it as well.
constexpr UINT kNothingDone = static_cast<UINT>(-1);

int Clamp127(int n) { return std::clamp(n, 0, 127); }

// The semitones of an accidental code: 1 double flat, 2 flat, 4 sharp, 5 double sharp.
int AccidentalSemitones(DWORD code) {
  static constexpr int kShift[6] = {0, -2, -1, 0, 1, 2};
  return code <= 5 ? kShift[code] : 0;
}

CString InsertEventName() {
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  return name;
}

// The target a selected note stands for in the score data's list.
BOOL AddTarget(CStaffDoc* doc, const CStaffLayout::SelectedNote& n, const NOTEDATA& note) {
  // A note without a score object has art below 0 and is passed with index -1, whatever its index
  // field holds.
  return doc->AddScoreEditTarget(n.track, n.block, n.event, n.art, n.art >= 0 ? n.index : -1, note);
}

// The targets in one edit "Insert Event" and one score edit, then the command; a target the
// score data refuses (its block or event cannot be read) ends it with nothing applied.
UINT RunOnTargets(CStaffDoc* doc, const std::vector<CStaffLayout::SelectedNote>& targets,
                  const std::function<NOTEDATA(const CStaffLayout::SelectedNote&)>& noteOf,
                  const std::function<BOOL()>& command) {
  // An empty selection leaves before any edit is opened.
  if (targets.empty()) return kNothingDone;
  CDocEdit edit(doc, InsertEventName());
  if (!edit.IsOpen() || !doc->BeginScoreEdit()) return kNothingDone;
  BOOL all = TRUE;
  for (const CStaffLayout::SelectedNote& n : targets)
    if (!AddTarget(doc, n, noteOf(n))) {
      all = FALSE;
      break;
    }
  // The command runs only if every target was accepted. EndScoreEdit follows in either case, since
  // BeginScoreEdit has succeeded by now, and it comes before the document edit closes at the end
  // of the function.
  const BOOL done = all && command();
  doc->EndScoreEdit();
  return done ? 0 : kNothingDone;
}

// Everything but lineId stays zero; commands that need a pitch or a shown value set it on top of
// this.
NOTEDATA PlainTarget(const CStaffLayout::SelectedNote&) {
  NOTEDATA note{};
  note.lineId = -1;
  return note;
}
}  // namespace

// Returns the index of the first match, or -1 if there is none or the object cannot be read. The
// out record is written only on a match.
int CStaffLayout::SoundedItemOf(LONG art, int time, int key, SCOREITEMRECORD* out) const {
  // The item of the score object that the event starts: same time and key.
  int items = 0, blockTime = 0;
  if (!m_doc->GetScoreItemCount(art, &items) || !m_doc->GetScoreBlockTime(art, &blockTime)) return -1;
  for (int i = 0; i < items; ++i) {
    SCOREITEMRECORD item{};
    // Item offsets count from the score block's time: with a block time of 960, an item at offset
    // 240 matches an event time of 1200.
    if (m_doc->GetScoreItem(art, i, &item) && blockTime + item.timeOffset == time && ItemKey(item) == key) {
      if (out) *out = item;
      return i;
    }
  }
  return -1;
}

// The reverse of SoundedItemOf: from an item of the score data to the track event that sounds it,
// or null when no event does.
POSITION CStaffLayout::SoundingEventOf(const ScoreNoteRef& n) const {
  SCOREITEMRECORD item{};
  int blockTime = 0;
  _MPBLOCKINFO b{};
  const BOOL readBlock = m_doc->GetBlock(n.track, n.block, &b, 31);
  // The name and the attachment are released before the result is checked, so the early return
  // below leaks neither. The record starts zeroed, which keeps this valid if GetBlock fills in
  // nothing.
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  if (!readBlock || !m_doc->GetScoreItem(n.art, n.index, &item) || !m_doc->GetScoreBlockTime(n.art, &blockTime))
    return nullptr;
  // Event times are relative to their own block. A score block time of 1920, an item offset of 240
  // and a block start of 960 give 1200, the value sought in e.time.
  const int64_t time = int64_t{blockTime} + item.timeOffset - b.start;
  const int key = ItemKey(item);
  POSITION found = nullptr, event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_doc->GetFirstEventEx(n.track, n.block, &event, &e, &next, 0x203F0FFF); ok && event && !found;
       ok = next ? m_doc->GetNextEventEx(n.track, n.block, &event, &e, &next, 0x203F0FFF) : FALSE) {
    // Time and key alone could fit notes of two score objects, so the event must also belong to
    // the object asked for.
    if (e.kind == MPEVENT_NOTE && static_cast<int64_t>(e.time) == time && e.bytes[0] == key && e.attach &&
        m_doc->ScoreItemOf(&e) == n.art)
      found = event;
    ClearEventRecord(&e);
  }
  // The loop's step runs once more after a match and may read another event into e, so the record
  // is cleared again here.
  ClearEventRecord(&e);
  return found;
}

// Gathers the notes row by row, and by time within a row; GroupSelection depends on that order.
// The callers hold read access to the document during the call.
std::vector<CStaffLayout::SelectedNote> CStaffLayout::SelectedNotes() const {
  std::vector<SelectedNote> notes;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const POSITION track = m_rows[r].track;
    std::vector<SelectedNote> row;
    for (const TrackNote& t : NotesOf(m_doc, track)) {
      if (!t.selected) continue;
      SelectedNote n;
      n.row = r;
      n.track = track;
      n.block = t.block;
      n.event = t.event;
      n.time = t.time;
      n.key = t.key;
      if (t.scored) {
        SCOREITEMRECORD item{};
        n.index = SoundedItemOf(t.art, t.time, t.key, &item);
        // A scored note whose item cannot be found is left out altogether, since there would be no
        // index to target.
        if (n.index < 0) continue;
        n.art = t.art;
        n.grace = item.objectClass == 2;
        n.itemPitch = item.pitch;
        n.itemGuitar = item.guitar;
        n.itemAccidental = item.accidental;
        // Chord notes of one object are one target each, never the same item twice.
        if (std::any_of(row.begin(), row.end(), [&](const SelectedNote& o) { return o.art == n.art && o.index == n.index; }))
          continue;
      }
      row.push_back(n);
    }
    // The score data's own notes that the pane holds selected.
    for (const ScoreNoteRef& s : m_scoreNotes) {
      SCOREITEMRECORD item{};
      int blockTime = 0;
      // A note held by the pane is skipped if it lies on another row's track, is not in a plain
      // block, can no longer be read, or was already taken through its sounding event.
      if (s.track != track || !PlainBlock(m_doc, s.track, s.block) || !m_doc->GetScoreItem(s.art, s.index, &item) ||
          !m_doc->GetScoreBlockTime(s.art, &blockTime) ||
          std::any_of(row.begin(), row.end(), [&](const SelectedNote& o) { return o.art == s.art && o.index == s.index; }))
        continue;
      SelectedNote n;
      n.row = r;
      n.track = track;
      n.block = s.block;
      n.art = s.art;
      n.index = s.index;
      n.time = blockTime + item.timeOffset;
      n.key = ItemKey(item);
      n.grace = item.objectClass == 2;
      n.itemPitch = item.pitch;
      n.itemGuitar = item.guitar;
      n.itemAccidental = item.accidental;
      row.push_back(n);
    }
    // The sort is stable, so at equal times the notes found through track events stay ahead of
    // those held only by the pane.
    std::stable_sort(row.begin(), row.end(), [](const SelectedNote& a, const SelectedNote& b) { return a.time < b.time; });
    notes.insert(notes.end(), row.begin(), row.end());
  }
  return notes;
}

// Gives the pitch that the spelling command gets for a note. Without a score object it starts from
// the sounding key; with one, from the item's written pitch and its flags.
int CStaffLayout::SpelledNote(const SelectedNote& s) const {
  int n = s.key, a = 0;
  bool fixed = false;
  if (s.art >= 0) {
    a = AccidentalSemitones(s.itemAccidental & 0x0F);
    // A low nibble of 2 to 6 raises the pitch by 1 to 5 semitones, and other values add nothing.
    // Pitch 60 with nibble 4 and a sharp that is not fixed gives 60 + 3 + 1 = 64.
    const int raise = (s.itemGuitar & 0x0F) >= 2 && (s.itemGuitar & 0x0F) <= 6 ? (s.itemGuitar & 0x0F) - 1 : 0;
    fixed = (s.itemAccidental & 0x80) != 0;
    n = s.itemPitch + raise + (fixed ? 0 : a);
  }
  n = Clamp127(n);
  SignatureSummary key{};
  // A negative time is raised to 0 first, as the cast to DWORD would turn it into a huge one.
  m_tables.SignatureAt(static_cast<DWORD>(std::max(0, s.time)), &key);
  // A key above 14 falls back to 7, so the lookup stays within 0 to 14. The codes in k are not
  // those of AccidentalSemitones: below, 1 moves the note down and 2 moves it up.
  const int k = NoteNameAt(key.key <= 14 ? key.key : 7, n % 12).accidental;
  // Here the name in the current key decides alone: 61 becomes 60 when k is 1 and 62 when k is 2.
  if (!fixed) {
    switch (k) {
      case 1: return Clamp127(n - 1);
      case 2: return Clamp127(n + 1);
      case 4: return Clamp127(n - 2);
      case 5: return Clamp127(n + 2);
      default: return n;
    }
  }
  // A fixed accidental changes only the five pitch classes of the black keys; any other note is
  // returned as it stands.
  const int pc = n % 12;
  if (pc != 1 && pc != 3 && pc != 6 && pc != 8 && pc != 10) return n;
  if (a == 2) return Clamp127(n + 1);
  if (a == -2) return Clamp127(n - 1);
  // For a single sharp or flat the direction comes from the key's name for the note, not from the
  // accidental's own sign.
  if (a == 1 || a == -1) {
    if (k == 1) return Clamp127(n - 1);
    if (k == 2) return Clamp127(n + 1);
  }
  return n;
}

UINT CStaffLayout::ApplyNoteCommand(int group, int value, int extra) {
  if (group < 0 || group > 6) return kNothingDone;
  std::vector<SelectedNote> targets;
  {
    // The targets are collected under read access, which is released before RunOnTargets opens its
    // edit.
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return kNothingDone;
    targets = SelectedNotes();
    // Only the spelling is a grace note's.
    if (group != 1) std::erase_if(targets, [](const SelectedNote& n) { return n.grace; });
    for (SelectedNote& n : targets)
      if (group == 1) n.key = SpelledNote(n);
  }
  return RunOnTargets(
      m_doc, targets,
      [group](const SelectedNote& n) {
        NOTEDATA note = PlainTarget(n);
        // Only group 1 reads the pitch worked out above; the other groups send a target with note
        // 0.
        if (group == 1) note.note = static_cast<BYTE>(n.key);
        return note;
      },
      [&] {
        return m_doc->ApplyTargetCommand(static_cast<BYTE>(group), static_cast<DWORD>(value),
                                         static_cast<DWORD>(extra & 0xFF));
      });
}

UINT CStaffLayout::GroupSelection(int subKind, int detail) {
  if (subKind < 0 || subKind > 4) return kNothingDone;
  std::vector<SelectedNote> targets;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return kNothingDone;
    // These details take at most two notes from each row.
    const bool pair = subKind == 1 && detail >= 2 && detail <= 4;
    std::vector<int> perRow(m_rows.size(), 0);
    for (const SelectedNote& n : SelectedNotes()) {
      // Subkind 4 takes grace notes only, 1 and 3 leave them out, and 0 and 2 take both sorts.
      if (subKind == 4 ? !n.grace : n.grace && (subKind == 1 || subKind == 3)) continue;
      // The count rises only for notes that passed the grace test. The third note of a row finds 2
      // and is skipped, so the two earliest remain.
      if (pair && perRow[n.row]++ >= 2) continue;
      targets.push_back(n);
    }
  }
  return RunOnTargets(m_doc, targets, PlainTarget, [&] {
    return m_doc->ApplyTargetCommand2(static_cast<BYTE>(subKind), static_cast<BYTE>(detail));
  });
}

UINT CStaffLayout::MakeTupletOfSelection(int countCode, int shownWord) {
  std::vector<SelectedNote> targets;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return kNothingDone;
    targets = SelectedNotes();
    std::erase_if(targets, [](const SelectedNote& n) { return n.grace; });
  }
  return RunOnTargets(
      m_doc, targets,
      [shownWord](const SelectedNote& n) {
        NOTEDATA note = PlainTarget(n);
        // The shown value travels in the voice field. AskTuplet makes it at most 5 * 256 + 6 =
        // 1286, which fits a WORD.
        note.voice = static_cast<WORD>(shownWord);
        return note;
      },
      [&] { return m_doc->ApplyTargetCommand2(3, static_cast<BYTE>(countCode)); });
}

// Returns 0 when a note may be entered on the current row at this time, and otherwise the string
// id of the reason. Callers must stop on any nonzero result.
UINT CStaffLayout::EntryRefusal(int time) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  _MPBLOCKINFO info{};
  const POSITION block = time >= 0 ? BlockAt(time, &info) : nullptr;
  // Only the name and the attachment are released; the start and type read below are plain values
  // in the record.
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  if (!block || time < info.start) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  return 0;
}

UINT CStaffLayout::InsertTuplet(int note, int channel, int time, int countCode, int ticksPerNote, int shownWord,
                                int velocity) {
  if (const UINT refused = EntryRefusal(time)) return refused;
  // Codes 1 to 13 stand for 3 to 15 notes; the next line turns away the rest before anything is
  // opened.
  const int count = countCode + 2;
  if (count < 3 || count > 15 || ticksPerNote <= 0) return kNothingDone;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO info{};
  const POSITION block = BlockAt(time, &info);
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  // From the start of the beat, but never before the block.
  int measure = 1, beat = 1;
  UINT tick = 0;
  int64_t beatStart = time;
  // Converting to measure and beat and back with tick 0 drops the remainder. With 480 ticks to the
  // beat, time 1100 becomes 960.
  if (!m_doc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure, beat, 0, &beatStart, MPTIME_TICKS, 0))
    return kNothingDone;
  // If the block begins at 1000 and the beat at 960, the tuplet starts at 1000.
  const int start = static_cast<int>(std::max<int64_t>(beatStart, info.start));
  // A channel outside 0 to 15, such as the -1 EnterTuplet passes when no string was picked, is
  // replaced by the track's entry channel.
  const DWORD noteChannel = static_cast<DWORD>(channel >= 0 && channel <= 15 ? channel : EntryChannel(track));
  CDocEdit edit(m_doc, InsertEventName());
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return IDS_INSERT_EVENT;
  BOOL done = TRUE;
  for (int i = 0; i < count && done; ++i) {
    NOTEDATA n{};
    n.lineId = -1;
    // From 960 with 160 ticks a note, three notes fall at 960, 1120 and 1280.
    n.time = start + i * ticksPerNote;
    n.length = static_cast<DWORD>(ticksPerNote);
    n.note = static_cast<BYTE>(Clamp127(note));
    // The lower limit is 1 because MIDI treats a note-on with velocity 0 as a note-off.
    n.velocity = static_cast<BYTE>(std::clamp(velocity, 1, 127));
    n.channel = noteChannel;
    // A score-only note: no host event, an object number the score data does not read.
    done = m_doc->AddScoreEditTarget(track, block, nullptr, 0, i, n);
  }
  // Turns the targets into notes only if all of them were accepted; EndScoreEdit closes the score
  // edit either way.
  done = done && m_doc->MakeScoreNotes(track, block, static_cast<BYTE>(countCode), static_cast<DWORD>(shownWord));
  m_doc->EndScoreEdit();
  return done ? 0 : IDS_INSERT_EVENT;
}

int CStaffLayout::PercussionNoteAtPoint(int x, int y) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return -1;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  const int step = StepAtPoint(x, y, false);
  for (int i = 0; i < s.GroupCount(); ++i) {
    const CStaffPercGroup* g = s.Group(i);
    // Position 15 excludes a group here, as it does in PercussionPaletteNote.
    if (!g || g->m_position == 15) continue;
    const bool upper = g->m_stave == 0;
    if (upper != (m_curStave == 0)) continue;
    // The upper stave's steps are shifted by 12 before the comparison, so position 0 is hit at
    // step 25 there and at step 37 on the lower stave.
    if (step + (upper ? 12 : 0) != g->m_position + 37) continue;
    // A group without a primary note does not end the search, so a later group at the same
    // position can still answer.
    if (const int note = g->GetPrimaryNote(); note >= 0) return note;
  }
  return -1;
}

int CStaffLayout::PercussionPaletteNote(int item) const {
  if (item < 0 || item >= 26 || m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return -1;
  // Items 8 to 11 name the groups in another order.
  static constexpr int kEntry[4] = {11, 8, 9, 10};
  // Item 8 takes group 11, and items 9 to 11 take groups 8 to 10; all other items are their own
  // group number.
  const int entry = item >= 8 && item <= 11 ? kEntry[item - 8] : item;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  const CStaffPercGroup* g = entry < s.GroupCount() ? s.Group(entry) : nullptr;
  if (!g || g->m_position == 15) return -1;
  // Only on a percussion staff must the group belong to the stave being edited.
  if (s.StaffKind() == kPercussionStaff && (g->m_stave == 0) != (m_curStave == 0)) return -1;
  return g->GetPrimaryNote();
}

// ---------------------------------------------------------------- the pane

namespace {
// Walks up from the pane's parent to the nearest property page. Null is an ordinary result, and
// callers then fall back to defaults.
CMPStaffPropPage* PageOfPane(CWnd* pane) {
  for (CWnd* w = pane->GetParent(); w; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) return page;
  return nullptr;
}
}  // namespace

int CStaffEditWnd::PaletteMode() {
  CMPStaffPropPage* page = PageOfPane(this);
  return page ? page->GetPalettePage() : 0;
}

int CStaffEditWnd::PercussionEntryNote(int x, int y, int detail, int note) {
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (setting && setting->StaffKind() == kPercussionStaff) note = m_layout.PercussionNoteAtPoint(x, y);
  // Tested last, so the percussion palette wins over the place clicked, even on a percussion
  // staff. Either source may give -1, which callers report as not being in a group.
  if (PaletteMode() == kStaffPalettePercussionPage) note = m_layout.PercussionPaletteNote(detail);
  return note;
}

void CStaffEditWnd::PenCommand(const StaffNoteSetting& tool, int x, int y) {
  if (tool.kind == 3) {
    ApplyNoteCommand(tool);
  } else if (tool.kind == 4 && tool.subKind == 3) {
    bool selected = false;
    {
      CDocAccess read(m_pDoc);
      if (!read.IsOpen()) return;
      // Only a selection on the current row chooses the tuplet of selected notes; otherwise a new
      // one is entered at the point.
      for (const CStaffLayout::SelectedNote& n : m_layout.SelectedNotes())
        selected = selected || static_cast<int>(n.row) == m_layout.m_curRow;
    }
    if (selected) MakeTupletOfSelection();
    else EnterTuplet(x, y);
  } else if (tool.kind == 4) {
    GroupSelection(tool);
  }
}

BOOL CStaffEditWnd::ApplyNoteCommand(const StaffNoteSetting& tool) {
  if (tool.kind != 3 || m_layout.m_curRow < 0) return FALSE;
  int extra = 0;
  if (tool.subKind == 2 && tool.detail >= 1 && tool.detail <= 7)
    if (CMPStaffPropPage* page = PageOfPane(this)) {
      int a = 0, b = 0;
      page->GetPalettePair(&a, &b);
      // Packs the pair into one byte, each raised by one: 2 and 3 give 3 * 16 + 4 = 52.
      extra = ((a + 1) * 16 + (b + 1)) & 0xFF;
    }
  return EditInOneStep(InsertEventName(), [&] { return m_layout.ApplyNoteCommand(tool.subKind, tool.detail, extra); });
}

BOOL CStaffEditWnd::GroupSelection(const StaffNoteSetting& tool) {
  if (RefuseLinkBlock()) {
    InvalidatePane();
    return FALSE;
  }
  return EditInOneStep(InsertEventName(), [&] { return m_layout.GroupSelection(tool.subKind, tool.detail); });
}

BOOL CStaffEditWnd::MakeTupletOfSelection() {
  int countCode = 0, ticks = 0, shown = 0;
  // The dialog comes before the edit, so cancelling leaves the document untouched. The ticks are
  // not passed on; only the count and the shown value are.
  if (!AskTuplet(&countCode, &ticks, &shown)) {
    InvalidatePane();
    return FALSE;
  }
  return EditInOneStep(InsertEventName(), [&] { return m_layout.MakeTupletOfSelection(countCode, shown); });
}

// Writes the three results only on OK. At 480 ticks a quarter, three notes of unit 2 give count
// code 1, 160 ticks a note and a shown word of 2 * 256 + 3 = 515.
BOOL CStaffEditWnd::AskTuplet(int* countCode, int* ticksPerNote, int* shownWord) {
  CTupletDlg dialog(this);
  dialog.m_nNoteCount = 1;  // three notes
  if (dialog.DoModal() != IDOK) return FALSE;
  const int n = std::clamp(dialog.m_nNoteCount + 2, 3, 15), unit = std::clamp(dialog.m_nUnit, 0, 5);
  const int tpq = m_layout.m_tpq > 0 ? m_layout.m_tpq : 480;
  // Each entry divides its whole span by the note count in integers, so the notes can fall short
  // of it: seven in 480 ticks get 68 each, 476 together.
  const int ticks[6] = {4 * tpq / n, 2 * tpq / n, tpq / n, (tpq / 2) / n, (tpq / 4) / n, tpq / (8 * n)};
  // The value the notes show: one finer than the unit, finer again from four and from eight
  // notes, at most a sixty-fourth.
  const int shown = std::min(6, unit + 1 + (n >= 4 ? 1 : 0) + (n >= 8 ? 1 : 0));
  *countCode = n - 2;
  *ticksPerNote = ticks[unit];
  *shownWord = unit * 256 + shown;
  return TRUE;
}

BOOL CStaffEditWnd::EnterTuplet(int x, int y) {
  // The layout takes the pane's scroll position before any point is turned into a time or a pitch.
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  StopPreviewNotes();
  const bool percussionPalette = PaletteMode() == kStaffPalettePercussionPage;
  CMPStaffPropPage* page = PageOfPane(this);
  StaffInputSetting input;
  if (page) input = percussionPalette ? page->GetPaletteDrumInputSetting() : page->GetPaletteInputSetting();
  if (x + m_originX < 0) return Edited(IDS_OUT_OF_BLOCK);
  int time = 0, note = -1;
  {
    // All checks on the point happen in this block, before the tuplet dialog, so a refused place
    // never opens it. Read access is gone by the time the dialog runs.
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    time = EntryTime(x, false);
    if (const UINT refused = m_layout.EntryRefusal(time)) return Edited(refused);
    int length = 0, velocity = 0, accidental = 0;
    PaletteNote(&length, &velocity, &accidental);
    note = percussionPalette ? m_layout.PercussionPaletteNote(page ? page->GetPercussionPaletteEntry() : 0)
                             : PercussionEntryNote(x, y, 0, m_layout.PenPitchAtPoint(x, y, accidental));
  }
  if (note < 0) return Edited(IDS_NOT_IN_PERCUSSION_GROUP);
  int channel = -1;
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (!percussionPalette && setting && setting->StaffKind() == kTablatureStaff) {
    int fret = 0;
    // On a tablature staff the point determines both channel and note, replacing the pitch found
    // above.
    if (!TabNoteAtPoint(x, y, &channel, &note, &fret, TRUE)) {
      InvalidatePane(FALSE);
      return FALSE;
    }
  }
  int countCode = 0, ticks = 0, shown = 0;
  if (!AskTuplet(&countCode, &ticks, &shown)) {
    InvalidatePane();
    return FALSE;
  }
  // Deselecting waits until the dialog is confirmed, so cancelling keeps the selection.
  DeselectAll();
  return EditInOneStep(InsertEventName(), [&] {
    const UINT refused = m_layout.InsertTuplet(note, channel, time, countCode, ticks, shown, input.velocityValue);
    if (!refused) {
      // The preview sounds only after the insertion succeeded. An unset channel of -1 is played on
      // channel 0.
      PlayPreviewNote(note, input.velocityValue, std::max(0, channel), 64);
      StartPreviewTimer();
    }
    return refused;
  });
}

BOOL CStaffEditWnd::EnterPercussionNote(int detail, CPoint release) {
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  StopPreviewNotes();
  StaffInputSetting input;
  if (CMPStaffPropPage* page = PageOfPane(this)) input = page->GetPaletteDrumInputSetting();
  if (release.x + m_originX < 0) return Edited(IDS_OUT_OF_BLOCK);
  int time = 0, note = -1;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    time = EntryTime(release.x, true);
    if (const UINT refused = m_layout.EntryRefusal(time)) return Edited(refused);
    note = PercussionEntryNote(release.x, release.y, detail, m_layout.PenPitchAtPoint(release.x, release.y, 3));
  }
  if (note < 0) return Edited(IDS_NOT_IN_PERCUSSION_GROUP);
  // Details above 25 lie outside the palette's items and end here, before the selection is cleared
  // or a note sounds.
  if (detail > 25) return FALSE;
  DeselectAll();
  // Unlike in EnterTuplet, the preview starts before the insertion, so a refusal has to stop it
  // again below.
  PlayPreviewNote(note, input.velocityValue, 0, 64);
  StartPreviewTimer();
  return EditInOneStep(InsertEventName(), [&] {
    const UINT refused = m_layout.InsertNote(time, note, InputLength(input, m_layout.m_tpq), input.velocityValue);
    if (refused) StopPreviewNotes();
    return refused;
  });
}
