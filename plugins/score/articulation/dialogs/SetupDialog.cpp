/*
 * Edits the stored settings of one articulation in a modal dialog and hands them back as a new
 * record string, or an empty one when nothing is to be stored. RunSetupDialog picks a helper by
 * kind; the helper reads values from the record through kParam, seeds the dialog's members, runs
 * DoModal and, after IDOK, chains setters on the record. Time values that records hold in ticks
 * are divided by the clock unit on the way in and multiplied on the way out. CSetupDialog drives
 * the controls from a table of fields, each pointing at an int member of the dialog, so edit, spin
 * and slider handlers all change the same value.
 */
#include "plugins/score/articulation/dialogs/SetupDialog.h"

#include <algorithm>
#include <string>

#include "platform/afx/ui/App.h"

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/dialogs/FieldParsers.h"
#include "plugins/score/articulation/dialogs/GuitarDialogs.h"
#include "plugins/score/articulation/dialogs/TemplateDialogs.h"
#include "plugins/score/articulation/dialogs/TempoChangeDlg.h"
#include "plugins/score/data/ScoreDoc.h"

namespace zep::score {

namespace {

// The maximum matters to the percent and signed parsers alone. The view borrows the buffer of
// `text`, which must outlive the call. The result may still lie outside the field's range, so the
// caller clamps it.
LONG Parse(CSetupDialog::Parser parser, LONG maximum, const CString& text) {
  const std::string_view s(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
  switch (parser) {
    case CSetupDialog::kVelocity: return ParseVelocity(s);
    case CSetupDialog::kCount: return ParseCount(s);
    case CSetupDialog::kCurve: return ParseCurve(s);
    case CSetupDialog::kPercent: return ParsePercent(s, maximum);
    case CSetupDialog::kTrill: return ParseTrill(s);
    case CSetupDialog::kSigned: return ParseSigned(s, maximum);
  }
  return 0;
}

// Curves run from -16 to 16 while their slider runs from 0 to 32, so they are converted; other
// values are slider positions as they stand.
LONG SliderPosition(const CSetupDialog::Field& f) {
  return f.parser == CSetupDialog::kCurve ? CurveToSlider(*f.value) : *f.value;
}

}  // namespace

// The ranges take in every control id, so a derived dialog needs no entries of its own for its
// fields. Each handler must therefore match the id against m_fields and ignore the rest.
BEGIN_MESSAGE_MAP(CSetupDialog, CDialog)
  ON_CONTROL_RANGE(EN_SETFOCUS, 0, 0xFFFF, &CSetupDialog::OnEditFocus)
  ON_CONTROL_RANGE(EN_KILLFOCUS, 0, 0xFFFF, &CSetupDialog::OnEditKillFocus)
  ON_NOTIFY_RANGE(UDN_DELTAPOS, 0, 0xFFFF, &CSetupDialog::OnSpinDelta)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CSetupDialog::OnInitDialog() {
  // The base call transfers the members into the edits through DoDataExchange. A derived dialog
  // that computes or limits its values must do so before calling this method.
  CDialog::OnInitDialog();
  m_validated = 1;
  for (const Field& f : m_fields) {
    if (f.parser == kCurve) *f.value = ClampField(*f.value, -16, 16);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(f.spin ? GetDlgItem(f.spin) : nullptr)) {
      // The range goes in before the position, because a spin control holds a new position to the
      // range it has at that moment.
      spin->SetRange32(f.minimum, f.maximum);
      spin->SetPos(*f.value);
    }
    // Three cases for the slider range: a curve uses 0 to 32, a field with its own slider limits
    // uses those, and the rest share the field's range. The defaults 0 and -1 are an inverted pair
    // and so mean that no own range is given.
    if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr)) {
      if (f.parser == kCurve)
        slider->SetRange(0, 32);
      else if (f.sliderMaximum >= f.sliderMinimum)
        slider->SetRange(f.sliderMinimum, f.sliderMaximum);
      else
        slider->SetRange(f.minimum, f.maximum);
      slider->SetPos(SliderPosition(f));
    }
  }
  return TRUE;
}

// Runs in both directions: members to edits when the dialog opens, edits to members when it is
// confirmed. Derived classes add their range checks after this call.
void CSetupDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (const Field& f : m_fields) DDX_Text(pDX, static_cast<int>(f.edit), *f.value);
}

