/*
 * Runs the mixer's master pane: it hosts the mute, solo, fader and set menu controls and draws the
 * set's name with its five entry names. A change made by the user enters at OnNotify, goes through
 * Send or SendButton to the document, and comes back through ReadValues, so the pane shows what
 * the document holds rather than what was clicked. Refresh messages take the same way back. Layout
 * rectangles are fixed canvas positions; whatever works in client coordinates subtracts
 * m_vscroll.position from them. Choosing, editing or deleting sets ends in a reload and a refresh
 * sent to the sibling panes.
 */
#include <algorithm>

#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "platform/com/Com.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixDialogs.h"
#include "plugins/partblend/ui/MixPane.h"

using namespace mixlayout;
namespace mc = mixcontrols;

BEGIN_MESSAGE_MAP(CPartBlendMstrView, CRollView)
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(partblend::kMsgRefresh, &CPartBlendMstrView::OnRefresh)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kNameShadow = RGB(89, 83, 117), kEntryName = RGB(61, 255, 206);
// Set i has the menu command 5500 + i, so the third set (i = 2) is 5502; ChooseSet subtracts the
// base to get the index back.
constexpr UINT kFirstSetCommand = 5500;
constexpr UINT_PTR kTipTool = 5220;
constexpr UINT kTipDelayMs = 100;

// CoTaskMemFree takes null, so an empty or partly filled record may be passed. The reset at the
// end clears the pointers; without it a second call would free the same strings again.
void FreeSet(MIXSETREC& set) {
  CoTaskMemFree(set.name);
  CoTaskMemFree(set.deviceName);
  for (MIXKNOBREC& k : set.knobs) {
    CoTaskMemFree(k.typeText);
    CoTaskMemFree(k.name);
  }
  set = MIXSETREC{};
}

}  // namespace

// The document may be null: the window and its controls are still made, but nothing is read or
// sent.
BOOL CPartBlendMstrView::Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document, UINT id) {
  m_document = document;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  // The page's OnDeactivate takes this registration back by setting entry 1 to null.
  if (m_document) m_document->SetViewWindow(1, m_hWnd);
  CreateTextFont();
  m_picture.LoadBitmap(kMasterBitmap);
  // These are positions for an unscrolled pane; PlaceControls moves the controls once there is a
  // scroll offset.
  const CRect mute = MasterRect(kMasterMuteId), solo = MasterRect(kMasterSoloId),
              fader = MasterRect(kMasterFaderId), menu = MasterRect(kSetMenuId);
  if (!m_allMute.Create(mute.left, mute.top, mute.right, mute.bottom, this, kMasterMuteId, CBtnCtl::kToggle, 8010,
                        8009, 0, 27078) ||
      !m_allSolo.Create(solo.left, solo.top, solo.right, solo.bottom, this, kMasterSoloId, CBtnCtl::kToggle, 8012,
                        8011, 0, 27081) ||
      !m_masterFader.Create(fader.left, fader.top, fader.right, fader.bottom, this, kMasterFaderId, 8016, 8016, 8015,
                            6006) ||
      !m_setMenu.Create(menu.left, menu.top, menu.right, menu.bottom, this, kSetMenuId, CBtnCtl::kMomentary, 8027,
                        8028))
    return FALSE;
  m_setMenu.ShowFocusFrame(FALSE);
  // m_tipRect must equal the rectangle the tip tool was added with, because OnMouseMove compares
  // against it to decide whether the tool has to be replaced.
  m_tipRect = kSetNameRect;
  if (!m_tips.Create(this) || !m_tips.AddTool(this, "", &m_tipRect, kTipTool)) return FALSE;
  m_tips.SetDelayTime(kTipDelayMs);
  m_tips.Activate(TRUE);
  // Read only after the controls are created, since ReadValues leaves them alone while the fader
  // has no window.
  ReadValues();
  // The three controls, one walk across and down; the set menu button is not walked.
  SetNavigationTables({kMasterMuteId, kMasterSoloId, kMasterFaderId}, {kMasterMuteId, kMasterSoloId, kMasterFaderId});
  return TRUE;
}

void CPartBlendMstrView::OnDestroy() {
  // The names on show are CString copies, so freeing the record does not touch them.
  FreeSet(m_set);
  CWnd::OnDestroy();
}

