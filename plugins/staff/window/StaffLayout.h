// The coordinates and the painting of the staff pane, apart from its window: every shown track
// is one long system, time running left to right through the song's measures (each beat a whole
// number of pixels at the zoom, 24 pixels after each measure and a signature header where a
// conductor change starts) and the staffs stacked top to bottom in line spaces. The pane holds
// one and answers its time/x, scrolling and paint questions through it.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "interfaces/StaffPalette.h"
#include "platform/afx/ui/Gdi.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffLine.h"
#include "plugins/staff/plugin/MasterMarks.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/plugin/StaffTables.h"

class CStaffDoc;
class CStaffSymbolEntry;
struct SCOREMARKRECORD;
struct SCOREITEMRECORD;
struct IStorage;
struct _MPBLOCKINFO;

namespace zep::staff {

struct TrackNote;

// Strings the pane shows.
inline constexpr UINT IDS_INSERT_EVENT = 500, IDS_EVENT_CHANGE = 59438, IDS_EDIT_LINK_BLOCK = 59433,
                      IDS_OUT_OF_BLOCK = 59434, IDS_BAD_RANGE = 2002, IDS_REPEAT_EDIT = 59487,
                      IDS_CONNECT_NOTES = 59482, IDS_CHANGE_TO_SCORE = 59439,
                      IDS_EXPAND_TO_MIDI = 59481, IDS_DELETE_EVENT = 59435, IDS_UPDATE_DATA = 59436,
                      IDS_NOT_IN_PERCUSSION_GROUP = 59472;
// The module's cursor over the right end of a slanted line between two notes: a stretch there
// also moves the end's pitch.
inline constexpr UINT IDC_SLIDE_END = 1001;
// The placements of the marks a staff selects as its own: a mark of the track's score data, a
// mark joining notes of a score item.
inline constexpr int kScoreMarkClass = 5, kJoiningMarkClass = 6;
}  // namespace zep::staff

// Pixels before the first beat and after each measure.
inline constexpr int kPaneMeasureGap = 24;
// Colours of the pane's own lines.
inline constexpr COLORREF kGridColour = RGB(0xC0, 0xC0, 0xC0), kMeasureLineColour = RGB(0, 0, 0xFF),
                          kCaretColour = RGB(0xFF, 0, 0xFF), kRangeColour = RGB(0, 0xFF, 0xD5);

// A note or mark of a stave, as the score data's edit targets name it.
struct RangeSymbolRef {
  POSITION block, event;
  LONG art;
  int index;
  bool mark;
  bool operator==(const RangeSymbolRef& o) const {
    return block == o.block && event == o.event && art == o.art && index == o.index && mark == o.mark;
  }
};

class CStaffLayout {
 public:
  // One shown track.
  struct Row {
    POSITION track = nullptr;
    std::unique_ptr<CStaffSetting> setting;
    std::unique_ptr<CStaffLine> line;  // the measures laid out at the visible range
    // The semitones its notes are written from where they are stored (read with the tables).
    int transposition = 0;
  };
  // A stretch of the song in one meter, from a conductor change to the next.
  struct Segment {
    int start = 0;
    int numerator = 4, beatLength = 480;
    int header = 0;  // pixels of the signature header before it (none for the first)
  };

  explicit CStaffLayout(CStaffDoc* doc);
  ~CStaffLayout();
  CStaffLayout(const CStaffLayout&) = delete;
  CStaffLayout& operator=(const CStaffLayout&) = delete;

  // The tracks shown, in order: the document's shown-track list, or every MIDI track when it
  // is empty. Reads each track's staff settings.
  void BuildTrackList();
  void SetShownTracks(const std::vector<POSITION>& tracks);
  // The conductor tables again (meters, signatures, clefs), then the visible measures.
  void RebuildTables();
  // The measures of every row that the visible width covers, built again.
  void Rebuild(int clientWidth);
  // What a row's line over measures first..last is built from.
  StaffLineSpec LineSpec(const Row& row, int first, int last) const;
  // ---- a staff's transposition
  // A key code (0..14) moved by semitones round the circle of keys; others as they are.
  static int TransposeKeyCode(int key, int semitones);
  // The semitones a track's notes are written from where they are stored: its own transposition
  // while it is on, on a plain staff or two staves split by channel, else 0. Inside a read bracket.
  int ReadTransposition(POSITION track, const CStaffSetting& s) const;
  // A row's transposition (the current row's for -1; 0 for none), negated with `invert`; a key
  // code given moved by it.
  int TransposedKey(int row, int* key, bool invert) const;
  static int RowTransposition(const Row& r);
  // The pixels a conductor change's key takes on a staff of that transposition (the naturals of
  // the key before for a change to none).
  static int ShownKeyWidth(int key, int previousKey, int transposition);
  // The selection becomes the notes of the shown staffs (host notes and the score data's own)
  // whose onset lies in [from, to) and whose head reaches into [top, bottom] (layout pixels) in
  // the first two lanes, link blocks left out, and every shown track's other events of the
  // stretch; the notes and events selected.
  int SelectRange(int from, int to, int top, int bottom);
  // Inside an edit: the events of the track's ordinary blocks from `from` to `to` (both
  // included) that are no note, no tagged data and no score data's, selected in the song; how
  // many were not selected before.
  int SelectOtherEventsInRange(POSITION track, int from, int to);

  // ---- positions
  int LineSpace() const { return kStaffDisplaySizes[m_sizeIndex].staffSpace; }
  int LayoutX(int time) const;
  int LayoutXToTime(int x) const;
  int CalcTimeX(int time) const;
  int CalcTimeOffset(int time) const;
  int TimeToX(int time) const { return CalcTimeX(time); }
  int XToTime(int x) const;
  int BeatWidth(int beatLength) const;
  // Line spaces one shown track takes, its track space included.
  static int StaffHeight(const CStaffSetting& s);
  int StaffTop(int n) const;
  // The vertical scroll range in line spaces: every staff can be brought to the top.
  int VScrollRange() const;
  // The vertical origin a window opens at: sixteen line spaces down, so that the first staff's
  // top line lies nine line spaces under the pane's top; a first staff whose staves would not
  // all show in a pane of the client height is brought four line spaces under the top.
  int OpeningScrollY(int clientHeight) const;
  // The grid step in ticks for a grid index at a meter.
  static int GridTicks(int grid, int beatLength, int denominatorExponent);
  int SetZoom(int ticksPerPixel);
  // A change of the coordinates (zoom, left-edge time) made with the times at the scroll origin,
  // the caret and the range band kept where they are.
  void KeepTimesAcross(const std::function<void()>& change);
  // A time before the left-edge time becomes the left-edge time (TRUE).
  BOOL ClampToLeftTime(int* time) const;
  // Inside a read bracket: the left-edge time becomes the start of the measure of the earliest
  // block of the shown tracks (of the song position `now` without a block); the latest block
  // end, -1 without blocks.
  int ComputeTimeRange(int now);
  int SetSizeIndex(int index);
  // The music fonts a staff's height tall (four line spaces), as paper has them; the screen's
  // are a little smaller.
  void UsePaperFonts();
  const Segment& SegmentAt(int time) const;
  // The time of the first beat of the measure holding the time.
  int MeasureStartAt(int time) const;

