/*
 * Builds sixteen mixer strips of child controls, fills them from the document and sends the user's
 * changes back to it. GetChannelStrip fills m_strips, and ShowStripValues copies a strip to its
 * controls without making them notify. A user's change arrives as WM_NOTIFY in OnNotify, goes
 * through Send to the document and is then read back from it. Control ids carry part, channel and
 * knob number, so ControlId and PartOf must stay exact inverses. RectsOf works in canvas pixels;
 * code that places or repaints a window takes the scroll position off.
 */
#include <algorithm>

#include "platform/afx/ui/Gdi.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixDialogs.h"
#include "plugins/partblend/ui/MixPane.h"

using namespace mixlayout;
namespace mc = mixcontrols;

BEGIN_MESSAGE_MAP(CPartBlendChView, CRollView)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_MESSAGE(partblend::kMsgRefresh, &CPartBlendChView::OnRefresh)
  ON_MESSAGE(partblend::kMsgPortsChanged, &CPartBlendChView::OnPortsChanged)
  ON_MESSAGE(partblend::kMsgTrackChanged, &CPartBlendChView::OnTrackChanged)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kNumber = RGB(203, 203, 203), kSelectedNumber = RGB(0, 0, 0);
constexpr int kKnobPictures = 31;
constexpr UINT_PTR kMeterTimer = 1;

// Where channel c's control windows lie on the canvas.
struct StripRects {
  CRect mute, solo, fader, meter, program, knobs[kKnobs];
};
// Gives canvas positions, before scrolling. Create and PlaceControls both use it, so a layout
// change made here reaches the first placement and later moves alike.
StripRects RectsOf(int c) {
  const int x = c * kStripWidth;
  StripRects r;
  r.mute = CRect(x + kButtonLeft, kMuteTop, x + kButtonLeft + kButtonWidth, kMuteTop + kButtonHeight);
  r.solo = CRect(x + kButtonLeft, kSoloTop, x + kButtonLeft + kButtonWidth, kSoloTop + kButtonHeight);
  r.fader = CRect(x + kFaderLeft, kFaderTop, x + kFaderLeft + kFaderWidth, kFaderTop + kFaderHeight);
  r.meter = CRect(x + kMeterLeft, kMeterTop, x + kMeterLeft + kMeterWidth, kMeterTop + kMeterHeight);
  // The layout holds this rectangle for the first strip only; the others are the same one shifted
  // right.
  r.program = kProgramRect;
  r.program.OffsetRect(x, 0);
  for (int k = 0; k < kKnobs; ++k) {
    const POINT at = KnobOrigin(k);
    r.knobs[k] = CRect(x + at.x, at.y, x + at.x + kKnobWidth, at.y + kKnobHeight);
  }
  return r;
}

}  // namespace

// Returns FALSE as soon as one window can't be created. A null document is accepted: the controls
// are made but stay at their starting values.
BOOL CPartBlendChView::Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, UINT id) {
  m_document = document;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL, rect, parent, id)) return FALSE;
  if (m_document) m_document->SetViewWindow(0, m_hWnd);
  CreateTextFont();
  m_stripPicture.LoadBitmap(kStripBitmap);
  m_selectedStripPicture.LoadBitmap(kSelectedStripBitmap);
  int operation = 0;
  if (m_document) m_document->GetKnobOperation(&operation);
  for (int c = 0; c < 16; ++c) {
    const StripRects r = RectsOf(c);
    // The 0 is the disabled picture: without one, CBtnCtl::Shown keeps the on or normal picture
    // for a disabled button.
    if (!m_mutes[c].Create(r.mute.left, r.mute.top, r.mute.right, r.mute.bottom, this,
                           static_cast<UINT>(mc::kMute + c), CBtnCtl::kToggle, 8010, 8009, 0, 27078) ||
        !m_solos[c].Create(r.solo.left, r.solo.top, r.solo.right, r.solo.bottom, this,
                           static_cast<UINT>(mc::kSolo + c), CBtnCtl::kToggle, 8012, 8011, 0, 27081))
      return FALSE;
    for (int k = 0; k < kKnobs; ++k) {
      // The five assignable knobs' pictures, then the pan knob's.
      static constexpr UINT kStrips[2][5] = {{6004, 8035, 8040, 8043, 6003}, {6005, 8038, 8036, 8037, 8039}};
      // Knobs 0 to 4 are the assignable ones and 5 is pan. ControlId, PartOf and ShowStripValues
      // rely on the same numbering.
      const UINT* strips = kStrips[k < 5 ? 0 : 1];
      const CRect& at = r.knobs[k];
      if (!m_knobs[k][c].Create(at.left, at.top, at.right, at.bottom, this,
                                static_cast<UINT>(ControlId(Part::Knob, c, k)), kKnobCentre, kKnobPictures, strips[0],
                                strips[1], strips[2], strips[3], strips[4]))
        return FALSE;
      // The operation picks how the mouse turns the knob: 0 reads the angle around its centre,
      // other values add up the pixels dragged.
      m_knobs[k][c].SetOperation(operation);
    }
    // The display keeps the pointer to m_font, so the font object must live as long as these
    // windows.
    if (!m_programs[c].Create(this, r.program, c, static_cast<UINT>(mc::kProgram + c), &m_font)) return FALSE;
    // The meter is no CBaseCtl and sends no notifications, so it gets no id from the groups PartOf
    // knows.
    if (!m_meterWnds[c].Create(r.meter.left, r.meter.top, r.meter.right, r.meter.bottom, this, 0, mc::kMeterLevels,
                               mc::kMeterLevels, mc::kMeterPixelsPerLevel, mc::kMeterDecay))
      return FALSE;
    m_meterWnds[c].SetPictures(8019, 8018);
    if (!m_faders[c].Create(r.fader.left, r.fader.top, r.fader.right, r.fader.bottom, this,
                            static_cast<UINT>(mc::kVolume + c), 8013, 8033, 8014, 6006))
      return FALSE;
  }
  // Comes after the loop because ShowStripValues tests only the mute button's window and then
  // touches the strip's other controls too.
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