// Brings the pane in line with the document but does not repaint the drawn text; callers follow it
// with Invalidate where the names or values may have changed on screen.
void CPartBlendMstrView::ReadValues() {
  if (!m_document) return;
  m_document->GetMaster(&m_master);
  // The fader is created after mute and solo, so its window stands for all three.
  if (m_masterFader.GetSafeHwnd()) {
    // The controls show the document's values; a control already showing its value is left.
    const std::pair<CBaseCtl*, int> shown[] = {
        {&m_allMute, m_master.allMute}, {&m_allSolo, m_master.allSolo}, {&m_masterFader, m_master.masterVolume}};
    for (const auto& [control, value] : shown)
      if (control->GetValue() != value) control->SetValue(value);
  }
  // The old strings go first, because the call below overwrites the pointers to them. If that call
  // fails, the names from the last good read stay on show.
  FreeSet(m_set);
  if (SUCCEEDED(m_document->GetCurrentParamSet(&m_set))) {
    m_setName = m_set.name ? CString(m_set.name) : CString();
    for (int k = 0; k < 5; ++k) m_knobNames[k] = m_set.knobs[k].name ? CString(m_set.knobs[k].name) : CString();
  }
}

// No erase is asked for, as DrawContent fills the whole client area itself.
LRESULT CPartBlendMstrView::OnRefresh(WPARAM, LPARAM) {
  ReadValues();
  Invalidate(FALSE);
  return 0;
}

// The value is held to 0..127 before it is packed: 130 goes out as 127 and -5 as 0. Reading back
// afterwards puts the control right if the document kept another value.
void CPartBlendMstrView::Send(int number, int value) {
  if (!m_document) return;
  m_document->SetParameter(0, MixWord(kMixPortChannel, number, std::clamp(value, 0, 127)));
  ReadValues();
  Invalidate(FALSE);
  ShowStatus(number == MIXPRM_MASTER_VOLUME ? kMasterFaderId : number == MIXPRM_ALL_MUTE ? kMasterMuteId
                                                                                         : kMasterSoloId);
}

// Uses m_master as last read, so ReadValues has to run before the status line is shown, as it does
// in Send. The set menu button has no text and gives an empty string.
CString CPartBlendMstrView::StatusText(int id) const {
  if (id == kMasterFaderId) return mc::StatusLine(partblend::kStrStatusVolume, "Volume", m_master.masterVolume);
  if (id == kMasterMuteId) return mc::StatusOnOff(partblend::kStrStatusMute, "MUTE", m_master.allMute);
  if (id == kMasterSoloId) return mc::StatusOnOff(partblend::kStrStatusSolo, "SOLO", m_master.allSolo);
  return CString();
}

void CPartBlendMstrView::MakeCurrent(int id) {
  // The set menu button is turned away here, so opening the menu does not take the mark from the
  // current control.
  if (id != kMasterFaderId && id != kMasterMuteId && id != kMasterSoloId) return;
  m_current = id;
  ShowStatus(id);
  Invalidate(FALSE);
}

// Coming to the pane, the channel pane's strip is no longer selected; with nothing current here,
// the fader is.
void CPartBlendMstrView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()))
    if (auto* channels = dynamic_cast<CPartBlendChView*>(splitter->GetPane(0, 0)))
      channels->SelectStrip(-1, FALSE, TRUE);
  if (!m_current) MakeCurrent(kMasterFaderId);
  // The keys go to the current control's window.
  if (CBaseCtl* control = Control(m_current)) control->SetFocus();
}

// Null means the id is not one of this pane's controls; OnNotify relies on that to pass foreign
// notifications to the base class.
CBaseCtl* CPartBlendMstrView::Control(int id) {
  switch (id) {
    case kMasterFaderId: return &m_masterFader;
    case kMasterMuteId: return &m_allMute;
    case kMasterSoloId: return &m_allSolo;
    case kSetMenuId: return &m_setMenu;
    default: return nullptr;
  }
}

CRect CPartBlendMstrView::MasterRect(int id) {
  switch (id) {
    case kMasterMuteId: return CRect(kMasterButtonLeft, kMuteTop, kMasterButtonLeft + kButtonWidth, kMuteTop + kButtonHeight);
    case kMasterSoloId: return CRect(kMasterButtonLeft, kSoloTop, kMasterButtonLeft + kButtonWidth, kSoloTop + kButtonHeight);
    case kMasterFaderId:
      return CRect(kMasterFaderLeft, kMasterFaderTop, kMasterFaderLeft + kMasterFaderWidth, kMasterFaderTop + kFaderHeight);
    case kSetMenuId: return CRect(kSetMenuRect);
    default: return CRect();
  }
}

// The controls are child windows and do not follow the shifted origin used for drawing, so each is
// moved by hand. With a scroll position of 40, a control whose canvas top is 100 goes to 60.
void CPartBlendMstrView::PlaceControls() {
  if (!m_masterFader.GetSafeHwnd()) return;
  for (int id : {kMasterMuteId, kMasterSoloId, kMasterFaderId, kSetMenuId}) {
    CRect r = MasterRect(id);
    r.OffsetRect(0, -m_vscroll.position);
    Control(id)->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
  }
}