  // ---- the pointer and the pen (points in client pixels of the pane)
  // The row whose area holds y, -1 for none.
  int RowAtY(int y) const;
  // Half line spaces down from 15 line spaces above the current staff's top line (29 is the
  // top line); every clef mapped onto the treble frame unless raw.
  int StepAtPoint(int x, int y, bool raw) const;
  // The line spaces the current stave's clef in force at a time moves its notes against the
  // treble frame (none on percussion and tablature staffs).
  int ClefShift(int time) const;
  // The raw step (as the caret counts it on the current stave) of a note at a time: its white
  // key, or the one below for a black key, under the clef in force there.
  int RawStepOfNote(int note, int time) const;
  // The client y a raw step of the current stave stands for, half a line space above the line
  // or space it names (as StepAtPoint reads a point).
  int StepY(int step) const;
  static int NaturalNoteOfStep(int step);
  int PitchAtPoint(int x, int y) const { return NaturalNoteOfStep(StepAtPoint(x, y, false)); }
  // +1 when the key in force at the time (moved by a staff's transposition) sharpens the pitch
  // class, -1 when it flattens it.
  int KeyAccidentalOf(int note, int time, int transposition = 0) const;
  int PitchAtPointInKey(int x, int y) const;
  // -12 where an octave-up line of the current stave covers the time, +12 under an octave-down
  // line, else 0 (as the current staff's line was laid out).
  int OctaveShiftAt(int time) const;
  // The palette's accidental byte: 0 sharp, 1 natural, 2 flat, other the key's.
  int PenPitchAtPoint(int x, int y, int accidental) const;
  // A note of the length entered at the point on the current staff in the current block, as
  // one undoable edit; 0 when entered, else the string of the refusal.
  UINT InsertNoteAt(int x, int y, int length, int velocity, int accidental, POSITION* inserted = nullptr);
  // The channel of the current stave on a staff split by channel (two staves or three), -1 on
  // any other staff.
  int StaveChannel() const;
  // The channel an entry on a track takes: the track's own, or on a track of every channel the
  // one picked in the page's channel box (`m_pickedChannel`), 0 without a pick.
  int EntryChannel(POSITION track) const;
  std::function<int()> m_pickedChannel;
  // The window's grid snap of a time: a pen note takes the key and octave lines of the grid time
  // it goes in at. None: the time as it stands.
  std::function<int(int)> m_snapTime;
  // The same at a time and note number; on the channel given, else the current stave's on a
  // staff split by channel, else the track's.
  UINT InsertNote(int time, int note, int length, int velocity, POSITION* inserted = nullptr, int channel = -1);
  // A grace note of the score data (detail: its grace kind) at a time and note number on the
  // channel given (else as for InsertNote): a quarter long for detail 1, an eighth for 2 and 3,
  // else a sixteenth, cut to the gate's percentage. One undoable edit "Insert Event"; 0 when
  // entered, else the refusal's string.
  UINT InsertGraceNote(int detail, int time, int note, int gate, int velocity, int channel = -1);
  // A palette mark of a kind (0..48) on the current staff: its note, its second note (kind 17),
  // the song ticks of its left end and, for a mark with a span, of its right end, whether Shift
  // was held, its channel. Its length and start follow from the meter there: spans at least
  // their kind's least length, partial repeats on the last tick of their beat, half measure or
  // measure; one entered without Shift is made into song data in the same step (unless the caller
  // does it, `expand` false). One undoable
  // edit "Insert Event"; 0 when entered, else the refusal's string.
  UINT InsertPaletteMark(int kind, int note, int value, int start, int end, BOOL shift, int channel, bool expand = true);
  // The stored start and length of such a mark; FALSE when the time has no song position.
  BOOL PaletteMarkSpan(int kind, int start, int end, int* storedStart, int* length) const;
  // A mark record (text owned by the call) added to the current staff's block at its time, or
  // for rehearsal, tempo and tempo-change marks to the conductor track's first block; one
  // undoable edit "Insert Event". 0 when entered, else the refusal's string.
  UINT InsertRecordMark(SCOREMARKRECORD* record, const BYTE* extra);
  // A conductor mark (repeat signs and their kin, detail 0..16) with its note and two values,
  // written into the conductor track's first block: details 0 to 2 and 10 to 16 at the start of
  // the measure holding the time, the others at the time. One undoable edit "Insert Event"; 0
  // when entered, else the refusal's string.
  UINT InsertConductorMark(int detail, int note, int time, BYTE value1, BYTE value2);
  // Everything of the current staff from a time on moved later by a length of the note-length
  // table (its entry `index`), one undoable edit "Event change"; 0 when moved, else the
  // refusal's string (an entry outside the table moves nothing).
  UINT ShiftFrom(int time, int index);
  // A note the score data keeps without a host event. The song's selection cannot hold it, so
  // the pane keeps its own list of the selected ones.
  struct ScoreNoteRef {
    POSITION track = nullptr, block = nullptr;
    LONG art = -1;
    int index = -1;
    bool operator==(const ScoreNoteRef&) const = default;
  };
  // ---- the pen's commands on the selection, its tuplets and its percussion notes
  // A selected note of a shown staff: a host note of its own (art -1), the score item its event
  // starts, or a score item of no event (a grace note when `grace`), with what its spelling
  // reads.
  struct SelectedNote {
    size_t row = 0;
    POSITION track = nullptr, block = nullptr, event = nullptr;
    LONG art = -1;
    int index = -1;
    int time = 0, key = 0;
    bool grace = false;
    BYTE itemPitch = 0, itemGuitar = 0;
    DWORD itemAccidental = 0;
  };
  // Inside a read bracket: the selected notes of the shown staffs, staff by staff in time order,
  // link blocks left out; an event of a score note that starts none of its items (an
  // ornament's) is passed over.
  std::vector<SelectedNote> SelectedNotes() const;
  // The note a selected note is written on in the key in force at its time (a sharp's note
  // below, a flat's above, twice for the doubles); a score item's fixed accidental moves only
  // the black keys.
  int SpelledNote(const SelectedNote& n) const;
  // The palette's note command (attribute group 0-6, its value and extra) given to every
  // selected note but grace notes (group 1 takes them, each with its spelled note), as one
  // undoable edit "Insert Event". 0 when done, -1 when there was nothing to do, else the
  // refusal's string.
  UINT ApplyNoteCommand(int group, int value, int extra);
  // The palette's grouping (sub-kind 0-4 and its detail) of the selected notes: sub-kind 4 takes
  // grace notes only, 1 with details 2-4 the first two notes of each staff, the others every
  // note (but grace notes for 1 and 3); one undoable edit "Insert Event", results as above.
  UINT GroupSelection(int subKind, int detail);
  // The selected notes but grace notes made one tuplet of a count code (notes - 2), each
  // showing the value word (unit x 256 + note value); one undoable edit, results as above.
  UINT MakeTupletOfSelection(int countCode, int shownWord);
  // A new tuplet of count code + 2 score-only notes of the current staff from the start of the
  // beat that holds the time, one every `ticksPerNote`, of that length, note, channel (the
  // track's when -1) and velocity; one undoable edit "Insert Event". 0 when made, else the
  // refusal's string.
  UINT InsertTuplet(int note, int channel, int time, int countCode, int ticksPerNote, int shownWord, int velocity);
  // What an entry at the time meets: out of the block area, a link block, else 0.
  UINT EntryRefusal(int time) const;
  // The note of the current staff's percussion group entry whose place is the step under the
  // point (on the current stave), -1 for none.
  int PercussionNoteAtPoint(int x, int y) const;
  // The note of a percussion palette item (0-25) through the current staff's groups, -1 for
  // none.
  int PercussionPaletteNote(int item) const;
  // ---- tablature of the current staff
  // The string (0 the top line) under a client y.
  int TabStringAtY(int y) const;
  // The note a fret of a string plays (0..127) and the string's channel; a string past the
  // staff's strings is the first. FALSE when the current staff is no tablature.
  BOOL TabNote(int string, int fret, int* channel, int* note) const;
  // The string a note's channel names and the fret it is played at there (0 when out of reach);
  // FALSE when no string has the channel.
  BOOL TabFretOf(int channel, int note, int* string, int* fret) const;
  // Inside a read bracket: the string a note of the current staff is played on and its fret (0
  // when out of reach): a host note (`event`; a tagged data event's note in its data byte 1), or
  // a note of the score data, one a host note sounds or one of its own (`score`, no event).
  // FALSE when the note cannot be read or no string has its channel.
  BOOL FretOfNote(POSITION block, POSITION event, const ScoreNoteRef& score, int* string, int* fret) const;
  // Such a note moved to another fret of its string, as one undoable edit "Event change": a host
  // note of its own in its note byte, a note of the score data by request with the string's note
  // and channel. FALSE when nothing changed.
  BOOL SetFretOfNote(POSITION block, POSITION event, const ScoreNoteRef& score, int fret);
  // Every note of the track fingered for its strings (count, open pitches and channels, string
  // 0 the highest) and moved to the channel of its string, every other event to the channel of
  // the last string it belongs to, notes the score data holds through it; one undoable edit
  // "Event change". FALSE when the score data's target list or the edit cannot be opened (no step
  // then) or the blocks cannot be read.
  BOOL SplitTabChannels(POSITION track, int strings, const BYTE* openPitches, const BYTE* channels);
  // Every partial repeat mark of the shown staffs (one or two beats, one, two or four measures)
  // made into song data on its stave: the stave's notes and marks and the track's other events
  // of the stretch it covers cleared, then those of the stretch it repeats copied there into the
  // mark's block (the notes and marks as the score data's stream), as one undoable edit "update
  // data". FALSE when no staff has such a mark.
  BOOL UpdateRepeatMarks();
  // Set by the update once a mark's stretch was made anew; the pane drops its range band then
  // (and clears the flag), since the notes under the band may be others now.
  bool m_repeatsMade = false;
  // The stretch a partial repeat mark of a kind at a time repeats and the one it covers, in
  // song ticks; FALSE when it repeats nothing.
  BOOL RepeatRanges(int kind, int time, int64_t* sourceFrom, int64_t* sourceTo, int64_t* targetFrom,
                    int64_t* targetTo) const;
  // What a partial repeat mark of a row's stave covers removed (inside the caller's edit): the
  // stave's notes and marks on plain blocks and the track's other events; the ranges given back;
  // FALSE when the mark repeats nothing.
  BOOL ClearRepeatTarget(size_t row, int kind, int stave, int time, int64_t* sourceFrom, int64_t* sourceTo,
                         int64_t* targetFrom, int64_t* targetTo);
  // The source of a repeat copied to the target start into the mark's block (a plain one);
  // FALSE when nothing could be pasted.
  BOOL CopyRepeatSource(size_t row, int stave, POSITION markBlock, int64_t sourceFrom, int64_t sourceTo,
                        int64_t targetFrom);
  // The notes (host notes by event, the score data's by item) and the staff marks of a row's
  // stave that start in [from, to), as a line over those measures lays them out with no measure
  // covered by a repeat; connected marks, partial repeats, clef changes and marks of link blocks
  // left out. Inside a read bracket.
  std::vector<RangeSymbolRef> RangeSymbols(size_t row, int stave, int64_t from, int64_t to) const;
  // The stave a partial repeat mark's record stands on in a row.
  int RepeatStaveOf(size_t row, const SCOREMARKRECORD& r) const;
  int RowOfTrack(POSITION track) const;
  // A score-data note's number raised or lowered by its accidental, kept in 0..127.
  static int SoundingPitch(const SCOREITEMRECORD& item);
  // The note a staff step names at a time in the key in force there; on a staff of a
  // transposition, the stored note of the one the step shows in the key the staff shows.
  int NoteOfStepInKey(int step, int time, int transposition = 0) const;
  // Moves the song's selected notes by ticks and by staff steps (down positive), each to the
  // next written note of the key, as one undoable edit (the score data's notes by its requests,
  // spelled again on their new step); link blocks are left alone, a note never
  // starts before its block nor leaves 0..127. On a tablature every two steps are a string: the
  // note goes to that string at its fret, or at its own pitch with `keepPitch` (Alt held), on the
  // string's channel. On a percussion staff a note takes the note of the group of the current
  // stave whose row lies the steps from its own group's (none there: it keeps its note). The
  // song's selected conductor marks go along in time and, those that stand at a pitch, by
  // `markPitch` semitones (up positive). FALSE when nothing moved.
  BOOL MoveSelectedNotes(int ticks, int steps, bool keepPitch = false, int markPitch = 0);
  // The song's other selected events of the ordinary blocks (neither a note nor tagged data nor
  // the score data's; the conductor track's left out) moved by ticks, none before its block's
  // start; TRUE when one moved. Inside the caller's edit.
  BOOL MoveOtherSelectedEvents(int ticks);
  // Inside a read bracket: the conductor track's selected events (block, event).
  std::vector<std::pair<POSITION, POSITION>> SelectedConductorEvents() const;
  // Of those, the master-mark events moved by ticks (none before 0), the key of those placed by
  // one (all but repeat bars and the jump marks) moved by pitch, kept in 0..127. TRUE when one
  // changed. Inside the caller's edit.
  BOOL MoveMasterMarks(const std::vector<std::pair<POSITION, POSITION>>& marks, int ticks, int pitch);
  // Of those, the measure repeats and endings stretched by ticks at their end: each then spans
  // the measures from its first to the one holding its new last tick (at least one), never ending
  // before the mark itself. TRUE when one changed. Inside the caller's edit.
  BOOL StretchMasterMarks(const std::vector<std::pair<POSITION, POSITION>>& marks, int ticks);
  // The conductor track, none when it cannot be read.
  POSITION ConductorTrack() const;
  // Inside a read bracket: the selected host notes (tagged data events among them) that sound no
  // score note, with their rows, into `plain`; whether any score note is selected (sounded by a
  // host note or not).
  bool SplitSelectedNotes(std::vector<std::pair<const Row*, zep::staff::TrackNote>>* plain) const;
  // A percussion note moved by staff steps: the note of the group of the current stave whose row
  // lies the steps from its own group's; none there, or a note of no group, keeps the note.
  int PercussionNoteMoved(const CStaffSetting& s, int note, int steps) const;
  // A tablature note moved by staff steps: every two a string, at its fret (its own note with
  // `keepPitch`), on that string's channel; a channel of no string or a string past the last
  // leave both as they are.
  static void TabNoteMoved(const CStaffSetting& s, int steps, bool keepPitch, int* note, DWORD* channel);
  // A selected note that sounds a note of the score data, with that note's record and its
  // block's start.
  struct ScoreNoteChange {
    SelectedNote note;
    SCOREITEMRECORD item;
    int blockStart;
  };
  // Inside the caller's edit: one request to the score data for each such note the change
  // answers true for (the request holds the note's sounding pitch, velocity, length and channel
  // for it to change), then the score data regroups them. TRUE when it did.
  BOOL ChangeSelectedScoreNotes(const std::function<bool(const ScoreNoteChange&, NOTEDATA*)>& change);
  // The same for the notes given (those that are no score data's note left out).
  BOOL ChangeScoreNotes(std::vector<SelectedNote> notes,
                        const std::function<bool(const ScoreNoteChange&, NOTEDATA*)>& change);
  // Inside the caller's edit: the selected notes of a drum staff's track given another drum
  // note. A host note of its own takes it in its note byte (data byte 1 of a tagged data event),
  // a note of the score data by request, the requests regrouped. TRUE when any changed.
  BOOL ChangeSelectedPercussionNotes(size_t row, int note);
  // The song's selected notes of the shown staffs a number of semitones up or down, kept inside
  // 0..127, as one undoable edit "Event change"; link blocks are left alone. FALSE when nothing
  // moved.
  BOOL TransposeSelectedNotes(int semitones);
  // The selected notes of the shown staffs given a length and a velocity (0 keeps each), as one
  // undoable edit "Event change"; link blocks are left alone. FALSE when nothing changed.
  BOOL SetSelectedLengthVelocity(int length, int velocity);
  // Selection commands on the current staff's notes: 0 all, 1 before the time, 2 from the time
  // on; TRUE when a note qualifies. Invert toggles every note of the staff.
  // The selected events of the current staff's block into a new memory storage, with the score
  // data's streams of the selection and the conductor track's selected events (null when none of
  // them is selected), and the events of such a storage pasted at a time into the block that holds
  // it: 0 when pasted, else the refusal; a storage that cannot be read whole, or an insert
  // refused half-way, leaves the song as it was. `from` is the time of the range band's left edge
  // while the band is up (-1 without): the copy is based there, so that its events keep their
  // distance from it wherever they are pasted.
  IStorage* CopySelection(int from = -1);
  // The conductor track's selected events travel too, pasted into its first block with the
  // earliest at the time (unless `conductorEvents` is false). With a pitch (0..127) the score
  // data's streams are moved from their anchor pitch to it, every note kept in 0..127.
  // A drop places the event stream (read only without the score data's streams) at its own
  // time, its notes moved by a number of keys (each kept in 0..127).
  struct EventDrop {
    int time = 0;
    int keys = 0;
  };
  UINT PasteStorage(IStorage* storage, int time, bool conductorEvents = true, int pitch = -1,
                    const EventDrop* drop = nullptr);
  // The score data's streams "Score Event Transform0".. of the selection (its notes and its marks
  // of the score data, one stream per staff from the first with a selection on), based at the
  // selection's earliest time, or the range band's left edge `from` when that is earlier; how
  // many were written.
  int WriteScoreStreams(IStorage* root, int from = -1);
  // Whether the storage holds the score data's stream numbered for one of the shown staffs.
  bool HoldsScoreStreamOfAStaff(IStorage* storage) const;
  // The key of the note a drag was started from, written with the streams as their anchor
  // pitch (-1: none, the streams paste at their own pitches).
  int m_dragAnchorPitch = -1;
  // The song time of that note: the streams are written so that it lands at the drop time.
  int m_dragAnchorTime = -1;
  // That note's host event, or for a note of the score data alone its score object (`event`
  // null): the event stream carries the host event, or the earliest selected one sounding the
  // object, as the event the drag started from.
  MPOBJECTID m_dragReference{};
  LONG m_dragReferenceArt = -1;
  // Inside a read bracket: the earliest selected event of the track's blocks whose attachment
  // names the score object (only note events with `notesOnly`); false when none.
  bool FindSelectedEventOfScoreObject(POSITION track, LONG art, MPOBJECTID* found, int64_t* time,
                                      bool notesOnly) const;
  // The earliest time of the selection's notes (of every staff), its marks and silent notes of
  // the score data, and its other events on the staffs' ordinary blocks (no notes, no tagged data
  // events, none with a score item); INT32_MAX when none is selected. The staffs' notes go to
  // `rowNotes`.
  int64_t SelectionStart(std::vector<std::vector<zep::staff::TrackNote>>* rowNotes) const;
  // Stream 0 pasted into the current staff at the time, the next ones into the staffs below it:
  // 1; 0 when stream 0 could not be pasted (the paste fails, the event stream is not read); -1
  // when the storage holds none.
  int PasteScoreStreams(IStorage* storage, int time, int pitch = -1);
  // The range [from, to) of the current staff copied `count` times back to back from the insert
  // location, as one undoable edit: the selected notes when there are any (each copy keeps the
  // first one's distance from the range start), else what the staff holds in the range
  // (CopyRange). 0 when
  // done or when there was nothing to repeat, else the refusal (a range or copies that leave the
  // song's ticks: IDS_BAD_RANGE).
  UINT RepeatRange(int from, int to, int insert, int count);
  // What [from, to) of a staff's track holds, written as the score data's stream of the current
  // staff: its events without a score item and its blocks' notes and marks of the score data, a
  // link block's taken from its source block and moved to the link; based at the earliest start
  // found (`first`, INT32_MAX when none). With a length and a velocity (both not negative) every
  // note takes them. The sounding keys of its notes go to `keys`. Null when nothing was found or
  // the stream could not be written.
  IStorage* CopyRange(POSITION track, int64_t from, int64_t to, int length, int velocity, int64_t* first,
                      std::vector<int>* keys);
  // Inside an open target list of the score data: the notes of the score data's entries of
  // `ownerTrack`'s `ownerBlock` whose song time (plus `offset`) lies in [from, to) as targets on
  // `block` of `track`, and so its marks; the earliest time lowers `min`.
  void CollectScoreItemsInRange(POSITION track, POSITION ownerTrack, POSITION block, POSITION ownerBlock,
                                int64_t* min, int64_t offset, int64_t from, int64_t to, std::vector<int>* keys);
  // The latest start before `limit` of the score data's notes the track's link blocks show from
  // their source blocks: -1 for none, 0 when a source block cannot be read.
  int64_t GetLastLinkedScoreNoteBefore(POSITION track, int64_t limit) const;
  // "Insert as a Link Block": every block of the current staff's track that overlaps [from, to)
  // repeated whole `count` times as link blocks, the first at the insert location plus the
  // block's distance from `from`, each next one the range's length later; a link block's copies
  // link to its source, each named "*" and the block's name. One undoable edit; 0 when done or
  // when no block overlaps, else the refusal (copies past the song's ticks: IDS_BAD_RANGE; a
  // block the song refuses: IDS_INSERT_EVENT, with the copies made so far taken away).
  UINT RepeatRangeAsLinks(int from, int to, int insert, int count);
  // What the current staff holds at its latest note start before the time (the host's notes, the
  // score data's, a link block's from its source), pasted once at the time (the current block's
  // start when that is later) with the length and velocity given, as one undoable edit; the keys
  // of the notes made go to `sounded`. 0 when done or when no note starts before the time, else
  // the refusal.
  UINT InsertSameNote(int time, int length, int velocity, std::vector<int>* sounded);
  // Every selected note of the shown staffs lengthened over the next note of its pitch
  // (forward), or the previous note of its pitch lengthened over it (backward), through a run of
  // selected notes of that pitch; the notes taken over are deleted. One undoable edit; link
  // blocks are left alone. FALSE when nothing changed.
  BOOL AppendNotes(bool forward);
  // Whether a shown staff has two selected notes or more (the host's or the score data's).
  bool CanConnectNotes() const;
  // On each shown staff with two selected notes or more, the first selected note of each pitch
  // lengthened to the latest end of the selected notes of that pitch, which are deleted (a note of
  // the score data through the score data). One undoable edit "Connect notes"; FALSE when nothing
  // changed.
  BOOL ConnectNotes();
  // The stem direction (display byte 0: 0 automatic, 1 up, 2 down) or the stave (display byte 2:
  // 0 automatic, 1-3 first to third, fitted to each staff's staves) of every selected note of
  // the shown staffs, as one undoable edit; link blocks are left alone. FALSE when nothing changed.
  BOOL SetSelectedDisplay(int byte, int value);
  // The same value given to the selected notes of the score data on plain blocks, and for the
  // stem direction to its selected score marks, through the score data (selector 0 the stem
  // direction, 1 the stave, fitted to each staff); inside the caller's edit. FALSE when none changed.
  BOOL SetSelectedScoreDisplay(int selector, int value);
  // A stave request (0 automatic, 1-3) fitted to the staves a staff shows.
  static int FitStave(const CStaffSetting& s, int value);
  // The selected marks of the score data on plain blocks put on a stave (as for notes), inside
  // the caller's edit; what the partial repeat marks among them made is cleared first, to be
  // made again on their new stave by the next update. FALSE when none was changed.
  BOOL PutSelectedMarksOnStave(int value);
  // The selected notes of the current staff that are the host's own (none that sounds a note of
  // the score data).
  int ConvertibleSelection() const;
  // Whether Change to Score acts for a palette note setting: group 3 but item 1, group 4 with
  // two notes or more, groups 8 and above; always a convertible note.
  bool CanChangeToScore(const StaffNoteSetting& setting) const;
  // Those notes handed to the score data as one undoable edit "Chnage to Music sing": group 3
  // turns them into score notes (item, sub-item and the tuplet code), group 4 groups two or
  // more; TRUE when the score data took them. The caller refuses link blocks.
  BOOL ChangeToScore(const StaffNoteSetting& setting, int tupletCode);
  // Whether a selected note of a shown staff sounds a note of the score data, or a selected mark
  // (a staff's or the conductor's) can be expanded.
  bool HasExpandableSelection() const;
  // Nothing selected that Expand to MIDI could take: no note of a shown staff (the host's or the
  // score data's alone) and no mark of the score data.
  bool HasNoExpandableSelection() const;
  // The score notes the selected notes of the shown staffs sound, each whole, and the selected
  // expandable marks of plain blocks, made plain host events again as one undoable edit "Expand
  // to MIDI"; TRUE when the score data did it.
  BOOL ExpandSelectionToMidi();
  // Whether more than one selected note of the shown staffs is a grace note of the score data.
  bool CanBeamGraceNotes() const;
  // Those grace notes (but the kind that is never beamed) beamed together as one undoable edit
  // "Insert Event", the selection cleared; TRUE when the score data beamed them.
  BOOL BeamGraceNotes();
  // Whether a staff other than a percussion one has a selected note or mark; with `staves`, the most
  // staves (1-3) such a staff shows.
  bool HasDisplayableSelection(int* staves) const;
  // The measures that hold the current staff's selected notes, else the measure at the song
  // position.
  void ProposedRepeatRange(int* from, int* to) const;
  // Whether a selection by mode would take a note of the current staff, or with `marks` also one
  // of its marks of the score data.
  BOOL CanSelect(int mode, int time, bool marks = false);
  void SelectNotes(int mode, int time);
  // The current staff's notes that overlap another of their key, and nothing else, selected.
  void SelectOverlappingNotes();
  void InvertSelection();
  // In place of the selection, the current row's notes like its first selected note (rule 0 its
  // note number, 1 its pitch class, 2 its channel, 3 its start) and its shown score marks like
  // its first selected score mark (its code, type, channel, time); with rule 2 a note or a mark
  // alone gives the channel for both. FALSE when the row has neither.
  BOOL SelectSame(int rule);
  bool HasSameReference() const;
  // The block of the current staff that holds the time: the chosen one when it does.
  POSITION BlockAt(int time, _MPBLOCKINFO* info) const;
  // The heads of the visible measures whose events the song has selected, and the selected
  // notes of the score data alone, into m_selection.
  void SyncSelection();
  CSymHead* HeadAt(int x, int y);
  struct ScoreNoteAt {
    ScoreNoteRef note;
    int time = 0;
  };
  // Inside a read bracket: the notes the score data keeps of a track without host events, link
  // blocks left out, with their song times.
  std::vector<ScoreNoteAt> ScoreNotesOf(POSITION track) const;
  // Inside a read bracket: the index of the item of a score object that a host note at a time
  // (song ticks) and key sounds, with its record; -1 for none.
  int SoundedItemOf(LONG art, int time, int key, SCOREITEMRECORD* out) const;
  // Inside a read bracket: the host note a score note sounds through, or none (a note that
  // sounds nothing).
  POSITION SoundingEventOf(const ScoreNoteRef& n) const;
  // The note a head shows when it has no host event; art -1 for any other head.
  static ScoreNoteRef ScoreNoteOf(const CSymHead& h);
  bool IsScoreNoteSelected(const ScoreNoteRef& n) const;
  // Inside a read bracket: the note joins the selection (a note of a link block never does);
  // FALSE when it was not taken.
  BOOL SelectScoreNote(const ScoreNoteRef& n);
  void DeselectScoreNote(const ScoreNoteRef& n);
  void DeselectScoreNotes() { m_scoreNotes.clear(); }
  // The selected notes of the score data alone taken out of it, one undoable edit "Delete
  // event"; FALSE when there were none or the score data refused.
  BOOL DeleteSelectedScoreNotes();

