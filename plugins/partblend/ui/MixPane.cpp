/*
 * Runs a mixer pane that is either the sixteen channel strips or the master section, chosen by
 * m_isMaster at creation. The document owns the values. A control's click notification reaches
 * OnNotify, goes through Send to the document as a parameter word, and is read back into m_strips
 * or m_master and from there into the controls. Refresh messages use the same read path. Painting
 * adds the numbers and names around the child windows, and scrolling has to move those windows as
 * well as the drawing. The current control's id drives selection, status text and keyboard steps.
 */
#include "plugins/partblend/ui/MixPane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixDialogs.h"

using namespace mixlayout;
namespace mc = mixcontrols;

// The wParam of kMsgRefresh is a mask with one bit for each channel, bit 0 being the first strip.
// The master pane ignores it and reads all its values again.
BEGIN_MESSAGE_MAP(CMixPane, CRollView)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(partblend::kMsgRefresh, &CMixPane::OnRefresh)
  ON_MESSAGE(partblend::kMsgPortsChanged, &CMixPane::OnPortsChanged)
  ON_MESSAGE(partblend::kMsgTrackChanged, &CMixPane::OnTrackChanged)
  ON_MESSAGE(partblend::kMsgCurrentControl, &CMixPane::OnCurrentControl)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kBack = RGB(44, 46, 54), kPanel = RGB(60, 63, 74), kText = RGB(225, 225, 230),
                   kDim = RGB(130, 132, 140), kAccent = RGB(255, 128, 64), kSelectedPanel = RGB(80, 84, 100), kMeter = RGB(90, 220, 110), kCurrentFrame = RGB(0, 255, 0),
                   kEntryName = RGB(61, 255, 206);
constexpr int kKnobPictures = 31;
constexpr UINT_PTR kMeterTimer = 1;
// Command ids of the sets in the popup menu start here, so set i has id 5500 + i and ChooseSet
// subtracts this base to get the index back.
constexpr UINT kFirstSetCommand = 5500;

// The strings in a set record are COM task memory that this pane has to free. CoTaskMemFree
// accepts null, so a record that was never filled can be passed too.
void FreeSet(MIXSETREC& set) {
  CoTaskMemFree(set.name);
  CoTaskMemFree(set.deviceName);
  for (MIXKNOBREC& k : set.knobs) {
    CoTaskMemFree(k.typeText);
    CoTaskMemFree(k.name);
  }
  // Clearing the pointers lets the same record be freed again, which happens when ReadValues is
  // followed by OnDestroy.
  set = MIXSETREC{};
}

// A knob's value below it (the knob draws itself).
void DrawKnobLabel(CDC& dc, CPoint centre, LPCSTR label) {
  // The box is 52 wide and 11 high and starts at the knob's lower edge: a centre at x = 50 gives
  // 24 to 76.
  CRect text(centre.x - 26, centre.y + kKnobRadius, centre.x + 26, centre.y + kKnobRadius + 11);
  dc.SetTextColor(kDim);
  dc.DrawText(label, &text, DT_CENTER | DT_SINGLELINE);
}


}  // namespace

