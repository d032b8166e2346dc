// One measure of one track turned into notation: heads made from the block's host notes at
// their quantised onsets, on their staves and staff positions, tied into and out of the
// measure, with the accidentals the measure shows and their lengths written in note values
// (split into tied heads at metric boundaries) or grouped as triplets; rests split the same
// way; the grid, the metric levels and the tables the passes share.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "interfaces/MPHost.h"
#include "interfaces/MPTypes.h"
#include "platform/afx/List.h"
#include "plugins/staff/notation/Groups.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/Symbols.h"

class CStaffDoc;
class CStaffMarkList;
class CStaffSetting;
class CStaffFont;
struct ScoreAttachRecord;
struct StaffMeasureInfo;
struct SCOREITEMRECORD;

// Results of Build and Finish.
inline constexpr BYTE kBuildOk = 0, kBuildRefused = 1, kBuildNoMemory = 2, kBuildUnwritten = 3;

// Step and accidental of a pitch class at a key signature index (0-14; 7 has no accidentals):
// the diatonic step (0 C .. 6 B; -1 the B below, 7 the C above) and the accidental written
// (0 none, 1 sharp, 2 flat, 4 double sharp, 5 double flat).
struct NoteName {
  signed char step;
  BYTE accidental;
};
NoteName NoteNameAt(int keySig, int pitchClass);
// The letters (C = bit 1 .. B = bit 64) the key signature alters.
BYTE KeySignatureLetters(int keySig);
// The key signature's alteration of a letter (0 C .. 6 B): -1, 0 or +1.
int KeySignatureAlteration(int keySig, int letter);
// The stave a note goes to by the staff kind, its placement (0 automatic, 1-3), its channel
// and key, and the voice list (home stave) it belongs to.
void AssignStave(const CStaffSetting& s, BYTE placement, DWORD channel, int key, BYTE* home, BYTE* stave);
// Whether the hide word (4 bits a stave) hides the stave.
bool StaveHidden(int stave, WORD hidden);

// ---- Score notes: where a note the score data keeps is written ----
// The sounding key: the key moved by the note's accidental, 0-127.
int ItemKey(const SCOREITEMRECORD& r);
struct ItemPlace {
  int position = 0;     // staff position before the clef's shift
  bool explicitAccidental = false;
  int accidental = 0;   // the accidental to show (1 double flat .. 5 double sharp)
  int noteNumber = 0;   // the displayed note number
  int writtenKey = 0;
};
ItemPlace ItemStaffPosition(const SCOREITEMRECORD& r, BYTE staffKind, int transposition, int keySig);
// The fret of a tablature note on the string its channel names; 25 when no fret 0-24 plays it.
int TabFret(const SCOREITEMRECORD& r, const CStaffSetting& s);
// The same, over a chain of notes linked on one key: the lowest fret of slurred members.
int TabFretOfChain(const std::vector<SCOREITEMRECORD>& item, size_t index, const CStaffSetting& s);

