// One section of one style, played tick by tick over a block's range against the chords in
// force: the content loaded from a style file (setup and section events per source channel,
// the channel tables), the note conversion from the chord a pattern was written on to the
// chord in force, the note slots and the retrigger rules at a chord change. Where the events
// go is the derived block's business (OutputEvent).
#pragma once

#include <span>
#include <vector>

#include "interfaces/MPHost.h"
#include "interfaces/MPTypes.h"
#include "platform/afx/String.h"
#include "platform/afx/CriticalSection.h"

namespace arrange {

class CStyleFile;

inline constexpr int kParts = 16;
inline constexpr int kChordTypes = 35;
inline constexpr int kNoteSlots = 64;
inline constexpr BYTE kNoPart = 16;
// Chord codes: root << 24 | type << 16 | bass << 8 | bass type.
inline constexpr DWORD kChordCMajor = 0x00007F7F;
inline constexpr DWORD kNoChord = 0x00227F7F;

inline int ChordRoot(DWORD code) { return static_cast<int>((code >> 24) & 0xFF); }
inline int ChordType(DWORD code) { return static_cast<int>((code >> 16) & 0xFF); }
inline int ChordBass(DWORD code) { return static_cast<int>((code >> 8) & 0xFF); }
inline int ChordBassType(DWORD code) { return static_cast<int>(code & 0xFF); }
// The code of a song chord record's four bytes (root byte, type, bass byte, bass type).
DWORD ChordCodeOf(BYTE root, BYTE type, BYTE bass, BYTE bassType);

// A channel table: how the events of one source channel of a section follow the chords.
struct ChannelTable {
  BYTE source = 0;
  char name[8] = {};
  BYTE destination = 0;
  BYTE stored = 0;
  BYTE noteFlags[12] = {};
  BYTE typeFlags[kChordTypes] = {};
  BYTE sourceRoot = 0;
  BYTE sourceType = 0;
  BYTE rule = 0;
  BYTE table = 0;
  BYTE highKey = 0;
  BYTE lowLimit = 0;
  BYTE highLimit = 127;
  BYTE retrigger = 0;
  BYTE extensionKind = 0;
  WORD extensionWord = 0;
  BYTE pairFirst[4] = {0x80, 0x80, 0x80, 0x80};
  BYTE pairSecond[4] = {0x80, 0x80, 0x80, 0x80};
  // Whether a chord lets the channel play.
  bool Allows(DWORD chord) const;
};
inline constexpr int kChannelTableBytes = 77;

// An event of a style part: the host record, with its data (system exclusive) owned here.
struct StyleEvent {
  tagMPEVENT rec{};
  std::vector<BYTE> data;
};
using StyleEventList = std::vector<StyleEvent>;

// The conversion tables: a degree class per (table, source chord type, semitone above the
// source root) and a semitone offset per (table, degree class, target type, semitone).
int DegreeClass(int table, int sourceType, int semitone);
int DegreeOffset(int table, int degree, int targetType, int semitone);

class CStylePlayer {
 public:
  CStylePlayer();
  virtual ~CStylePlayer();
  CStylePlayer(const CStylePlayer&) = delete;
  CStylePlayer& operator=(const CStylePlayer&) = delete;

  // Fills the player from a section of a read file; FALSE for an index out of range or events
  // that could not be extracted.
  BOOL LoadSection(const CStyleFile& file, int section, DWORD timeTop, DWORD timeEnd, int ticksPerQuarter,
                   const POSITION* partTracks, int port);

  virtual void Start(int64_t time, IMPEventListLocal* sink, int extra, BOOL withSetup, BOOL setupPart0);
  virtual void OnChordChange(int64_t time);
  virtual void OnReserved(int) {}
  virtual void GetChordAt(int64_t time, int extra);
  virtual void OutputEvent(IMPEventListLocal* sink, tagMPEVENT& rec);
  virtual void BeforeStart(int64_t, IMPEventListLocal*) {}

  void PlayTicks(int64_t from, int64_t to, IMPEventListLocal* sink, BOOL output);
  void AllNotesOff(int64_t time, IMPEventListLocal* sink);
  // The note for the chord in force, or -1 when the channel does not play it.
  int ConvertNote(int note, int channel, bool nearChordStart) const;

  // Identity and content (the block's accessors read them).
  int m_mute[kParts] = {};
  BYTE m_numerator = 4;
  BYTE m_denominator = 2;
  DWORD m_measClock = 3840;
  DWORD m_sectionClock = 3840;
  BYTE m_tempo[3] = {0x07, 0xA1, 0x20};
  DWORD m_timeTop = 0;
  DWORD m_timeEnd = 0;
  CString m_fileName, m_styleName, m_sectionName;
  POSITION m_partTracks[kParts] = {};
  int m_port = 0;
  BYTE m_channelMap[kParts];
  ChannelTable m_tables[kParts];
  // 0-15 setup events of source channels 0-15, 16-31 section events.
  StyleEventList m_lists[2 * kParts];

  // Chord state: in force, next, start of the one in force, next change (0: none).
  DWORD m_chord = kChordCMajor, m_nextChord = kChordCMajor;
  int64_t m_chordStart = 0, m_nextChange = 0;
  DWORD m_fixedChord = 0;

 protected:
  CCriticalSection m_lock;

 private:
  struct NoteSlot {
    int remaining = 0;
    BYTE note = 0, written = 0, velocity = 0, channel = 0;
  };
  void PositionCursors(int64_t p);
  void CountDownSlots(int64_t t, IMPEventListLocal* sink);
  void Retrigger(int64_t t, IMPEventListLocal* sink);
  void PlayNote(const StyleEvent& e, int channel, int64_t t, IMPEventListLocal* sink);
  void Emit(IMPEventListLocal* sink, int channel, int64_t t, DWORD kind, BYTE b0, BYTE b1, BYTE b2, DWORD duration);

  int m_cursor[kParts] = {};  // index into the section list; -1 none
  int64_t m_countdown[kParts] = {};
  // The slots up to the highest one used since the start: the others are free.
  std::span<NoteSlot> UsedSlots() { return {m_slots, static_cast<size_t>(m_slotsUsed)}; }
  NoteSlot m_slots[kNoteSlots];
  int m_slotsUsed = 0;
};

}  // namespace arrange