// Creates the window, then the child controls of one of the two layouts, then fills them from the
// document. A null document is accepted, and the controls then keep their initial values. When a
// child cannot be created the result is FALSE, with the pane window itself already in existence.
BOOL CMixPane::Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, BOOL master, UINT id) {
  m_document = document;
  // Set before CreateEx because Windows sends WM_SIZE during creation and OnSize already branches
  // on this flag. The child controls do not exist at that moment, which is why PlaceControls tests
  // for a window handle first.
  m_isMaster = master;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | (master ? 0 : WS_HSCROLL), rect, parent, id))
    return FALSE;
  // The document keeps one window for each pane, slot 0 for the channels and slot 1 for the
  // master.
  if (m_document) m_document->SetViewWindow(master ? 1 : 0, m_hWnd);
  if (master) {
    const int right = kMasterButtonLeft + kMasterButtonWidth;
    if (!m_allMute.Create(kMasterButtonLeft, kMuteTop, right, kMuteTop + kButtonHeight, this, kMasterMuteId,
                          CBtnCtl::kToggle, 8070, 8071, 0, 8072) ||
        !m_allSolo.Create(kMasterButtonLeft, kSoloTop, right, kSoloTop + kButtonHeight, this, kMasterSoloId,
                          CBtnCtl::kToggle, 8073, 8074, 0, 8075) ||
        !m_masterFader.Create(kMasterFaderLeft, kMasterFaderTop, kMasterFaderLeft + kMasterFaderWidth,
                              kMasterFaderTop + kFaderHeight + kThumbHeight, this, kMasterFaderId, 8016, 8016, 8015,
                              6006))
      return FALSE;
    m_allMute.SetCaption("ALL MUTE");
    m_allSolo.SetCaption("ALL SOLO");
  } else {
    for (int c = 0; c < 16; ++c) {
      // Strips lie side by side on the canvas, strip c covering c * kStripWidth up to (c + 1) *
      // kStripWidth. The buttons are inset by the same amount at both sides.
      const int left = c * kStripWidth + kStripButtonInset, right = (c + 1) * kStripWidth - kStripButtonInset;
      if (!m_mutes[c].Create(left, kMuteTop, right, kMuteTop + kButtonHeight, this, static_cast<UINT>(mc::kMute + c),
                             CBtnCtl::kToggle, 8010, 8009, 0, 27078) ||
          !m_solos[c].Create(left, kSoloTop, right, kSoloTop + kButtonHeight, this, static_cast<UINT>(mc::kSolo + c),
                             CBtnCtl::kToggle, 8012, 8011, 0, 27081))
        return FALSE;
      m_mutes[c].SetCaption("MUTE");
      m_solos[c].SetCaption("SOLO");
      // Stays 0 when there is no document. OnNotify asks for the setting again each time a knob
      // gets the focus, so a later change reaches knobs that already exist.
      int operation = 0;
      if (m_document) m_document->GetKnobOperation(&operation);
      for (int k = 0; k < kKnobs; ++k) {
        // The five assignable knobs' pictures, then the pan knob's.
        static constexpr UINT kStrips[2][5] = {{6004, 8035, 8040, 8043, 6003}, {6005, 8038, 8036, 8037, 8039}};
        // Rows 0 to 4 are the assignable knobs and take the first list of pictures; row 5 is pan
        // and takes the second.
        const UINT* strips = kStrips[k < 5 ? 0 : 1];
        const int x = c * kStripWidth + kKnobLeft, y = kKnobTop + k * kKnobStep;
        if (!m_knobs[k][c].Create(x, y, x + kKnobWidth, y + kKnobHeight, this, static_cast<UINT>(ControlId(Part::Knob, c, k)),
                                  kKnobCentre, kKnobPictures, strips[0], strips[1], strips[2], strips[3], strips[4]))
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
  }
  // Must follow the creation of the controls, because ShowStripValues and the master part of
  // ReadValues skip controls that have no window yet.
  ReadValues();
  if (!master) {
    std::vector<int> rows, columns;
    mc::BuildChannelTables(&rows, &columns);
    SetNavigationTables(std::move(rows), std::move(columns));
    // Started for the channel pane alone, as the master has no meters. OnDestroy stops it under
    // the same condition.
    SetTimer(kMeterTimer, mc::kMeterTickMs, nullptr);
  } else {
    // The master's three controls, one walk across and down.
    SetNavigationTables({kMasterMuteId, kMasterSoloId, kMasterFaderId}, {kMasterMuteId, kMasterSoloId, kMasterFaderId});
  }
  return TRUE;
}

void CMixPane::OnDestroy() {
  if (!m_isMaster) KillTimer(kMeterTimer);
  FreeSet(m_set);
  CWnd::OnDestroy();
}

// Copies the whole state from the document and brings the controls into line with it. Without a
// document nothing changes.
void CMixPane::ReadValues() {
  if (!m_document) return;
  for (int c = 0; c < 16; ++c) {
    // A strip that cannot be read is shown with zero values, not with what it held before.
    if (FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
    ShowStripValues(c);
  }
  m_document->GetMaster(&m_master);
  if (m_isMaster && m_masterFader.GetSafeHwnd()) {
    // The controls show the document's values; a control already showing its value is left.
    const std::pair<CBaseCtl*, int> shown[] = {
        {&m_allMute, m_master.allMute}, {&m_allSolo, m_master.allSolo}, {&m_masterFader, m_master.masterVolume}};
    for (const auto& [control, value] : shown)
      if (control->GetValue() != value) control->SetValue(value);
  }
  // The record's old strings have to go before the call below fills it with new ones, otherwise
  // they would leak.
  FreeSet(m_set);
  // The names are copied into CStrings for drawing. If the call fails, the set name and the knob
  // names shown before stay as they were, although m_set has been emptied.
  if (SUCCEEDED(m_document->GetCurrentParamSet(&m_set))) {
    m_setName = m_set.name ? CString(m_set.name) : CString();
    for (int k = 0; k < 5; ++k) m_knobNames[k] = m_set.knobs[k].name ? CString(m_set.knobs[k].name) : CString();
  }
}

// The channel pane reads again only the strips whose bits are set; the master pane reads all.
LRESULT CMixPane::OnRefresh(WPARAM changed, LPARAM) {
  if (m_isMaster) {
    ReadValues();
    Invalidate(FALSE);
    return 0;
  }
  if (!m_document) return 0;
  for (int c = 0; c < 16; ++c) {
    // One bit for each strip: a mask of 0x0005 reads strips 0 and 2 again and leaves the other
    // fourteen alone.
    if (!((changed >> c) & 1)) continue;
    if (FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
    ShowStripValues(c);
    // Client coordinates, so the horizontal scroll is taken off. The vertical one is not needed: a
    // picture 440 high that is moved up still ends within the first 440 rows.
    CRect strip(c * kStripWidth - m_scroll.position, 0, (c + 1) * kStripWidth - m_scroll.position, 440);
    InvalidateRect(&strip, FALSE);
  }
  return 0;
}

// A changed port list reaches the page's selector through the channel pane.
LRESULT CMixPane::OnPortsChanged(WPARAM, LPARAM) {
  // The page is two levels up, the pane's parent lying between them. Posting lets this handler
  // finish before the page reacts.
  if (CWnd* page = GetParent() ? GetParent()->GetParent() : nullptr) page->PostMessage(partblend::kMsgPortsChanged, 0, 0);
  return OnRefresh(0xFFFF, 0);
}

// Mute and solo read again from the song's tracks: the strips they changed, and the master
// section when its buttons changed.
LRESULT CMixPane::OnTrackChanged(WPARAM, LPARAM) {
  // The document fills both: changed is a channel mask for OnRefresh, master is just tested for
  // non-zero.
  short changed = 0, master = 0;
  if (!m_document) return 0;
  m_document->ReadMuteSoloFromTracks(&changed, &master);
  // The cast to WORD keeps channel 16, bit 15 of a signed short, from being sign-extended when it
  // is widened to WPARAM.
  OnRefresh(static_cast<WORD>(changed), 0);
  // An empty mask is sent on purpose: the channel pane finds no bit set and does nothing, while
  // the master pane reads everything again whatever the mask says.
  if (master)
    if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0, 0);
  return 0;
}

// A note of a channel that sounds lifts its meter (never lowers it); between notes it falls.
void CMixPane::OnTimer(UINT_PTR id) {
  if (id != kMeterTimer || !m_document) return;
  int slot = 0;
  m_document->GetCurrentPort(&slot);
  for (int c = 0; c < 16; ++c) {
    // A local copy, so the tick leaves m_strips as the last refresh set it and needs no repaint of
    // the strip.
    MIXSTRIP s{};
    m_document->GetChannelStrip(c, &s);
    // The fall is applied first and the note compared with the result. A note weaker than the
    // fallen level therefore changes nothing, and a stronger one sets the level directly.
    int level = m_meters[c] > 0 ? m_meters[c] - mc::kMeterDecay : m_meters[c];
    if (s.audible && s.noteLevel) {
      const int note = mc::MeterLevel(s.noteLevel);
      if (note > level) level = note;
    }
    // Clearing the level once it is read makes a note lift the meter one time; left in place, it
    // would hold the meter up on every tick. It is cleared for an inaudible channel too, so that
    // an old note does not show when the channel becomes audible.
    if (s.noteLevel) m_document->ClearNoteLevel(slot, c);
    m_meters[c] = level;
    m_meterWnds[c].SetLevel(level, FALSE);
  }
}

CMixPane::Part CMixPane::HitTest(CPoint p, int* channel, int* knob) const {
  // The knobs, MUTE, SOLO and the fader are windows of their own: the pane's own parts are the
  // master's set name and a strip's program display.
  *knob = 0;
  if (!m_isMaster) p.x += m_scroll.position;
  *channel = m_isMaster ? 0 : p.x / kStripWidth;
  // The channel is used as an index into sixteen strips by the callers, so a point beyond the last
  // strip has to end here.
  if (*channel < 0 || *channel >= 16) return Part::None;
  if (m_isMaster && p.y < kKnobTop - 4) return Part::SetName;
  // (The program display is a window of its own.)
  // The fader is a window of its own.
  return Part::None;
}

// The one way by which control values go to the document. The value is limited to 0..127 and the
// master pane replaces the channel with kMixPortChannel. Reading everything back afterwards makes
// the controls show what the document accepted, which need not be the value sent.
void CMixPane::Send(int channel, int number, int value) {
  if (!m_document) return;
  m_document->SetParameter(0, MixWord(m_isMaster ? kMixPortChannel : channel, number, std::clamp(value, 0, 127)));
  ReadValues();
  Invalidate(FALSE);
  // The control the value belongs to, on the status line.
  int id = 0;
  // Turns the parameter number back into a control id for the status line. A number that belongs
  // to no control leaves 0 and the line keeps its text.
  if (m_isMaster)
    id = number == MIXPRM_MASTER_VOLUME ? kMasterFaderId : number == MIXPRM_ALL_MUTE ? kMasterMuteId
         : number == MIXPRM_ALL_SOLO    ? kMasterSoloId
                                        : 0;
  else if (number >= MIXPRM_KNOB1 && number <= MIXPRM_KNOB5)
    id = ControlId(Part::Knob, channel, number - MIXPRM_KNOB1);
  else if (number == MIXPRM_PAN)
    id = ControlId(Part::Knob, channel, 5);
  else if (number == MIXPRM_MUTE || number == MIXPRM_SOLO || number == MIXPRM_VOLUME)
    id = ControlId(number == MIXPRM_MUTE ? Part::Mute : number == MIXPRM_SOLO ? Part::Solo : Part::Fader, channel, 0);
  if (id) ShowStatus(id);
}

CString CMixPane::StatusText(int id) const {
  // Takes the text from the string resources and uses the given English word when the resource is
  // absent.
  const auto named = [](UINT name, const char* fallback) {
    CString text;
    if (!text.LoadString(name)) text = fallback;
    return text;
  };
  const auto onOff = [](int on) { return on ? " : ON" : " : OFF"; };
  CString text;
  if (m_isMaster) {
    if (id == kMasterFaderId) text.Format("%s : %d", static_cast<LPCTSTR>(named(partblend::kStrStatusVolume, "Volume")), m_master.masterVolume);
    else if (id == kMasterMuteId) text = named(partblend::kStrStatusMute, "MUTE") + onOff(m_master.allMute);
    else if (id == kMasterSoloId) text = named(partblend::kStrStatusSolo, "SOLO") + onOff(m_master.allSolo);
    return text;
  }
  // These start at 0 because PartOf leaves the channel untouched when the id is unknown, and the
  // strip is looked up by channel before the part is examined.
  int channel = 0, knob = 0;
  const Part part = PartOf(id, &channel, &knob);
  const MIXSTRIP& s = m_strips[channel];
  switch (part) {
    case Part::Fader:
      text.Format("%s : %d", static_cast<LPCTSTR>(named(partblend::kStrStatusVolume, "Volume")), s.volume);
      break;
    case Part::Knob:
      if (knob == 5) {
        text = named(partblend::kStrStatusPan, "Pan");
        CString value;
        // Pan is stored as 0..127 with 64 as the centre and shown as a distance from it: 100 gives
        // R36, 40 gives L24, 0 gives L64.
        if (s.pan == 64) value = " : C";
        else value.Format(s.pan > 64 ? " : R%d" : " : L%d", s.pan > 64 ? s.pan - 64 : 64 - s.pan);
        text += value;
      } else {
        // The string ids of the first four names are consecutive; the fifth has an id of its own
        // and cannot be reached by adding to the first.
        const UINT name = knob < 4 ? partblend::kStrStatusCtrl1 + static_cast<UINT>(knob) : partblend::kStrStatusCtrl5;
        CString fallback;
        fallback.Format("Ctrl%d", knob + 1);
        text.Format("%s : %d", static_cast<LPCTSTR>(named(name, fallback)), s.knob[knob]);
      }
      break;
    case Part::Mute: text = named(partblend::kStrStatusMute, "MUTE") + onOff(s.mute); break;
    case Part::Solo: text = named(partblend::kStrStatusSolo, "SOLO") + onOff(s.solo); break;
    case Part::Program:
      // The program is stored from 0 and shown from 1, so a stored 0 reads as 1. The bank bytes
      // are shown as stored.
      text.Format("%s : [%d][%d][%d]", static_cast<LPCTSTR>(named(partblend::kStrStatusVoice, "Voice")), s.bankMsb, s.bankLsb,
                  s.program + 1);
      break;
    default: break;
  }
  return text;
}

void CMixPane::ShowStatus(int id) {
  const CString text = StatusText(id);
  // An empty text means that the id has no status line, and what the frame shows now is left
  // standing.
  if (text.IsEmpty()) return;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(text);
}

// Each kind of control has a block of sixteen ids, one for each channel. The five knob rows follow
// one another: knob 2 on channel 3 is kCtrl1 + 35. Pan has a separate block. The result 0 means no
// control, and callers test for it.
int CMixPane::ControlId(Part part, int channel, int knob) {
  switch (part) {
    case Part::Knob: return knob < 5 ? mc::kCtrl1 + 16 * knob + channel : mc::kPan + channel;
    case Part::Mute: return mc::kMute + channel;
    case Part::Solo: return mc::kSolo + channel;
    case Part::Fader: return mc::kVolume + channel;
    case Part::Program: return mc::kProgram + channel;
    default: return 0;
  }
}

// The reverse of ControlId, found by looking for the block that holds the id. It relies on the
// order of kGroupBases: the first five entries must be the knob rows, since the entry's index
// becomes the knob number. For an unknown id the channel is not written.
CMixPane::Part CMixPane::PartOf(int id, int* channel, int* knob) {
  *knob = 0;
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

// Records which control the keyboard commands act on, and moves the selected look and the scroll
// position to its strip. It does not set the focus itself. Ids that are not controls of this pane
// are ignored.
void CMixPane::MakeCurrent(int id) {
  if (m_isMaster) {
    if (id != kMasterFaderId && id != kMasterMuteId && id != kMasterSoloId) return;
    m_current = id;
    ShowStatus(id);
    Invalidate(FALSE);
    return;
  }
  int channel = 0, knob = 0;
  if (PartOf(id, &channel, &knob) == Part::None) return;
  m_current = id;
  // The selected strip's fader shows it too.
  if (m_selected != channel) {
    // The old strip loses the look before the new one gets it. The range test below covers the
    // case where no strip was selected yet.
    for (const auto& [strip, on] : {std::pair<int, BOOL>{m_selected, FALSE}, {channel, TRUE}}) {
      if (strip < 0 || strip >= 16) continue;
      m_faders[strip].SetSelected(on);
      for (auto& row : m_knobs) row[strip].SetSelected(on);
    }
  }
  m_selected = channel;
  ShowStatus(id);
  // The strip reached is shown whole.
  CRect client;
  GetClientRect(&client);
  // Both edges are in client coordinates. A strip that ends 20 pixels beyond the right edge moves
  // the position on by 20, up to the maximum; one that starts at -15 moves it back by 15, but not
  // below 0.
  const int left = channel * kStripWidth - m_scroll.position, right = left + kStripWidth;
  if (m_scroll.enabled && right > client.right)
    ScrollTo(std::min(m_scroll.maximum, m_scroll.position + right - client.right));
  else if (m_scroll.enabled && left < client.left)
    ScrollTo(std::max(0, m_scroll.position + left - client.left));
  Invalidate(FALSE);
}

// Coming to a pane with nothing current there, its (first) fader is.
void CMixPane::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // A current id of 0 means none has been chosen. Choosing one first gives the lookup below a
  // window to pass the focus to.
  if (!m_current) MakeCurrent(m_isMaster ? kMasterFaderId : mc::kVolume);
  // The keys go to the current control's window when it has one.
  if (CBaseCtl* control = Control(m_current)) control->SetFocus();
}

// Finds the child window for an id, or null when the id belongs to no control of this pane.
// OnNotify depends on the null to tell its own controls from other senders.
CBaseCtl* CMixPane::Control(int id) {
  if (!m_isMaster) {
    if (id >= mc::kMute && id < mc::kMute + 16) return &m_mutes[id - mc::kMute];
    if (id >= mc::kSolo && id < mc::kSolo + 16) return &m_solos[id - mc::kSolo];
    if (id >= mc::kVolume && id < mc::kVolume + 16) return &m_faders[id - mc::kVolume];
    int channel = 0, knob = 0;
    const Part part = PartOf(id, &channel, &knob);
    if (part == Part::Knob) return &m_knobs[knob][channel];
    if (part == Part::Program) return &m_programs[channel];
    return nullptr;
  }
  return id == kMasterFaderId ? static_cast<CBaseCtl*>(&m_masterFader)
         : id == kMasterMuteId ? static_cast<CBaseCtl*>(&m_allMute)
         : id == kMasterSoloId ? static_cast<CBaseCtl*>(&m_allSolo)
                               : nullptr;
}

// Copies m_strips[channel] into the strip's windows, so the caller has to refresh that entry
// first. It can be called before the windows exist and on the master pane, where it does nothing.
void CMixPane::ShowStripValues(int channel) {
  if (m_isMaster || channel < 0 || channel >= 16 || !m_mutes[channel].GetSafeHwnd()) return;
  const MIXSTRIP& s = m_strips[channel];
  if (m_mutes[channel].GetValue() != s.mute) m_mutes[channel].SetValue(s.mute);
  if (m_solos[channel].GetValue() != s.solo) m_solos[channel].SetValue(s.solo);
  if (m_faders[channel].GetValue() != s.volume) m_faders[channel].SetValue(s.volume);
  for (int k = 0; k < kKnobs; ++k) {
    // The last knob row is pan, which the strip keeps apart from the array of five assignable
    // values.
    const int value = k < 5 ? s.knob[k] : s.pan;
    if (m_knobs[k][channel].GetValue() != value) m_knobs[k][channel].SetValue(value);
  }
  if (m_programs[channel].GetProgram() != s.program) m_programs[channel].SetProgram(s.program);
  m_programs[channel].SetBank(s.bankMsb, s.bankLsb);
}

// Puts each child window at its canvas place less the scroll position. Painting shifts its own
// output, but child windows stay where they are until moved, so this has to run after every change
// of position or the controls and their labels drift apart.
void CMixPane::PlaceControls() {
  if (!m_isMaster) {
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
    return;
  }
  if (!m_masterFader.GetSafeHwnd()) return;
  const int dy = -m_vscroll.position, right = kMasterButtonLeft + kMasterButtonWidth;
  m_allMute.MoveWindow(kMasterButtonLeft, kMuteTop + dy, right - kMasterButtonLeft, kButtonHeight, TRUE);
  m_allSolo.MoveWindow(kMasterButtonLeft, kSoloTop + dy, right - kMasterButtonLeft, kButtonHeight, TRUE);
  m_masterFader.MoveWindow(kMasterFaderLeft, kMasterFaderTop + dy, kMasterFaderWidth, kFaderHeight + kThumbHeight, TRUE);
}

LRESULT CMixPane::OnCurrentControl(WPARAM, LPARAM) { return m_current; }

// Handles what the child controls report: a double click on a program display opens the voice
// dialog, a gained focus makes the control current, and a click means a new value to send. Other
// codes from a known control are swallowed with result 0.
BOOL CMixPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  CBaseCtl* control = n ? Control(static_cast<int>(n->idFrom)) : nullptr;
  if (!control) return CWnd::OnNotify(wParam, lParam, result);
  *result = 0;
  const int id = static_cast<int>(n->idFrom);
  int channel = 0, knob = 0;
  const Part part = m_isMaster ? Part::None : PartOf(id, &channel, &knob);
  // The NM_ codes are negative numbers while the code field is unsigned, hence the casts in these
  // comparisons.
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
    if (id == kMasterFaderId) {
      Send(0, MIXPRM_MASTER_VOLUME, control->GetValue());
    } else if (m_isMaster) {
      SendButton(id == kMasterMuteId ? Part::Mute : Part::Solo, 0, control->GetValue());
    } else if (part == Part::Fader) {
      Send(channel, MIXPRM_VOLUME, control->GetValue());
    } else if (part == Part::Knob) {
      // Rows 0 to 4 map to consecutive parameter numbers from MIXPRM_KNOB1, and row 5 is pan.
      Send(channel, knob < 5 ? MIXPRM_KNOB1 + knob : MIXPRM_PAN, control->GetValue());
    } else {
      SendButton(part, channel, control->GetValue());
    }
  }
  return TRUE;
}