  // ---- what the pointer is over (client points)
  // The zone of a head a press falls in: 1 the left half (a drag moves in time), 2 the right
  // half (it transposes); the exact middle belongs to the right.
  static int NoteZoneOf(const CRect& head, int x);
  // The zone of a mark: 1 its left part (time), 2 the rest (pitch); a line mark (codes 25-28,
  // 30, 153-160 on the staves, 108-111 among the conductor's) has thirds, 3 the right (stretch).
  static int MarkZoneOf(const CRect& box, int x, int code, bool conductor);
  static bool IsLineMark(int code, bool conductor);
  struct PointerHit {
    int noteZone = 0, markZone = 0;  // 4 over either with a tool other than the arrow and the pen
    LPCTSTR cursor = nullptr;        // the system cursor that tells what a press does, none for none
    CSymHead* head = nullptr;
    CMark* mark = nullptr;
    CMasterMark* master = nullptr;
  };
  // Heads first, then the staves' marks, then the conductor's marks; the first hit answers.
  PointerHit HitTestPointer(int x, int y, bool arrowOrPen);
  // The status texts of a song time and a client point: "measure:beat:tick", and with a current
  // staff the pitch in the key there as "C4 [60]" (middle C as C3 when asked).
  void PointerStatus(int time, int x, int y, BOOL middleCIsC3, CString* position, CString* pitch) const;