// The walk of one block's events that the measures of a line read in turn: the host's position
// of the next event, and the event a measure read but left to the next one (it starts there),
// so that each event is read once. Where the host has a narrow walk, events are read from it a
// run at a time, with their score bytes in place of a score attachment for each.
class StaffEventCursor {
 public:
  StaffEventCursor() = default;
  // At the event whose handle is `next`, not read yet.
  explicit StaffEventCursor(POSITION next) : m_next(next) {}
  StaffEventCursor(StaffEventCursor&& o) noexcept;
  StaffEventCursor& operator=(StaffEventCursor&&) = delete;
  ~StaffEventCursor();
  // At the block's first event, read and held.
  void Start(CStaffDoc* doc, POSITION track, POSITION block);
  // The event at the walk, read unless it is held; none at the block's end or when the read
  // fails. The record stays the cursor's. Made where it is called: a measure reads nearly every
  // event of its block from a run.
  tagMPEVENT* Peek(CStaffDoc* doc, POSITION track, POSITION block, POSITION* at) {
    if (m_heldAt || (m_runAt < m_runCount && m_run[m_runAt].whole && HoldChannelEvent())) {
      *at = m_heldAt;
      return &m_held;
    }
    return Read(doc, track, block, at);
  }
  // The score attachment of the event Peek handed out, read into `out` once (as
  // CStaffDoc::GetEventAttachment reads a record's, over `none`); FALSE, `out` set to `none`,
  // without one. The score bytes of a run's event are written once, without `none` first.
  BOOL TakeAttachment(CStaffDoc* doc, const ScoreAttachRecord& none, ScoreAttachRecord* out);
  // On past the event Peek handed out.
  void Pass();
  // The run's events not handed out yet, [return, *end), none while an event is held: a
  // measure takes those of a channel kind, which the run holds whole, from their entries,
  // without a record, and goes on past them with PassRunTo.
  const MPSCOREEVENT* RunEvents(const MPSCOREEVENT** end) const {
    *end = m_run + (m_heldAt ? m_runAt : m_runCount);
    return m_run + m_runAt;
  }
  void PassRunTo(const MPSCOREEVENT* at) { m_runAt = static_cast<UINT>(at - m_run); }
  // Nothing held and no event of the run left: ReadOn reads on.
  bool RunUsedUp() const { return !m_heldAt && m_runAt >= m_runCount; }
  // Reads on from m_next: the next run of the narrow walk, its events not held yet, or the
  // event there held from its record. False at the block's end and when the read fails.
  bool ReadOn(CStaffDoc* doc, POSITION track, POSITION block);
  // A build asks the host where the next measure starts: the answer is kept for that measure's
  // build, which would ask the same.
  void KeepMeasureStart(int measure, int64_t start) {
    m_kept = true;
    m_keptMeasure = measure;
    m_keptStart = start;
  }
  bool KeptMeasureStart(int measure, int64_t* start) const {
    if (!m_kept || measure != m_keptMeasure) return false;
    *start = m_keptStart;
    return true;
  }
  // The meter a build asked the host for at `from`, which holds up to `until`: the builds of the
  // measures that start in between take it without asking again.
  void KeepMeter(int64_t from, int64_t until, const StaffMeasureInfo& info);
  bool KeptMeter(int64_t start, StaffMeasureInfo* info) const;
  // Where a host note of a key goes on a stave that places every note at its key's place: its
  // staff position and its head's height; kNoPlace until a note of the key asks for it.
  struct KeyPlace {
    int position, y;
  };
  static constexpr int kNoPlace = INT_MIN;
  // The places of keys 0-127 by the staff positions `positions` (a key signature's), moved by
  // `transposition` and `shift`, at the staff space `space`: kept for the block's next measures,
  // which mostly place their notes alike, and cleared when a measure asks for others.
  KeyPlace* PlainPlaces(const int* positions, int transposition, int shift, int space) {
    if (positions != m_placesFor || transposition != m_placesTransposition || shift != m_placesShift ||
        space != m_placesSpace) {
      m_placesFor = positions;
      m_placesTransposition = transposition;
      m_placesShift = shift;
      m_placesSpace = space;
      std::fill(std::begin(m_places), std::end(m_places), KeyPlace{kNoPlace, 0});
    }
    return m_places;
  }

 private:
  // Peek's reading: the run's next event when it is not one of a channel kind, or on from m_next.
  tagMPEVENT* Read(CStaffDoc* doc, POSITION track, POSITION block, POSITION* at);
  // Holds the run's next event, one of a channel kind: the record the walk of records makes of
  // it, without its attachment. A record filled so before and passed since differs only in the
  // fields of the event.
  bool HoldChannelEvent() {
    const MPSCOREEVENT& r = m_run[m_runAt++];
    if (!m_runFilled) {
      m_held.flags = 0;
      m_held.format = MPTIME_TICKS;
      m_held.attach = nullptr;
      std::memset(m_held.region, 0, sizeof m_held.region);
      m_held.path = nullptr;
      m_held.data = nullptr;
      m_runFilled = true;
    }
    m_held.kind = r.kind;
    m_held.time = r.time;
    m_held.channel = r.channel;
    m_held.duration = r.duration;
    std::memcpy(m_held.bytes, r.bytes, 4);
    m_heldScore = &r;
    m_heldAt = r.event;
    return true;
  }
  // Holds the event's whole record, read from the host.
  bool HoldWhole(CStaffDoc* doc, POSITION track, POSITION block, POSITION event);

