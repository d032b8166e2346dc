// Dialog 31768 "Tempo Change Indications Setup": the initial and final tempo, the end location
// as measure, beat and tick, the change type and, for a continuous change, its curve and data
// interval.
#pragma once

#include "plugins/score/articulation/dialogs/GuitarDialogs.h"

class CScoreDoc;

namespace zep::score {

class CTempoChangeDlg : public CSwitchedSetupDlg {
 public:
  static constexpr UINT IDD = 31768;
  static constexpr UINT kInitialEdit = 31706, kInitialSpin = 31721, kFinalEdit = 31707, kFinalSpin = 31708;
  static constexpr UINT kEndEdit = 31709, kEndSpin = 31710, kStart = 31758;
  static constexpr UINT kCurveSlider = 31713, kCurveEdit = 31703, kCurveSpin = 31704;
  static constexpr UINT kIntervalEdit = 31754, kIntervalSpin = 31755;
  enum SpinMode { kMeasureMode, kBeatMode, kTickMode };

  // `quarter`: one quarter note in clocks; the document converts positions (4/4 without one).
  CTempoChangeDlg(LONG quarter, CScoreDoc* doc, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  struct Position {
    int measure = 1, beat = 1, tick = 0;
  };
  // Song ticks of a position (its tick in clocks) and back.
  virtual LONG PositionToTicks(const Position& p) const;
  virtual Position TicksToPosition(LONG ticks) const;
  // The meter's beats in a measure, and the clocks of one of its beats.
  virtual int BeatsIn(int measure) const;
  int TicksPerBeat(int measure) const;
  // Whether a key is held (the spin mode of the end location).
  virtual bool IsKeyDown(int virtualKey) const;

  // The end position of a typed text, kept within the meter and not before the start.
  Position ParseEndLocation(const CString& text) const;
  static CString FormatPosition(const Position& p);

  int m_curve = 0, m_finalTempo = 0, m_initialTempo = 0, m_interval = 0, m_type = 0;
  LONG m_startTime = 0, m_endTime = 0;
  Position m_start, m_end;
  CString m_endText;
  SpinMode m_mode = kMeasureMode;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTypeClicked(UINT id);
  afx_msg void OnEndKillFocus();
  afx_msg void OnEndSpin(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableContinuous();
  void ShowEnd();
  Position Limited(Position p) const;
  LONG m_quarter;
  CScoreDoc* m_doc;
};

}  // namespace zep::score