// Does not call OnFieldChanged, so a handler may show a dependent field without setting off
// another round of updates.
void CSetupDialog::Show(const Field& f) {
  SetDlgItemText(f.edit, std::to_string(*f.value).c_str());
  if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr))
    slider->SetPos(SliderPosition(f));
}

// A field is identified by the address of the member it edits, not by its control id. Null means
// that the member was not registered with AddField.
const CSetupDialog::Field* CSetupDialog::FieldOf(const int* value) const {
  for (const Field& f : m_fields)
    if (f.value == value) return &f;
  return nullptr;
}

// Any edit that gains the focus opens the validation that its next kill-focus carries out.
void CSetupDialog::OnEditFocus(UINT) { m_validated = 0; }

// Turns the typed text into a value in range, writes it back so the edit shows what was really
// taken, then lets dependent fields follow. The flag is set again at the end, so a further
// kill-focus without a new focus does nothing.
void CSetupDialog::OnEditKillFocus(UINT id) {
  if (m_validated) return;
  for (const Field& f : m_fields) {
    if (f.edit != id) continue;
    CString text;
    GetDlgItemText(f.edit, text);
    *f.value = ClampField(Parse(f.parser, f.maximum, text), f.minimum, f.maximum);
    // The field itself is shown first; OnFieldChanged then works from the final, clamped value.
    Show(f);
    OnFieldChanged(f);
  }
  m_validated = 1;
}

// UDN_DELTAPOS arrives before the spin has moved, so the value is stepped here instead of being
// read from the control. The sign of iDelta gives the direction and the value moves by one,
// stopping at the field's limits.
void CSetupDialog::OnSpinDelta(UINT id, NMHDR* header, LRESULT* result) {
  *result = 0;  // the spin applies the step to its own position and text too
  const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
  for (const Field& f : m_fields) {
    if (f.spin != id) continue;
    if (change->iDelta < 0) {
      if (*f.value > f.minimum) --*f.value;
    } else if (*f.value < f.maximum) {
      ++*f.value;
    }
    if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr))
      slider->SetPos(SliderPosition(f));
    OnFieldChanged(f);
  }
}

// Several sliders share this one message, so the sender's id selects the field. Without a sender,
// every field that has a slider is read again.
void CSetupDialog::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  for (const Field& f : m_fields) {
    auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr);
    if (!slider || (bar && bar->GetDlgCtrlID() != f.slider)) continue;
    // The position is read from the slider itself, not taken from the `position` argument. For a
    // curve, 0 to 32 is turned back into -16 to 16 before clamping.
    const int pos = slider->GetPos();
    *f.value = ClampField(f.parser == kCurve ? SliderToCurve(pos) : pos, f.minimum, f.maximum);
    Show(f);  // a slider dragged past the field's range goes back to it
    OnFieldChanged(f);
  }
  CDialog::OnHScroll(code, position, bar);
}

// ---- Dialog 31702 ----

CDynamicsDlg::CDynamicsDlg(CWnd* parent) : CSetupDialog(IDD, parent) {
  // The table keeps the address of m_expression, so the dialog object must stay in place while it
  // is in use; a copy would still point at the first object's member.
  AddField({kEdit, kSpin, kSlider, kVelocity, 0, 127, &m_expression});
}

void CDynamicsDlg::DoDataExchange(CDataExchange* pDX) {
  // The check follows the transfer of the edit it belongs to, as DDV routines require. On
  // confirming, a number outside 0 to 127 brings up a message and keeps the dialog open.
  CSetupDialog::DoDataExchange(pDX);
  DDV_MinMaxInt(pDX, m_expression, 0, 127);
}

// ---- Dialogs 31722 and 31720 ----

CRateDlg::CRateDlg(UINT id, LONG maximum, CWnd* parent) : CSetupDialog(id, parent) {
  // The lower limit of 1 keeps spin, slider and typed input from giving a note a rate of zero
  // percent.
  AddField({kEdit, kSpin, kSlider, kPercent, 1, maximum, &m_rate});
}

// ---- Dialog 31739 ----