  bool m_kept = false;
  int m_keptMeasure = 0;
  int64_t m_keptStart = 0;
  // The kept meter's ticks; none kept while `until` is not past `from`.
  int64_t m_meterFrom = 0, m_meterUntil = 0;
  DWORD m_meterLength = 0, m_meterBeat = 0;
  BYTE m_meterNumerator = 0, m_meterExponent = 0;
  POSITION m_next = nullptr;
  POSITION m_heldAt = nullptr;
  tagMPEVENT m_held{};
  // The host's narrow walk, asked for once; none when the host has none.
  IMPScoreWalk* m_walk = nullptr;
  bool m_walkAsked = false;
  // Events read ahead from the narrow walk, m_run[m_runAt ..) not handed out yet; the held
  // event's score bytes while they are not taken.
  static constexpr UINT kRun = 64;
  UINT m_runAt = 0, m_runCount = 0;
  const MPSCOREEVENT* m_heldScore = nullptr;
  // The held record was filled from a run: its fields besides the event's are as a run leaves them.
  bool m_runFilled = false;
  MPSCOREEVENT m_run[kRun];
  // What PlainPlaces made the places for; none made yet (a moved cursor makes them again).
  const int* m_placesFor = nullptr;
  int m_placesTransposition = 0, m_placesShift = 0, m_placesSpace = 0;
  KeyPlace m_places[128];
};

// The step tables of a measure's grid, which depend on the ticks per quarter alone: each time
// base's are made once and kept for the process, and the measures built on it point at them.
struct StaffGridSteps {
  int tpq = 0;
  int plain[8] = {}, dotted[8] = {}, triplet[8] = {};
  int tuplet4to7[4][7] = {}, tuplet8to15[8][7] = {};
};
inline constexpr StaffGridSteps kNoGridSteps{};

class CStaffMeasure : public CObject {
 public:
  CStaffMeasure();
  ~CStaffMeasure() override;
  CStaffMeasure(const CStaffMeasure&) = delete;
  CStaffMeasure& operator=(const CStaffMeasure&) = delete;
  // A line makes and drops its measures one after another, each too large for the pool of small
  // blocks: a few dropped measures' blocks are kept on the thread for the next ones.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;

  // One call per block of the track that overlaps the measure. `eventCursor` is the block's
  // walk (advanced past what the measure consumed); `carryIn` the
  // heads the previous measure handed over (emptied); heads continuing past this measure are
  // added to `carryOut` in onset order, which the measure keeps changing until Finish.
  BYTE Build(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor, int measure,
             const CStaffFont* font, CPtrList* carryIn, CPtrList* carryOut, int keySig, int displayQuantize,
             int transposition, int tpq, const CStaffSetting* setting, WORD clefs, int blockStart);
  BYTE Finish(int transposition);

  // The track's score-item walk, shared by the blocks of a line; none: no score notes read.
  void SetScoreCursor(POSITION* cursor) { m_itemCursor = cursor; }

  unsigned QuantizeTime(unsigned t) const;
  unsigned RoundToGrid(unsigned t) const;
  int GridStep() const { return m_plain[m_displayQuantize]; }
  void AddCarryOut(CSymHead* head);
  // Into the working list after the heads of its onset; notes come in onset order, so most go
  // to the end.
  void InsertSortedAfter(CSymHead* head) {
    head->m_placed = true;
    if (m_work.empty() || m_work.back()->m_time <= head->m_time) return m_work.push_back(head);
    InsertEarlier(head);
  }
  // Whether the working list holds a score note, which Finish asks next.
  bool AssignAccidentals(int transposition);

  // ---- Written lengths: a head's value, split into tied heads at metric boundaries ----
  BYTE SetLength(CSymHead* head);
  // Whether a head of `length` from b crosses a beat it does not end on.
  bool CrossesBeat(int b, int length) const;
  BYTE SetPercussionLength(CSymHead* head);
  int NextOnset(int time) const;
  BOOL ExactValue(CSymHead* head);
  BOOL NearestValue(CSymHead* head);
  void SetNoteValue(CSymHead* head, int variant, int level);
  BYTE SplitNote(CSymHead* head, int firstLevel, bool exact, CSymHead** lastNew);
  CSymHead* SplitHead(CSymHead* head, int length);
  // ---- Triplets: groups of three on the triplet grid, with rests where a member is missing ----
  BYTE FindTriplets();
  void SnapOffGrid(CSymHead* head);
  // The rests triplet groups were filled with, in onset order.
  const std::vector<CSymRest*>& TripletRests() const { return m_tripletRests; }
  int m_tupletCounter = 0;

  // Rests of one list in onset order (the list owns them).
  BYTE SplitRest(CSymRest* rest, std::vector<CSymRest*>& list, int firstLevel, int stave);
  BOOL ExactRestValue(CSymRest* rest, int stave);
  void SetRestValue(CSymRest* rest, int variant, int level, int stave);
  // A rest's y in staff spaces from the line's top on an ordinary stave, by its level (0 whole
  // .. 6, the short ones alike from 3) and stave.
  static double PlainRestY(int stave, int level, int staveGap);