// A strip that can't be read is shown as zeroes instead of keeping old values. The controls whose
// values change repaint themselves, but the panel is left to the caller to invalidate.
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
    // Bit c stands for strip c: 0x0005 reads strips 0 and 2. With 0 nothing is read, so the
    // broadcast from OnTrackChanged costs nothing here.
    if (!((changed >> c) & 1)) continue;
    if (FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
    ShowStripValues(c);
    // Canvas to client coordinates: both scroll positions come off, as in PlaceControls.
    CRect strip(c * kStripWidth - m_scroll.position, -m_vscroll.position, (c + 1) * kStripWidth - m_scroll.position,
                kCanvasHeight - m_vscroll.position);
    InvalidateRect(&strip, FALSE);
  }
  return 0;
}

// A changed port list reaches the page's selector through the channel pane.
LRESULT CPartBlendChView::OnPortsChanged(WPARAM, LPARAM) {
  if (CWnd* page = GetParent() ? GetParent()->GetParent() : nullptr) page->PostMessage(partblend::kMsgPortsChanged, 0, 0);
  // Sixteen set bits: the whole pane is read again.
  return OnRefresh(0xFFFF, 0);
}

// Mute and solo read again from the song's tracks: the strips they changed, and the master
// section when its buttons changed.
LRESULT CPartBlendChView::OnTrackChanged(WPARAM, LPARAM) {
  short changed = 0, master = 0;
  if (!m_document) return 0;
  m_document->ReadMuteSoloFromTracks(&changed, &master);
  // The mask is a signed short, so strip 15's bit makes it negative; the WORD cast keeps it from
  // spreading into the higher bits of the WPARAM.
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
    // A local copy: m_strips is left alone, so a tick doesn't change what the controls or the
    // status line show.
    MIXSTRIP s{};
    m_document->GetChannelStrip(c, &s);
    // A level of 1 falls to -1 and stays there, since only levels above 0 decay. SetLevel clamps
    // it, so the meter shows empty.
    int level = m_meters[c] > 0 ? m_meters[c] - mc::kMeterDecay : m_meters[c];
    if (s.audible && s.noteLevel) {
      // A noteLevel of 100 gives 100 * 32 / 127 = 25. A meter at 20 has just fallen to 18 and
      // jumps to 25; one at 30 has fallen to 28 and stays there.
      const int note = mc::MeterLevel(s.noteLevel);
      if (note > level) level = note;
    }
    // Cleared for silent channels too. Otherwise the same note would lift the meter again on the
    // next tick, or an old one would when the channel becomes audible.
    if (s.noteLevel) m_document->ClearNoteLevel(slot, c);
    m_meters[c] = level;
    m_meterWnds[c].SetLevel(level, FALSE);
  }
}

