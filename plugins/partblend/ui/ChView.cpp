#include <algorithm>

#include "platform/afx/ui/Gdi.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixDialogs.h"
#include "plugins/partblend/ui/MixPane.h"

using namespace mixlayout;
namespace mc = mixcontrols;

BEGIN_MESSAGE_MAP(CPartBlendChView, CRollView)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_MESSAGE(partblend::kMsgRefresh, &CPartBlendChView::OnRefresh)
  ON_MESSAGE(partblend::kMsgPortsChanged, &CPartBlendChView::OnPortsChanged)
  ON_MESSAGE(partblend::kMsgTrackChanged, &CPartBlendChView::OnTrackChanged)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kBack = RGB(44, 46, 54), kPanel = RGB(60, 63, 74), kText = RGB(225, 225, 230),
                   kDim = RGB(130, 132, 140), kSelectedPanel = RGB(80, 84, 100);
constexpr int kKnobPictures = 31;
constexpr UINT_PTR kMeterTimer = 1;

// A knob's value below it (the knob draws itself).
void DrawKnobLabel(CDC& dc, CPoint centre, LPCSTR label) {
  CRect text(centre.x - 26, centre.y + kKnobRadius, centre.x + 26, centre.y + kKnobRadius + 11);
  dc.SetTextColor(kDim);
  dc.DrawText(label, &text, DT_CENTER | DT_SINGLELINE);
}

}  // namespace

BOOL CPartBlendChView::Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, UINT id) {
  m_document = document;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL, rect, parent, id)) return FALSE;
  if (m_document) m_document->SetViewWindow(0, m_hWnd);
  int operation = 0;
  if (m_document) m_document->GetKnobOperation(&operation);
  for (int c = 0; c < 16; ++c) {
    const int left = c * kStripWidth + kStripButtonInset, right = (c + 1) * kStripWidth - kStripButtonInset;
    if (!m_mutes[c].Create(left, kMuteTop, right, kMuteTop + kButtonHeight, this, static_cast<UINT>(mc::kMute + c),
                           CBtnCtl::kToggle, 8010, 8009, 0, 27078) ||
        !m_solos[c].Create(left, kSoloTop, right, kSoloTop + kButtonHeight, this, static_cast<UINT>(mc::kSolo + c),
                           CBtnCtl::kToggle, 8012, 8011, 0, 27081))
      return FALSE;
    m_mutes[c].SetCaption("MUTE");
    m_solos[c].SetCaption("SOLO");
    for (int k = 0; k < kKnobs; ++k) {
      // The five assignable knobs' pictures, then the pan knob's.
      static constexpr UINT kStrips[2][5] = {{6004, 8035, 8040, 8043, 6003}, {6005, 8038, 8036, 8037, 8039}};
      const UINT* strips = kStrips[k < 5 ? 0 : 1];
      const int x = c * kStripWidth + kKnobLeft, y = kKnobTop + k * kKnobStep;
      if (!m_knobs[k][c].Create(x, y, x + kKnobWidth, y + kKnobHeight, this,
                                static_cast<UINT>(ControlId(Part::Knob, c, k)), kKnobCentre, kKnobPictures, strips[0],
                                strips[1], strips[2], strips[3], strips[4]))
        return FALSE;
      m_knobs[k][c].SetOperation(operation);
    }
    CRect program(kProgramRect);
    program.OffsetRect(c * kStripWidth, 0);
    if (!m_programs[c].Create(this, program, c, static_cast<UINT>(mc::kProgram + c), nullptr)) return FALSE;
    const int meter = c * kStripWidth + kMeterLeft;
    if (!m_meterWnds[c].Create(meter, kMeterTop, meter + kMeterWidth, kMeterTop + kMeterHeight, this, 0,
                               mc::kMeterLevels, mc::kMeterLevels, mc::kMeterPixelsPerLevel, mc::kMeterDecay))
      return FALSE;
    m_meterWnds[c].SetPictures(8019, 8018);
    const int fader = c * kStripWidth + kFaderLeft;
    if (!m_faders[c].Create(fader, kFaderWindowTop, fader + kFaderWidth, kFaderWindowTop + kFaderHeight + kThumbHeight,
                            this, static_cast<UINT>(mc::kVolume + c), 8013, 8033, 8014, 6006))
      return FALSE;
  }
  ReadValues();
  std::vector<int> rows, columns;
  mc::BuildChannelTables(&rows, &columns);
  SetNavigationTables(std::move(rows), std::move(columns));
  SetTimer(kMeterTimer, mc::kMeterTickMs, nullptr);
  return TRUE;
}