void CMixPane::SendButton(Part part, int channel, int value) {
  // Mute and solo are the tracks': a channel (a port) without a MIDI track there stays off.
  short muteMask = 0, soloMask = 0;
  if (m_document) m_document->GetChannelsInUse(&muteMask, &soloMask, m_isMaster ? 1 : 0);
  const WORD mask = static_cast<WORD>(part == Part::Mute ? muteMask : soloMask);
  // The master needs some bit in the mask, a strip its own: with a mask of 0x0004 channel 2 may
  // switch and channel 3 is refused. A missing document leaves the masks at 0, so the switch is
  // refused then too.
  if (!(m_isMaster ? mask != 0 : (mask >> channel) & 1)) {
    // The button shows the document's value again.
    if (m_isMaster) ReadValues();
    else ShowStripValues(channel);
    Invalidate(FALSE);
    return;
  }
  if (part == Part::Mute)
    Send(channel, m_isMaster ? MIXPRM_ALL_MUTE : MIXPRM_MUTE, value);
  else
    Send(channel, m_isMaster ? MIXPRM_ALL_SOLO : MIXPRM_SOLO, value);
  // Every strip shows what the tracks now say.
  if (m_isMaster)
    if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0xFFFF, 0);
}

// Carries out the step and arrow commands. TRUE means that the command was one of these, even if
// nothing moved because no control is current; FALSE leaves it to the caller.
BOOL CMixPane::Navigate(UINT command) {
  if (!HasNavigation()) return FALSE;
  if (const int step = mc::StepOf(command); step && m_isMaster) {
    if (CBaseCtl* control = Control(m_current)) control->OnStepCommand(command);
    return TRUE;
  }
  if (const int step = mc::StepOf(command)) {
    int channel = 0, knob = 0;
    const Part part = PartOf(m_current, &channel, &knob);
    switch (part) {
      case Part::Knob:
      case Part::Fader:
      case Part::Mute:
      case Part::Solo:
        if (CBaseCtl* control = Control(m_current)) control->OnStepCommand(command);
        break;
      default: break;
    }
    return TRUE;
  }
  // Arrow commands become virtual key codes for MoveFocus, which works on the tables set in
  // Create. Any other command gives 0 and is not handled.
  const UINT key = command == partblend::kCmdRight ? VK_RIGHT : command == partblend::kCmdLeft ? VK_LEFT
                   : command == partblend::kCmdUp ? VK_UP : command == partblend::kCmdDown ? VK_DOWN : 0;
  if (!key) return FALSE;
  // The control window that gets the keyboard tells the pane, which makes it current.
  MoveFocus(key);
  return TRUE;
}