// Sends one parameter, clamped to 0..127, and reads the strips back, so the controls show what the
// document kept and not what was asked for.
void CPartBlendChView::Send(int channel, int number, int value) {
  if (!m_document) return;
  m_document->SetParameter(0, MixWord(channel, number, std::clamp(value, 0, 127)));
  ReadValues();
  Invalidate(FALSE);
  // The control the value belongs to, on the status line.
  int id = 0;
  // Counts on the five knob parameters being consecutive numbers, as OnNotify does when it adds
  // the knob number to MIXPRM_KNOB1.
  if (number >= MIXPRM_KNOB1 && number <= MIXPRM_KNOB5)
    id = ControlId(Part::Knob, channel, number - MIXPRM_KNOB1);
  else if (number == MIXPRM_PAN)
    id = ControlId(Part::Knob, channel, 5);
  else if (number == MIXPRM_MUTE || number == MIXPRM_SOLO || number == MIXPRM_VOLUME)
    id = ControlId(number == MIXPRM_MUTE ? Part::Mute : number == MIXPRM_SOLO ? Part::Solo : Part::Fader, channel, 0);
  // Parameters without a case above leave id at 0 and the status line as it was.
  if (id) ShowStatus(id);
}

// Reads the kept strip, not the control, so m_strips must be up to date first. An id outside the
// groups yields channel 0, a valid index, and then an empty text.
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
        // Pan is told as the distance from 64: 100 reads R36, 0 reads L64 and 127 reads R63.
        if (s.pan == 64) value = " : C";
        else value.Format(s.pan > 64 ? " : R%d" : " : L%d", s.pan > 64 ? s.pan - 64 : 64 - s.pan);
        text += value;
      } else {
        // The first four names follow each other in the string table; the fifth has an id of its
        // own.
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

// Knob 2 of channel 3 is 5352 + 32 + 3 = 5387, and PartOf takes it apart again. Part::None gives
// 0, an id no control has.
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

// Finds the group of sixteen that holds the id: 5387 lies in the third, which starts at 5384, so
// it is channel 3 of knob 2. The groups don't overlap, so the first match is the only one. Both
// results are 0 when nothing matches.
CPartBlendChView::Part CPartBlendChView::PartOf(int id, int* channel, int* knob) {
  *knob = 0;
  *channel = 0;
  for (int g = 0; g < 10; ++g) {
    const int base = mc::kGroupBases[g];
    if (id < base || id >= base + 16) continue;
    *channel = id - base;
    if (g < 5) *knob = g;
    // Pan stands eighth in the table but is knob 5 in m_knobs.
    if (base == mc::kPan) *knob = 5;
    return g < 5 || base == mc::kPan ? Part::Knob : base == mc::kMute ? Part::Mute : base == mc::kSolo ? Part::Solo
           : base == mc::kVolume ? Part::Fader : Part::Program;
  }
  return Part::None;
}

// Marks a control as current without giving it the keyboard. It is reached from the control's own
// focus notification, and from OnSetFocus when nothing is current yet.
void CPartBlendChView::MakeCurrent(int id) {
  int channel = 0, knob = 0;
  if (PartOf(id, &channel, &knob) == Part::None) return;
  m_current = id;
  // The current control's strip is the selected one.
  if (m_selected != channel) {
    // The old strip has to be unmarked first, while m_selected still names it.
    SelectStrip(-1, FALSE, TRUE);
    SelectStrip(channel, TRUE, TRUE);
  }
  ShowStatus(id);
  // Must follow the selection: the scrolling goes by m_selected and ignores the control passed.
  ScrollIntoViewHorz(Control(id));
  Invalidate(FALSE);
}

// A strip of -1 means the selected one, and nothing happens if there is none. Turning a strip off
// leaves no strip selected.
void CPartBlendChView::SelectStrip(int strip, BOOL on, BOOL redraw) {
  if (strip == -1) strip = m_selected;
  if (strip < 0 || strip >= 16) return;
  // Its knobs and fader show it too.
  m_faders[strip].SetSelected(on);
  for (auto& row : m_knobs) row[strip].SetSelected(on);
  m_selected = on ? strip : -1;
  // Without redraw only the panel is left unpainted; the fader and knobs have already asked for
  // their own repaint.
  if (!redraw || !GetSafeHwnd()) return;
  CRect shown(strip * kStripWidth, 0, (strip + 1) * kStripWidth, kCanvasHeight);
  shown.OffsetRect(-m_scroll.position, -m_vscroll.position);
  InvalidateRect(&shown, FALSE);
}

void CPartBlendChView::ScrollIntoViewHorz(CWnd*) {
  if (m_selected < 0 || !m_scroll.enabled) return;
  CRect client;
  GetClientRect(&client);
  // Both edges are in client pixels. In a pane 400 wide, a right edge at 430 moves the position on
  // by 30, just enough to show the strip.
  const int left = m_selected * kStripWidth - m_scroll.position, right = left + kStripWidth;
  if (right > client.right)
    ScrollTo(std::min(m_scroll.maximum, m_scroll.position + right - client.right));
  else if (left < client.left)
    ScrollTo(std::max(0, m_scroll.position + left - client.left));
}

// Coming to the pane with nothing current there, its first fader is.
void CPartBlendChView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // An m_current of 0 means no control yet; kVolume itself is the first channel's fader.
  if (!m_current) MakeCurrent(mc::kVolume);
  // The keys go to the current control's window.
  if (CBaseCtl* control = Control(m_current)) control->SetFocus();
}