void CPartBlendChView::OnDestroy() {
  KillTimer(kMeterTimer);
  CWnd::OnDestroy();
}

void CPartBlendChView::ReadValues() {
  if (!m_document) return;
  for (int c = 0; c < 16; ++c) {
    if (FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
    ShowStripValues(c);
  }
}

// Only the strips whose bits are set are read again.
LRESULT CPartBlendChView::OnRefresh(WPARAM changed, LPARAM) {
  if (!m_document) return 0;
  for (int c = 0; c < 16; ++c) {
    if (!((changed >> c) & 1)) continue;
    if (FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
    ShowStripValues(c);
    CRect strip(c * kStripWidth - m_scroll.position, 0, (c + 1) * kStripWidth - m_scroll.position, 440);
    InvalidateRect(&strip, FALSE);
  }
  return 0;
}

// A changed port list reaches the page's selector through the channel pane.
LRESULT CPartBlendChView::OnPortsChanged(WPARAM, LPARAM) {
  if (CWnd* page = GetParent() ? GetParent()->GetParent() : nullptr) page->PostMessage(partblend::kMsgPortsChanged, 0, 0);
  return OnRefresh(0xFFFF, 0);
}

// Mute and solo read again from the song's tracks: the strips they changed, and the master
// section when its buttons changed.
LRESULT CPartBlendChView::OnTrackChanged(WPARAM, LPARAM) {
  short changed = 0, master = 0;
  if (!m_document) return 0;
  m_document->ReadMuteSoloFromTracks(&changed, &master);
  OnRefresh(static_cast<WORD>(changed), 0);
  if (master)
    if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0, 0);
  return 0;
}

// A note of a channel that sounds lifts its meter (never lowers it); between notes it falls.
void CPartBlendChView::OnTimer(UINT_PTR id) {
  if (id != kMeterTimer || !m_document) return;
  int slot = 0;
  m_document->GetCurrentPort(&slot);
  for (int c = 0; c < 16; ++c) {
    MIXSTRIP s{};
    m_document->GetChannelStrip(c, &s);
    int level = m_meters[c] > 0 ? m_meters[c] - mc::kMeterDecay : m_meters[c];
    if (s.audible && s.noteLevel) {
      const int note = mc::MeterLevel(s.noteLevel);
      if (note > level) level = note;
    }
    if (s.noteLevel) m_document->ClearNoteLevel(slot, c);
    m_meters[c] = level;
    m_meterWnds[c].SetLevel(level, FALSE);
  }
}

void CPartBlendChView::Send(int channel, int number, int value) {
  if (!m_document) return;
  m_document->SetParameter(0, MixWord(channel, number, std::clamp(value, 0, 127)));
  ReadValues();
  Invalidate(FALSE);
  // The control the value belongs to, on the status line.
  int id = 0;
  if (number >= MIXPRM_KNOB1 && number <= MIXPRM_KNOB5)
    id = ControlId(Part::Knob, channel, number - MIXPRM_KNOB1);
  else if (number == MIXPRM_PAN)
    id = ControlId(Part::Knob, channel, 5);
  else if (number == MIXPRM_MUTE || number == MIXPRM_SOLO || number == MIXPRM_VOLUME)
    id = ControlId(number == MIXPRM_MUTE ? Part::Mute : number == MIXPRM_SOLO ? Part::Solo : Part::Fader, channel, 0);
  if (id) ShowStatus(id);
}

CString CPartBlendChView::StatusText(int id) const {
  int channel = 0, knob = 0;
  const Part part = PartOf(id, &channel, &knob);
  const MIXSTRIP& s = m_strips[channel];
  CString text;
  switch (part) {
    case Part::Fader: text = mc::StatusLine(partblend::kStrStatusVolume, "Volume", s.volume); break;
    case Part::Knob:
      if (knob == 5) {
        text = mc::StatusName(partblend::kStrStatusPan, "Pan");
        CString value;
        if (s.pan == 64) value = " : C";
        else value.Format(s.pan > 64 ? " : R%d" : " : L%d", s.pan > 64 ? s.pan - 64 : 64 - s.pan);
        text += value;
      } else {
        const UINT name = knob < 4 ? partblend::kStrStatusCtrl1 + static_cast<UINT>(knob) : partblend::kStrStatusCtrl5;
        CString fallback;
        fallback.Format("Ctrl%d", knob + 1);
        text = mc::StatusLine(name, fallback, s.knob[knob]);
      }
      break;
    case Part::Mute: text = mc::StatusOnOff(partblend::kStrStatusMute, "MUTE", s.mute); break;
    case Part::Solo: text = mc::StatusOnOff(partblend::kStrStatusSolo, "SOLO", s.solo); break;
    case Part::Program:
      text.Format("%s : [%d][%d][%d]", static_cast<LPCTSTR>(mc::StatusName(partblend::kStrStatusVoice, "Voice")),
                  s.bankMsb, s.bankLsb, s.program + 1);
      break;
    default: break;
  }
  return text;
}

int CPartBlendChView::ControlId(Part part, int channel, int knob) {
  switch (part) {
    case Part::Knob: return knob < 5 ? mc::kCtrl1 + 16 * knob + channel : mc::kPan + channel;
    case Part::Mute: return mc::kMute + channel;
    case Part::Solo: return mc::kSolo + channel;
    case Part::Fader: return mc::kVolume + channel;
    case Part::Program: return mc::kProgram + channel;
    default: return 0;
  }
}

CPartBlendChView::Part CPartBlendChView::PartOf(int id, int* channel, int* knob) {
  *knob = 0;
  *channel = 0;
  for (int g = 0; g < 10; ++g) {
    const int base = mc::kGroupBases[g];
    if (id < base || id >= base + 16) continue;
    *channel = id - base;
    if (g < 5) *knob = g;
    if (base == mc::kPan) *knob = 5;
    return g < 5 || base == mc::kPan ? Part::Knob : base == mc::kMute ? Part::Mute : base == mc::kSolo ? Part::Solo
           : base == mc::kVolume ? Part::Fader : Part::Program;
  }
  return Part::None;
}

void CPartBlendChView::MakeCurrent(int id) {
  int channel = 0, knob = 0;
  if (PartOf(id, &channel, &knob) == Part::None) return;
  m_current = id;
  // The selected strip's fader shows it too.
  if (m_selected != channel) {
    for (const auto& [strip, on] : {std::pair<int, BOOL>{m_selected, FALSE}, {channel, TRUE}}) {
      if (strip < 0 || strip >= 16) continue;
      m_faders[strip].SetSelected(on);
      for (auto& row : m_knobs) row[strip].SetSelected(on);
    }
  }
  m_selected = channel;
  ShowStatus(id);
  ScrollIntoViewHorz(Control(id));
  Invalidate(FALSE);
}

void CPartBlendChView::ScrollIntoViewHorz(CWnd*) {
  if (m_selected < 0 || !m_scroll.enabled) return;
  CRect client;
  GetClientRect(&client);
  const int left = m_selected * kStripWidth - m_scroll.position, right = left + kStripWidth;
  if (right > client.right)
    ScrollTo(std::min(m_scroll.maximum, m_scroll.position + right - client.right));
  else if (left < client.left)
    ScrollTo(std::max(0, m_scroll.position + left - client.left));
}

// Coming to the pane with nothing current there, its first fader is.
void CPartBlendChView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  if (!m_current) MakeCurrent(mc::kVolume);
  // The keys go to the current control's window.
  if (CBaseCtl* control = Control(m_current)) control->SetFocus();
}

