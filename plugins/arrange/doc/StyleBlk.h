// A style block: one section of a style placed on the song's time line, mirrored by a marker
// event in the song. It plays through its player into the arranger's real-time output or,
// during an expansion, into new MIDI tracks of the song, after its part mutes, the style
// track's part tracks and a filter against repeated controller values; it copies its content
// and writes and reads it whole through an archive.
#pragma once

#include <vector>

#include "plugins/arrange/style/StylePlayer.h"

class CArchive;
class CArrangeDoc;
class CEditor;

namespace arrange {

// The name of a part's track: "Setup" for part 0, "Rhythm1" ... "Phrase2" for parts 8 to 15.
CString PartName(int part);
// The text as wide characters in task memory (the caller frees it), null when none can be had.
WCHAR* TaskWide(const CString& text);

// Where a block takes the chord in force: the document's chord table, or the window's chord
// lane when one is set. FALSE when it has no answer.
struct IChordSource {
  virtual BOOL ChordAt(int64_t t, int64_t* start, DWORD* code, int64_t* nextTime, DWORD* nextCode) = 0;

 protected:
  ~IChordSource() = default;
};

// What the blocks of one playback or one expansion share: the tracks made for each part and
// the last values written. Each run has its own, so that playback and an expansion never
// meet in them.
struct StyleRun {
  StyleRun() { Reset(); }
  void Reset() {
    ResetTracks();
    ResetValues();
  }
  void ResetTracks();
  void ResetValues();
  // The cache's slot of a controller number, or -1 for one it does not keep.
  static int ControllerSlot(int controller);
  POSITION newTracks[kParts];
  BYTE controllers[kParts][9];
  BYTE program[kParts];
  BYTE bend[kParts][2];
};

}  // namespace arrange

class CStyleBlk : public arrange::CStylePlayer {
 public:
  explicit CStyleBlk(CArrangeDoc* doc);
  ~CStyleBlk() override;

  // ---- Accessors ----
  unsigned long GetTimeTop() const { return m_timeTop; }
  unsigned long GetTimeEnd() const { return m_timeEnd; }
  void SetTimeTop(unsigned long t) { m_timeTop = static_cast<DWORD>(t); }
  void SetTimeEnd(unsigned long t) { m_timeEnd = static_cast<DWORD>(t); }
  void SetTime(unsigned long top, unsigned long end) {
    SetTimeTop(top);
    SetTimeEnd(end);
  }
  CString GetFileName() const { return m_fileName; }
  CString GetStyleName() const { return m_styleName; }
  CString GetSectionName() const { return m_sectionName; }
  int GetMute(int part) const { return m_mute[part & 15]; }
  void SetMute(int part, int value) { m_mute[part & 15] = value; }
  void SetMute(const int* values);
  BYTE GetNumerator() const { return m_numerator; }
  BYTE GetDenominator() const { return m_denominator; }
  DWORD GetMeasClock() const { return m_measClock; }
  DWORD GetSectionClock() const { return m_sectionClock; }
  CString GetStyleFolder() const;

  // ---- Chords and output ----
  void SetChordSource(arrange::IChordSource* source) { m_chordSource = source; }
  void SetFixedChord(const BYTE record[4]);
  void SetRun(arrange::StyleRun* run) { m_run = run; }
  // Writes the block's events into new tracks of the song, inside the caller's edit.
  void Expand(CEditor* editor, arrange::StyleRun* run);
  void CopyFrom(const CStyleBlk& source, DWORD timeTop, DWORD timeEnd);
  // Writes or reads the whole content; a damaged or short archive throws.
  virtual void Archive(CArchive& ar);

  // Playback: begun at t inside the block (its range up to t passed silently), or one window
  // from .. to (inclusive) played, the block begun at its top when the window reaches it and
  // ended at its end. `begin` begins it (Start with the caller's setup switches).
  template <class Begin>
  void BeginAt(int64_t t, IMPEventListLocal* sink, Begin begin) {
    m_playing = FALSE;
    if (!(m_timeTop <= t && t < m_timeEnd)) return;
    begin(t);
    if (t > m_timeTop) PlayTicks(m_timeTop, t - 1, sink, FALSE);
    m_playing = TRUE;
  }
  template <class Begin>
  void PlayWindow(int64_t from, int64_t to, IMPEventListLocal* sink, Begin begin) {
    const int64_t end = m_timeEnd;
    if (!m_playing) {
      if (!(from <= m_timeTop && m_timeTop < to)) return;
      begin(static_cast<int64_t>(m_timeTop));
      from = m_timeTop;
      m_playing = TRUE;
    }
    if (to < end) {
      PlayTicks(from, to, sink, TRUE);
      return;
    }
    PlayTicks(from, end - 1, sink, TRUE);
    AllNotesOff(end - 1, sink);
    m_playing = FALSE;
  }
  void EndPlay(IMPEventListLocal* sink) {
    if (!m_playing) return;
    AllNotesOff(m_timeEnd, sink);
    m_playing = FALSE;
  }

  void Start(int64_t time, IMPEventListLocal* sink, int extra, BOOL withSetup, BOOL setupPart0) override;
  void OnChordChange(int64_t time) override;
  void GetChordAt(int64_t time, int extra) override;
  void OutputEvent(IMPEventListLocal* sink, tagMPEVENT& rec) override;
  void BeforeStart(int64_t time, IMPEventListLocal* sink) override;

  DWORD m_id = 0;
  BOOL m_playing = FALSE;
  void* m_canvas = nullptr;
  BOOL m_skipPlayback = FALSE;
  BOOL m_visible = FALSE;
  BOOL m_ready = FALSE;
  BOOL m_excluded = FALSE;
  CArrangeDoc* m_doc;

 private:
  bool Filter(const tagMPEVENT& rec, int part) const;
  void Remember(const tagMPEVENT& rec, int part);
  bool PartSelected(int part) const;
  void ExpandEvent(tagMPEVENT& rec, int part);

  arrange::IChordSource* m_chordSource = nullptr;
  arrange::StyleRun* m_run = nullptr;
  CEditor* m_expansion = nullptr;
  unsigned m_soloParts = 0;  // of the expansion under way
  POSITION m_expandBlock[arrange::kParts] = {};
  int64_t m_expandStart[arrange::kParts] = {};
  tagMPEVENT m_lastController[arrange::kParts] = {};
  std::vector<tagMPEVENT> m_pending;
};