// The pointer is to a member of the view, so callers don't own it. It is null for id 0 and other
// ids outside the groups.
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

// SetValue repaints but does not notify, so showing the document's values can't send them back to
// it. The comparisons spare controls that already show the right value a repaint.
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
  // Nothing can be moved before Create has made the first button.
  if (!m_mutes[0].GetSafeHwnd()) return;
  const auto place = [this](CWnd& control, CRect r) {
    // Rebuilt from the canvas position on each call, so repeated scrolling adds up no error.
    r.OffsetRect(-m_scroll.position, -m_vscroll.position);
    control.MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
  };
  for (int c = 0; c < 16; ++c) {
    const StripRects r = RectsOf(c);
    place(m_mutes[c], r.mute);
    place(m_solos[c], r.solo);
    place(m_faders[c], r.fader);
    place(m_programs[c], r.program);
    place(m_meterWnds[c], r.meter);
    for (int k = 0; k < kKnobs; ++k) place(m_knobs[k][c], r.knobs[k]);
  }
}

BOOL CPartBlendChView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  CBaseCtl* control = n ? Control(static_cast<int>(n->idFrom)) : nullptr;
  // Notifications from other windows, and from ids outside the groups, go to the base class.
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

// The button has flipped itself by the time this runs, so a refused press has to be put back. A
// mask of 0x0004 lets only channel index 2 through; without a document both masks are 0 and
// nothing is sent.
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
  // The dialog counts programs from 1 and the strip from 0: program 0 is edited as 1, and the 1
  // comes off again after OK.
  dialog.m_program = s.program + 1;
  dialog.m_device = s.voiceDeviceEntry;
  int msb = oldMsb, lsb = oldLsb, program = oldProgram;
  if (dialog.DoModal() == IDOK) {
    // Read again because messages keep running while the dialog is open; only the voice fields are
    // replaced, the others stay as the document has them now.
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

// The left position already has the horizontal scrolling taken off; the vertical part comes from
// the viewport origin DrawContent sets.
void CPartBlendChView::DrawStrip(CDC& dc, int channel, int left) {
  const bool selected = channel == m_selected;
  partblend::DrawPicture(dc, left, 0, CSize(kStripWidth, kStripPanelHeight),
                         selected ? m_selectedStripPicture : m_stripPicture);
  // The strip's number above and below its controls; its controls draw themselves (the meter
  // shows the level kept here).
  CString text;
  text.Format("%d", channel + 1);
  dc.SetTextColor(selected ? kSelectedNumber : kNumber);
  for (const RECT& number : kNumberRects) {
    CRect r(number);
    r.OffsetRect(left, 0);
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Changes nothing when the meter is already at this level, so painting the panel does not
  // repaint the meters for no reason.
  m_meterWnds[channel].SetLevel(m_meters[channel], FALSE);
}

void CPartBlendChView::DrawContent(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // Filled before the viewport origin moves, so the whole client area is covered at any vertical
  // position.
  dc.FillSolidRect(&client, kPaneBack);
  dc.SetBkMode(TRANSPARENT);
  dc.OffsetViewportOrg(0, -m_vscroll.position);
  CFont* old = dc.SelectObject(&m_font);
  for (int c = 0; c < 16; ++c) DrawStrip(dc, c, c * kStripWidth - m_scroll.position);
  dc.SelectObject(old);
}

void CPartBlendChView::UpdateScrollRanges(int cx, int cy) {
  CRollView::UpdateScrollRanges(cx, cy);
  const int before = m_scroll.position;
  // The extra pixel switches scrolling off slightly early: on a canvas 1000 wide, a pane of 999
  // doesn't scroll and one of 998 does, with a maximum of 1.
  mc::UpdateScrollAxis(&m_scroll, kChannelCanvasWidth, cx + 1);
  SCROLLINFO info = ScrollInfo(m_scroll, cx);
  SetScrollInfo(SB_HORZ, &info, TRUE);
  // The bar shows only while there is something to scroll (it does not change the width).
  ShowScrollBar(SB_HORZ, m_scroll.enabled ? TRUE : FALSE);
  // A wider pane can pull the position back; the strips then lie elsewhere and must be painted
  // again.
  if (m_scroll.position != before) Invalidate(FALSE);
}