  // ---- selected marks
  // A selected mark of a shown staff, by value (the measures it was drawn in are freed by the
  // next layout): a mark of the track's score data (class 5) or a mark joining notes of a score
  // item (class 6, with its link type).
  struct MarkItem {
    POSITION track = nullptr, block = nullptr;
    LONG art = -1;
    int index = -1;
    int markClass = 0;
    int kind = -1;  // the code it is drawn under
    int link = -1;
    CRect box;  // where it was drawn last, client pixels
    bool Names(const MarkItem& o) const {
      return track == o.track && block == o.block && art == o.art && index == o.index && markClass == o.markClass &&
             link == o.link;
    }
  };
  static MarkItem MarkItemOf(POSITION track, const CMark& mark);
  // Each of the track's marks of the score data that has a glyph, in a plain block, as the item
  // it is selected by, with its song time.
  void ForEachGlyphScoreMark(POSITION track, const std::function<void(const MarkItem&, int)>& visit);
  // A mark of a score note's own item (its accidental, ornament, staccato, accent, guitar or
  // round sign; the class is the way it is placed), selected but never dragged.
  static MarkItem HeadMarkItemOf(POSITION track, const CSymMark& mark);
  // Every drawn mark of the notes' own items in the built measures, with its row, until the
  // visitor answers false.
  void ForEachHeadMark(const std::function<bool(size_t, CSymMark&)>& visit) const;
  // Whether a mark a score note made of its own item was drawn and is one that can be selected.
  static bool SelectableHeadMark(const CSymMark* mark);
  // The entry of the drawing's mark selection that names a selected mark.
  static StaffSelEntry DrawnEntry(const MarkItem& m);
  // The staff mark under a client point with the row whose line holds it, else a conductor's
  // mark of the score data there; FALSE for none.
  BOOL MarkAtPoint(int x, int y, MarkItem* out) const;
  // The conductor's mark under a client point: a repeat or double bar along its strokes on the
  // staves of every staff, the others by their drawn box; none for none.
  CMasterMark* MasterMarkAtPoint(int x, int y) const;
  // A repeat or double bar at a client point on one of the staves it crosses (a one-line stave
  // counts as the five it stands for, the space between two staves is no hit); its box then
  // spans that stave alone.
  bool HitRepeatBar(CMasterMark* mark, CPoint at) const;
  // A conductor's mark of the score data as the staff's selection names it.
  static MarkItem MarkItemOfMaster(const CMasterMark& m);
  // Its event is selected in the song, or the mark of the score data in the staff's selection.
  bool IsMasterMarkSelected(const CMasterMark& mark) const;
  bool IsMarkSelected(const MarkItem& item) const;
  // A mark of the score data that the score data can make plain events of: not a hairpin, a
  // partial repeat, a conductor mark, a slur, a text or a clef change.
  static bool IsExpandableMark(const MarkItem& m);
  // The mark joins the selection (add), or becomes the only selected mark; a note's own mark
  // brings the marks of the other notes drawn in its place (a chord's).
  void SelectMark(const MarkItem& item, bool add);
  void DeselectMark(const MarkItem& item);
  void DeselectMarks();
  // The first selected mark in the order of the shown staffs, none without one.
  const MarkItem* FirstSelectedMark() const;
  // The current row's first selected score mark, none without one.
  const MarkItem* ReferenceMark() const;
  // What Score Articulation asks of the score data for a mark: the target kind (`mode`),
  // request flags and line; FALSE when the command does not act on the mark.
  bool ArticulationRequest(const MarkItem& item, NOTEDATA* note) const;
  bool CanScoreArticulate() const;
  // The score data's articulation generators run for the first selected mark (they write the
  // song as one undoable edit of their own); FALSE when nothing was asked.
  BOOL ScoreArticulation();
  // A selected partial repeat mark as it stands before an edit changes it; inside a read
  // bracket, FALSE for a mark of another kind or one not read.
  struct RepeatOfMark {
    size_t row;
    int kind, stave, time;
  };
  BOOL RepeatOf(const MarkItem& item, RepeatOfMark* out) const;
  // What those marks made cleared, inside the caller's edit, before they go, move or stretch.
  void ClearRepeats(const std::vector<RepeatOfMark>& repeats);
  // The selected marks of plain blocks removed from the score data as one undoable edit
  // "Delete event"; the selection of marks is emptied. FALSE when none was removed.
  BOOL DeleteSelectedMarks();
  // The selected marks of the score data moved by ticks and by pitch (their key, kept in 0..127),
  // clef changes left in place, none before its block's start, as one undoable edit "Event
  // change"; link blocks left alone. The selection of marks is emptied (the score data makes the
  // marks anew). FALSE when nothing moved. The song's selected conductor marks move too unless
  // the caller moves them with the notes.
  BOOL MoveSelectedMarks(int ticks, int pitch, bool conductor = true);
  // The selected marks that have a length (hairpins, lines, trills, glissandos) lengthened by
  // ticks, to 60 at least; a glissando's end key moved by pitch. One undoable edit "Event change"
  // as for a move.
  BOOL StretchSelectedMarks(int ticks, int pitch);
  static bool IsStretchableMark(int code) { return (code >= 25 && code <= 28) || code == 30 || (code >= 153 && code <= 160); }
  // A mark's record written back to the score data inside the caller's edit; the record's text
  // is handed over (or freed when it cannot be). FALSE when the score data refused it.
  BOOL RewriteScoreMark(const MarkItem& item, SCOREMARKRECORD* record, const BYTE* extra);
  // The text-bearing marks (texts, rehearsal, expression, tempo and tempo-change marks): the
  // score data's mark kind, -1 for another mark.
  static int TextMarkKind(const MarkItem& item);

