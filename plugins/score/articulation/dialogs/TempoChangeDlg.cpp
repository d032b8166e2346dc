/*
 * Edits a tempo change and keeps its end location in step as a position, a text and a tick count.
 * Typed text and spin steps both change m_end and then pass through ShowEnd, which limits it and
 * writes the edit and m_endTime. The limits come from m_start and the meter, so m_start must be
 * set, as OnInitDialog does, before an end is parsed or stepped. Without a document, positions are
 * converted in plain 4/4.
 */
#include "plugins/score/articulation/dialogs/TempoChangeDlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/afx/ui/Controls.h"
#include "plugins/score/data/ScoreDoc.h"

namespace zep::score {

namespace {

constexpr int kLastMeasure = 9999;
// These controls matter only to a continuous change and are switched together by EnableContinuous.
constexpr UINT kContinuousControls[] = {31714, 31713, 31703, 31704, 31753, 31754, 31755};

}  // namespace

BEGIN_MESSAGE_MAP(CTempoChangeDlg, CSwitchedSetupDlg)
  ON_CONTROL_RANGE(BN_CLICKED, 31728, 31729, &CTempoChangeDlg::OnTypeClicked)
  ON_CONTROL(EN_KILLFOCUS, kEndEdit, &CTempoChangeDlg::OnEndKillFocus)
  ON_NOTIFY(UDN_DELTAPOS, kEndSpin, &CTempoChangeDlg::OnEndSpin)
END_MESSAGE_MAP()

CTempoChangeDlg::CTempoChangeDlg(LONG quarter, CScoreDoc* doc, CWnd* parent)
    : CSwitchedSetupDlg(IDD, quarter, parent), m_quarter(std::max<LONG>(quarter, 1)), m_doc(doc) {
  // Each field ties an edit and its spin, and for the curve a slider, to a member and its range.
  // The interval reaches up to one quarter, which the initializer holds at 1 or more so that this
  // range and the divisions by m_quarter stay valid.
  AddField({kInitialEdit, kInitialSpin, 0, kCount, 20, 300, &m_initialTempo});
  AddField({kFinalEdit, kFinalSpin, 0, kCount, 20, 300, &m_finalTempo});
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kIntervalEdit, kIntervalSpin, 0, kCount, 1, m_quarter, &m_interval});
}

LONG CTempoChangeDlg::PositionToTicks(const Position& p) const {
  // In 4/4 with a quarter of 480, 0003:2:000 gives (2 * 4 + 1) * 480 = 4320. The document, when
  // there is one, may replace this value. The sum is 64 bits wide and is clamped before it is
  // narrowed.
  int64_t ticks = (int64_t{p.measure - 1} * 4 + (p.beat - 1)) * m_quarter + p.tick;
  if (m_doc) m_doc->PositionToTicks(p.measure, p.beat, static_cast<UINT>(p.tick), &ticks, MPTIME_TICKS, 0);
  return static_cast<LONG>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

CTempoChangeDlg::Position CTempoChangeDlg::TicksToPosition(LONG ticks) const {
  const LONG bar = 4 * m_quarter;
  const LONG t = std::max<LONG>(ticks, 0);
  // With a quarter of 480 a bar is 1920, so 1080 ticks give measure 1, beat 3 and tick 120.
  Position p{static_cast<int>(t / bar + 1), static_cast<int>(t % bar / m_quarter + 1), static_cast<int>(t % bar % m_quarter)};
  if (m_doc) {
    UINT tick = static_cast<UINT>(p.tick);
    m_doc->TicksToPosition(ticks, MPTIME_TICKS, 0, &p.measure, &p.beat, &tick);
    p.tick = static_cast<int>(tick);
  }
  return p;
}

int CTempoChangeDlg::BeatsIn(int measure) const {
  DWORD meter[3] = {4, 4, 2};
  if (m_doc) m_doc->GetMeter(PositionToTicks({measure, 1, 0}), meter);
  // The result is used as a divisor and as an upper bound, so a meter of 0 beats becomes 4.
  return meter[0] ? static_cast<int>(meter[0]) : 4;
}

// Measures the distance to the next measure's start, divides it by the beats and scales it to
// clocks. A span of 3840 over 4 beats with a quarter of 480 gives 960 * 480 / 960 = 480. The
// minimum of 1 keeps the last tick, one less, from being negative.
int CTempoChangeDlg::TicksPerBeat(int measure) const {
  if (!m_doc) return static_cast<int>(m_quarter);
  const int64_t span = int64_t{PositionToTicks({measure + 1, 1, 0})} - PositionToTicks({measure, 1, 0});
  return static_cast<int>(std::max<int64_t>(span / BeatsIn(measure) * m_quarter / 960, 1));
}

bool CTempoChangeDlg::IsKeyDown(int virtualKey) const { return (GetKeyState(virtualKey) & 0x8000) != 0; }

CString CTempoChangeDlg::FormatPosition(const Position& p) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d:%d:%03d", p.measure, p.beat, p.tick);
  return text;
}

// The order matters: the beat limit depends on the final measure, and so does the tick limit. The
// start is applied last and only within its own measure, so with a start of 0003:1:120 the
// position 3:1:0 becomes 3:1:120 while 3:2:0 stays.
CTempoChangeDlg::Position CTempoChangeDlg::Limited(Position p) const {
  p.measure = std::clamp(p.measure, m_start.measure, kLastMeasure);
  p.beat = std::clamp(p.beat, 1, BeatsIn(p.measure));
  p.tick = std::clamp(p.tick, 0, TicksPerBeat(p.measure) - 1);
  if (p.measure == m_start.measure) {
    p.beat = std::max(p.beat, m_start.beat);
    if (p.beat == m_start.beat) p.tick = std::max(p.tick, m_start.tick);
  }
  return p;
}