void CMixPane::EditVoice(int channel) {
  if (!m_document) return;
  CPackedVoiceDlg dialog(m_document, channel, this);
  MIXSTRIP s{};
  m_document->GetChannelStrip(channel, &s);
  // Kept so that the three parameters can be sent again with the earlier voice if the dialog is
  // cancelled.
  const int oldMsb = s.bankMsb, oldLsb = s.bankLsb, oldProgram = s.program;
  dialog.m_msb = s.bankMsb;
  dialog.m_lsb = s.bankLsb;
  // The dialog counts programs from 1 and the strip from 0, so 1 is added here and taken off again
  // after OK.
  dialog.m_program = s.program + 1;
  dialog.m_device = s.voiceDeviceEntry;
  int msb = oldMsb, lsb = oldLsb, program = oldProgram;
  if (dialog.DoModal() == IDOK) {
    // The strip is read again because messages and the meter timer keep running while the dialog
    // is open. Writing back the copy made before it would undo whatever changed in the other
    // fields meanwhile.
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

void CMixPane::OnLButtonDown(UINT, CPoint shown) {
  // The hit test needs canvas coordinates, while the menu needs the unscrolled client point to
  // convert it to the screen, so both are kept.
  const CPoint point = Canvas(shown);
  int channel = 0, knob = 0;
  const Part part = HitTest(point, &channel, &knob);
  if (m_isMaster) {
    // Its buttons and fader are windows of their own.
    if (part == Part::SetName) ChooseSet(shown);
    return;
  }
  const int id = ControlId(part, channel, knob);
  if (id) {
    MakeCurrent(id);
    SetFocus();
  }
  switch (part) {
    case Part::SetName: ChooseSet(shown); return;
    default: return;
  }
}

// Shows the set menu at a client point and acts on the choice. The array of names and each string
// in it come from the document as task memory and are released here once the menu has its own
// copies.
void CMixPane::ChooseSet(CPoint point) {
  if (!m_document) return;
  WCHAR** names = nullptr;
  int count = 0, current = 0;
  if (FAILED(m_document->GetParamSetNames(&names, &count))) return;
  m_document->GetCurrentParamSetIndex(&current);
  auto text = [](UINT id, LPCSTR fallback) {
    CString t;
    if (!t.LoadString(id)) t = fallback;
    return t;
  };
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, partblend::kCmdEditSet, text(partblend::kStrEditSet, "Edit..."));
  menu.AppendMenu(MF_STRING, partblend::kCmdDeleteSets, text(partblend::kStrDeleteSets, "Delete..."));
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < count; ++i) {
    // The id carries the index: the third set gets 5502, and choosing 5502 selects index 2.
    menu.AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), kFirstSetCommand + static_cast<UINT>(i),
                    CString(names[i]));
    CoTaskMemFree(names[i]);
  }
  CoTaskMemFree(names);
  ClientToScreen(&point);
  // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent. Dismissing
  // the menu gives 0, which fits none of the cases below and ends the method.
  const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, point.x, point.y, this);
  menu.DestroyMenu();
  if (chosen == partblend::kCmdEditSet) {
    EditSet();
  } else if (chosen == partblend::kCmdDeleteSets) {
    DeleteSets();
  } else if (chosen >= kFirstSetCommand && chosen < kFirstSetCommand + static_cast<UINT>(count)) {
    m_document->SelectParamSet(static_cast<int>(chosen - kFirstSetCommand));
  } else {
    return;
  }
  // Also reached when the edit or delete dialog was cancelled, as those methods report nothing
  // back; the current set is then simply loaded again.
  m_document->LoadCurrentParamSet();
  ReadValues();
  // The full mask makes the channel pane read all sixteen strips, whose knob values may differ
  // under the new set.
  if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0xFFFF, 0);
}