  // ---- key, time signature and clef changes at a measure
  struct KeyTime {
    int measure = 1;
    int numerator = 4, exponent = 2;
    int key = 7;  // 7 minus the flats or plus the sharps
  };
  // The meter and the key in force at a measure.
  KeyTime KeyTimeAt(int measure) const;
  // What of the entered values differs from what is in force at their measure, written into the
  // conductor track at the measure's start as one undoable edit (a key change replaces the key
  // events of that measure); FALSE when nothing changed or nothing could be written.
  BOOL WriteKeyTime(const KeyTime& entered);
  // The key or time signature events of a block in [from, to) deleted through the host.
  void DeleteConductorEvents(POSITION track, POSITION block, int from, int to, bool meter, bool key);
  // The clef the current stave shows at a measure (its own code on the first two staves).
  int ClefOfCurrentStave(int measure) const;
  // A clef change of the current stave at the measure's start in the current staff's score
  // data, replacing the clef changes of that stave in the measure, as one undoable edit; 0 when
  // written, else the string of the refusal (0 too when nothing could be opened).
  // The undo name of a clef written.
  static CString ClefEditName();
  static CString KeyTimeEditName();
  UINT WriteClef(int measure, int clef);
  // The clef marks of a stave number (1-3) in [from, to) removed from the track's score data.
  void RemoveClefMarks(POSITION track, int from, int to, int staveNumber);
  // The current block is a link block, or none is chosen: the edit must not go on.
  bool CurrentBlockIsLink() const;