CAccentDlg::CAccentDlg(int original, CWnd* parent) : CSetupDialog(IDD, parent), m_original(original) {
  // With an original velocity of 100, the offset may run from 0 to 27 and the result from 100 to
  // 127.
  AddField({kOffsetEdit, kOffsetSpin, 0, kVelocity, 0, 127 - original, &m_offset});
  // The slider still spans 0 to 127, so its thumb stands at the true velocity. Dragged below the
  // original, it is clamped and moved back by OnHScroll.
  AddField({kResultEdit, kResultSpin, kResultSlider, kVelocity, original, 127, &m_result, 0, 127});
}

// Both values are settled before the base call, which copies them to the controls. An original of
// 100 with a stored offset of 40 opens as offset 27 and result 127.
BOOL CAccentDlg::OnInitDialog() {
  m_offset = ClampField(m_offset, 0, 127 - m_original);
  m_result = std::min(127, m_original + m_offset);
  CSetupDialog::OnInitDialog();
  SetDlgItemText(kOriginal, std::to_string(m_original).c_str());
  return TRUE;
}

// Whichever of the two was edited, the other is recomputed: with an original of 100, a result of
// 120 gives an offset of 20. FieldOf is dereferenced unchecked, which relies on the constructor
// having registered both members.
void CAccentDlg::OnFieldChanged(const Field& f) {
  if (f.value == &m_offset) {
    m_result = std::min(127, m_original + m_offset);
    Show(*FieldOf(&m_result));
  } else {
    m_offset = std::max(0, m_result - m_original);
    Show(*FieldOf(&m_offset));
  }
}

// ---- Dialog 31740 ----

CFortePianoDlg::CFortePianoDlg(CWnd* parent) : CSetupDialog(IDD, parent) {
  AddField({kStartEdit, kStartSpin, kStartSlider, kVelocity, 0, 127, &m_start});
  AddField({kEndEdit, kEndSpin, kEndSlider, kVelocity, 0, 127, &m_end});
}

// ---- Dialog 31705 ----

CDynamicsCurveDlg::CDynamicsCurveDlg(LONG maximum, CWnd* parent) : CSetupDialog(IDD, parent) {
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kStartEdit, kStartSpin, 0, kCount, 0, 127, &m_start});
  AddField({kEndEdit, kEndSpin, 0, kCount, 0, 127, &m_end});
  // The upper limit is held to at least 1 so that the range cannot become inverted when the
  // caller's maximum is 0.
  AddField({kIntervalEdit, kIntervalSpin, 0, kCount, 1, std::max<LONG>(maximum, 1), &m_interval});
}

// ---- Dialogs 31742 and 31767 ----

CArpeggioDlg::CArpeggioDlg(LONG maximum, CWnd* parent) : CSetupDialog(IDD, parent), m_maximum(std::max<LONG>(maximum, 0)) {
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kLengthEdit, kLengthSpin, kLengthSlider, kCount, 0, m_maximum, &m_length});
}

BOOL CArpeggioDlg::OnInitDialog() {
  // A stored length longer than the present chord allows is cut to the maximum before the base
  // call puts it in the edit.
  m_length = std::min<int>(m_length, m_maximum);
  CSetupDialog::OnInitDialog();
  SetDlgItemText(kMaximum, std::to_string(m_maximum).c_str());
  return TRUE;
}

CTrillDlg::CTrillDlg(const CString& speed, CWnd* parent) : CSetupDialog(IDD, parent) {
  // The speed comes in as number text and is held to 1 to 7 here, so the field starts in range
  // whatever the record contained.
  m_speed = ClampField(ParseTrill(std::string_view(static_cast<LPCSTR>(speed), speed.GetLength())), 1, 7);
  AddField({kEdit, kSpin, kSlider, kTrill, 1, 7, &m_speed});
}

// ---- The setup entries ----

