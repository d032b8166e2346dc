// The analysis engine of an auto-arrangement: it reads the melody of the selected blocks
// through the editor, finds the key regions, the scenes (four-measure phrases), the chords
// of each measure with their ranked candidates in boxes of one, two and four measures, and
// the cover of boxes the run takes. It never writes the song; the same song gives the same
// lists.
#pragma once

#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/String.h"

class CEditor;

// The engine's settings record, eight words the arranger view keeps.
struct SW_INFO {
  DWORD keepBlocks;        // 0 make style blocks from the scenes, 1 leave the existing ones
  DWORD reserved1;
  DWORD keyFromConductor;  // 1 follow the conductor track's key signatures, 0 detect
  DWORD reserved3;
  DWORD reserved4;
  DWORD rangeMode;
  DWORD characteristic;    // 0 best ... 7 7(9)
  DWORD constant;          // 2
};

class CSwFrac {
 public:
  CSwFrac() = default;
  explicit CSwFrac(int n) : m_n(n) {}
  CSwFrac(int n, int d) : m_n(n), m_d(d) {}
  virtual ~CSwFrac() = default;
  void Set(int n, int d) {
    m_n = n;
    m_d = d;
  }
  int GetNumerator() const { return m_n; }
  int GetDenominator() const { return m_d; }
  // Back to 0/1: a fraction never has a denominator of 0.
  void Clear() {
    m_n = 0;
    m_d = 1;
  }
  unsigned ToInt() const { return m_d ? static_cast<unsigned>(m_n) / static_cast<unsigned>(m_d) : 0; }
  void Copy(const CSwFrac& o) {
    m_n = o.m_n;
    m_d = o.m_d;
  }

 private:
  int m_n = 0;
  int m_d = 1;
};

struct SwChord {
  int root;  // pitch class
  int type;  // 0 .. 34
  long score;
  CString RootText() const;
  CString TypeText() const;
};

// A row of candidate chords, one per slot of its box.
class CSwChdRow : public CObject {
 public:
  std::vector<SwChord> chords;
  long score = 0;
};

class CSwChdBox : public CObject {
 public:
  ~CSwChdBox() override;
  CSwFrac start, length;  // in measures, from 1
  std::vector<CSwChdRow*> rows;  // ranked, at most four
  int chosen = 0;
  int measures = 1;
};

class CSwScene : public CObject {
 public:
  int startMeasure = 1;  // from 1
  int measures = 4;
  int variation = 0;     // 0 or 1
  int repeatOf = -1;     // the earlier scene it repeats
  BOOL fill = FALSE;     // ends in a fill
};

struct SwKeyRegion {
  int startMeasure, endMeasure;  // inclusive
  int tonic;                     // pitch class
  bool minor;
  CString Tonic() const;
  CString Mode() const { return minor ? "minor" : "major"; }
};

struct SwNote {
  int64_t start, end;
  int pitch;
};

class CSwEngine {
 public:
  CSwEngine(CEditor* editor, SW_INFO* info);
  virtual ~CSwEngine();
  CSwEngine(const CSwEngine&) = delete;
  CSwEngine& operator=(const CSwEngine&) = delete;

  CEditor* GetEditorPtr() const { return m_editor; }
  void SetEditorPtr(CEditor* e) { m_editor = e; }
  void SetInfoPtr(SW_INFO* info) { m_info = info; }

  virtual int CheckEditorNG();
  // Inside the caller's read bracket: the notes of the selected blocks.
  virtual int DoReadBlockData();
  unsigned GetStartMeasure() const { return m_startMeasure; }
  unsigned GetEndMeasure() const { return m_endMeasure; }

  virtual int CheckScoreNG();
  virtual void DoStyleRead() {}
  virtual void DoKeySignatureRead();
  virtual int MessageForKeySignature() { return 0; }
  virtual void DoKeySSA();
  virtual int CheckKeyNG();
  virtual void DoSceneSSA();
  virtual int CheckSceneNG();
  virtual void DoChdRhythmNoteDetect();
  virtual int CheckRhythmNoteNG();
  virtual void DoChdDetect();
  virtual int CheckChdDetectNG();
  virtual void DoAutoAssign();
  virtual void CopyInfomation() {}

  int GetCurChdBoxList(CObList** out);
  int GetSelectBoxPtrList(CObList** out);
  int GetScenePtrList(CObList** out);

  const std::vector<SwNote>& Melody() const { return m_notes; }
  const std::vector<SwKeyRegion>& KeyRegions() const { return m_keys; }
  // The chords the cover chose, measure by measure (two a measure where a measure splits).
  std::vector<std::vector<SwChord>> ChosenChords() const;

 private:
  struct Measure {
    int64_t start, length;
    std::vector<SwChord> whole, first, second;  // ranked candidates; halves when it splits
    bool split = false;
    long halves[2][12] = {};  // the pitch-class weights of the measure's two halves
  };
  void ClearResults();
  const SwKeyRegion* KeyAt(int measure) const;
  // The `keep` best chords of the weights, best first (ties in the order of type and root).
  std::vector<SwChord> Rank(const long* weights, const SwKeyRegion* key, size_t keep = 4) const;
  void Weigh(int64_t from, int64_t to, long* out) const;
  // Each measure's halves weighed, once for the key and the chord steps.
  void WeighMeasures();
  bool RowFits(const CSwChdRow& row) const;

  CEditor* m_editor;
  SW_INFO* m_info;
  std::vector<SwNote> m_notes;
  int64_t m_longest = 0;  // the longest note's length
  unsigned m_startMeasure = 0, m_endMeasure = 0;
  std::vector<SwKeyRegion> m_conductorKeys;
  std::vector<SwKeyRegion> m_keys;
  std::vector<Measure> m_measures;
  bool m_weighed = false;
  CObList m_scenes, m_boxes, m_selected;
};