  // ---- the pen's ghost, drawn in the editing colour while the pen follows the pointer
  struct Ghost {
    // 0 none, 1 a note, 2 a mark, 3 a mark's span dragged out from `press`; 4 the selected notes
    // and 5 the selected marks of the score data dragged from `press`
    int mode = 0;
    CPoint at{-1, -1};  // client point; nothing left of the pane
    CPoint press{-1, -1};
    int spanKind = 0;  // the palette's mark kind of a span
    int noteValue = 2;  // 0 whole .. 6 sixty-fourth
    bool dotted = false, small = false;
    int markCode = 0;  // a mark's code
    UINT markText = 0;  // the string a text mark shows instead of its glyph
    // A drag's zone: 1 in time alone, 2 in pitch alone, 0 both, 3 marks stretched at their right
    // end; a copy (Ctrl held) goes wherever the pointer goes.
    int zone = 0;
    bool copy = false;
    // The pressed head's middle, whose step under the drag gives the ledger guides.
    CPoint anchor{-1, -1};
  };
  Ghost m_ghost;
  // How far a drag has carried the selection: the pointer's way from the press along the drag's
  // zone, the vertical part in whole staff steps.
  CPoint DragOffset() const;
  // The selected heads (as the characters of their note values, with their dots) or the selected
  // marks of the score data drawn again at the drag's offset in the editing colour; the guides
  // of the pressed head's new step.
  void DrawDragGhosts(CDC* dc);
  // An entry's edit glyph drawn on its box; false when its font has no such character.
  bool DrawEditGlyph(CDC* dc, const CStaffSymbolEntry& entry, bool grace, COLORREF colour);
  // The ledger guides of a staff step (half line spaces from 15 line spaces above the current
  // staff's top line) at x: the full set above the current stave from two steps over its top
  // line, below it from two steps under its bottom line, as many as its clef reaches (none on a
  // tablature); each from x - 15 to x + 10.
  void DrawLedgerGuides(CDC* dc, int x, int step);
  // The note ghost at the step under the point: its guides, its head (a grace note's small)
  // left of the point with its stem and dot; the mark ghost: the mark's glyph or text there; a
  // span from the press to the point at the press's height: the hairpin, bracket, octave line or
  // curve, or the text or sign followed by its line.
  void DrawGhost(CDC* dc);
  // The brush's points: at every time it will enter its symbol, the note ghost (centred on the
  // time, at the press's step) or the mark ghost (at the press's height).
  struct BrushPoints {
    std::vector<int> times;
    CPoint press{-1, -1};
    Ghost ghost;  // its mode says which; its place is each point's
  };
  BrushPoints m_brush;
  void DrawBrushPoints(CDC* dc);
  // While the caret shows: the ledger guides of its step at 5 pixels right of its x (client),
  // in the caret's colour with NOT-XOR, so that drawing them twice takes them away.
  void DrawCaretLedgers(CDC* dc);
  int m_caretLedgerX = -1, m_caretStep = -1;