CTempoChangeDlg::Position CTempoChangeDlg::ParseEndLocation(const CString& text) const {
  int fields[3] = {0, 0, 0};
  int field = 0;
  for (const char c : std::string(static_cast<LPCSTR>(text))) {
    if (c >= '0' && c <= '9') {
      fields[field] = std::min(fields[field] * 10 + (c - '0'), 1000000);
    } else if (++field == 3) {
      break;
    }
  }
  return Limited({fields[0], fields[1], fields[2]});
}

BOOL CTempoChangeDlg::OnInitDialog() {
  CSwitchedSetupDlg::OnInitDialog();
  CheckRadioButton(31728, 31729, m_type == 0 ? 31728 : 31729);
  EnableContinuous();
  m_start = TicksToPosition(m_startTime);
  m_end = TicksToPosition(m_endTime);
  m_mode = kMeasureMode;
  auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kEndSpin));
  spin->SetRange32(m_start.measure, kLastMeasure);
  spin->SetPos(m_end.measure);
  m_endText = FormatPosition(m_end);
  SetDlgItemText(kEndEdit, m_endText);
  SetDlgItemText(kStart, FormatPosition(m_start));
  return TRUE;
}

void CTempoChangeDlg::EnableContinuous() {
  for (UINT id : kContinuousControls) GetDlgItem(id)->EnableWindow(m_type != 0);
}

void CTempoChangeDlg::OnTypeClicked(UINT id) {
  CheckRadioButton(31728, 31729, id);
  m_type = id == 31728 ? 0 : 1;
  EnableContinuous();
}

// The one place where m_end, its text, the edit and m_endTime are brought together; code that
// changes m_end must call it afterwards.
void CTempoChangeDlg::ShowEnd() {
  m_end = Limited(m_end);
  m_endText = FormatPosition(m_end);
  SetDlgItemText(kEndEdit, m_endText);
  m_endTime = PositionToTicks(m_end);
}

void CTempoChangeDlg::OnEndKillFocus() {
  CString text;
  GetDlgItemText(kEndEdit, text);
  m_end = ParseEndLocation(text);
  ShowEnd();
}

void CTempoChangeDlg::OnEndSpin(NMHDR* header, LRESULT* result) {
  *result = 0;
  const bool down = reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0;
  // Shift wins when both keys are held.
  m_mode = IsKeyDown(VK_SHIFT) ? kBeatMode : IsKeyDown(VK_CONTROL) ? kTickMode : kMeasureMode;
  auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kEndSpin));
  Position& e = m_end;
  // Taken before the step: in the start's measure there is no earlier measure to borrow from.
  const bool first = e.measure <= m_start.measure;
  switch (m_mode) {
    case kMeasureMode:
      if (down && e.measure > m_start.measure) --e.measure;
      if (!down && e.measure < kLastMeasure) ++e.measure;
      break;
    case kBeatMode:
      if (down) {
        if (e.beat > 1) {
          --e.beat;
        } else if (!first) {
          --e.measure;
          // Read after the measure has changed, so the beat is the last one of the earlier measure
          // even where the meter differs.
          e.beat = BeatsIn(e.measure);
        }
      } else if (e.beat < BeatsIn(e.measure)) {
        ++e.beat;
      } else if (e.measure < kLastMeasure) {
        ++e.measure;
        e.beat = 1;
      }
      break;
    case kTickMode: {
      const int last = TicksPerBeat(e.measure) - 1;
      if (down) {
        if (e.tick > 0) {
          --e.tick;
        } else if (e.beat > 1) {
          --e.beat;
          e.tick = last;
        } else if (!first) {
          --e.measure;
          e.beat = BeatsIn(e.measure);
          e.tick = TicksPerBeat(e.measure) - 1;
        } else {
          // At the first beat of the start's measure the tick wraps to the end of the same beat
          // instead of going back.
          e.tick = last;
        }
      } else if (e.tick < last) {
        ++e.tick;
      } else if (e.beat < BeatsIn(e.measure)) {
        ++e.beat;
        e.tick = 0;
      } else if (e.measure < kLastMeasure) {
        ++e.measure;
        e.beat = 1;
        e.tick = 0;
      } else {
        e.tick = 0;
      }
      break;
    }
  }
  // Must run before the spin is set up, as limiting can still change the measure, beat or tick
  // shown below.
  ShowEnd();
  switch (m_mode) {
    case kMeasureMode: spin->SetRange32(m_start.measure, kLastMeasure); spin->SetPos(m_end.measure); break;
    case kBeatMode: spin->SetRange32(1, BeatsIn(m_end.measure)); spin->SetPos(m_end.beat); break;
    case kTickMode: spin->SetRange32(0, m_quarter); spin->SetPos(m_end.tick); break;
  }
  *result = 1;  // the position is set here, not by the spin's own step
}

// Only the text is exchanged here; m_endTime was already set by ShowEnd when the edit lost focus
// or the spin moved.
void CTempoChangeDlg::DoDataExchange(CDataExchange* pDX) {
  CSwitchedSetupDlg::DoDataExchange(pDX);
  DDX_Text(pDX, kEndEdit, m_endText);
}

}  // namespace zep::score