  // The heads of the measure in onset order.
  const std::vector<CSymHead*>& Work() const { return m_work; }
  // The grace notes of each voice list, in onset order (the measure owns them).
  std::vector<CSymGrace*> m_graces[4];

  // ---- Voices: the heads put into four voice lists with their chords, rests and groups ----
  BYTE BuildVoices();
  bool VoiceInUse(int v) const;
  // The percussion voices that write rests: bits 0-1 the upper stave's, 2-3 the lower's.
  BYTE PercussionVoices() const;
  // A percussion rest's offset in staff spaces by voice and level; apart when both voices of
  // its stave write rests.
  double PercussionRestY(int v, int level) const;
  static int StemUp(int stave, int hi, int lo, int gap, WORD clefs);
  // ---- Drawing: symbols placed from their onsets at the measure's scale ----
  void Layout(const CStaffFont* font, int first);
  // Grace notes stand at their own times, centred on them (on the fret glyph on a tablature).
  void LayoutGraces(const CStaffFont* font, int first, bool tab);
  // Draws beats first..last (1-based) with the first drawn beat at originX on the staff whose
  // top is originY; `scale` in pixels per tick.
  void Draw(CDC* dc, CStaffFont* font, int originX, int originY, int first, int last, double scale,
            const StaffSelection* selection, int lineStartX, int lineEndX, const StaffSelection* marks = nullptr);
  CSymBase* SymbolAt(int x, int y);
  static int StemDirectionOf(const CSymHead* head);
  // The measure's scale made so that one beat spans whole pixels.
  double BeatScale(double scale) const;

  PooledVector<CSymBase*> m_staves[4];
  PooledVector<CSymBeamGroup*> m_beamGroups[4];
  // The beam groups' room, as the chords': a measure makes one for nearly every beat and drops
  // them all at once. A group a merge leaves out stays here until the measure ends.
  SymbolArena<CSymBeamGroup> m_beamGroupArena;
  PooledVector<std::unique_ptr<CSymTupletGroup>> m_tupletGroups[4];
  bool TabStaff() const;
  PooledVector<CSymBase*> m_allSymbols;
  double m_scale = 0;

  int m_measure = 0;
  int m_measureInBlock = 0;
  int m_space = 0;
  BYTE m_keySig = 7;
  int m_tpq = 480;
  int m_measureLength = 0, m_beatLength = 0;
  BYTE m_numerator = 4, m_denomExp = 2;
  unsigned m_beatLevels[9] = {};
  int m_levelCount = 0;
  int m_beamSpan[4] = {};
  BYTE m_displayQuantize = 3;
  int m_measureStart = 0;
  int m_staveGap = 0;
  WORD m_clefs = 0;
  WORD m_hiddenStaves = 0;
  // The line's marks: octave ranges shift the notes of their stave, hiding marks hide them;
  // the connected marks of the measure's item links go in with them.
  CStaffMarkList* m_marks = nullptr;

  // ---- Item links: marks joining an item's notes, two-note tremolos, score tuplets, grace groups ----
  BYTE AddItemLinks(POSITION track, POSITION block, LONG art, const std::vector<SCOREITEMRECORD>& item, size_t index,
                    int itemTime);
  BYTE PairTremolos();
  BYTE MakeScoreTuplets();
  BYTE GroupGraces();
  // The second head of a tremolo pair takes the first one's value.
  void CopyLinkedValues();
  // The stem group of the symbol's beam link, made when it is the first.
  BYTE AddScoreBeam(CSymBase* symbol);
  void SetScoreBeamStems();
  // ---- A score note's own marks: its accidental and its item's attributes ----
  // The mark of attribute 0-5 of the head, none when its kind has no glyph (or no memory).
  CSymMark* MakeItemMark(int attr, CSymScHead* head);
  // The mark takes the head's references and time and goes into the measure's marks.
  void RegisterMark(const CSymHead* head, CSymMark* mark);
  // The head's marks, attached to its chord (none: kept in the head's own slots).
  BYTE AttachItemMarks(CSymNote* chord, CSymScHead* head);
  // The marks at heads and chords, in time order.
  std::vector<std::unique_ptr<CSymMark>> m_headMarks;
  // Stem groups by beam link, one for each tremolo pair.
  PooledVector<std::unique_ptr<CSymStemGroup>> m_scoreBeams;
  PooledVector<std::unique_ptr<CSymGraceGroup>> m_graceGroups[4];
  int m_tremoloCounter = 0;
  // Step tables by display-quantize index 1-7 (index 0 unused), of the time base's (see
  // StaffGridSteps); zeros before the build. The common ones are the measure's own copies, read
  // for every head; the tuplets' are read from the time base's.
  int m_plain[8] = {}, m_dotted[8] = {}, m_triplet[8] = {}, m_triplet2[8] = {};
  const int (*m_tuplet4to7)[7] = kNoGridSteps.tuplet4to7;
  const int (*m_tuplet8to15)[7] = kNoGridSteps.tuplet8to15;

