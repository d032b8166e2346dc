// The real-time recorders: overdubbing, Replace (switches the recorded tracks' blocks and cuts
// the measures the take covers at the end) and Punch In/Out (records only inside the punch range,
// which it cuts out first).
#pragma once

#include "main/host/record/MidiRecorder.h"

class CRealtimeOverdub : public CMidiRecorder {
 public:
  explicit CRealtimeOverdub(CBrevanoDoc* doc);
  void Start() override;
};

class CRealtimeReplace : public CRealtimeOverdub {
 public:
  using CRealtimeOverdub::CRealtimeOverdub;
  ~CRealtimeReplace() override;
  void Start() override;
  void SetCurrentTrack(POSITION track) override;
};

class CRealtimePunch : public CRealtimeOverdub {
 public:
  explicit CRealtimePunch(CBrevanoDoc* doc);
  void Start() override;
  BOOL RecordEvent(const tagMPEVENT* event) override;
  BOOL RecordPortEvent(const tagMPEVENT* event) override;

 protected:
  void BeforeCreateBlock(RecordTarget& target, bool current) override;

 private:
  BOOL Punch(const tagMPEVENT* event, bool port);
  int m_punchIn, m_punchOut;
};
