/*
 * Builds the eight strips from one table of rows and carries values both ways between their
 * controls and the mixer. OnInitialUpdate creates the controls, and its last step lets
 * UpdateMeters start. The model reaches the screen through RefreshStrip, and the user's changes go
 * back through OnItemClick, OnItemReleased and OnNameEntered, which know a control by its key. The
 * pair button of an even strip holds the pair state that IsPaired reads, so it must be set before
 * the layout of the odd strip is worked out.
 */
#include "plugins/waveblend/views/AuxBusView.h"

#include <algorithm>

#include "platform/afx/ui/DC.h"

using namespace zep::mixer;

namespace zep::mixview {

namespace {

// The pair button spans 46 to 62 in a strip 54 wide, so its last 8 pixels lie on the next strip.
// That is why OnDraw paints pair buttons after the strips.
const Row kBusRows[] = {
    {kPrmPair, 46, 1, 16, 16, Ctl::Button, 0x024, 27061, 27062, 27060, 32872},
    {kPrmInsert + 0, 0, 17, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32866},
    {kPrmInsert + 1, 0, 31, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32867},
    {kPrmInsert + 2, 0, 45, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32868},
    {kPrmInsert + 3, 0, 59, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32869},
    {kPrmMute, 10, 79, 34, 11, Ctl::Button, 0x124, 27077, 27078, 27076, 32881},
    {kPrmPan, 10, 97, 34, 35, Ctl::PanKnob, 0, 0, 0, 0, 32863},
    {kPrmVolume, 9, 140, 14, 116, Ctl::Fader, 0, 10176, 10178, 0, 32864},
    {kPrmAuxBusStereo, 10, 263, 34, 11, Ctl::Button, 0x024, 27166, 27167, 27165, 32888},
    {kPrmAutomation, 10, 281, 34, 11, Ctl::Button, 0x028, 10266, 10265, 10266, 32922},
    {kPrmName, 0, 299, 54, 13, Ctl::EditText, 0, 27092, 0, 0, 32870},
    {kPrmOutput, 0, 326, 54, 13, Ctl::Text, 0, 27092, 0, 0, 32871},
};

// The rows an AUX strip gets. The `aux` table in BuildNavLists names the same controls, so a row
// added here needs its place there too.
bool OnAux(int param) {
  return param == kPrmPair || param == kPrmMute || param == kPrmVolume || param == kPrmAutomation ||
         param == kPrmName || param == kPrmOutput;
}

}  // namespace

// Matches kind and index alone and returns null when no strip fits. The record stays owned by
// m_records.
StripRecord* CAuxBusView::FindStrip(const MixerUnitAddress& a) const {
  for (const auto& r : m_records)
    if (r->address.kind == a.kind && r->address.index == a.index) return r.get();
  return nullptr;
}

// The rectangle is in unscrolled coordinates; OnDraw subtracts the scroll position from it. An
// unknown address gives an empty rectangle.
CRect CAuxBusView::GetStripRect(const MixerUnitAddress& a) const {
  const StripRecord* s = FindStrip(a);
  return s ? s->rect : CRect(0, 0, 0, 0);
}

void CAuxBusView::OnInitialUpdate() {
  m_group.Init(this, kAuxBusGroupId, &m_strips, TRUE);
  // BUS strips first, then the AUX strips.
  for (int n = 0; n < 8; ++n) {
    // For n = 5 this gives an AUX strip with index 1 and left = 1 + 54 * 5 = 271, so its rectangle
    // runs from 271 to 324.
    const int kind = n < 4 ? kBus : kAux, index = n % 4, left = 1 + kStripWidth * n;
    auto record = std::make_unique<StripRecord>();
    record->address = {kind, 0, index};
    record->rect = CRect(left, 0, left + kStripWidth - 1, kStripHeight - 1);
    for (const Row& r : kBusRows) {
      if (kind == kAux && !OnAux(r.param)) continue;
      auto item = MakeControl(r, left, this, *m_art, &m_captionFont, r.param + index, m_state ? m_state->linearKnobs : FALSE);
      // The click, release and name handlers find the strip and the parameter from this key, not
      // from the control's id.
      item->m_key = MixItemKey{kind, 0, index, r.param};
      record->items.push_back(item.get());
      m_group.Add(item.get());
      record->owned.push_back(std::move(item));
    }
    // The odd strip's pair button exists but stays hidden: the button of the even strip stands for
    // both.
    if (index & 1)
      if (CMixItem* pair = record->Find(kPrmPair)) pair->SetVisible(FALSE);
    // The meter is kept out of `items`, so it is painted by its own loop in OnDraw and moved by
    // ApplyPairLayout.
    auto meter = std::make_unique<CMixMtrItem>();
    meter->Setup(CRect(left + 34, 150, left + 42, 247), this, 0);
    meter->SetImages(m_art->Get(kArtMeterLit), m_art->Get(kArtMeterDark));
    record->meters.push_back(meter.get());
    record->owned.push_back(std::move(meter));
    // m_strips holds plain pointers to the records. They stay valid while m_records grows, because
    // each record is a separate allocation.
    m_strips.push_back(record.get());
    m_records.push_back(std::move(record));
  }
  // The lists need m_strips filled, and the cursor is placed once they exist. The values are then
  // read before m_ready lets the meters run.
  BuildNavLists();
  SetCursorItem({kBus, 0, 0, kPrmVolume});
  RefreshAll();
  m_ready = TRUE;
}

void CAuxBusView::BuildNavLists() {
  // Every row holds one control: on the AUX strips some rows hold none.
  static const NavRows bus = {{kPrmPair}, {2}, {3}, {4}, {5}, {kPrmMute}, {kPrmPan}, {kPrmVolume}, {kPrmAuxBusStereo},
                              {kPrmAutomation}, {kPrmName}, {kPrmOutput}};
  // The empty rows keep this table at twelve rows like the BUS one, so the same row number means
  // the same height on both kinds of strip.
  static const NavRows aux = {{kPrmPair}, {}, {}, {}, {}, {kPrmMute}, {}, {kPrmVolume}, {}, {kPrmAutomation}, {kPrmName}, {kPrmOutput}};
  std::vector<MixItemKey> vertical, horizontal;
  zep::mixview::BuildNavLists(
      m_strips, [](const MixStrip& s) -> const NavRows& { return s.address.kind == kBus ? bus : aux; }, &vertical,
      &horizontal);
  m_cursor.SetLists(vertical, horizontal, true);
}

// Clearing the lowest bit finds the even strip: 3 gives 2, and 2 stays 2. The answer is what the
// button shows, which in OnItemClick is already the new value.
bool CAuxBusView::IsPaired(int kind, int index) const {
  const StripRecord* even = FindStrip({kind, 0, index & ~1});
  const CMixItem* pair = even ? even->Find(kPrmPair) : nullptr;
  return pair && pair->GetValue() != 0;
}

bool CAuxBusView::IsMono(const CMixItem* item) const {
  return item && !IsPaired(item->m_key.kind, item->m_key.index);
}

// Only the odd strip changes its look, so a call for an even one does nothing. An AUX strip has no
// inserts, hence the null check on each.
void CAuxBusView::ApplyPairLayout(StripRecord& s) {
  if (!(s.address.index & 1)) return;
  const bool paired = IsPaired(s.address.kind, s.address.index);
  for (int k = 0; k < 4; ++k)
    if (CMixItem* fx = s.Find(kPrmInsert + k)) fx->SetVisible(!paired);
  // Pairing mirrors the odd strip: the meter goes from 34 to 10 and the fader from 9 to 31, so the
  // two swap sides.
  if (!s.meters.empty()) s.meters[0]->SetOffset(paired ? -24 : 0, 0);
  if (auto* fader = static_cast<CMixSldItem*>(s.Find(kPrmVolume))) {
    fader->SetOffset(paired ? 22 : 0, 0);
    fader->SetBitmaps(m_art->Get(paired ? 10175 : 10176), m_art->Get(paired ? 10177 : 10178), nullptr, nullptr);
  }
}

void CAuxBusView::RefreshAll() {
  for (const auto& r : m_records) RefreshStrip(r->address);
}

void CAuxBusView::RefreshStrip(const MixerUnitAddress& a) {
  StripRecord* s = FindStrip(a);
  MixerUnitParams p{};
  // With no such strip, no mixer or no answer from it, the controls keep what they showed.
  if (!s || !m_mixer || !m_mixer->GetUnitParams(a, &p)) return;
  MixerHost* host = m_mixer->Host();
  // Only the even strip's refresh looks at the pair state. The button is set first because
  // ApplyPairLayout reads it through IsPaired, and the whole view is redrawn since the neighbour's
  // controls move.
  if (!(a.index & 1)) {
    CMixItem* pair = s->Find(kPrmPair);
    if (pair && pair->GetValue() != (p.paired ? 1 : 0)) {
      pair->SetValue(p.paired ? 1 : 0);
      if (StripRecord* odd = FindStrip({a.kind, 0, a.index + 1})) ApplyPairLayout(*odd);
      if (GetSafeHwnd()) Invalidate(FALSE);
    }
  }
  PutInserts([&](int param) { return s->Find(param); }, p, host, s->effects);
  Put(s->Find(kPrmMute), p.mute ? 1 : 0);
  Put(s->Find(kPrmAuxBusStereo), p.stereoAssign ? 1 : 0);
  Put(s->Find(kPrmAutomation), p.automationMode);
  Put(s->Find(kPrmPan), p.pan);
  Put(s->Find(kPrmVolume), p.volume);
  if (CMixItem* pan = s->Find(kPrmPan)) pan->SetEnabled(p.stereoAssign != 0);
  // The length is bounded by the array, so a name that fills it without a terminating zero is
  // still read correctly.
  PutText(s->Find(kPrmName), CString(std::string(p.name, strnlen(p.name, sizeof p.name)).c_str()));
  s->outputPort = p.outputPort;
  ReadPorts(false, &m_outputs);
  PutText(s->Find(kPrmOutput), GetDeviceName(m_outputs, p.outputPort));
}

// The short path for a volume change: the fader alone is set, without reading the ports or
// touching the other controls.
void CAuxBusView::RefreshVolume(const MixerUnitAddress& a) {
  StripRecord* s = FindStrip(a);
  MixerUnitParams p{};
  if (s && m_mixer && m_mixer->GetUnitParams(a, &p)) Put(s->Find(kPrmVolume), p.volume);
}

// The control already holds its new value when this runs, and the handler passes it to the mixer.
// Pan, insert and automation clicks do not touch the partner's control.
void CAuxBusView::OnItemClick(CMixItem* item) {
  if (!m_mixer || !item) return;
  const MixerUnitAddress a{item->m_key.kind, 0, item->m_key.index};
  const int p = item->m_key.param, v = item->GetValue();
  const bool paired = IsPaired(a.kind, a.index);
  // Flipping the lowest bit gives the other half of the pair: 2 gives 3 and 3 gives 2. It is null
  // for an unpaired strip.
  StripRecord* partner = paired ? FindStrip({a.kind, 0, a.index ^ 1}) : nullptr;
  if (p == kPrmPair) {
    // If the mixer refuses, the button goes back to its former value before the layout is taken
    // from it.
    if (!m_mixer->SetPair(a, v)) item->SetValue(v ? 0 : 1);
    if (StripRecord* odd = FindStrip({a.kind, 0, a.index + 1})) ApplyPairLayout(*odd);
    Invalidate(FALSE);
  } else if (p >= kPrmInsert && p < kPrmInsert + 4) {
    m_mixer->SetInsertOn(a, p - kPrmInsert, v, kFromWindow);
  } else if (p == kPrmMute) {
    // The partner's button is only made to show the value. The mixer gets one call, for the strip
    // clicked, unlike the routing below, which is sent for both.
    if (partner) Put(partner->Find(kPrmMute), v);
    m_mixer->SetMute(a, v, kFromWindow, TRUE);
  } else if (p == kPrmAuxBusStereo) {
    // The pan is the stereo routing's: it is enabled exactly while the strip goes to the stereo bus.
    if (CMixItem* pan = FindStrip(a)->Find(kPrmPan)) pan->SetEnabled(v == 1);
    m_mixer->SetRouting(a, 4, v, FALSE);
    if (partner) {
      Put(partner->Find(kPrmAuxBusStereo), v);
      if (CMixItem* pan = partner->Find(kPrmPan)) pan->SetEnabled(v == 1);
      m_mixer->SetRouting(partner->address, 4, v, FALSE);
    }
    Invalidate(FALSE);
  } else if (p == kPrmAutomation) {
    m_mixer->SetAutomationMode(a, v, kFromWindow, TRUE);
  } else if (p == kPrmPan) {
    m_mixer->SetPan(a, v, kFromWindow);
  } else if (p == kPrmVolume) {
    if (partner) Put(partner->Find(kPrmVolume), v);
    m_mixer->SetVolume(a, v, kFromWindow, TRUE);
  }
}

// Tells the mixer that the touch has ended, for mute, pan, volume and inserts only; other controls
// give code 0 and send nothing. The third argument is the insert's slot: kPrmInsert + 2 gives 2.
void CAuxBusView::OnItemReleased(CMixItem* item) {
  if (!m_mixer || !item) return;
  const int p = item->m_key.param;
  const uint32_t code = p == kPrmMute ? kParamMute : p == kPrmPan ? kParamPan : p == kPrmVolume ? kParamVolume
                        : p >= kPrmInsert && p < kPrmInsert + 4 ? kParamInsertOn : 0u;
  if (code) m_mixer->ResendParam({item->m_key.kind, 0, item->m_key.index}, code, p >= kPrmInsert && p < kPrmInsert + 4 ? p - kPrmInsert : 0, kTouchEnd, TRUE);
}

void CAuxBusView::OnNameEntered(CMixTxtItem* item, const CString& text) {
  if (!m_mixer || !item || item->m_key.param != kPrmName) return;
  m_mixer->SetStripName({item->m_key.kind, 0, item->m_key.index}, std::string(static_cast<LPCTSTR>(text)));
  // The name is read back from the mixer, so the field shows what it holds rather than what was
  // typed.
  RefreshStrip({item->m_key.kind, 0, item->m_key.index});
}

void CAuxBusView::OnDraw(CDC* dc, const CRect& clip) {
  const int sx = GetScrollPos(SB_HORZ), sy = GetScrollPos(SB_VERT);
  CFont* oldFont = dc->SelectObject(&m_numberFont);
  dc->SetBkMode(TRANSPARENT);
  for (const auto& r : m_records) {
    CRect strip = r->rect;
    strip.OffsetRect(-sx, -sy);
    // Strips wholly left or right of the area to repaint are skipped.
    if (strip.right < clip.left || strip.left > clip.right) continue;
    const int index = r->address.index;
    const bool selected = r->selected;
    BlitBitmap(dc, strip.left, strip.top, kStripWidth, kStripHeight, m_art->Get(selected ? 10162 : 10170), 0, 0);
    dc->SetTextColor(selected ? RGB(0, 0, 0) : RGB(203, 203, 203));
    CString label;
    label.Format(r->address.kind == kBus ? "BUS %d" : "AUX %d", index + 1);
    // An odd strip's label starts at 8 instead of 1, clear of the 8 pixels that the pair button
    // takes from it. An even label ends at 46, where that button begins.
    CRect top(strip.left + ((index & 1) ? 8 : 1), 2 - sy, strip.left + ((index & 1) ? 8 : 1) + 45, 14 - sy);
    CRect bottom(strip.left + 1, 312 - sy, strip.left + 53, 324 - sy);
    dc->DrawText(label, &top, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->DrawText(label, &bottom, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (CMixItem* item : r->items)
      if (!IsPairButton(*r, item)) item->DrawClipped(dc, clip);
    for (CMixMtrItem* meter : r->meters) meter->DrawClipped(dc, clip);
  }
  DrawPairButtons(dc, clip, m_records);
  dc->SelectObject(oldFont);
}

void CAuxBusView::UpdateMeters() {
  if (!m_ready || !m_mixer) return;
  const BOOL hold = m_state ? m_state->peakHold : FALSE;
  for (const auto& r : m_records) {
    // Both start at zero, so a strip for which the mixer fills in nothing shows an empty meter.
    int level = 0, peak = 0;
    m_mixer->GetMeter(r->address, &level, &peak);
    if (!r->meters.empty()) r->meters[0]->SetLevel(level, peak, hold);
  }
}

void CAuxBusView::ClearPeaks() {
  for (const auto& r : m_records)
    for (CMixMtrItem* meter : r->meters) meter->ResetMeter();
}

void CAuxBusView::SelectStrip(const MixerUnitAddress& a) {
  // Stored before the callback runs, because OnSelectionChanged compares the page's selection with
  // it.
  m_selected = a;
  if (m_state && m_state->select) m_state->select(a);
  MarkStrip(m_records, a, this);
}

void CAuxBusView::SetHighlight(BOOL on) {
  if (on) {
    if (ShowCursor()) SelectStrip({Cursor()->m_key.kind, 0, Cursor()->m_key.index});
  } else if (Cursor()) {
    // Index -1 belongs to no strip, so this takes the mark off all of them. m_selected keeps its
    // value.
    MarkStrip(m_records, {0, 0, -1}, this);
    HideCursor();
  }
}

// An AUX or BUS unit selected marks its strip; anything else hides the window's marks.
void CAuxBusView::OnSelectionChanged(int w) {
  const MixerUnitAddress current = Selection(0), previous = Selection(1);
  if (w || !(current.kind & (kAux | kBus))) {
    SetHighlight(FALSE);
    return;
  }
  // The previous selection matters too: if it was another kind of unit, the marks were hidden and
  // must be drawn again even for the same strip.
  if ((previous.kind & (kAux | kBus)) && SameUnit(current, m_selected)) return;
  SelectStrip(current);
}

void CAuxBusView::ApplyKnobMode() { SetKnobOperation(m_records, m_state ? m_state->linearKnobs : FALSE); }

void CAuxBusView::ShowStatus(const CString& text) {
  // The text is dropped when the parent is another kind of window or its status bar has not been
  // made.
  if (auto* frame = dynamic_cast<CAuxBusFrame*>(GetParent()); frame && frame->m_statusBar.GetSafeHwnd())
    frame->m_statusBar.SetPaneText(0, text);
}

// ---- CAuxBusFrame ----

BEGIN_MESSAGE_MAP(CAuxBusFrame, CFrameWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CAuxBusFrame::Open(CMixer* mixer, MixViewState* state, CStripArt* art) {
  if (!Create(nullptr, "AUX/BUS", WS_OVERLAPPEDWINDOW, CRect(60, 60, 500, 460))) return FALSE;
  static const UINT panes[] = {ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(panes, 1) ||
      !m_view.CreateView(this, AFX_IDW_PANE_FIRST, mixer, state, art)) {
    // Destroying the window runs OnDestroy, so `closed` is called on this path too if it was
    // already set.
    DestroyWindow();
    return FALSE;
  }
  m_statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH, 0);
  // Eight strips of 54 pixels plus 2, 340 high, inside an edge, and the status bar under them:
  // the client area they need, with the frame the window really has around it.
  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  CRect bar, window, client;
  m_statusBar.GetWindowRect(&bar);
  GetWindowRect(&window);
  GetClientRect(&client);
  // 434 is 54 * 8 + 2. With an edge of 2 and a frame 16 wider than its client area, the width is 4
  // + 434 + 16 = 454.
  SetWindowPos(nullptr, 0, 0, 2 * edge + 434 + window.Width() - client.Width(),
               bar.Height() + 2 * edge + 340 + window.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
  RecalcLayout();
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CAuxBusFrame::OnDestroy() {
  // Called before the base handler, while the view and the status bar still have their windows.
  if (closed) closed();
  CFrameWnd::OnDestroy();
}

}  // namespace zep::mixview