 private:
  void MakeGridTables();
  void MakeBeatLevels();
  BYTE AddHostNote(POSITION track, POSITION block, POSITION event, const tagMPEVENT& e, const ScoreAttachRecord& attach,
                   CSymHead* predecessor, CSymHead** handedBack, int transposition, int blockStart);
  // A host note as its record or its entry in a run of the narrow walk gives it: the event's
  // fields and the display bytes of its score attachment.
  struct HostNote {
    int64_t time;
    int key, duration;
    DWORD channel;
    BYTE voice, placement;
    bool tagged;
  };
  // The head of a host note; kPlain while m_plainPositions places every note of the block.
  template <bool kPlain>
  [[gnu::always_inline]] BYTE AddHostHead(POSITION track, POSITION block, POSITION event, const HostNote& n,
                                          CSymHead* predecessor, CSymHead** handedBack, int transposition,
                                          int blockStart);
  // The notes of the block's events that the cursor's runs hold whole, taken from their
  // entries, up to the next measure or an event Peek hands out; `more` false when the measure
  // has no more events (the next one starts a later measure, or the block ended).
  template <bool kPlain>
  BYTE AddRunNotes(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor, int64_t next,
                   int transposition, int blockStart, bool* more);
  BYTE AddBlockNotes(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor,
                     const ScoreAttachRecord& unattached, int64_t next, int transposition, int blockStart);
  BYTE AddScoreItem(POSITION track, POSITION block, LONG art, int transposition, bool linked);
  BYTE AddScoreNote(POSITION track, POSITION block, LONG art, int itemTime, const std::vector<SCOREITEMRECORD>& item,
                    size_t index, CSymHead* predecessor, CSymHead** handedBack, int transposition);
  bool PercussionPlace(int key, BYTE* stave, BYTE* home, BYTE* voice, int* position, int* percHead) const;
  BYTE AddScoreGrace(POSITION track, POSITION block, LONG art, int itemTime, const std::vector<SCOREITEMRECORD>& item,
                     size_t index, CSymHead** handedBack, int transposition);
  // Where a score note or grace goes: stave, home stave, voice, staff position, percussion
  // head, displayed note number and explicit accidental; false when it is not shown.
  bool ScorePlace(const SCOREITEMRECORD& r, int onset, int transposition, BYTE* stave, BYTE* home, BYTE* voice,
                  int* position, int* percHead, int* noteNumber, int* accidental) const;
  BYTE ReadScoreItems(POSITION track, POSITION block, int nextStart, int transposition);
  // Onset and remaining length of a note at t from the measure start lasting d: false when it
  // ended before the measure.
  [[gnu::always_inline]] bool NoteSpan(int t, int d, bool exact, int* onset, int* raw, int* remaining,
                                       BYTE* tie) const;
  // Places a new head, or hands it back when it starts or goes on past the measure.
  [[gnu::always_inline]] void PlaceHead(CSymHead* head, int t, int d, bool exact, BYTE tie, CSymHead** handedBack);
  void ClearWork();
  // How far a stave's positions lie below the first stave's.
  int StaveDrop(int stave) const { return stave == 1 ? m_staveGap : stave == 2 ? 2 * m_staveGap : 0; }
  // The height of a head at a staff position.
  int HeadY(int position) const { return m_space * 37 - (m_space * position) / 2; }
  void InsertEarlier(CSymHead* head);
  void InsertSorted(CSymHead* head);
  bool InWork(const CSymHead* head) const;
  bool Percussion() const;