// A notification from one of the four controls counts as handled even when its code calls for no
// action.
BOOL CPartBlendMstrView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  CBaseCtl* control = n ? Control(static_cast<int>(n->idFrom)) : nullptr;
  if (!control) return CWnd::OnNotify(wParam, lParam, result);
  *result = 0;
  const int id = static_cast<int>(n->idFrom);
  if (id == kSetMenuId) {
    // The menu opens on the press, while the pointer is still on the button; the button then
    // stands up again. Its focus changes nothing.
    if (n->code != static_cast<UINT>(NM_CLICK) || control->GetValue() != 1) return TRUE;
    CPoint cursor;
    CRect button;
    ::GetCursorPos(&cursor);
    // Cursor and button are both in screen coordinates here, so they compare directly. With the
    // pointer outside the button no menu opens, but the button is still reset.
    m_setMenu.GetWindowRect(&button);
    if (button.PtInRect(cursor)) ChooseSet();
    m_setMenu.SetValue(0);
  } else if (n->code == static_cast<UINT>(NM_SETFOCUS)) {
    // The old current control loses its mark, the new one shows it.
    if (CBaseCtl* old = Control(m_current)) old->Invalidate(FALSE);
    // This has to follow the lookup of the old control, because it overwrites m_current.
    MakeCurrent(id);
    control->Invalidate(FALSE);
  } else if (n->code == static_cast<UINT>(NM_CLICK)) {
    if (id == kMasterFaderId) Send(MIXPRM_MASTER_VOLUME, control->GetValue());
    else SendButton(id == kMasterMuteId, control->GetValue());
  }
  return TRUE;
}

// Over the set's name the tip and the status line give the name; over one of the five entries,
// that entry's name. Elsewhere the tool stays where it was (and shows nothing there).
void CPartBlendMstrView::OnMouseMove(UINT flags, CPoint point) {
  if (m_document) {
    CRect place;
    CString text;
    // Leaves the tested rectangle, shifted by the scroll position, in place. After a hit the
    // search stops, so place is then the very area the tip is to cover.
    const auto under = [&](RECT r) {
      place = r;
      place.OffsetRect(0, -m_vscroll.position);
      return place.PtInRect(point) != FALSE;
    };
    bool found = under(kSetNameRect);
    if (found) text = m_setName;
    for (int k = 0; k < 5 && !found; ++k)
      if (under(MasterTipRect(k))) {
        found = true;
        text = m_knobNames[k];
      }
    if (found) {
      // Replaced only when the area or the text differs, so that small moves over the same name do
      // not keep restarting the tip. Scrolling changes the area and so brings the tool along.
      if (place != m_tipRect || text != m_tipText) {
        m_tips.DelTool(this, kTipTool);
        m_tips.AddTool(this, text, &place, kTipTool);
        m_tipRect = place;
        m_tipText = text;
      }
      if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(text);
    }
    // Relayed after the tool is updated, so the tip control tests the pointer against the new
    // area.
    MSG relayed{m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y), 0, point};
    m_tips.RelayEvent(&relayed);
  }
  CWnd::OnMouseMove(flags, point);
}

void CPartBlendMstrView::SendButton(bool mute, int value) {
  // Mute and solo are the tracks': a port without MIDI tracks stays off.
  short muteMask = 0, soloMask = 0;
  if (m_document) m_document->GetChannelsInUse(&muteMask, &soloMask, 1);
  if ((mute ? muteMask : soloMask) == 0) {
    // The button shows the document's value again.
    ReadValues();
    Invalidate(FALSE);
    return;
  }
  // Send refreshes this pane alone; the message below it reaches the other panes under the same
  // parent.
  Send(mute ? MIXPRM_ALL_MUTE : MIXPRM_ALL_SOLO, value);
  // Every strip shows what the tracks now say.
  if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0xFFFF, 0);
}