CBaseCtl* CPartBlendChView::Control(int id) {
  int channel = 0, knob = 0;
  switch (PartOf(id, &channel, &knob)) {
    case Part::Mute: return &m_mutes[channel];
    case Part::Solo: return &m_solos[channel];
    case Part::Fader: return &m_faders[channel];
    case Part::Knob: return &m_knobs[knob][channel];
    case Part::Program: return &m_programs[channel];
    default: return nullptr;
  }
}

void CPartBlendChView::ShowStripValues(int channel) {
  if (channel < 0 || channel >= 16 || !m_mutes[channel].GetSafeHwnd()) return;
  const MIXSTRIP& s = m_strips[channel];
  if (m_mutes[channel].GetValue() != s.mute) m_mutes[channel].SetValue(s.mute);
  if (m_solos[channel].GetValue() != s.solo) m_solos[channel].SetValue(s.solo);
  if (m_faders[channel].GetValue() != s.volume) m_faders[channel].SetValue(s.volume);
  for (int k = 0; k < kKnobs; ++k) {
    const int value = k < 5 ? s.knob[k] : s.pan;
    if (m_knobs[k][channel].GetValue() != value) m_knobs[k][channel].SetValue(value);
  }
  if (m_programs[channel].GetProgram() != s.program) m_programs[channel].SetProgram(s.program);
  m_programs[channel].SetBank(s.bankMsb, s.bankLsb);
}