void CMixPane::EditSet() {
  CParamSetupDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  MIXSETREC set{};
  set.name = TaskWide(dialog.m_name);
  set.deviceName = TaskWide(dialog.m_device);
  // The braces fill each knob record by position, so this order must match the order of the fields
  // in MIXKNOBREC.
  for (int k = 0; k < 5; ++k)
    set.knobs[k] = {TaskWide(dialog.m_types[k]), dialog.m_kinds[k], dialog.m_numbers[k], dialog.m_seconds[k],
                    TaskWide(dialog.m_names[k])};
  m_document->SaveParamSet(dialog.m_replace ? 1 : 0, set);
}

void CMixPane::DeleteSets() {
  CParamDeleteDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog gives the sets to keep, not those to delete. At least one element is allocated, so
  // null can only mean lack of memory, even when no set is kept and the count is 0. On failure
  // nothing is deleted.
  auto** names = static_cast<WCHAR**>(CoTaskMemAlloc(std::max<size_t>(1, dialog.m_kept.size()) * sizeof(WCHAR*)));
  if (!names) return;
  int count = 0;
  for (const CString& n : dialog.m_kept) names[count++] = TaskWide(n);
  m_document->KeepParamSets(names, count);
}

// Draws one strip's background, number and value texts. The left edge arrives with the horizontal
// scroll already taken off, while the vertical scroll lies in the DC's origin, so y values here
// are canvas positions.
void CMixPane::DrawStrip(CDC& dc, int channel, int left) {
  const MIXSTRIP& s = m_strips[channel];
  // One pixel is left free at each side, and the pane's background shows there as a line between
  // strips.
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

void CMixPane::DrawMaster(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(0, 0, client.Width(), 440, kPanel);
  // This field lies within the band that HitTest reports as the set name, so a click on the name
  // opens the set menu.
  CRect r(2, 2, client.Width() - 2, kKnobTop - 6);
  dc.FillSolidRect(&r, RGB(24, 24, 28));
  dc.SetTextColor(kAccent);
  dc.DrawText(m_setName, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The set's five names, each on one line centred on its entry and cut with an ellipsis at the
  // entry's ends (its line, taller than the entry, is not cut at the top or bottom); the pan
  // row's name below them.
  dc.SetTextColor(kEntryName);
  for (int k = 0; k < kKnobs; ++k) {
    CRect name = MasterEntryRect(k);
    dc.DrawText(k < 5 ? m_knobNames[k] : CString("Pan"), &name,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
  }
  dc.SetTextColor(kText);
  // ALL MUTE, ALL SOLO and the fader draw themselves; the volume below them.
  CString text;
  text.Format("MASTER %d", m_master.masterVolume);
  r = CRect(0, kFaderTop + kFaderHeight + 8, client.Width(), kFaderTop + kFaderHeight + 22);
  dc.DrawText(text, &r, DT_CENTER | DT_SINGLELINE);
}

void CMixPane::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Filled before the origin is moved. Afterwards the same rectangle would be shifted up by the
  // scroll position and leave the bottom of the window unpainted.
  dc.FillSolidRect(&client, kBack);
  dc.SetBkMode(TRANSPARENT);
  // Only the vertical scroll goes into the origin; the horizontal one is passed to DrawStrip
  // through its left edge.
  dc.SetViewportOrg(0, -m_vscroll.position);
  if (m_isMaster) {
    DrawMaster(dc);
    return;
  }
  for (int c = 0; c < 16; ++c) DrawStrip(dc, c, c * kStripWidth - m_scroll.position);
}

// Works out both scroll axes for the new size, updates the bars and places the controls. The
// master has no horizontal axis and stops after the vertical part.
void CMixPane::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  const int above = m_vscroll.position;
  mc::UpdateScrollAxis(&m_vscroll, kCanvasHeight + 1, cy + 1);
  SCROLLINFO vertical{};
  vertical.cbSize = sizeof vertical;
  vertical.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  vertical.nMax = m_vscroll.enabled ? m_vscroll.maximum + cy : 1;
  vertical.nPage = m_vscroll.enabled ? static_cast<UINT>(cy) : 0;
  vertical.nPos = m_vscroll.position;
  // Without the shared bar the panes are tall enough: nothing to scroll.
  if (GetScrollBarCtrl(SB_VERT)) SetScrollInfo(SB_VERT, &vertical, TRUE);
  // The new size can change the position as well, and the drawn content then has to follow it.
  if (m_vscroll.position != above) Invalidate(FALSE);
  if (m_isMaster) {
    PlaceControls();
    return;
  }
  const int before = m_scroll.position;
  mc::UpdateScrollAxis(&m_scroll, 16 * kStripWidth + 1, cx + 1);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  info.nMax = m_scroll.enabled ? m_scroll.maximum + cx : 1;
  info.nPage = m_scroll.enabled ? static_cast<UINT>(cx) : 0;
  info.nPos = m_scroll.position;
  SetScrollInfo(SB_HORZ, &info, TRUE);
  // The bar shows only while there is something to scroll (it does not change the width).
  ShowScrollBar(SB_HORZ, m_scroll.enabled ? TRUE : FALSE);
  if (m_scroll.position != before) Invalidate(FALSE);
  PlaceControls();
}

void CMixPane::OnHScroll(UINT code, UINT position, CScrollBar*) { ScrollTo(mc::ScrollPosition(m_scroll, code, static_cast<int>(position))); }

void CMixPane::OnVScroll(UINT code, UINT position, CScrollBar*) {
  ScrollToVert(mc::ScrollPosition(m_vscroll, code, static_cast<int>(position)));
}

// Inside a splitter the vertical bar belongs to the splitter and is shared by the row. The
// override directs lookups of that bar there; the horizontal bar, and a pane with another kind of
// parent, use the normal lookup.
CScrollBar* CMixPane::GetScrollBarCtrl(int bar) const {
  auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
  if (bar != SB_VERT || !splitter) return CWnd::GetScrollBarCtrl(bar);
  return splitter->GetScrollBarCtrl(const_cast<CMixPane*>(this), SB_VERT);
}

void CMixPane::ScrollToVert(int position) {
  // This test also ends the exchange between the panes: one moves to 30 and tells the other, which
  // moves to 30 and tells the first, which is already there and returns. The position must
  // therefore be stored before the message is sent.
  if (position == m_vscroll.position) return;
  m_vscroll.position = position;
  PlaceControls();
  SetScrollPos(SB_VERT, position, TRUE);
  Invalidate(FALSE);
  // The other pane of the row follows: both show the same height.
  if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()))
    for (int col = 0; col < splitter->GetColumnCount(); ++col)
      if (CWnd* other = splitter->GetPane(0, col); other && other != this)
        other->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
}

void CMixPane::ScrollTo(int position) {
  if (position == m_scroll.position) return;
  // Stored first, since PlaceControls and the next paint both work from it. No other pane is told,
  // because the master does not scroll sideways.
  m_scroll.position = position;
  PlaceControls();
  SetScrollPos(SB_HORZ, position, TRUE);
  Invalidate(FALSE);
}
