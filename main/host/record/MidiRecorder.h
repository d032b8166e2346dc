// The MIDI recorder a song owns while it records: turns incoming events into note, controller,
// exclusive and other events inside record blocks of the current track and of the tracks armed
// for recording. The base holds the targets, the pending notes and the block cutting the
// Replace and Punch kinds share; one undo step "Record" holds a real-time take.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "main/song/SongApp.h"  // StepSettings
#include "main/song/SongEvent.h"
#include "main/song/SongRecorder.h"

class CBrevanoDoc;
struct SongEventData;

// The undo step that holds a take (string 3012).
inline constexpr const char* kRecordStep = "Record";

// One track being recorded into and its record block (null until its first event).
struct RecordTarget {
  POSITION track = nullptr;
  POSITION block = nullptr;
  DWORD port = 0;
  DWORD channel = 0;  // above 15: every channel
  DWORD record = 0;
};

class CMidiRecorder : public ISongRecorder {
 public:
  explicit CMidiRecorder(CBrevanoDoc* doc);
  // The end of a recording: pending notes without a note off are dropped, "Record" closed.
  ~CMidiRecorder() override;
  CMidiRecorder(const CMidiRecorder&) = delete;
  CMidiRecorder& operator=(const CMidiRecorder&) = delete;

  // The creation steps of the kind; the factory calls it once after construction.
  virtual void Start() {}

  void SetStepPosition(int) override {}
  int GetStepPosition() override { return 0; }
  void SetCurrentTrack(POSITION track) override;
  BOOL RecordEvent(const tagMPEVENT* event) override;
  BOOL RecordPortEvent(const tagMPEVENT* event) override;

  // Fix-ups while the song changes during a recording (null: the target is dropped).
  void ReplaceTrack(POSITION oldTrack, POSITION newTrack) override;
  void ReplaceBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock) override;

  POSITION GetCurrentTrack() const { return m_current.track; }

 protected:
  struct Pending {
    tagMPEVENT note;
    POSITION target;  // the track the note goes to
    bool held;
  };

  static bool IsNoteOn(const tagMPEVENT& e) { return e.kind == EVK_NOTE && e.bytes[1] != 0; }
  static bool IsNoteOff(const tagMPEVENT& e) { return e.kind == EVK_NOTEOFF || (e.kind == EVK_NOTE && e.bytes[1] == 0); }
  bool IsMidiTrack(POSITION track) const;
  int Tick(const tagMPEVENT& e) const { return static_cast<int>(e.time); }
  RecordTarget* FindCurrent(int tick);
  RecordTarget* FindArmed(const tagMPEVENT& e, int tick, bool byPortAndChannel);
  RecordTarget* TargetOfTrack(POSITION track);
  BOOL EnsureBlock(RecordTarget* target, int tick);
  // Called before a target's record block is created.
  virtual void BeforeCreateBlock(RecordTarget&, bool /*current*/) {}
  BOOL InsertNote(RecordTarget& target, int tick, DWORD channel, BYTE key, BYTE velocity, BYTE release, int length);
  BOOL InsertOther(RecordTarget& target, const tagMPEVENT& e, int tick);
  // Real-time recording of one event on the current (port false) or an armed target.
  BOOL RecordRealtime(const tagMPEVENT& e, int tick, bool port);

  int MeasureStart(int tick) const;
  int NextMeasureStart(int tick) const;
  // Cuts [from, to) out of a track's blocks (all, or only switched ones); stops at a refusal.
  void CutRange(POSITION track, int from, int to, bool switchedOnly);
  void CutOnTargets(int from, int to);
  void SwitchBlocks();
  // Replace kinds: switch words follow the change of the current track.
  void SwitchToTrack(POSITION track);
  // The end of a Replace take: cuts from the measure holding each record block's start to its
  // end moved to a measure start out of the switched blocks, then clears every switch word.
  void EndReplaceTake();
  void ClearSwitchWords();
  std::vector<RecordTarget*> AllTargets();

  CBrevanoDoc* m_doc;
  BOOL m_undoOpen = FALSE;
  int m_loopStart = 0, m_loopEnd = 0;
  std::recursive_mutex m_lock;
  RecordTarget m_current;
  std::vector<RecordTarget> m_earlier;
  std::vector<RecordTarget> m_armed;
  std::vector<Pending> m_pendingCurrent;
  std::vector<Pending> m_pendingArmed;

 private:
  RecordTarget TargetFor(POSITION track) const;
};

// The recorder for the song's Record Mode and Record Type, started; null when the punch-in tick
// is not before the punch-out tick of a punch recording. `steps` gives the step settings
// (the application's note palette); without it the defaults.
CMidiRecorder* CreateMidiRecorder(CBrevanoDoc* doc, std::function<StepSettings()> steps = nullptr);