namespace {

// Shared by all the helpers below. Getters report whether the value could be read; setters leave
// their argument alone and return the changed record, so results must be passed on from call to
// call.
const CArtParam kParam;

// One clock of the staff window in song ticks: the time of measure 1, beat 1, tick 1; 1 without
// a document or when that time is 0.
LONG ClockUnit(CScoreDoc* doc) {
  // Stays 0 without a document, which leads to the unit 1 below.
  int64_t t = 0;
  if (doc) doc->PositionToTicks(1, 1, 1, &t, MPTIME_TICKS, 0);
  // Just the low 32 bits are kept. If they come out as zero or negative, the unit falls back to 1,
  // so callers can divide by it.
  const auto unit = static_cast<LONG>(static_cast<DWORD>(t));
  return t == 0 || unit <= 0 ? 1 : unit;
}

// Without a rate in the record the fermata shows nothing; the staccato and tenuto dialogs open
// on their own value.
CString RunRateSetup(BYTE kind, const CString& record) {
  LONG rate = 0;
  const bool read = kParam.GetStaccatoRate(record, &rate);
  if (!read && kind == 32) return CString();
  CStaccatoDlg staccato;
  CTenutoDlg tenuto;
  CFermataDlg fermata;
  // Kinds other than 29 and 32 take the staccato dialog. All three objects are built, but a window
  // appears for the chosen one alone, when DoModal runs.
  CRateDlg& dlg = kind == 29 ? static_cast<CRateDlg&>(tenuto) : kind == 32 ? static_cast<CRateDlg&>(fermata) : staccato;
  if (read) dlg.m_rate = rate;
  if (dlg.DoModal() != IDOK) return CString();
  return kParam.SetStaccatoRate(record, dlg.m_rate);
}

CString RunAccentSetup(BYTE kind, CScoreItem* item, const CString& record) {
  BYTE amount = 0, end = 0;
  if (!kParam.GetAccentAmount(record, &amount)) return CString();
  // Kinds 41 to 43 have a level at the start and one at the end; the lower kinds have a single
  // offset on the note's own velocity.
  if (kind >= 41) {
    if (!kParam.GetAccentEndAmount(record, &end)) return CString();
    CFortePianoDlg dlg;
    dlg.m_start = amount;
    dlg.m_end = end;
    if (dlg.DoModal() != IDOK) return CString();
    return kParam.SetAccentEndAmount(kParam.SetAccentAmount(record, dlg.m_start), dlg.m_end);
  }
  // The offset's limits depend on the velocity of this very note, so it is fetched before the
  // dialog is built.
  CAccentDlg dlg(CArtGenerators::GetNoteVelocity(item));
  dlg.m_offset = amount;
  if (dlg.DoModal() != IDOK) return CString();
  return kParam.SetAccentAmount(record, dlg.m_offset);
}

// Values that do not read leave the dialog's defaults in place, so a record without hairpin data
// can still be set up.
CString RunHairpinSetup(const CString& record, LONG quarter, LONG u) {
  BYTE start = 0, end = 0;
  LONG curve = 0, interval = 0;
  CDynamicsCurveDlg dlg(quarter);
  if (kParam.GetDynStart(record, &start)) dlg.m_start = start;
  if (kParam.GetDynEnd(record, &end)) dlg.m_end = end;
  if (kParam.GetDynCurve(record, &curve)) dlg.m_curve = curve;
  // Integer division drops a part clock: with a unit of 10, a stored 25 shows as 2 and is written
  // back as 20 when confirmed.
  if (kParam.GetDynInterval(record, &interval)) dlg.m_interval = interval / u;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = kParam.SetDynStart(record, dlg.m_start);
  r = kParam.SetDynEnd(r, dlg.m_end);
  r = kParam.SetDynCurve(r, dlg.m_curve);
  return kParam.SetDynInterval(r, dlg.m_interval * u);
}

CString RunArpeggioSetup(CScoreItem* item, const CString& record, LONG u, const CArt* group) {
  LONG curve = 0, length = 0;
  if (!kParam.GetSpanLength(record, &length) || !kParam.GetSpanCurve(record, &curve)) return CString();
  // The length reaches at most the length of the chord's first note to enter; without a chord
  // there is nothing to set up.
  LONG span = 0;
  // The type test must come first, since the cast to CNote is valid for notes and grace notes
  // alone.
  if (!IsNoteOrGrace(item) || !CArtGenerators::GetArpeggioSpan(static_cast<const CNote*>(item), group, &span))
    return CString();
  CArpeggioDlg dlg(span / u);
  dlg.m_curve = curve;
  dlg.m_length = length / u;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = kParam.SetSpanCurve(record, dlg.m_curve);
  r = kParam.SetSpanLength(r, dlg.m_length * u);
  return kParam.SetSpanMark(r, 2);  // edited: copied to the chord at the next run
}

// The ornaments chosen from their folder's files: the dialog, the fallback number text.
struct OrnamentChoice {
  BYTE kind;
  UINT dialog;
  const char* fallback;
};
// Has to hold an entry for each kind that RunSetupDialog sends to RunOrnamentSetup, now 44 to 49,
// because the entry found is used without a null check.
constexpr OrnamentChoice kOrnamentChoices[] = {
    {44, CTurnDlg::IDD, "01"},    {45, CInvertedTurnDlg::IDD, "27"},   {46, CMordentDlg::IDD, "05"},
    {47, CDoubleMordentDlg::IDD, "06"}, {48, CPralltrillerDlg::IDD, "01"}, {49, CDoublePralltrillerDlg::IDD, "03"},
};

CString RunOrnamentSetup(BYTE kind, const CString& record, const SetupContext& context) {
  BYTE number = 0;
  if (!kParam.GetOrnamentTemplate(record, &number)) return CString();
  const OrnamentChoice* choice = nullptr;
  for (const OrnamentChoice& c : kOrnamentChoices)
    if (c.kind == kind) choice = &c;
  CTemplateListDlg dlg(choice->dialog, context.ticksPerQuarter, nullptr);
  dlg.m_root = context.templateRoot;
  dlg.m_baseName = VariationNumberText(number);
  if (dlg.DoModal() != IDOK) return CString();
  // The record stores a number, not a file name; the number is taken from the chosen name, with
  // the kind's fallback text passed along.
  return kParam.SetOrnamentTemplate(record, TemplateNumberOf(dlg.GetChosenFileName(), choice->fallback));
}

// The trill keeps its speed in the slot where other ornaments keep their template number, so the
// number read becomes the speed and the speed is written back as the number.
CString RunTrillSetup(const CString& record) {
  BYTE number = 0;
  if (!kParam.GetOrnamentTemplate(record, &number)) return CString();
  CTrillDlg dlg(VariationNumberText(number));
  if (dlg.DoModal() != IDOK) return CString();
  return kParam.SetOrnamentTemplate(record, dlg.m_speed);
}

// Glissando (18), tremolo between two notes (20 .. 22) and tremolo on one note (25 .. 27): whether
// the template plays.
CString RunSwitchSetup(BYTE kind, const CString& record, const std::string& root) {
  // Tremolo on one note lives in the ornament part of the record, glissando and two-note tremolo
  // in the span part. This flag must select the same part for reading and writing.
  const bool onNote = kind >= 25, gliss = kind == 18;
  BYTE number = 0, mode = 0;
  LONG humanize = 0;
  if (!(onNote ? kParam.GetOrnamentTemplate(record, &number) : kParam.GetSpanTemplate(record, &number)))
    return CString();
  CGlissandoDlg glissando;
  CTremoloDlg between;
  CTremoloTemplateDlg single;
  CTemplateSwitchDlg& dlg = gliss ? static_cast<CTemplateSwitchDlg&>(glissando)
                            : onNote ? static_cast<CTemplateSwitchDlg&>(single)
                                     : static_cast<CTemplateSwitchDlg&>(between);
  dlg.m_root = root;
  // The stored number is turned into a template file name for the dialog; the tremolo branches
  // turn the name back into a number afterwards.
  dlg.m_file = CString(gliss ? "Gls" : "Trml") + VariationNumberText(number) + ".MID";
  if (onNote) dlg.m_flag = kParam.GetOrnamentHumanize(record, &humanize) ? humanize : 0;
  else dlg.m_flag = kParam.GetSpanMode(record, &mode) ? mode : 0;
  if (dlg.DoModal() != IDOK) return CString();
  if (onNote)
    return kParam.SetOrnamentTemplate(kParam.SetOrnamentHumanize(record, dlg.m_flag), TemplateNumberOf(dlg.m_file, "01"));
  const CString r = kParam.SetSpanMode(record, dlg.m_flag);
  // A glissando keeps the number it was read with; for it the dialog changes nothing but the mode.
  return kParam.SetSpanTemplate(r, gliss ? number : TemplateNumberOf(dlg.m_file, "03"));
}

// The timing rows of a technique record's section into a dialog and back, tick values in clocks.
struct Timing {
  // Values as read from the record, still in ticks; SeedTiming converts them to clocks. They start
  // at zero because ReadTiming does not check whether a getter succeeded.
  LONG reset = 0, start = 0, advance = 0;
  BYTE resetOn = 0, startOn = 0, advanceOn = 0;
};

Timing ReadTiming(const CString& r, bool link) {
  Timing t;
  if (link) {
    kParam.GetLinkResetDelay(r, &t.reset);
    kParam.GetLinkStartDelay(r, &t.start);
    kParam.GetLinkEndAdvance(r, &t.advance);
    kParam.GetLinkResetDelayOn(r, &t.resetOn);
    kParam.GetLinkStartDelayOn(r, &t.startOn);
    kParam.GetLinkEndAdvanceOn(r, &t.advanceOn);
  } else {
    kParam.GetBendResetDelay(r, &t.reset);
    kParam.GetBendStartDelay(r, &t.start);
    kParam.GetBendEndAdvance(r, &t.advance);
    kParam.GetBendResetDelayOn(r, &t.resetOn);
    kParam.GetBendStartDelayOn(r, &t.startOn);
    kParam.GetBendEndAdvanceOn(r, &t.advanceOn);
  }
  return t;
}

// The division truncates toward zero, also for a negative end advance: with a unit of 10, -25
// ticks becomes -2 clocks.
void SeedTiming(const Timing& t, LONG u, CBendTimingDlg* dlg) {
  dlg->m_resetDelay = t.reset / u;
  dlg->m_startDelay = t.start / u;
  dlg->m_endAdvance = t.advance / u;
  dlg->m_resetOn = t.resetOn;
  dlg->m_startOn = t.startOn;
  dlg->m_advanceOn = t.advanceOn;
}

// The switches, then the delays (in ticks again).
CString WriteTiming(CString r, bool link, const CBendTimingDlg& d, LONG u) {
  // The order must match both setter tables below, since one index picks the value and its setter.
  // At index 3, a reset delay of 2 clocks with a unit of 10 is written as 20 ticks.
  const LONG values[6] = {d.m_resetOn, d.m_startOn, d.m_advanceOn, d.m_resetDelay * u, d.m_startDelay * u,
                          d.m_endAdvance * u};
  using Setter = CString (CArtParam::*)(const CString&, LONG) const;
  static constexpr Setter kLink[6] = {&CArtParam::SetLinkResetDelayOn, &CArtParam::SetLinkStartDelayOn,
                                      &CArtParam::SetLinkEndAdvanceOn, &CArtParam::SetLinkResetDelay,
                                      &CArtParam::SetLinkStartDelay,   &CArtParam::SetLinkEndAdvance};
  static constexpr Setter kBend[6] = {&CArtParam::SetBendResetDelayOn, &CArtParam::SetBendStartDelayOn,
                                      &CArtParam::SetBendEndAdvanceOn, &CArtParam::SetBendResetDelay,
                                      &CArtParam::SetBendStartDelay,   &CArtParam::SetBendEndAdvance};
  // Each pass feeds the record returned by the previous setter into the next, so all six changes
  // add up in one string.
  for (int i = 0; i < 6; ++i) r = (kParam.*(link ? kLink : kBend)[i])(r, values[i]);
  return r;
}

// Links between notes (19, 61, 67 .. 69) in the link section, a single note's chokes (52 .. 57)
// in the bend section.
CString RunBendLinkSetup(BYTE kind, const CString& record, LONG quarter, LONG u) {
  // False for 52 to 57 alone. It picks the section for every read and write below, so the two
  // sections never mix within one edit.
  const bool link = kind < 52 || kind > 57;
  CBendLinkDlg dlg(quarter);
  LONG curve = 0, interval = 0;
  if (link ? kParam.GetLinkCurve(record, &curve) : kParam.GetBendUpCurve(record, &curve)) dlg.m_curve = curve;
  SeedTiming(ReadTiming(record, link), u, &dlg);
  if (link ? kParam.GetLinkInterval(record, &interval) : kParam.GetBendInterval(record, &interval))
    dlg.m_interval = interval / u;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = WriteTiming(record, link, dlg, u);
  r = link ? kParam.SetLinkCurve(r, dlg.m_curve) : kParam.SetBendUpCurve(r, dlg.m_curve);
  return link ? kParam.SetLinkInterval(r, dlg.m_interval * u) : kParam.SetBendInterval(r, dlg.m_interval * u);
}

// Reuses the link section with other meanings: the curve slot holds the note order and the
// interval slot the speed. The speed is no time value, so it is not scaled by the clock unit.
CString RunConnectedTrillSetup(const CString& record, LONG quarter, LONG u) {
  CConnectedTrillDlg dlg(quarter);
  LONG order = 0, speed = 0;
  if (kParam.GetLinkCurve(record, &order)) dlg.m_order = order;
  SeedTiming(ReadTiming(record, true), u, &dlg);
  if (kParam.GetLinkInterval(record, &speed)) dlg.m_speed = speed;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = WriteTiming(record, true, dlg, u);
  r = kParam.SetLinkCurve(r, dlg.m_order);
  return kParam.SetLinkInterval(r, dlg.m_speed);
}

// This dialog has no start delay and is not a CBendTimingDlg, so the two rows it does have are
// copied by hand. The start delay in the record stays as it was.
CString RunHammerOnSetup(const CString& record, LONG quarter, LONG u) {
  CHammerOnDlg dlg(quarter);
  const Timing t = ReadTiming(record, true);
  dlg.m_resetDelay = t.reset / u;
  dlg.m_endAdvance = t.advance / u;
  dlg.m_resetOn = t.resetOn;
  dlg.m_advanceOn = t.advanceOn;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = kParam.SetLinkResetDelayOn(record, dlg.m_resetOn);
  r = kParam.SetLinkEndAdvanceOn(r, dlg.m_advanceOn);
  r = kParam.SetLinkResetDelay(r, dlg.m_resetDelay * u);
  return kParam.SetLinkEndAdvance(r, dlg.m_endAdvance * u);
}

// The single-note guitar trill (58) and the two vibratos (59, 71), bend section.
CString RunGuitarBendSetup(BYTE kind, const CString& record, LONG quarter, LONG u) {
  CGuitarTrillDlg trill(quarter);
  CGuitarVibratoDlg vibrato(quarter);
  CChokeVibratoDlg choke(quarter);
  CBendTimingDlg& dlg = kind == 58 ? static_cast<CBendTimingDlg&>(trill)
                        : kind == 59 ? static_cast<CBendTimingDlg&>(vibrato)
                                     : static_cast<CBendTimingDlg&>(choke);
  // Null for the trill, which has no up curve or interval. The downcast holds because the other
  // two choices are both CBendVibratoDlg.
  auto* shape = kind == 58 ? nullptr : static_cast<CBendVibratoDlg*>(&dlg);
  int& depth = shape ? shape->m_depth : trill.m_depth;
  // The down curve slot carries the first movement when the kind is the trill. These references
  // let one sequence of reads and writes serve all three dialogs.
  int& down = shape ? shape->m_downCurve : trill.m_movement;
  int& speed = shape ? shape->m_speed : trill.m_speed;
  // One variable serves all the reads below; it is copied on only after a getter reports success,
  // so a leftover from an earlier read is not taken over.
  LONG value = 0;
  if (kParam.GetBendDepth(record, &value)) depth = value;
  SeedTiming(ReadTiming(record, false), u, &dlg);
  if (kParam.GetBendDownCurve(record, &value)) down = value;
  if (kParam.GetBendSpeed(record, &value)) speed = value;
  if (shape) {
    if (kParam.GetBendUpCurve(record, &value)) shape->m_upCurve = value;
    if (kParam.GetBendInterval(record, &value)) shape->m_interval = value / u;
  }
  if (dlg.DoModal() != IDOK) return CString();
  CString r = WriteTiming(record, false, dlg, u);
  r = kParam.SetBendDownCurve(r, down);
  r = kParam.SetBendDepth(r, depth);
  r = kParam.SetBendSpeed(r, speed);
  // A trill ends here, leaving the up curve and interval in its record untouched.
  if (!shape) return r;
  r = kParam.SetBendUpCurve(r, shape->m_upCurve);
  return kParam.SetBendInterval(r, shape->m_interval * u);
}

CString RunTempoChangeSetup(const CString& record, LONG quarter, LONG u, CScoreDoc* doc) {
  CTempoChangeDlg dlg(quarter, doc);
  LONG value = 0;
  BYTE type = 0;
  if (kParam.GetTempoCurve(record, &value)) dlg.m_curve = value;
  // Start and end time go to the dialog unscaled, unlike the data interval. The start time is not
  // among the values written back, so the record keeps the one it had.
  if (kParam.GetTempoStartTime(record, &value)) dlg.m_startTime = value;
  if (kParam.GetTempoEndTime(record, &value)) dlg.m_endTime = value;
  dlg.m_type = kParam.GetTempoType(record, &type) ? type : 0;
  if (kParam.GetTempoInterval(record, &value)) dlg.m_interval = value / u;
  if (kParam.GetTempoStart(record, &value)) dlg.m_initialTempo = value;
  if (kParam.GetTempoEnd(record, &value)) dlg.m_finalTempo = value;
  if (dlg.DoModal() != IDOK) return CString();
  CString r = kParam.SetTempoType(record, dlg.m_type);
  r = kParam.SetTempoCurve(r, dlg.m_curve);
  r = kParam.SetTempoEndTime(r, dlg.m_endTime);
  r = kParam.SetTempoStart(r, dlg.m_initialTempo);
  r = kParam.SetTempoEnd(r, dlg.m_finalTempo);
  return kParam.SetTempoInterval(r, dlg.m_interval * u);
}

}  // namespace