void CPartBlendChView::PlaceControls() {
  if (!m_mutes[0].GetSafeHwnd()) return;
  const int width = kStripWidth - 2 * kStripButtonInset;
  for (int c = 0; c < 16; ++c) {
    const int left = c * kStripWidth + kStripButtonInset - m_scroll.position;
    m_mutes[c].MoveWindow(left, kMuteTop - m_vscroll.position, width, kButtonHeight, TRUE);
    m_solos[c].MoveWindow(left, kSoloTop - m_vscroll.position, width, kButtonHeight, TRUE);
    m_faders[c].MoveWindow(c * kStripWidth + kFaderLeft - m_scroll.position, kFaderWindowTop - m_vscroll.position,
                           kFaderWidth, kFaderHeight + kThumbHeight, TRUE);
    m_programs[c].MoveWindow(c * kStripWidth + kProgramRect.left - m_scroll.position,
                             kProgramRect.top - m_vscroll.position, kProgramRect.right - kProgramRect.left,
                             kProgramRect.bottom - kProgramRect.top, TRUE);
    m_meterWnds[c].MoveWindow(c * kStripWidth + kMeterLeft - m_scroll.position, kMeterTop - m_vscroll.position,
                              kMeterWidth, kMeterHeight, TRUE);
    for (int k = 0; k < kKnobs; ++k)
      m_knobs[k][c].MoveWindow(c * kStripWidth + kKnobLeft - m_scroll.position,
                               kKnobTop + k * kKnobStep - m_vscroll.position, kKnobWidth, kKnobHeight, TRUE);
  }
}

BOOL CPartBlendChView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  CBaseCtl* control = n ? Control(static_cast<int>(n->idFrom)) : nullptr;
  if (!control) return CWnd::OnNotify(wParam, lParam, result);
  *result = 0;
  const int id = static_cast<int>(n->idFrom);
  int channel = 0, knob = 0;
  const Part part = PartOf(id, &channel, &knob);
  if (n->code == static_cast<UINT>(NM_DBLCLK) && part == Part::Program) {
    EditVoice(channel);
  } else if (n->code == static_cast<UINT>(NM_SETFOCUS)) {
    // A knob turns as the setting says now.
    if (part == Part::Knob && m_document) {
      int operation = 0;
      m_document->GetKnobOperation(&operation);
      m_knobs[knob][channel].SetOperation(operation);
    }
    // The old current control loses its mark, the new one shows it.
    if (CBaseCtl* old = Control(m_current)) old->Invalidate(FALSE);
    MakeCurrent(id);
    control->Invalidate(FALSE);
  } else if (n->code == static_cast<UINT>(NM_CLICK)) {
    if (part == Part::Fader) Send(channel, MIXPRM_VOLUME, control->GetValue());
    else if (part == Part::Knob) Send(channel, knob < 5 ? MIXPRM_KNOB1 + knob : MIXPRM_PAN, control->GetValue());
    else if (part == Part::Mute || part == Part::Solo) SendButton(part, channel, control->GetValue());
  }
  return TRUE;
}

void CPartBlendChView::SendButton(Part part, int channel, int value) {
  // Mute and solo are the tracks': a channel without a MIDI track on the port stays off.
  short muteMask = 0, soloMask = 0;
  if (m_document) m_document->GetChannelsInUse(&muteMask, &soloMask, 0);
  const WORD mask = static_cast<WORD>(part == Part::Mute ? muteMask : soloMask);
  if (!((mask >> channel) & 1)) {
    // The button shows the document's value again.
    ShowStripValues(channel);
    Invalidate(FALSE);
    return;
  }
  Send(channel, part == Part::Mute ? MIXPRM_MUTE : MIXPRM_SOLO, value);
}