  // ---- painting
  void Paint(CDC* dc, const CRect& invalid, int clientWidth);
  void DrawStaffLines(CDC* dc, int top, const CStaffSetting& s, int right);
  // The staves of a staff setting whose top line is at `top`: each one's top line and its
  // number of lines.
  struct Stave {
    int top, lines;
  };
  std::vector<Stave> StaveTops(const CStaffSetting& s, int top) const;
  // The key signature in force at a time on the staves at x, as the stave header shows it
  // (naturals where the key of the measure before is cancelled there; nothing on percussion
  // staffs); the pixels it took.
  int DrawKeyAt(CDC* dc, int x, int top, int time, const CStaffSetting& s);
  void DrawMeasureLines(CDC* dc, const CRect& invalid);
  void DrawGrid(CDC* dc, const CRect& invalid, int clientWidth);
  void DrawSelectionRect(CDC* dc, const CRect& invalid);
  void DrawCaretLine(CDC* dc, const CRect& invalid);
  // The conductor's marks over one staff: repeat bars on every staff, the ending jump signs on
  // the last, the others on the first; `top` is the staff's top line.
  void DrawMasterMarks(CDC* dc, size_t row, int top, const CRect& invalid, int clientWidth);
  // The key and time signature of a conductor change on one staff, in the header before its
  // measure: x where the header starts, top the staff's top line.
  // The keys are shown moved by the staff's transposition. In the pane flats stand 3 pixels
  // higher and naturals 3 lower than sharps; in the stave header (`header`) flats stand 3
  // pixels higher and further left, naturals 3 further right.
  void DrawSignatureHeader(CDC* dc, int x, int top, const CSignatureChange& change, int previousKey,
                           const CStaffSetting& s, int transposition = 0, bool header = false);