// An empty result tells the caller to leave the stored record alone. The kind ranges tested below
// do not overlap, so the order of the tests does not affect the choice.
CString RunSetupDialog(BYTE kind, CScoreItem* item, const CString& record, const SetupContext& context) {
  if (!item) return CString();
  // At least 1 on either path, which makes the divisions in the helpers valid.
  const LONG u = context.clockUnit > 0 ? context.clockUnit : ClockUnit(context.doc);
  // A quarter note in clocks, used as the upper limit of delays and intervals: 480 ticks with a
  // unit of 10 give 48. The floor of 1 covers a unit longer than a quarter.
  const LONG quarter = std::max<LONG>(context.ticksPerQuarter / u, 1);
  if (kind >= 1 && kind <= 5) return RunHairpinSetup(record, quarter, u);
  if (kind >= 6 && kind <= 17) {
    BYTE value = 0;
    // A plain dynamic level has one value and keeps it in the slot that a hairpin uses for its
    // starting level.
    if (!kParam.GetDynStart(record, &value)) return CString();
    CDynamicsDlg dlg;
    dlg.m_expression = value;
    if (dlg.DoModal() != IDOK) return CString();
    return kParam.SetDynStart(record, dlg.m_expression);
  }
  if (kind == 18 || (kind >= 20 && kind <= 22) || (kind >= 25 && kind <= 27))
    return RunSwitchSetup(kind, record, context.templateRoot);
  if (kind == 23 || kind == 24) return RunArpeggioSetup(item, record, u, context.group);
  if (kind >= 28 && kind <= 32) return RunRateSetup(kind, record);
  if (kind >= 33 && kind <= 43) return RunAccentSetup(kind, item, record);
  if (kind >= 44 && kind <= 49) return RunOrnamentSetup(kind, record, context);
  if (kind == 50) return RunTrillSetup(record);
  if (kind == 51) return RunTempoChangeSetup(record, quarter, u, context.doc);
  if (kind == 19 || kind == 61 || (kind >= 52 && kind <= 57) || (kind >= 67 && kind <= 69))
    return RunBendLinkSetup(kind, record, quarter, u);
  if (kind == 58 || kind == 59 || kind == 71) return RunGuitarBendSetup(kind, record, quarter, u);
  if (kind == 60) return RunConnectedTrillSetup(record, quarter, u);
  if (kind == 62 || kind == 63 || kind == 70) return RunHammerOnSetup(record, quarter, u);
  // Reached by kinds without a dialog, such as 0, 64 to 66 and those above 71.
  return CString();
}

}  // namespace zep::score