void CPartBlendChView::EditVoice(int channel) {
  if (!m_document) return;
  CPackedVoiceDlg dialog(m_document, channel, this);
  MIXSTRIP s{};
  m_document->GetChannelStrip(channel, &s);
  const int oldMsb = s.bankMsb, oldLsb = s.bankLsb, oldProgram = s.program;
  dialog.m_msb = s.bankMsb;
  dialog.m_lsb = s.bankLsb;
  dialog.m_program = s.program + 1;
  dialog.m_device = s.voiceDeviceEntry;
  int msb = oldMsb, lsb = oldLsb, program = oldProgram;
  if (dialog.DoModal() == IDOK) {
    m_document->GetChannelStrip(channel, &s);
    s.bankMsb = static_cast<BYTE>(dialog.m_msb);
    s.bankLsb = static_cast<BYTE>(dialog.m_lsb);
    s.program = static_cast<BYTE>(dialog.m_program - 1);
    s.voiceDeviceEntry = dialog.m_device;
    m_document->SetChannelStrip(0, channel, &s);
    msb = dialog.m_msb;
    lsb = dialog.m_lsb;
    program = dialog.m_program - 1;
  }
  // Cancelled, the old voice goes out again: one auditioned in the dialog is undone.
  m_document->SetParameter(0, MixWord(channel, MIXPRM_BANK_MSB, msb));
  m_document->SetParameter(0, MixWord(channel, MIXPRM_BANK_LSB, lsb));
  m_document->SetParameter(0, MixWord(channel, MIXPRM_PROGRAM, program));
  if (FAILED(m_document->GetChannelStrip(channel, &m_strips[channel]))) m_strips[channel] = MIXSTRIP{};
  ShowStripValues(channel);
  Invalidate(FALSE);
  // The voice on the status line, as when the display gets the keyboard.
  ShowStatus(mc::kProgram + channel);
}

void CPartBlendChView::DrawStrip(CDC& dc, int channel, int left) {
  const MIXSTRIP& s = m_strips[channel];
  dc.FillSolidRect(left + 1, 0, kStripWidth - 2, 440, channel == m_selected ? kSelectedPanel : kPanel);
  CString text;
  text.Format("%d", channel + 1);
  CRect r(left, 2, left + kStripWidth, 16);
  dc.SetTextColor(kText);
  dc.DrawText(text, &r, DT_CENTER | DT_SINGLELINE);
  for (int k = 0; k < kKnobs; ++k) {
    const int value = k < 5 ? s.knob[k] : s.pan;
    CString label;
    if (k < 5) label.Format("%d", value);
    else if (value == 64) label = "C";
    else label.Format(value < 64 ? "L%d" : "R%d", value < 64 ? 64 - value : value - 64);
    DrawKnobLabel(dc, CPoint(left + kStripWidth / 2, kKnobTop + kKnobRadius + k * kKnobStep), label);
  }
  // The knobs, MUTE, SOLO, the fader and the meter draw themselves (the meter shows the level
  // kept here).
  m_meterWnds[channel].SetLevel(m_meters[channel], FALSE);
  text.Format("%d", s.volume);
  r = CRect(left, kFaderTop + kFaderHeight + 8, left + kStripWidth, kFaderTop + kFaderHeight + 22);
  dc.SetTextColor(kText);
  dc.DrawText(text, &r, DT_CENTER | DT_SINGLELINE);
}

void CPartBlendChView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBack);
  dc.SetBkMode(TRANSPARENT);
  dc.SetViewportOrg(0, -m_vscroll.position);
  for (int c = 0; c < 16; ++c) DrawStrip(dc, c, c * kStripWidth - m_scroll.position);
}

void CPartBlendChView::UpdateScrollRanges(int cx, int cy) {
  CRollView::UpdateScrollRanges(cx, cy);
  const int before = m_scroll.position;
  mc::UpdateScrollAxis(&m_scroll, 16 * kStripWidth + 1, cx + 1);
  SCROLLINFO info = ScrollInfo(m_scroll, cx);
  SetScrollInfo(SB_HORZ, &info, TRUE);
  // The bar shows only while there is something to scroll (it does not change the width).
  ShowScrollBar(SB_HORZ, m_scroll.enabled ? TRUE : FALSE);
  if (m_scroll.position != before) Invalidate(FALSE);
}