  CStaffDoc* m_doc;
  std::vector<Row> m_rows;
  CStaffTables m_tables;
  CStaffMasterMarks m_masterMarks;
  std::vector<Segment> m_segments;
  CStaffFont m_font;
  CFont m_screenFont;
  // The key signature's accidentals (screen font 3) and the time signature's digits (screen font 2).
  CFont m_keyFont, m_digitFont;
  // The edit glyph of a dragged quarter note, made when first drawn.
  CFont m_editQuarterFont;
  int m_tpq = 480;
  int m_zoom = 40;  // ticks per pixel
  int m_sizeIndex = 0;
  int m_scrollX = 0, m_scrollY = 0;
  // The time at layout x 24: the start of the first measure the pane can show.
  int m_leftTime = 0;
  int m_grid = 2;  // a quarter
  CRect m_range{-1, -1, -1, -1};
  int m_caretX = -1;
  int m_firstMeasure = 1, m_lastMeasure = 1;
  StaffSelection m_selection;
  std::vector<ScoreNoteRef> m_scoreNotes;
  // The selected marks, and the same as the drawing names them.
  std::vector<MarkItem> m_markItems;
  StaffSelection m_markSelection;
  int m_curRow = -1, m_curStave = 0;
  POSITION m_curBlock = nullptr;
  // Set while a measure of the visible range could not be written at any grid.
  bool m_unshown = false;
  // Set by Rebuild: the display quantize a staff asks for, whose own could not write a measure
  // of the visible range; 0 when none asks.
  int m_raiseQuantize = 0;

 private:
  void ApplySizeIndex();
  // A note of the current tablature staff as read for its fret: its key and channel, and the
  // note of the score data it is (art -1 for a host note of its own).
  struct TabNoteRead {
    SelectedNote note;
    int key = 0, channel = 0;
    bool tagged = false;
  };
  bool ReadTabNote(POSITION block, POSITION event, const ScoreNoteRef& score, TabNoteRead* out) const;
};