  CStaffDoc* m_doc = nullptr;
  const CStaffSetting* m_staff = nullptr;
  // The shift of a host note's key position on each stave: its clef's, less the stave's drop.
  int m_hostShift[4] = {};
  // While a block's host notes all go to the first stave unhidden and unmarked: the staff
  // positions of keys 0-127 at the key signature (before the clef's shift); none otherwise.
  const int* m_plainPositions = nullptr;
  // While m_plainPositions is set: the places of its keys the block's cursor keeps.
  StaffEventCursor::KeyPlace* m_plainPlaces = nullptr;
  // While the block's host notes are added: the plain grid step their onsets are rounded to
  // (none: QuantizeTime rounds them) and its inverse, which gives the remainder by the step with
  // multiplications instead of a division for every head.
  unsigned m_onsetStep = 0;
  uint64_t m_onsetInverse = 0;
  unsigned QuantizeOnset(unsigned t) const;
  CPtrList* m_carryOut = nullptr;
  POSITION* m_itemCursor = nullptr;
  int m_linkOffset = 0;
  std::vector<CSymHead*> m_work;
  // Whether the working list is still in onset order (a score tuplet moves its notes in place).
  bool m_workInOrder = true;
  // Where NextOnset found the last onset.
  mutable size_t m_onsetHint = 0;
  // The value ExactValue found last.
  struct ExactHit {
    int length = -1, variant = 0, level = -1;
    int glyph = 0;
    BYTE flagCount = 0, dotted = 0;
  };
  ExactHit m_lastExact;
  // Heads placed in this measure: the host notes' heads and the tied continuations in a block,
  // the score notes' and graces' one by one.
  SymbolArena<CSymHead> m_heads;
  PooledVector<CSymHead*> m_owned;
  std::vector<CSymRest*> m_tripletRests;
  SymbolArena<CSymNote> m_chords;
  PooledVector<std::unique_ptr<CSymRest>> m_voiceRests;

  BYTE FillRest(int v, int from, int length, PooledVector<CSymBase*>& voice);
  BYTE AutoBeam(CSymNote* chord, const CSymHead* lead, int v);
  void MergeBeatBeams(CSymNote* chord, int v);
  bool GroupHoldsBeatRun(int v, const CSymBeamGroup* own, const CSymNote* n, size_t at) const;
  // The group AutoBeam made or lengthened last in each voice when it holds the run that ends
  // with the voice's last chord (as GroupHoldsBeatRun finds it), none when that is not known:
  // the walk back over its members is then left out.
  CSymBeamGroup* m_beatRun[4] = {};
  void MergeSpanBeams(int v);
  void AddToTuplet(CSymBase* symbol, int v);
  // Without `ungrouped`, every chord of the voices is in a beam group: only the groups' stems
  // are set.
  BYTE SetStems(int v, bool ungrouped);
  CSymBeamGroup* GroupOf(int v, const CSymNote* chord) const;
  void RemoveGroup(int v, CSymBeamGroup* group);
  // Set by BuildVoices: a head of the voice lists keeps to a stem direction of its own.
  bool m_voicedHeads = false;
  bool Opposed(const CSymHead* h, int up) const;
  bool HasOpposed(const CSymNote* n, int up) const;
  CSymNote* SplitOpposed(int v, CSymNote* chord, int up);

  using Positions = std::vector<CSymHead*>[3];
  bool FitsSlot(const CSymHead* h, int slot, int finest) const;
  std::pair<size_t, size_t> HeadsAt(int time) const;
  bool StartsAt(int time) const;
  bool AcceptFirstPosition(const CSymHead* h) const;
  bool MatchTripletAtSecond(int b, int d, int e, Positions& pos, WORD* flags);
  bool MatchTripletAtThird(int b, int d, int e, Positions& pos, WORD* flags);
  BYTE MarkTriplet(std::vector<CSymHead*>& heads, int level, int e, int role, int key);
};

// A measure built at a display quantize; a measure the grid cannot show is tried once more at
// the 64th grid, and left empty when that fails too (`empty` set, nothing built).
struct MeasureBuild {
  CStaffMeasure* measure = nullptr;  // the caller's to delete
  BYTE result = kBuildOk;
  int quantize = 0;
  bool empty = false;
};
// `build` runs Build on a new measure at the display quantize it is given.
template <class BuildFn>
MeasureBuild BuildMeasure(int quantize, BuildFn&& build) {
  for (int q : {quantize, 7}) {
    auto* m = new CStaffMeasure;
    const BYTE r = build(m, q);
    if (r != kBuildRefused) return {m, r, q, false};
    delete m;
    if (q == 7) break;
  }
  return {nullptr, kBuildRefused, 7, true};
}