// Returns the number of sets, or -1 when there is no document or the names cannot be read. Zero is
// a valid result: the menu then holds just the edit and delete commands. The caller destroys the
// menu.
int CPartBlendMstrView::BuildSetMenu(CMenu& menu) {
  WCHAR** names = nullptr;
  int count = 0, current = 0;
  if (!m_document || FAILED(m_document->GetParamSetNames(&names, &count))) return -1;
  m_document->GetCurrentParamSetIndex(&current);
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, partblend::kCmdEditSet, mc::StatusName(partblend::kStrEditSet, "Edit..."));
  menu.AppendMenu(MF_STRING, partblend::kCmdDeleteSets, mc::StatusName(partblend::kStrDeleteSets, "Delete..."));
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < count; ++i) {
    // The menu keeps its own copy of the text, so the name can be freed at once; the array itself
    // goes after the loop.
    menu.AppendMenu(MF_STRING, kFirstSetCommand + static_cast<UINT>(i), CString(names[i]));
    CoTaskMemFree(names[i]);
  }
  CoTaskMemFree(names);
  // The current set is the menu's default item.
  if (current >= 0 && current < count) menu.SetDefaultItem(kFirstSetCommand + static_cast<UINT>(current));
  return count;
}

// The bottom right corner of the menu button, in screen coordinates as TrackPopupMenu wants them.
CPoint CPartBlendMstrView::SetMenuCorner() const {
  CPoint point(kSetMenuRect.right, kSetMenuRect.bottom - m_vscroll.position);
  ClientToScreen(&point);
  return point;
}

void CPartBlendMstrView::ChooseSet() {
  CMenu menu;
  const int count = BuildSetMenu(menu);
  if (count < 0) return;
  const CPoint point = SetMenuCorner();
  // The result is used as the chosen command. With three sets the range 5500 to 5502 selects a
  // set; a menu closed without a choice matches no branch and returns before the reload.
  const UINT chosen = menu.TrackPopupMenu(kSetMenuFlags, point.x, point.y, this);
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
  // Also reached after a cancelled edit or delete dialog, which then just reloads the current set.
  m_document->LoadCurrentParamSet();
  ReadValues();
  if (CWnd* parent = GetParent()) parent->SendMessageToDescendants(partblend::kMsgRefresh, 0xFFFF, 0);
}

void CPartBlendMstrView::EditSet() {
  CParamSetupDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  MIXSETREC set{};
  set.name = TaskWide(dialog.m_name);
  set.deviceName = TaskWide(dialog.m_device);
  // The braces fill the record by position, so the values must stay in the order of its members.
  for (int k = 0; k < 5; ++k)
    set.knobs[k] = {TaskWide(dialog.m_types[k]), dialog.m_kinds[k], dialog.m_numbers[k], dialog.m_seconds[k],
                    TaskWide(dialog.m_names[k])};
  m_document->SaveParamSet(dialog.m_replace ? 1 : 0, set);
}

void CPartBlendMstrView::DeleteSets() {
  CParamDeleteDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog yields the names to keep, not those to delete. Room for at least one pointer is
  // requested, so keeping none still gives a valid array with a count of 0, and null can only mean
  // that memory ran out.
  auto** names = static_cast<WCHAR**>(CoTaskMemAlloc(std::max<size_t>(1, dialog.m_kept.size()) * sizeof(WCHAR*)));
  if (!names) return;
  int count = 0;
  for (const CString& n : dialog.m_kept) names[count++] = TaskWide(n);
  m_document->KeepParamSets(names, count);
}

// Draws at canvas positions and relies on DrawContent having shifted the origin, set the
// transparent background and selected the font.
void CPartBlendMstrView::DrawMaster(CDC& dc) {
  partblend::DrawPicture(dc, 0, 0, partblend::PictureSize(m_picture), m_picture);
  CRect r;
  // The set's name, shadowed, left of its menu button; the set's five names, each on one line
  // centred on its entry and cut with an ellipsis at the entry's ends (its line, taller than the
  // entry, is not cut at the top or bottom).
  const UINT oneLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  // The shadow is drawn first, one pixel right and down, so that the name itself lies on top of
  // it.
  r = kSetNameRect;
  r.OffsetRect(1, 1);
  dc.SetTextColor(kNameShadow);
  dc.DrawText(m_setName, &r, oneLine);
  r = kSetNameRect;
  dc.SetTextColor(kEntryName);
  dc.DrawText(m_setName, &r, oneLine);
  for (int k = 0; k < 5; ++k) {
    CRect name = MasterEntryRect(k);
    dc.DrawText(m_knobNames[k], &name, oneLine | DT_NOCLIP);
  }
  // MUTE, SOLO and the fader draw themselves.
}

void CPartBlendMstrView::DrawContent(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // Filled before the origin is shifted; afterwards the client rectangle would move with the
  // scroll position and leave a strip unpainted.
  dc.FillSolidRect(&client, kPaneBack);
  dc.SetBkMode(TRANSPARENT);
  dc.OffsetViewportOrg(0, -m_vscroll.position);
  CFont* old = dc.SelectObject(&m_font);
  DrawMaster(dc);
  // The old font goes back in so that m_font is not left selected in a DC this pane does not own.
  dc.SelectObject(old);
}
