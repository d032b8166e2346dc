// The step recorders: notes are entered one chord at a time at the step position, which then
// advances by the step settings' step. Replace and Punch In/Out kinds as in real time.
#pragma once

#include "main/host/record/MidiRecorder.h"

class CStepRecorder : public CMidiRecorder {
 public:
  CStepRecorder(CBrevanoDoc* doc, std::function<StepSettings()> steps);
  void Start() override;
  void SetStepPosition(int tick) override;
  int GetStepPosition() override;
  BOOL RecordEvent(const tagMPEVENT* event) override;
  BOOL RecordPortEvent(const tagMPEVENT* event) override;

 protected:
  BOOL Step(const tagMPEVENT& e, bool port);
  BOOL EnterChord(bool port);
  StepSettings Settings() const { return m_steps ? m_steps() : StepSettings(); }

  int m_position = 0;
  StepSettings m_settings;
  BOOL m_keyboardVelocity = TRUE;
  int m_heldCurrent = 0, m_heldArmed = 0;
  std::function<StepSettings()> m_steps;
};

class CStepReplace : public CStepRecorder {
 public:
  using CStepRecorder::CStepRecorder;
  ~CStepReplace() override;
  void Start() override;
  void SetCurrentTrack(POSITION track) override;
};

class CStepPunch : public CStepRecorder {
 public:
  CStepPunch(CBrevanoDoc* doc, std::function<StepSettings()> steps);
  void Start() override;
  BOOL RecordEvent(const tagMPEVENT* event) override;
  BOOL RecordPortEvent(const tagMPEVENT* event) override;

 protected:
  void BeforeCreateBlock(RecordTarget& target, bool current) override;

 private:
  void IntoPunchRange();
  int m_punchIn, m_punchOut;
};
