/*
 * Runs the mixer page's scrolled views: a common base that scrolls, paints and routes input and
 * menus, and on top of it the view of the channel strips and the MASTER column. Mouse and key
 * messages go to the view's item group, whose controls answer with WM_NOTIFY or private messages.
 * The derived view turns the clicked control's parameter into a call on CMixer, and refreshes read
 * the mixer's parameter blocks back into the controls. The views share one MixViewState with the
 * send mode, the section's visibility and the page's callbacks, which are tested before use.
 * CreateView has to run first, since building the controls needs the mixer, state and pictures it
 * stores.
 */
#include "plugins/waveblend/views/MixViews.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ScrollBar.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/partblend/controls/ParamNameList.h"
#include "plugins/waveblend/engine/FaderScale.h"
#include "plugins/waveblend/model/SynthUnit.h"

using namespace zep::mixer;

namespace zep::mixview {

namespace {

// Closes a name's edit box after the box's own message handling returned.
constexpr UINT WM_MIX_CLOSEEDIT = WM_USER + 78;
constexpr COLORREF kViewBack = RGB(105, 105, 130);

// WM_KEYDOWN to WM_SYSKEYUP takes in the character messages as well. The wheel's number lies
// beyond WM_RBUTTONDBLCLK and has to be named by itself.
bool IsMouseOrKey(UINT m) {
  return (m >= WM_KEYDOWN && m <= WM_SYSKEYUP) || (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK) || m == WM_MOUSEWHEEL;
}

// A menu command carries no key flags, so the keyboard is asked instead; the high bit says that
// the key is down.
bool CtrlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

}  // namespace

// A null item is let through because the kinds of strip lack different controls, and the refreshes
// ask for them all. An equal value is left alone, so a refresh touches only the controls whose
// value changed.
void Put(CMixItem* item, int value) {
  if (item && item->GetValue() != value) item->SetValue(value);
}

void PutText(CMixItem* item, const CString& text) {
  if (item && item->GetText() != text) item->SetText(text);
}

// The find function hides how each view stores its controls. effects receives the index of each
// slot's effect, while a slot without a control leaves its element as it was. The caption is the
// effect's name, or empty when the slot's kind is 0, its index is negative or there is no host;
// the control's value is the slot's on switch.
void PutInserts(const std::function<CMixItem*(int)>& find, const MixerUnitParams& p, const MixerHost* host, int* effects) {
  for (int k = 0; k < 4; ++k) {
    CMixItem* fx = find(kPrmInsert + k);
    if (!fx) continue;
    const InsertEffectState& st = p.inserts[k];
    effects[k] = st.index;
    CString caption;
    if (host && st.kind != 0 && st.index >= 0) caption = host->GetPlugName(InsertEffectSpec{st.kind, st.index}).c_str();
    PutText(fx, caption);
    Put(fx, st.enabled ? 1 : 0);
  }
}

// The string id that names the control also decides how its value reads, so a new control needs
// its id in one of the ranges below unless a plain number will do. The result is the name followed
// by " : " and the value, with the send mode's prefix in front for a send.
CString BuildItemStatusText(UINT id, int v, const CString& text, int sendMode) {
  auto load = [](UINT string) {
    CString s;
    s.LoadString(string);
    return s;
  };
  CString value;
  const bool level = (id >= 32859 && id <= 32862) || id == 32864 || id == 32890;
  const bool onOff = id == 32872 || (id >= 32873 && id <= 32876) || id == 32881 || id == 32882 || id == 32883 ||
                     (id >= 32884 && id <= 32889) || id == 32891;
  // Position 0 shows a string from the resources instead of a figure; the other positions are
  // converted to decibels.
  if (level) {
    if (v != 0) value.Format(" : %.2f dB", static_cast<double>(mix::FaderToDecibel(v)));
    else value.Format(" : %s dB", static_cast<LPCTSTR>(load(32909)));
  } else if (id == 32863 || id == 32959) {
    // 64 is the centre, so 74 reads R10 and 54 reads L10.
    if (v == 64) value = " : C";
    else if (v > 64) value.Format(" : R%d", v - 64);
    else value.Format(" : L%d", 64 - v);
  } else if (id >= 32865 && id <= 32871) {
    value = " : " + text;
  } else if (onOff) {
    value.Format(" : %s", v ? "ON" : "OFF");
  } else if (id >= 32877 && id <= 32880) {
    value.Format(" : %s", v ? "PRE" : "POST");
  } else if (id == 32922) {
    value = " : ";
    // The four mode names are consecutive strings, so the mode is added to the first id. A value
    // outside 0 to 3 leaves just the colon.
    if (v >= 0 && v <= 3) value += load(32918 + static_cast<UINT>(v));
  } else {
    value.Format(" : %d", v);
  }
  CString out = load(id) + value;
  // The same send controls serve the EFF and the AUX sends, so the prefix tells which of them the
  // value belongs to. In the routing mode no prefix is added.
  const bool send = (id >= 32859 && id <= 32862) || (id >= 32873 && id <= 32880);
  if (send && (sendMode == kSendEff || sendMode == kSendAux)) out = load(sendMode == kSendEff ? 32965 : 32966) + out;
  return out;
}

// The first control with the code is returned, null when the strip has none. Meters are kept
// outside items, so this search does not meet them.
CMixItem* StripRecord::Find(int param) const {
  for (CMixItem* item : items)
    if (item->m_key.param == param) return item;
  return nullptr;
}

namespace {
// The one registered source of the user's keys. The owner is only compared and not followed, so it
// may be the address of any object.
struct UserKeys {
  const void* owner = nullptr;
  std::function<HACCEL()> keys;
};
UserKeys& TheUserKeys() {
  static UserKeys keys;
  return keys;
}
}  // namespace

// A new source replaces the one before it. An empty function withdraws the keys, but only for the
// owner registered now: when B has taken over from A, a late withdrawal by A leaves B's keys in
// place.
void SetUserMixerKeys(const void* owner, std::function<HACCEL()> keys) {
  UserKeys& now = TheUserKeys();
  if (keys) now = {owner, std::move(keys)};
  else if (now.owner == owner) now = {};
}

// The source is asked on each call, so a table it has exchanged is picked up the next time. Null
// means that nobody has registered.
HACCEL UserMixerKeys() {
  const UserKeys& now = TheUserKeys();
  return now.keys ? now.keys() : nullptr;
}

// ---- CRollView ----

BEGIN_MESSAGE_MAP(CRollView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_MIX_GETCURSORITEM, &CRollView::OnGetCursorItem)
  ON_MESSAGE(WM_MIX_FINDITEM, &CRollView::OnFindItem)
  ON_MESSAGE(WM_MIX_ITEMRELEASED, &CRollView::OnItemReleasedMessage)
  ON_MESSAGE(WM_MIX_ITEMMENU, &CRollView::OnItemMenuMessage)
  ON_MESSAGE(WM_MIX_ITEMSTATUS, &CRollView::OnItemStatus)
  ON_MESSAGE(WM_MIX_SELCHANGE, &CRollView::OnSelChangeMessage)
END_MESSAGE_MAP()

CRollView::~CRollView() {
  // Only the table this view loaded is destroyed; one that comes from the keys callback stays with
  // whoever supplied it.
  if (m_accel) ::DestroyAcceleratorTable(m_accel);
}

// The mixer, state and pictures are stored before the window is made, because creating a window
// already sends messages to this class, and sizing the bars reads the state. In a splitter the
// vertical bar belongs to the splitter, so a pane gets a horizontal one at most. FALSE means that
// no window was created and no control was built.
BOOL CRollView::CreateView(CWnd* parent, UINT id, CMixer* mixer, MixViewState* state, CStripArt* art, BOOL horizontal) {
  m_mixer = mixer;
  m_state = state;
  m_art = art;
  const bool pane = parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd));
  const DWORD bars = pane ? (horizontal ? WS_HSCROLL : 0) : WS_HSCROLL | WS_VSCROLL;
  if (!pane) {
    // A window of its own steps by a channel strip across and 16 pixels down.
    m_lineX = CWaveBlendChView::kChWidth;
    m_pageX = 8 * CWaveBlendChView::kChWidth;
    m_lineY = 16;
    m_pageY = 160;
  }
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | bars, CRect(0, 0, 10, 10), parent, id))
    return FALSE;
  // Fonts and the cursor's owner come before OnInitialUpdate, which hands the fonts to the
  // controls and places the cursor. The bars come last, since the content's width depends on how
  // many strips were built.
  LoadFonts();
  m_cursor.SetOwner(this);
  if (m_mixerKeys) m_accel = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(kMixerKeys));
  OnInitialUpdate();
  UpdateScrollBars();
  return TRUE;
}

void CRollView::LoadFonts() {
  // Controls keep pointers to these font objects, so fonts that exist already are not made again.
  if (m_numberFont.GetSafeHandle()) return;
  int height = 0, weight = 0;
  BYTE charset = 0;
  CString face;
  // Point sizes become pixels at the screen's resolution.
  CClientDC dc(this);
  const int dpi = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  auto make = [&](CFont& font, UINT first, int fallbackWeight) {
    // Four consecutive strings describe one font: height, weight, character set and face. When
    // they cannot be read, Arial at 8 points with the given weight takes their place.
    if (!LoadFontSpecStrings(first, first + 1, first + 2, first + 3, &height, &weight, &charset, &face)) {
      height = 8;
      weight = fallbackWeight;
      charset = 0;
      face = "Arial";
    }
    // A negative height asks for the height of the characters instead of the cell: 8 points at 96
    // dots per inch give -11.
    font.CreateFont(-MulDiv(height, dpi, 72), 0, 0, 0, weight, 0, 0, 0, static_cast<BYTE>(charset), 0, 0, 0,
                    FF_MODERN, face);
  };
  make(m_numberFont, 32896, 600);
  make(m_captionFont, 32900, 400);
}

LRESULT CRollView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMouseOrKey(message)) {
    // A double click reaches OnNotifyMessage as a notification without key flags, so the Ctrl
    // state of the latest mouse message is kept for it. The wheel lies outside this range and does
    // not change it.
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) m_ctrlAtMouse = (wParam & MK_CONTROL) != 0;
    // The coordinates are read as signed words: while the mouse is captured the pointer can be
    // left of or above the window, and -5 must not turn into 65531.
    MSG msg{m_hWnd, message, wParam, lParam, 0, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}};
    m_group.HandleMessage(&msg);
  } else if (message == WM_NOTIFY) {
    return OnNotifyMessage(wParam, lParam);
  } else if (message == WM_COMMAND && LOWORD(wParam) >= kCmdRight && LOWORD(wParam) <= kCmdLast) {
    OnMixCommand(LOWORD(wParam));
    return 0;
  } else if (message == WM_COMMAND && LOWORD(wParam) >= kCmdVstFirst && LOWORD(wParam) <= kCmdMenuFirst + 999) {
    // This range runs from 15000 to 25999 and so covers the effect commands as well as Edit,
    // Remove, the modes and the ports, which share the numbers from 25000.
    OnMenuCommand(LOWORD(wParam));
    return 0;
  } else if (message == WM_MIX_CLOSEEDIT) {
    ForgetEdit(reinterpret_cast<CMixTxtItem*>(lParam));
    return 0;
  } else if (message == WM_CTLCOLOREDIT) {
    // A text box's edit answers its own colours.
    if (auto* edit = dynamic_cast<CColouredEdit*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))))
      if (LRESULT brush = 0; edit->GetParent() == this && edit->AnswersColour(message, wParam, lParam, &brush)) return brush;
  }
  // Mouse and key messages arrive here too after the group has seen them, so the message map and
  // the default handling still get their turn.
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CRollView::PreTranslateMessage(MSG* msg) {
  // The mixer's keys, unless a name is being typed or the mouse is held: the user's, else the
  // defaults.
  HACCEL keys = m_mixerKeys && m_state && m_state->keys ? m_state->keys() : nullptr;
  // The built-in table steps in when the page offers none. A view without mixer keys ends up with
  // no table at all, and the block below is skipped.
  if (!keys && m_mixerKeys) keys = m_accel;
  // A captured mouse means that a control is being dragged, and a key must not move the cursor or
  // step a value in the middle of that.
  if (keys && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && !CWnd::GetCapture() &&
      !NameBeingTyped() && ::GetDlgCtrlID(msg->hwnd) != static_cast<int>(kNameEditId) &&
      ::TranslateAccelerator(m_hWnd, keys, msg))
    return TRUE;
  // The rest goes to the host's main window where the view's owner sends it there.
  if (m_state && m_state->forwardKey && IsHostKeyMessage(msg->message) && !CWnd::GetCapture() && !NameBeingTyped() &&
      m_state->forwardKey(msg))
    return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

void CRollView::ReadPorts(bool input, CPortList* list) const {
  // Emptied before asking, so without a port source the list holds nothing instead of the ports of
  // an earlier reading.
  list->Reset(0);
  if (m_state && m_state->ports) m_state->ports(input, list);
}

bool CRollView::NameBeingTyped() { return NameEditHasFocus(); }

void CRollView::OnMixCommand(UINT id) {
  if (id < kCmdRight || id > kCmdLast || NameBeingTyped()) return;
  // A modal dialog disables the window beneath it, and the mixer's commands do nothing for as long
  // as it is open.
  if (const CWnd* top = GetTopLevelParent(); top && !top->IsWindowEnabled()) return;
  switch (id) {
    case kCmdRight: MoveCursor(VK_RIGHT); return;
    case kCmdLeft: MoveCursor(VK_LEFT); return;
    case kCmdUp: MoveCursor(VK_UP); return;
    case kCmdDown: MoveCursor(VK_DOWN); return;
    case kCmdAdd1:
    case kCmdSubtract1:
    case kCmdAdd10:
    case kCmdSubtract10:
    case kCmdOpenMenu:
      // The control under the cursor carries out the step or opens its menu itself. Without a
      // cursor the command is dropped.
      if (CMixItem* item = Cursor()) item->OnCommand(id);
      return;
    case kCmdTab: SwitchCursorView(); return;
    default: break;
  }
  if (!m_state || !m_state->pageCommand) return;
  m_state->pageCommand(id);
  // A dialog the command opened gives the foreground back to the window that holds the view.
  if (id == 27225 || id == 27226 || id == 27227 || id == 27229 || id == 27236 || id == 27237)
    if (GetSafeHwnd()) {
      // The handle was tested first in case the command closed this view. A view without a frame
      // brings itself to the front.
      CWnd* frame = GetParentFrame();
      (frame ? frame : this)->SetForegroundWindow();
    }
}

// When the cursor refuses the key, neither the scroll position nor the selection changes and the
// result is false. After a successful move the control's unit becomes the page's selection, as it
// does when a control is given the focus with the mouse.
bool CRollView::MoveCursor(UINT key) {
  if (!m_cursor.Move(key)) return false;
  if (CMixItem* item = Cursor()) {
    EnsureItemVisible(item);
    if (m_state && m_state->select) m_state->select({item->m_key.kind, item->m_key.unit, item->m_key.index});
  }
  return true;
}

void CRollView::SwitchCursorView() {
  CRollView* target = m_state && m_state->tabTarget ? m_state->tabTarget(this) : nullptr;
  if (!target || target == this || !target->GetSafeHwnd()) return;
  // The target's own remembered address decides where the cursor lands, so switching back and
  // forth returns to the control last used in each view.
  const CursorPosition at = target->m_cursor.GetPosition();
  const MixerUnitAddress unit{at.key.kind, at.key.unit, at.key.index};
  // Only the units of the channel view and the master column take part, and only while one of
  // theirs is the selection.
  const int kinds = kMaster | kEff | kCh | kSynth;
  if (!(unit.kind & kinds) || !(Selection(0).kind & kinds)) return;
  // The window takes the focus first and then the control is given it. The page hears of the new
  // unit last, when the target's cursor already stands there.
  target->SetFocus();
  target->SetCursorItem(at.key);
  if (CMixItem* item = target->Cursor()) item->TakeFocus();
  if (m_state->select) m_state->select(unit);
}

void CRollView::EnsureItemVisible(const CMixItem* item) {
  if (!item || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CRect r = item->GetRect();
  // Sideways the control's whole strip, where the view has strips.
  CRect across = GetStripRect({item->m_key.kind, item->m_key.unit, item->m_key.index}, FALSE);
  if (across.IsRectEmpty()) across = r;
  const CPoint at(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
  // The view moves no further than needed: with a client 400 wide and a strip that ends at 650, it
  // scrolls to 250. A strip that begins to the left of the view is aligned with the left edge
  // instead.
  if (across.right > at.x + client.Width()) Scroll(SB_HORZ, across.right - client.Width());
  else if (across.left < at.x) Scroll(SB_HORZ, across.left);
  // Up and down goes through the panes' common scrolling, so that the channels and the MASTER
  // column stay level.
  if (r.bottom > at.y + client.Height()) ScrollPanesTo(r.bottom - client.Height());
  else if (r.top < at.y) ScrollPanesTo(r.top);
}

CSplitterWnd* CRollView::Splitter() const {
  // Null before the window exists as well as for a parent of another kind. The scrolling code uses
  // this to tell a pane from a window with bars of its own.
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  return parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)) ? static_cast<CSplitterWnd*>(parent) : nullptr;
}

// The panes of a row share the splitter's bar, shown or not.
CScrollBar* CRollView::GetScrollBarCtrl(int bar) const {
  // Only the vertical bar is shared. Null makes the window's scroll functions fall back on its own
  // bar, which is what the horizontal one needs. The splitter numbers its vertical bars by row, so
  // the pane's row picks the bar.
  CSplitterWnd* splitter = bar == SB_VERT ? Splitter() : nullptr;
  int row = 0;
  if (!splitter || !splitter->IsChildPane(const_cast<CRollView*>(this), &row, nullptr)) return nullptr;
  return dynamic_cast<CScrollBar*>(splitter->GetDlgItem(static_cast<int>(AFX_IDW_VSCROLL_FIRST) + row));
}

void CRollView::ScrollPanesTo(int y) {
  CSplitterWnd* splitter = Splitter();
  CScrollBar* bar = GetScrollBarCtrl(SB_VERT);
  if (!splitter || !bar) {
    Scroll(SB_VERT, y);
    return;
  }
  // Clamped first, because the position travels in one 16-bit word of the message. The splitter
  // answers a thumb message for its bar by passing it on to the panes of that row, and each then
  // scrolls itself.
  y = std::clamp(y, 0, ScrollEnd(SB_VERT));
  splitter->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, y), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
}

int CRollView::ScrollEnd(int bar) const {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE);
  // A window of its own has a page: content of 1000 with 400 visible gives nMax 999 and page 400,
  // so the last position is 600. A pane's range is normally set without a page and already holds
  // only what is hidden. With nothing to scroll that range is 1, which comes out as 0 below.
  const int limit = si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
  // A pane stops one pixel short of its range's end.
  return std::max(0, Splitter() ? limit - 1 : limit);
}


LRESULT CRollView::OnNotifyMessage(WPARAM, LPARAM lParam) {
  const auto* n = reinterpret_cast<const MixItemNotify*>(lParam);
  if (!n || !n->item) return 0;
  if (n->hdr.idFrom == kNameEditId) {
    auto* text = static_cast<CMixTxtItem*>(n->item);
    // Only Enter hands the text over, and it is read here while the edit box still exists. Escape
    // and the loss of focus go straight on to the closing.
    if (n->hdr.code == NM_RETURN) OnNameEntered(text, text->GetEditText());
    PostMessage(WM_MIX_CLOSEEDIT, 0, reinterpret_cast<LPARAM>(text));
    return 0;
  }
  switch (n->hdr.code) {
    case NM_CLICK: OnItemClick(n->item); break;
    case NM_SETFOCUS:
      // The control's unit becomes the page's selection.
      SetCursor(n->item);
      if (m_state && m_state->select) m_state->select({n->item->m_key.kind, n->item->m_key.unit, n->item->m_key.index});
      break;
    case NM_RCLICK: SendMessage(WM_MIX_ITEMMENU, 0, reinterpret_cast<LPARAM>(n->item)); break;
    // Ctrl held during the double click asks for the generic editor.
    case NM_DBLCLK: OpenEditor(n->item, m_ctrlAtMouse); break;
    default: break;
  }
  return 0;
}

// The name's edit box goes when the owner has taken its text.
void CRollView::ForgetEdit(CMixTxtItem* item) {
  // Enter and the loss of focus can both ask for the same box to be closed. The second request
  // finds no edit and ends here, before it could take the focus away from somewhere else.
  if (!item || !item->Edit()) return;
  item->EndEdit();
  item->Redraw();
  SetFocus();
}

// With null the cursor keeps its address and the control found there now is looked up again.
void CRollView::SetCursor(CMixItem* item) {
  if (item) SetCursorItem(item->m_key, item);
  else SetCursorItem(m_cursor.GetPosition().key, nullptr);
}

// The address is stored even when no control has it, so a rebuild can still start from it. The old
// control is read before the change, because both it and the new one have to be redrawn when they
// differ.
void CRollView::SetCursorItem(const MixItemKey& key, CMixItem* item) {
  if (!item) item = m_group.FindItem(key);
  CMixItem* old = Cursor();
  m_cursor.SetPosition(key, item);
  if (old == item) return;
  if (old) old->Redraw();
  if (item) item->Redraw();
}

LRESULT CRollView::OnSelChangeMessage(WPARAM w, LPARAM) {
  OnSelectionChanged(static_cast<int>(w));
  return 0;
}

// The argument 0 asks for the present selection and 1 for the one before it. Without a source the
// first channel stands in, so a view without a page still treats a channel as selected.
MixerUnitAddress CRollView::Selection(int which) const {
  return m_state && m_state->selection ? m_state->selection(which) : MixerUnitAddress{kCh, 0, 0};
}

bool CRollView::HideCursor() {
  // Fetched before the cursor lets go of it, since the control has to be drawn once more without
  // its mark. The result tells whether there was a cursor to hide.
  CMixItem* item = Cursor();
  if (!item) return false;
  m_cursor.SaveRestore(false);
  item->Redraw();
  return true;
}

bool CRollView::ShowCursor() {
  m_cursor.SaveRestore(true);
  CMixItem* item = Cursor();
  if (item) item->Redraw();
  return item != nullptr;
}

LRESULT CRollView::OnGetCursorItem(WPARAM, LPARAM lParam) {
  if (auto** out = reinterpret_cast<CMixItem**>(lParam)) *out = Cursor();
  return 0;
}

LRESULT CRollView::OnFindItem(WPARAM wParam, LPARAM lParam) {
  // wParam points to four ints in the order kind, unit, index, param. A null key is answered with
  // null, and without a place for the answer nothing is written.
  const auto* key = reinterpret_cast<const int*>(wParam);
  if (auto** out = reinterpret_cast<CMixItem**>(lParam))
    *out = key ? m_group.FindItem(MixItemKey{key[0], key[1], key[2], key[3]}) : nullptr;
  return 0;
}

LRESULT CRollView::OnItemStatus(WPARAM, LPARAM lParam) {
  const auto* item = reinterpret_cast<const CMixItem*>(lParam);
  // A control without a name string, such as a send mode button, leaves the status text as it is.
  if (item && item->m_nameId && m_state)
    ShowStatus(BuildItemStatusText(item->m_nameId, item->GetValue(), item->GetText(), m_state->sendMode));
  return 0;
}

LRESULT CRollView::OnItemReleasedMessage(WPARAM, LPARAM lParam) {
  OnItemReleased(reinterpret_cast<CMixItem*>(lParam));
  return 0;
}

LRESULT CRollView::OnItemMenuMessage(WPARAM, LPARAM lParam) {
  auto* item = reinterpret_cast<CMixItem*>(lParam);
  CMenu menu;
  if (!item || !menu.CreatePopupMenu()) return 0;
  if (BuildItemMenu(item, &menu)) {
    // At the control's lower left; the effect chooser 20 pixels into it.
    CRect r = item->GetRect();
    // The control's rectangle is in content coordinates; taking off the scroll position gives
    // client coordinates, which ClientToScreen then converts for the menu.
    r.OffsetRect(-item->Scroll());
    const bool effects = item->m_key.param >= kPrmInsert && item->m_key.param < kPrmInsert + 4;
    CPoint at = effects ? CPoint(r.left + 20, r.top + 20) : CPoint(r.left, r.bottom);
    ClientToScreen(&at);
    // The choice is not returned here but posted to this view as WM_COMMAND, so it is handled
    // after the menu has been destroyed. m_menuItem and the lists in m_menu have to keep their
    // contents until then.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
  }
  menu.DestroyMenu();
  return 0;
}

bool CRollView::BuildItemMenu(CMixItem* item, CMenu* menu) {
  if (!item || !m_mixer) return false;
  const int p = item->m_key.param;
  // OnMenuCommand learns from this which control the menu belongs to. False below means that the
  // control has no menu or that the menu would be empty, and the caller then shows none.
  m_menuItem = item;
  if (p >= kPrmInsert && p < kPrmInsert + 4) {
    MixerUnitParams block{};
    m_mixer->GetUnitParams({item->m_key.kind, item->m_key.unit, item->m_key.index}, &block);
    static const CPlugLookup kNone;
    // Either sign of an effect enables Edit and Remove: the slot's switch being on or its kind
    // being set.
    const bool hasEffect = block.inserts[p - kPrmInsert].enabled || block.inserts[p - kPrmInsert].kind != 0;
    m_menu.BuildEffectMenu(menu, m_state && m_state->plugs ? *m_state->plugs : kNone, item->m_key.kind, IsMono(item),
                           hasEffect, item->GetText());
    // A filled slot is not enough for Edit: the page must also say that it can open an editor for
    // it.
    if (!CanEdit(item)) menu->EnableMenuItem(kCmdEffectEdit, MF_BYCOMMAND | MF_GRAYED);
    return true;
  }
  if (p == kPrmAutomation) {
    CMixPopupMenu::BuildAutomationMenu(menu, item->GetValue());
    return true;
  }
  const int kind = item->m_key.kind;
  if (p == kPrmInput && kind == kCh) {
    // Read anew for each menu, and indexed again by OnMenuCommand when the choice arrives; both
    // must see the same list.
    ReadPorts(true, &m_menu.Ports());
    m_menu.BuildInputPortMenu(menu, IsMono(item), item->GetText());
    return menu->GetMenuItemCount() > 0;
  }
  if (p == kPrmOutput && (kind & (kMaster | kAux | kBus | kCh | kSynth))) {
    MixerUnitParams block{};
    m_mixer->GetUnitParams({kind, item->m_key.unit, item->m_key.index}, &block);
    ReadPorts(false, &m_menu.Ports());
    m_menu.BuildOutputPortMenu(menu, kind, IsMono(item), block.outputPort);
    return menu->GetMenuItemCount() > 0;
  }
  if (p == kPrmInstrument && item->m_key.kind == kSynth) {
    CMixPopupMenu::BuildInstrumentMenu(menu, CanEdit(item));
    return true;
  }
  return false;
}

namespace {
// The slot an item edits: an insert's, or -1 for the instrument of a SYNTH strip's rack entry.
bool EditSlot(const CMixItem* item, int* slot) {
  const int p = item ? item->m_key.param : -1;
  if (p >= kPrmInsert && p < kPrmInsert + 4) *slot = p - kPrmInsert;
  else if (p == kPrmInstrument && item->m_key.kind == kSynth) *slot = -1;
  else return false;
  return true;
}
}  // namespace

bool CRollView::CanEdit(const CMixItem* item) const {
  int slot = 0;
  // The openEditor callback is tested here too, which is why OpenEditor can call it without a test
  // of its own.
  return EditSlot(item, &slot) && m_state && m_state->canEdit && m_state->openEditor &&
         m_state->canEdit({item->m_key.kind, item->m_key.unit, item->m_key.index}, slot);
}

void CRollView::OpenEditor(const CMixItem* item, bool generic) {
  int slot = 0;
  if (!CanEdit(item) || !EditSlot(item, &slot)) return;
  CWaitCursor wait;
  m_state->openEditor({item->m_key.kind, item->m_key.unit, item->m_key.index}, slot, generic);
}

// The same number means different things on different controls: 25000 is Edit on an insert, OFF on
// the automation button and the first item of a port menu. The parameter of the remembered control
// is therefore looked at before the id. The address is copied, since one of the branches leads to
// the control being deleted.
void CRollView::OnMenuCommand(UINT id) {
  CMixItem* item = m_menuItem;
  if (!item || !m_mixer) return;
  const MixerUnitAddress a{item->m_key.kind, item->m_key.unit, item->m_key.index};
  const int p = item->m_key.param;
  if (p == kPrmAutomation) {
    if (id < kCmdMenuFirst || id >= kCmdMenuFirst + 4) return;
    const int mode = static_cast<int>(id - kCmdMenuFirst);
    item->SetValue(mode);
    item->SendChangeMessage();
    m_mixer->SetAutomationMode(a, mode, kFromWindow, TRUE);
    SetCursorItem(item->m_key, item);
    if (m_state && m_state->select) m_state->select(a);
    return;
  } else if (p == kPrmInput || p == kPrmOutput) {
    // The entry of the menu's list: the output menu's first item is "no port" (not the MASTER's).
    const int n = static_cast<int>(id) - static_cast<int>(kCmdMenuFirst);
    const bool none = p == kPrmOutput && a.kind != kMaster && n == 0;
    // The leading "-----" shifts the entries by one, so on a channel's output menu 25003 gives n =
    // 3 and entry 2. Input menus and the MASTER's output menu have no such item and use n as it
    // is.
    const CPortEntry* e = m_menu.PortAt(p == kPrmOutput && a.kind != kMaster ? n - 1 : n);
    // A number without an entry changes nothing; only the item for no port may go on without one.
    if (!none && !e) return;
    item->SetText(none ? GetDeviceName(CPortList(), -1) : e->name);
    item->SendChangeMessage();
    if (p == kPrmInput) m_mixer->SetInputPort(a, e->port, (e->flags & kPortSingle) ? 1 : 0);
    else m_mixer->SetOutputPort(a, none ? -1 : e->port);
    // Others may have given the port up.
    RefreshPortNames();
    SetCursorItem(item->m_key, item);
    if (m_state && m_state->select) m_state->select(a);
    return;
  } else if (p == kPrmInstrument && a.kind == kSynth) {
    if (id == kCmdEffectEdit) {
      OpenEditor(item, CtrlHeld());
    } else if (id == kCmdEffectRemove) {
      // The rack's change builds the strips again.
      SynthUnitInfo info;
      // Dropped before the removal, because the remembered control goes when the strips are built
      // again.
      m_menuItem = nullptr;
      if (m_mixer->GetSynthInfo(a.unit, &info)) m_mixer->RemoveSynth(info.id);
    }
    return;
  } else if (p >= kPrmInsert && p < kPrmInsert + 4) {
    const int slot = p - kPrmInsert;
    InsertEffectSpec spec{};
    if (id == kCmdEffectEdit) {
      OpenEditor(item, CtrlHeld());
      return;
    }
    const InsertEffectSpec* chosen = nullptr;  // Remove empties the slot
    if (id != kCmdEffectRemove) {
      if (!m_menu.EffectOfCommand(id, &spec)) return;
      chosen = &spec;
    }
    CWaitCursor wait;
    // The page's own way of loading an effect comes first; the mixer is called directly only when
    // the page offers none.
    if (m_state && m_state->setInsert) m_state->setInsert(a, slot, chosen);
    else m_mixer->SetInsertBySpec(a, slot, chosen);
  } else {
    return;
  }
  // Only a change of an insert gets this far, as the other branches have returned.
  RefreshUnit(a);
}

void CRollView::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CRect clip = paint.m_ps.rcPaint;
  // An empty update rectangle is taken to mean the whole client area.
  if (clip.IsRectEmpty()) clip = client;
  CDC mem;
  CBitmap canvas;
  // The canvas covers the client area and not just the clip, so the drawing code can use window
  // coordinates unchanged.
  if (!mem.CreateCompatibleDC(&paint) || !canvas.CreateCompatibleBitmap(&paint, client.Width() + 1, client.Height() + 1))
    return;
  CBitmap* old = mem.SelectObject(&canvas);
  mem.FillSolidRect(&client, kViewBack);
  // Until m_ready is set the strips may be half built, and the window shows only its background
  // colour.
  if (m_ready) OnDraw(&mem, clip);
  paint.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &mem, clip.left, clip.top, SRCCOPY);
  // The canvas has to leave the context before the two are destroyed, since GDI does not delete a
  // bitmap that is still selected.
  mem.SelectObject(old);
}

// Reported as done, because OnPaint covers the whole update area and an erase before it would
// flicker.
BOOL CRollView::OnEraseBkgnd(CDC*) { return TRUE; }

void CRollView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  UpdateScrollBars();
}

void CRollView::UpdateScrollBars() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CSize content = ContentSize();
  CSplitterWnd* splitter = Splitter();
  if (!splitter) {
    // Content the window holds whole without its bars needs none: the bars go.
    CRect whole;
    GetWindowRect(&whole);
    if (whole.Width() >= content.cx && whole.Height() >= content.cy) client.SetRect(0, 0, whole.Width(), whole.Height());
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, content.cx - 1, static_cast<UINT>(client.Width()), 0, 0};
    SetScrollInfo(SB_HORZ, &h, TRUE);
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, content.cy - 1, static_cast<UINT>(client.Height()), 0, 0};
    SetScrollInfo(SB_VERT, &v, TRUE);
  } else {
    // A bar covers what the window lacks of the content, stepping a tenth of it a page and a
    // hundredth a step; without anything to scroll it stays at 0 (across: grayed).
    const auto cover = [this](int bar, int shown, int whole, int* page, int* line) {
      const bool scrolls = shown < whole;
      if (scrolls) {
        *page = std::max(1, (whole - shown) / 10);
        *line = std::max(1, *page / 10);
      }
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, scrolls ? whole - shown : 1, 0, 0, 0};
      // A page larger than the range leaves nothing to scroll, and the flag has the bar grayed
      // instead of removed, so the pane's client height stays the same.
      if (!scrolls && bar == SB_HORZ) {
        si.fMask |= SIF_DISABLENOSCROLL;
        si.nPage = 2;
      }
      SetScrollInfo(bar, &si, TRUE);
    };
    if (GetStyle() & WS_HSCROLL) cover(SB_HORZ, client.Width() + 1, content.cx, &m_pageX, &m_lineX);
    // Both panes scroll by the master column's height.
    CRect column = client;
    // Column 1 of the splitter's first row is the MASTER column. Without it the pane's own client
    // area is measured.
    if (CWnd* master = splitter->GetPane(0, 1)) master->GetClientRect(&column);
    const BOOL shown = !m_state || m_state->sendShown;
    cover(SB_VERT, column.Height() + 1, shown ? kPaneHeightShown : kPaneHeightHidden, &m_pageY, &m_lineY);
  }
  // A larger window leaves no content beyond the end.
  Scroll(SB_HORZ, GetScrollPos(SB_HORZ));
  Scroll(SB_VERT, GetScrollPos(SB_VERT));
}

void CRollView::Scroll(int bar, int to) {
  // The bar's position and the origin last drawn are compared separately. The bar may already
  // stand at the target, for instance when setting a smaller range has pushed it there, while the
  // picture still shows the old origin; the repaint is needed then too.
  to = std::clamp(to, 0, ScrollEnd(bar));
  if (to != GetScrollPos(bar)) SetScrollPos(bar, to, TRUE);
  int& drawn = bar == SB_HORZ ? m_origin.x : m_origin.y;
  if (to == drawn) return;
  drawn = to;
  Invalidate(FALSE);
}

void CRollView::ScrollVert(UINT code, int pos, int step) { ScrollBy(SB_VERT, code, pos, step); }
void CRollView::ScrollHorz(UINT code, int pos, int step) { ScrollBy(SB_HORZ, code, pos, step); }

// The vertical and horizontal scroll codes share their values, so SB_LINEUP also stands for a line
// to the left and one switch serves both bars. Results beyond either end are left to Scroll, which
// clamps them.
void CRollView::ScrollBy(int bar, UINT code, int pos, int step) {
  const int now = GetScrollPos(bar);
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: Scroll(bar, now - step); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: Scroll(bar, now + step); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: Scroll(bar, pos); break;
    default: break;
  }
}

void CRollView::OnHScroll(UINT code, UINT pos, CScrollBar*) {
  // Thumb codes get a step of 0, as they carry a position of their own.
  const int step = code == SB_LINELEFT || code == SB_LINERIGHT ? m_lineX : code == SB_PAGELEFT || code == SB_PAGERIGHT ? m_pageX : 0;
  ScrollHorz(code, static_cast<int>(pos), step);
}

void CRollView::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  const int step = code == SB_LINEUP || code == SB_LINEDOWN ? m_lineY : code == SB_PAGEUP || code == SB_PAGEDOWN ? m_pageY : 0;
  ScrollVert(code, static_cast<int>(pos), step);
}

// ---- The channel view's strips ----

namespace {

// A CH strip's controls with the send section shown; rows with a step repeat for four params.
const Row kChRows[] = {
    {kPrmPair, 46, 20, 16, 16, Ctl::Button, 0x024, 27061, 27062, 27060, 32872},
    {kPrmInput, 0, 1, 54, 15, Ctl::Button, 0x064, 27065, 27066, 27063, 32865},
    {kPrmInsert + 0, 0, 39, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32866},
    {kPrmInsert + 1, 0, 53, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32867},
    {kPrmInsert + 2, 0, 67, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32868},
    {kPrmInsert + 3, 0, 81, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32869},
    {kPrmSendOn + 0, 0, 107, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32873},
    {kPrmSendOn + 1, 0, 144, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32874},
    {kPrmSendOn + 2, 0, 181, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32875},
    {kPrmSendOn + 3, 0, 218, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32876},
    {kPrmSendPre + 0, 0, 118, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32877},
    {kPrmSendPre + 1, 0, 155, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32878},
    {kPrmSendPre + 2, 0, 192, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32879},
    {kPrmSendPre + 3, 0, 229, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32880},
    {kPrmMute, 10, 252, 34, 11, Ctl::Button, 0x124, 27077, 27078, 27076, 32881},
    {kPrmSolo, 10, 264, 34, 11, Ctl::Button, 0x124, 27080, 27081, 27079, 32882},
    {kPrmInputLevel, 33, 321, 12, 12, Ctl::Button, 0x024, 27074, 27075, 27073, 32883},
    {kPrmRouting + 0, 8, 111, 16, 16, Ctl::Button, 0x024, 27100, 27101, 27099, 32884},
    {kPrmRouting + 1, 30, 111, 16, 16, Ctl::Button, 0x024, 27103, 27104, 27102, 32885},
    {kPrmRouting + 2, 8, 136, 16, 16, Ctl::Button, 0x024, 27106, 27107, 27105, 32886},
    {kPrmRouting + 3, 30, 136, 16, 16, Ctl::Button, 0x024, 27109, 27110, 27108, 32887},
    {kPrmRouting + 4, 8, 161, 16, 16, Ctl::Button, 0x024, 27112, 27113, 27111, 32888},
    {kPrmDirectOut, 30, 161, 16, 16, Ctl::Button, 0x024, 27115, 27117, 27114, 32889},
    {kPrmAutomation, 10, 442, 34, 11, Ctl::Button, 0x028, 10266, 10265, 10266, 32922},
    {kPrmSendLevel + 0, 18, 102, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32859},
    {kPrmSendLevel + 1, 18, 139, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32860},
    {kPrmSendLevel + 2, 18, 176, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32861},
    {kPrmSendLevel + 3, 18, 213, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32862},
    {kPrmPan, 10, 282, 34, 35, Ctl::PanKnob, 0, 0, 0, 0, 32863},
    {kPrmVolume, 9, 318, 14, 116, Ctl::Fader, 0, 10178, 10176, 0, 32864},
    {kPrmName, 0, 460, 54, 13, Ctl::EditText, 0, 27092, 0, 0, 32870},
    {kPrmOutput, 0, 487, 54, 13, Ctl::Text, 0, 27092, 0, 0, 32871},
};

// Compared with a CH strip, an EFF return has no pair, input, solo, input level switch, direct out
// or output port, but an input knob and two pan knobs. The send and the routing controls lie over
// the same part of the strip, as they do on CH strips, and RefreshSendMode shows one group at a
// time.
const Row kEffRows[] = {
    {kPrmInsert + 0, 8, 39, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32866},
    {kPrmInsert + 1, 8, 53, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32867},
    {kPrmInsert + 2, 8, 67, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32868},
    {kPrmInsert + 3, 8, 81, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32869},
    {kPrmSendOn + 0, 8, 107, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32873},
    {kPrmSendOn + 1, 8, 144, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32874},
    {kPrmSendOn + 2, 8, 181, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32875},
    {kPrmSendOn + 3, 8, 218, 16, 11, Ctl::Button, 0x024, 27068, 27069, 27067, 32876},
    {kPrmSendPre + 0, 8, 118, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32877},
    {kPrmSendPre + 1, 8, 155, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32878},
    {kPrmSendPre + 2, 8, 192, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32879},
    {kPrmSendPre + 3, 8, 229, 16, 11, Ctl::Button, 0x024, 27071, 27072, 27070, 32880},
    {kPrmMute, 18, 252, 34, 11, Ctl::Button, 0x124, 27077, 27078, 27076, 32881},
    {kPrmRouting + 0, 16, 111, 16, 16, Ctl::Button, 0x024, 27100, 27101, 27099, 32884},
    {kPrmRouting + 1, 38, 111, 16, 16, Ctl::Button, 0x024, 27103, 27104, 27102, 32885},
    {kPrmRouting + 2, 16, 136, 16, 16, Ctl::Button, 0x024, 27106, 27107, 27105, 32886},
    {kPrmRouting + 3, 38, 136, 16, 16, Ctl::Button, 0x024, 27109, 27110, 27108, 32887},
    {kPrmRouting + 4, 16, 161, 16, 16, Ctl::Button, 0x024, 27112, 27113, 27111, 32888},
    {kPrmAutomation, 18, 442, 34, 11, Ctl::Button, 0x028, 10266, 10265, 10266, 32922},
    {kPrmEffInput, 27, 4, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32890},
    {kPrmSendLevel + 0, 29, 102, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32859},
    {kPrmSendLevel + 1, 29, 139, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32860},
    {kPrmSendLevel + 2, 29, 176, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32861},
    {kPrmSendLevel + 3, 29, 213, 34, 35, Ctl::Knob, 0, 0, 0, 0, 32862},
    {kPrmPanL, 1, 282, 34, 35, Ctl::PanKnob, 0, 0, 0, 0, 32863},
    {kPrmPanR, 35, 282, 34, 35, Ctl::PanKnob, 0, 0, 0, 0, 32863},
    {kPrmVolume, 9, 318, 14, 116, Ctl::Fader, 0, 10178, 10211, 0, 32864},
    {kPrmName, 0, 460, 70, 13, Ctl::EditText, 0, 27122, 0, 0, 32870},
};

// The on and pre switches form one run of eight codes, four of each, and the level knobs a run of
// four elsewhere.
bool IsSendControl(int p) {
  return (p >= kPrmSendOn && p < kPrmSendOn + 8) || (p >= kPrmSendLevel && p < kPrmSendLevel + 4);
}
bool IsRoutingControl(int p) { return p >= kPrmRouting && p <= kPrmDirectOut; }
// Valid only for codes that IsSendControl accepts. Within the run of switches the place modulo 4
// is the send: the third pre switch has place 6 and so belongs to send 2, counted from 0.
int SendOf(int p) { return p >= kPrmSendLevel ? p - kPrmSendLevel : (p - kPrmSendOn) % 4; }
// Everything from the mute row down moves when the send section is hidden.
bool BelowSection(const CMixItem* item) { return item->GetRect().top - item->GetOffset().y >= 249; }

}  // namespace

// Makes the control that a row describes, with the strip's left edge added to the row's x. The
// caller still has to set m_key, add the control to its group and keep the pointer; until the key
// is set, neither Find nor the group can tell which parameter it shows.
std::unique_ptr<CMixItem> MakeControl(const Row& r, int left, CWnd* owner, CStripArt& art, CFont* caption,
                                      int changeParam, BOOL linear) {
  const CRect rect(left + r.x, r.y, left + r.x + r.w, r.y + r.h);
  switch (r.type) {
    case Ctl::Button: {
      auto b = std::make_unique<CMixBtnItem>();
      b->Setup(rect, owner, changeParam, r.style, art.Get(r.off), art.Get(r.pressed), art.Get(r.on), caption, TRUE);
      if (r.param == kPrmAutomation) {
        // One picture for each automation mode, and the range is narrowed so that the value can
        // serve as the index.
        b->SetStateBitmaps({art.Get(10266), art.Get(10267), art.Get(10268), art.Get(10269)});
        b->SetRange(0, 3, FALSE);
      }
      if (r.style & kBtnHotArea && r.param == kPrmInstrument) {
        b->SetHotArea(CRect(0, 3, 10, 12));
        b->SetCaptionRect(CRect(12, 2, 51, 14));
        b->SetCaptionColors(RGB(0, 0, 0), RGB(105, 109, 123));
        b->EnableTooltip();
      } else if (r.style & kBtnHotArea) {
        // These rectangles are relative to the button and not to the strip, which is why the
        // caption's right edge is taken from the width alone.
        b->SetHotArea(CRect(1, 2, 13, 14));
        b->SetCaptionRect(CRect(14, 2, r.w - 1, 14));
        b->SetCaptionColors(r.param == kPrmInput ? RGB(255, 128, 64) : RGB(61, 255, 206), RGB(0, 0, 0));
        b->EnableTooltip();
      }
      b->m_nameId = r.status;
      return b;
    }
    case Ctl::Knob:
    case Ctl::PanKnob: {
      auto k = std::make_unique<CMixRndItem>();
      if (r.off) {  // a knob of its own pictures (no alternate set), centred as they draw it
        const CPoint centre = KnobCentre(r.w);
        k->Setup(rect, owner, changeParam, centre.x, centre.y, art.Get(r.off), art.Get(r.pressed), art.Get(r.on),
                 art.Get(r.off), art.Get(r.on), kKnobFrames, TRUE);
      } else {
        const UINT base = r.type == Ctl::Knob ? 27018 : 27149;
        CBitmap* altNormal = art.Get(r.type == Ctl::Knob ? 27021 : 27153);
        CBitmap* altDisabled = art.Get(r.type == Ctl::Knob ? 27022 : 27152);
        k->Setup(rect, owner, changeParam, 16, 16, art.Get(base), art.Get(base + 1), art.Get(base + 2), altNormal,
                 altDisabled, kKnobFrames, TRUE);
      }
      k->SetLinearDrag(linear);
      if (r.type == Ctl::PanKnob) {
        // Starting at 1 instead of 0 puts the centre, 64, exactly in the middle, with 63 steps to
        // either side.
        k->SetMinimumOne(TRUE);
        k->SetRange(1, 127, FALSE);
        k->BuildThresholds(127);
      }
      k->m_nameId = r.status;
      return k;
    }
    case Ctl::Fader: {
      auto f = std::make_unique<CMixSldItem>();
      f->Setup(rect, owner, changeParam, 2, 14, 116, 14, 31, art.Get(r.off), art.Get(r.pressed), art.Get(10132),
               art.Get(10133), TRUE);
      f->EnableTooltip();
      f->m_nameId = r.status;
      return f;
    }
    case Ctl::Text:
    case Ctl::EditText: {
      auto t = std::make_unique<CMixTxtItem>();
      t->Setup(rect, owner, changeParam, art.Get(r.off), caption, TRUE);
      t->SetEditable(r.type == Ctl::EditText);
      t->EnableTooltip();
      t->m_nameId = r.status;
      return t;
    }
  }
  return nullptr;
}

CSize CWaveBlendChView::ContentSize() const {
  // The strips begin at x = 1 and one more pixel is left after the last, which makes the 2.
  return CSize(kChWidth * (m_channels + m_synths) + kEffWidth * m_effs + 2,
               m_state && !m_state->sendShown ? kStripHeight - kSectionHeight : kStripHeight);
}

// The record owns the controls, while items, meters and the group hold plain pointers to them.
// Whoever deletes a record must therefore reset the group as well, as DeleteStrips does.
StripRecord* CWaveBlendChView::BuildStrip(int kind, int unit, int index, int left) {
  auto record = std::make_unique<StripRecord>();
  StripRecord* s = record.get();
  s->address = MixerUnitAddress{kind, unit, index};
  const bool eff = kind == kEff, synth = kind == kSynth;
  // The rectangle holds the last column and row, hence the 1 taken off; MarkStrip adds it again
  // when it invalidates the strip.
  s->rect = CRect(left, 0, left + (eff ? kEffWidth : kChWidth) - 1, kStripHeight - 1);
  // A SYNTH strip is a CH strip without pair, input and input level, its rack entry's first
  // strip with the instrument's button.
  std::vector<Row> rows(eff ? std::begin(kEffRows) : std::begin(kChRows), eff ? std::end(kEffRows) : std::end(kChRows));
  if (synth) {
    std::erase_if(rows, [](const Row& r) { return r.param == kPrmPair || r.param == kPrmInput || r.param == kPrmInputLevel; });
    if (index == 0) rows.push_back({kPrmInstrument, 0, 1, 54, 15, Ctl::Button, 0x064, 10237, 10238, 10236, 32865});
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    auto item = MakeControl(rows[i], left, this, *m_art, &m_captionFont, rows[i].param + index,
                            m_state ? m_state->linearKnobs : FALSE);
    item->m_key = MixItemKey{kind, unit, index, rows[i].param};
    CString status;
    // Knobs and faders take their parameter's name as their text. On buttons and text boxes the
    // text is what the control shows, so it is left for the refresh to fill.
    if (status.LoadString(rows[i].status) && rows[i].type != Ctl::Button && rows[i].type != Ctl::Text &&
        rows[i].type != Ctl::EditText)
      item->SetText(status);
    // The plain pointer stays valid after the move below, because only its ownership changes
    // hands.
    s->items.push_back(item.get());
    m_group.Add(item.get());
    s->owned.push_back(std::move(item));
  }
  // Pair and the hidden odd Pair: the even strip's button stands for both.
  if (!eff && (index & 1))
    if (CMixItem* pair = s->Find(kPrmPair)) pair->SetVisible(FALSE);
  for (int m = 0; m < (eff ? 2 : 1); ++m) {
    auto meter = std::make_unique<CMixMtrItem>();
    const int x = left + (eff ? 41 + 15 * m : synth ? 35 : 34);
    meter->Setup(CRect(x, 334, x + 8, 431), this, 0);
    meter->SetImages(m_art->Get(kArtMeterLit), m_art->Get(kArtMeterDark));
    // Meters are not added to the group, so they take no input, and their key holds -1 instead of
    // a parameter.
    meter->m_key = MixItemKey{kind, unit, index, -1};
    s->meters.push_back(meter.get());
    s->owned.push_back(std::move(meter));
  }
  m_strips.push_back(s);
  m_records.push_back(std::move(record));
  return s;
}

void CWaveBlendChView::BuildStrips() {
  // The group is set up empty before any strip, since BuildStrip adds each control to it.
  m_group.Init(this, kChGroupId, &m_strips, TRUE);
  m_channels = m_mixer ? m_mixer->GetStripCount(kCh) : 0;
  m_effs = m_mixer ? m_mixer->GetStripCount(kEff) : 0;
  // Strips stand from left to right as channels, the strips of each rack entry and then the EFF
  // returns; left carries the next free position through all the loops.
  int left = 1;
  for (int c = 0; c < m_channels; ++c, left += kChWidth) BuildStrip(kCh, 0, c, left);
  m_synths = 0;
  for (int r = 0; m_mixer && r < m_mixer->GetSynthCount(); ++r) {
    SynthUnitInfo info;
    m_mixer->GetSynthInfo(r, &info);
    // m_synths counts strips and not rack entries, because the content's width is worked out from
    // it.
    for (int o = 0; o < info.stripCount; ++o, ++m_synths, left += kChWidth) BuildStrip(kSynth, r, o, left);
  }
  for (int e = 0; e < m_effs; ++e, left += kEffWidth) BuildStrip(kEff, 0, e, left);
}

namespace {
// The channel view's rows of controls for the keyboard cursor, by strip kind.
const NavRows kChNavRows = {{kPrmInput}, {kPrmPair}, {2}, {3}, {4}, {5}, {6, 10, 31}, {7, 11, 32}, {8, 12, 33},
                            {9, 13, 34}, {17, 18}, {19, 20}, {21, 22}, {kPrmMute}, {kPrmSolo}, {kPrmPan},
                            {kPrmInputLevel}, {kPrmVolume}, {kPrmAutomation}, {kPrmName}, {kPrmOutput}};
// The rows stand in the same places as in the CH list. An empty row holds the place of a control
// that a SYNTH strip does not have, here the pair button and the input level switch, so it must
// not be taken out.
const NavRows kSynthNavRows = {{kPrmInstrument}, {}, {2}, {3}, {4}, {5}, {6, 10, 31}, {7, 11, 32}, {8, 12, 33},
                               {9, 13, 34}, {17, 18}, {19, 20}, {21, 22}, {kPrmMute}, {kPrmSolo}, {kPrmPan},
                               {}, {kPrmVolume}, {kPrmAutomation}, {kPrmName}, {kPrmOutput}};
const NavRows kEffNavRows = {{kPrmEffInput}, {}, {2}, {3}, {4}, {5}, {6, 10, 31}, {7, 11, 32}, {8, 12, 33},
                             {9, 13, 34}, {17, 18}, {19, 20}, {21}, {kPrmMute}, {}, {kPrmPanL, kPrmPanR},
                             {kPrmInputLevel}, {kPrmVolume}, {kPrmAutomation}, {kPrmName}, {}};
}  // namespace

void CWaveBlendChView::BuildNavLists(bool moveToFirst) {
  std::vector<MixItemKey> vertical, horizontal;
  // The full name is needed, because the member function of the same name hides the free one.
  zep::mixview::BuildNavLists(
      m_strips,
      [](const MixStrip& s) -> const NavRows& {
        return s.address.kind == kEff ? kEffNavRows : s.address.kind == kSynth ? kSynthNavRows : kChNavRows;
      },
      &vertical, &horizontal);
  m_cursor.SetLists(vertical, horizontal, moveToFirst);
}

void CWaveBlendChView::DeleteStrips() {
  // The address stays for the strips built next; the control goes with its strip.
  m_cursor.SetPosition(m_cursor.GetPosition().key, nullptr);
  // The list of plain pointers goes before the records that own the strips. The group still holds
  // pointers to the deleted controls and is started again at once.
  m_strips.clear();
  m_records.clear();
  m_group.Init(this, kChGroupId, &m_strips, TRUE);
}

void CWaveBlendChView::OnInitialUpdate() {
  BuildStrips();
  // The order matters: moving and hiding need the controls built, the cursor needs its lists
  // before it is placed, and the values are read when all of that stands.
  ApplySendSection(m_state ? m_state->sendShown : TRUE, FALSE);
  BuildNavLists(true);
  SetCursorItem({kCh, 0, 0, kPrmVolume});
  RefreshAll();
  SelectStrip({kCh, 0, 0});
  // From here on OnPaint draws the strips and UpdateMeters reads levels.
  m_ready = TRUE;
  // The page's selection as it stands.
  PostMessage(WM_MIX_SELCHANGE, 1, 0);
  // Posted, so that the command is handled after this function has returned.
  if (m_state && m_state->surfaceWantsAuxBus && m_state->surfaceWantsAuxBus()) PostMessage(WM_COMMAND, kCmdAuxBus, 0);
}

void CWaveBlendChView::Rebuild(BOOL resetScroll) {
  // With the flag off and redrawing stopped, neither a paint nor a meter update meets strips that
  // are being replaced. Both are turned on again at the end.
  m_ready = FALSE;
  SetRedraw(FALSE);
  // Copied before the strips go, as it is the only thing from which the cursor can be placed
  // again.
  const MixItemKey cursor = m_cursor.GetPosition().key;
  DeleteStrips();
  if (resetScroll) {
    Scroll(SB_HORZ, 0);
    ScrollPanesTo(0);
  }
  BuildStrips();
  // The cursor keeps its place when its strip is still there, else goes to the nearest strip's
  // control of the same kind.
  MixItemKey to = cursor;
  if (!m_group.FindItem(to) && m_channels > 0) {
    // The pair button in use is the one on the even strip, so for it the last index is rounded
    // down: 7 and 8 channels both give 6.
    const int last = cursor.param == kPrmPair ? ((m_channels - 1) & ~1) : m_channels - 1;
    const bool synth = cursor.kind == kSynth && m_mixer && m_mixer->GetSynthCount() > 0;
    if (synth) to = {kSynth, m_mixer->GetSynthCount() - 1, 0, cursor.param};
    else if (cursor.kind == kCh) to = {kCh, 0, std::min(cursor.index, last), cursor.param};
    else to = {kCh, 0, m_channels - 1, kPrmVolume};
    // When the strip chosen lacks the control, its volume fader is tried, and after that the first
    // channel's fader.
    if (!m_group.FindItem(to)) to = {to.kind, to.unit, cursor.kind == kCh || cursor.kind == kSynth ? to.index : 0, kPrmVolume};
    if (!m_group.FindItem(to)) to = {kCh, 0, 0, kPrmVolume};
  }
  BuildNavLists(false);
  SetCursorItem(to);
  ApplySendSection(m_state ? m_state->sendShown : TRUE, FALSE);
  for (int c = 1; c < m_channels; c += 2) ApplyPairLayout(c);
  UpdateScrollBars();
  RefreshAll();
  // The cursor's strip is the page's selection: the one selected before may be gone.
  if (CMixItem* at = Cursor()) {
    SelectStrip({at->m_key.kind, at->m_key.unit, at->m_key.index});
    if (m_state && m_state->select) m_state->select(m_selected);
  }
  SetRedraw(TRUE);
  Invalidate(FALSE);
  m_ready = TRUE;
}

void CWaveBlendChView::OnRackChanged() {
  Rebuild(FALSE);
  if (!GetSafeHwnd() || !m_mixer || m_mixer->GetSynthCount() == 0) return;
  // The last entry's strips into view.
  const int last = m_mixer->GetSynthCount() - 1;
  CRect first = GetStripRect({kSynth, last, 0}, FALSE), client;
  SynthUnitInfo info;
  m_mixer->GetSynthInfo(last, &info);
  const CRect end = GetStripRect({kSynth, last, std::max(0, info.stripCount - 1)}, FALSE);
  GetClientRect(&client);
  const int at = GetScrollPos(SB_HORZ);
  // An entry that begins left of the view is scrolled to its first strip. One that ends beyond the
  // right edge is moved in until its end shows, but not past its first strip, so for an entry
  // wider than the window the beginning wins.
  if (first.left < at) Scroll(SB_HORZ, first.left);
  else if (end.right > at + client.Width()) Scroll(SB_HORZ, std::min(first.left, end.right - client.Width()));
}

BEGIN_MESSAGE_MAP(CWaveBlendChView, CRollView)
  ON_MESSAGE(WM_MIX_SHOWUNIT, &CWaveBlendChView::OnShowUnit)
END_MESSAGE_MAP()

LRESULT CWaveBlendChView::OnShowUnit(WPARAM kind, LPARAM unitAndIndex) {
  // lParam carries the unit in its high word and the index in its low word.
  ScrollStripToLeft(static_cast<int>(kind), HIWORD(unitAndIndex), LOWORD(unitAndIndex));
  return 0;
}

void CWaveBlendChView::ScrollStripToLeft(int kind, int unit, int index) {
  if (!(kind & (kEff | kCh | kSynth)) || !GetSafeHwnd()) return;
  // The right end of the channel area is the last EFF return's edge.
  const CRect strip = GetStripRect({kind, unit, index}, FALSE), end = GetStripRect({kEff, 0, 3}, FALSE);
  if (strip.IsRectEmpty() || end.IsRectEmpty()) return;
  CRect client;
  GetClientRect(&client);
  int target = strip.left;
  // The strip goes to the left edge only if enough follows it: with the area ending at 2000, a
  // strip at 1800 and a window 600 wide, the target becomes 1400 and the area ends at the window's
  // right edge.
  if (end.right - target < client.Width()) target = std::max(0, static_cast<int>(end.right - client.Width()));
  Scroll(SB_HORZ, target);
}

StripRecord* CWaveBlendChView::FindStrip(const MixerUnitAddress& a) const {
  for (const auto& r : m_records)
    if (r->address.kind == a.kind && r->address.unit == a.unit && r->address.index == a.index) return r.get();
  return nullptr;
}

CRect CWaveBlendChView::GetStripRect(const MixerUnitAddress& a, BOOL client) const {
  const StripRecord* s = FindStrip(a);
  // An unknown address gives an empty rectangle, which the callers test for.
  if (!s) return CRect(0, 0, 0, 0);
  CRect r = s->rect;
  if (client && GetSafeHwnd()) r.OffsetRect(-GetScrollPos(SB_HORZ), -GetScrollPos(SB_VERT));
  return r;
}

bool CWaveBlendChView::IsMono(const CMixItem* item) const {
  // A SYNTH strip knows its pairing from its record, a CH strip from the pair button. EFF returns
  // do not count as mono.
  if (item && item->m_key.kind == kSynth) {
    const StripRecord* s = FindStrip({kSynth, item->m_key.unit, item->m_key.index});
    return s && !s->paired;
  }
  return item && item->m_key.kind == kCh && !IsPaired(item->m_key.index);
}

bool CWaveBlendChView::IsPaired(int channel) const {
  // Channels 4 and 5 both ask strip 4, since the even strip's button stands for the pair.
  const StripRecord* even = FindStrip({kCh, 0, channel & ~1});
  const CMixItem* pair = even ? even->Find(kPrmPair) : nullptr;
  return pair && pair->GetValue() != 0;
}

StripRecord* CWaveBlendChView::PartnerOf(const StripRecord& s) const {
  if (s.address.kind == kSynth)
    return s.paired ? FindStrip({kSynth, s.address.unit, s.address.index + (s.rightOfPair ? -1 : 1)}) : nullptr;
  // Channel pairs start at an even index, so flipping the lowest bit gives the other side, 6 for 7
  // and 7 for 6. SYNTH strips go by the side noted in their record instead.
  if (s.address.kind != kCh || !IsPaired(s.address.index)) return nullptr;
  return FindStrip({kCh, 0, s.address.index ^ 1});
}

// The odd strip of a pair gives up its input and inserts to the even one and mirrors its meter
// and fader towards it.
void CWaveBlendChView::ApplyPairLayout(int channel) {
  if (!(channel & 1)) return;
  if (StripRecord* s = FindStrip({kCh, 0, channel})) LayOutPairSide(*s, IsPaired(channel));
}

void CWaveBlendChView::LayOutPairSide(StripRecord& strip, bool paired) {
  StripRecord* s = &strip;
  // SetOffset takes both directions at once, so the shift for a hidden send section has to be
  // given again here, or the controls would drop back to their places with the section shown.
  const int dy = m_state && !m_state->sendShown ? -kSectionHeight : 0;
  if (CMixItem* input = s->Find(kPrmInput)) input->SetVisible(!paired);
  for (int k = 0; k < 4; ++k)
    if (CMixItem* fx = s->Find(kPrmInsert + k)) fx->SetVisible(!paired);
  // The level switch and the meter go 24 to the left and the fader 22 to the right, which makes
  // them change sides: the meter moves from x 34 to 10 and the fader from 9 to 31.
  if (CMixItem* level = s->Find(kPrmInputLevel)) level->SetOffset(paired ? -24 : 0, dy);
  if (!s->meters.empty()) s->meters[0]->SetOffset(paired ? -24 : 0, dy);
  if (auto* fader = static_cast<CMixSldItem*>(s->Find(kPrmVolume))) {
    fader->SetOffset(paired ? 22 : 0, dy);
    if (m_art) fader->SetBitmaps(m_art->Get(paired ? 10175 : 10176), m_art->Get(paired ? 10177 : 10178), nullptr, nullptr);
    // The normal track is the first one the row names; paired strips use their own pair.
    fader->UseAlternateTrack(s->selected);
  }
}

void CWaveBlendChView::ApplySendSection(BOOL shown, BOOL onlyWhenChanged) {
  if (!m_state) return;
  // The flag alone is no proof while the view is being built: it may already equal shown although
  // the new controls have not been moved yet. That is why m_ready is asked too.
  if (onlyWhenChanged && m_state->sendShown == shown && m_ready) return;
  m_state->sendShown = shown;
  for (const auto& r : m_records) {
    for (const auto& owned : r->owned) {
      CMixItem* item = owned.get();
      // BelowSection takes the present offset off before it compares, so repeated calls choose the
      // same controls wherever they stand now.
      if (BelowSection(item)) item->SetOffset(item->GetOffset().x, shown ? 0 : -kSectionHeight);
    }
  }
  for (int c = 1; c < m_channels; c += 2) ApplyPairLayout(c);
  for (const auto& r : m_records)
    if (r->address.kind == kSynth) LayOutPairSide(*r, r->paired && r->rightOfPair);
  RefreshSendMode();
  UpdateScrollBars();
}

void CWaveBlendChView::LeaveSendSection() {
  if (!m_state || !m_state->selection) return;
  const MixerUnitAddress current = m_state->selection(0);
  if (current.kind != kCh && current.kind != kEff && current.kind != kSynth) return;
  // Moves the cursor from a send or routing control to the fader of the same strip; on another
  // control it stays put.
  const MixItemKey at = m_cursor.GetPosition().key;
  if (!IsSendControl(at.param) && !IsRoutingControl(at.param)) return;
  const MixItemKey fader{at.kind, at.unit, at.index, kPrmVolume};
  SetCursorItem(fader);
  if (m_state->select) m_state->select({at.kind, at.unit, at.index});
}

void CWaveBlendChView::RefreshSendMode() {
  const int mode = m_state ? m_state->sendMode : kSendEff;
  const bool shown = !m_state || m_state->sendShown;
  for (const auto& r : m_records) {
    for (CMixItem* item : r->items) {
      const int p = item->m_key.param;
      if (IsSendControl(p)) {
        bool visible = shown && mode != kSendRouting;
        // An EFF return offers only the sends to the returns after it, so it cannot feed itself or
        // an earlier one: the first shows its second to fourth send, the last none.
        if (visible && mode == kSendEff && r->address.kind == kEff) visible = SendOf(p) > r->address.index;
        item->SetVisible(visible);
      } else if (IsRoutingControl(p)) {
        item->SetVisible(shown && mode == kSendRouting);
      }
    }
  }
  // In the AUX mode a send into the right side of an AUX pair has no level of its own.
  if (m_mixer && mode == kSendAux) {
    MixerUnitParams aux1{}, aux3{};
    // Indices 0 and 2 are the left sides of the two AUX pairs. Their right sides are fed by sends
    // 1 and 3, counted from 0, so those are the knobs switched off.
    const bool pair12 = m_mixer->GetUnitParams({kAux, 0, 0}, &aux1) && aux1.paired;
    const bool pair34 = m_mixer->GetUnitParams({kAux, 0, 2}, &aux3) && aux3.paired;
    for (const auto& r : m_records) {
      if (CMixItem* k = r->Find(kPrmSendLevel + 1)) k->SetEnabled(!pair12);
      if (CMixItem* k = r->Find(kPrmSendLevel + 3)) k->SetEnabled(!pair34);
    }
  } else if (mode == kSendEff) {
    // Undoes what the AUX mode switched off. The routing mode hides the knobs, so it leaves their
    // state alone.
    for (const auto& r : m_records)
      for (int k = 0; k < 4; ++k)
        if (CMixItem* knob = r->Find(kPrmSendLevel + k)) knob->SetEnabled(TRUE);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void SetKnobOperation(const std::vector<std::unique_ptr<StripRecord>>& strips, BOOL linear) {
  for (const auto& r : strips)
    for (CMixItem* item : r->items)
      if (auto* knob = dynamic_cast<CMixRndItem*>(item)) knob->SetLinearDrag(linear);
}

bool IsPairButton(const StripRecord& strip, const CMixItem* item) {
  const int kind = strip.address.kind;
  // The button sits at x 46 and is 16 wide, so it reaches past the 54 pixels that a strip's other
  // controls cover. It is therefore left out of the strip's own drawing and drawn after all
  // strips, or the next strip's background could cover it.
  return item->m_key.param == kPrmPair && (kind == kCh || kind == kAux || kind == kBus);
}

void DrawPairButtons(CDC* dc, const CRect& clip, const std::vector<std::unique_ptr<StripRecord>>& strips) {
  // The even strip of each pair holds the button for both.
  for (const auto& r : strips)
    if (!(r->address.index & 1))
      for (CMixItem* item : r->items)
        if (IsPairButton(*r, item)) item->DrawClipped(dc, clip);
}

void CWaveBlendChView::ApplyKnobMode() { SetKnobOperation(m_records, m_state ? m_state->linearKnobs : FALSE); }

void CWaveBlendChView::ClearStripMarks() {
  // Selecting an address that no strip has takes the mark off whichever strip had it. m_selected
  // is then put back, so the view still knows its last strip while another view holds the
  // selection.
  const MixerUnitAddress kept = m_selected;
  SelectStrip({0, 0, -1});
  m_selected = kept;
}

namespace {
constexpr int kChannelKinds = kCh | kEff | kSynth;
}  // namespace

void CWaveBlendChView::SetHighlight(BOOL on) {
  if (on) {
    // Cursor() is used only after ShowCursor has reported a control. In the other direction a view
    // whose cursor is hidden already is left alone.
    if (ShowCursor()) SelectStrip({Cursor()->m_key.kind, Cursor()->m_key.unit, Cursor()->m_key.index});
  } else if (Cursor()) {
    ClearStripMarks();
    HideCursor();
  }
}

// A unit of the channels selected marks its strip; the cursor goes there only when the view
// takes the selection as it stands (its first update, the AUX/BUS window closed). Any other
// unit's selection hides the view's marks.
void CWaveBlendChView::OnSelectionChanged(int w) {
  const MixerUnitAddress current = Selection(0), previous = Selection(1);
  if (!(current.kind & kChannelKinds)) {
    SetHighlight(FALSE);
    return;
  }
  if (w) {
    // The parameter is kept, so the cursor goes to the same kind of control on the new strip.
    SetCursorItem({current.kind, current.unit, current.index, m_cursor.GetPosition().key.param});
    SelectStrip(current);
    return;
  }
  // A strip that is marked already needs nothing, provided the selection was in this view before.
  // Coming from another view the marks have been cleared although m_selected still names the
  // strip, so it has to be marked again.
  if ((previous.kind & kChannelKinds) && SameUnit(current, m_selected)) return;
  SelectStrip(current);
}

void MarkStrip(const std::vector<std::unique_ptr<StripRecord>>& strips, const MixerUnitAddress& a, CWnd* view) {
  for (const auto& r : strips) {
    const bool selected = SameUnit(r->address, a);
    // Only strips whose mark changes are touched and redrawn, as a rule the one left and the one
    // chosen.
    if (r->selected == selected) continue;
    r->selected = selected;
    for (CMixItem* item : r->items) {
      // Knobs and faders have a second set of pictures for a selected strip, whose background
      // differs.
      if (auto* knob = dynamic_cast<CMixRndItem*>(item)) knob->UseAlternateBitmaps(selected);
      if (auto* fader = dynamic_cast<CMixSldItem*>(item)) fader->UseAlternateTrack(selected);
    }
    if (view && view->GetSafeHwnd()) {
      // The strip's rectangle holds its last column and row.
      CRect rect(r->rect.left, r->rect.top, r->rect.right + 1, r->rect.bottom + 1);
      rect.OffsetRect(-view->GetScrollPos(SB_HORZ), -view->GetScrollPos(SB_VERT));
      view->InvalidateRect(&rect, FALSE);
    }
  }
}

void CWaveBlendChView::SelectStrip(const MixerUnitAddress& a) {
  m_selected = a;
  MarkStrip(m_records, a, this);
}

void CWaveBlendChView::RefreshAll() {
  if (!m_mixer) return;
  // Read before the strips, because the names of their input and output ports are looked up in
  // these lists.
  ReadPorts(true, &m_inputs);
  ReadPorts(false, &m_outputs);
  for (const auto& r : m_records) {
    MixerUnitParams p{};
    if (m_mixer->GetUnitParams(r->address, &p)) RefreshFromBlock(*r, p);
  }
  RefreshSendMode();
}

void CWaveBlendChView::RefreshStrip(const MixerUnitAddress& a) {
  StripRecord* s = FindStrip(a);
  MixerUnitParams p{};
  ReadPorts(true, &m_inputs);
  ReadPorts(false, &m_outputs);
  if (s && m_mixer && m_mixer->GetUnitParams(a, &p)) RefreshFromBlock(*s, p);
}

void CWaveBlendChView::RefreshVolume(const MixerUnitAddress& a) {
  StripRecord* s = FindStrip(a);
  MixerUnitParams p{};
  // Touches only the fader and reads no port lists, unlike RefreshStrip.
  if (s && m_mixer && m_mixer->GetUnitParams(a, &p)) Put(s->Find(kPrmVolume), p.volume);
}

void CWaveBlendChView::RefreshFromBlock(StripRecord& s, const MixerUnitParams& p) {
  MixerHost* host = m_mixer ? m_mixer->Host() : nullptr;
  const bool eff = s.address.kind == kEff;
  const int mode = m_state ? m_state->sendMode : kSendEff;
  if (s.address.kind == kSynth) {
    // Both sides are brought to TRUE or FALSE before comparing, so another nonzero value does not
    // count as a change. Only a real change lays the strip out again and repaints.
    if (s.paired != (p.paired ? TRUE : FALSE) || s.rightOfPair != (p.rightHand ? TRUE : FALSE)) {
      s.paired = p.paired ? TRUE : FALSE;
      s.rightOfPair = p.rightHand ? TRUE : FALSE;
      LayOutPairSide(s, s.paired && s.rightOfPair);
      if (GetSafeHwnd()) Invalidate(FALSE);
    }
    SynthUnitInfo info;
    if (m_mixer && m_mixer->GetSynthInfo(s.address.unit, &info)) {
      Put(s.Find(kPrmInstrument), info.on ? 1 : 0);
      // The name is written only when the strip's rack entry has become another one, while its
      // switch is checked at each refresh.
      if (info.unitIndex != s.rackIndex) {
        s.rackIndex = info.unitIndex;
        PutText(s.Find(kPrmInstrument), CString(info.name.c_str()));
      }
    }
  } else if (!eff && !(s.address.index & 1)) {
    CMixItem* pair = s.Find(kPrmPair);
    if (pair && pair->GetValue() != (p.paired ? 1 : 0)) {
      // The button is set before the layout, because ApplyPairLayout reads the pairing from it.
      // Only the odd neighbour changes its looks, hence the index plus 1.
      pair->SetValue(p.paired ? 1 : 0);
      ApplyPairLayout(s.address.index + 1);
      if (GetSafeHwnd()) Invalidate(FALSE);
    }
  }
  if (!eff) Put(s.Find(kPrmInput), p.inputOn ? 1 : 0);
  PutInserts([&](int param) { return s.Find(param); }, p, host, s.effects);
  // In the routing mode there is no send to show, and the hidden controls keep their old values.
  // RefreshAll fills them when the MASTER column's buttons choose another mode.
  if (mode != kSendRouting) {
    const SendRecord* sends = mode == kSendEff ? p.effSends : p.auxSends;
    for (int k = 0; k < 4; ++k) {
      Put(s.Find(kPrmSendOn + k), sends[k].on ? 1 : 0);
      Put(s.Find(kPrmSendPre + k), sends[k].pre ? 1 : 0);
      Put(s.Find(kPrmSendLevel + k), sends[k].level);
    }
  }
  Put(s.Find(kPrmMute), p.mute ? 1 : 0);
  Put(s.Find(kPrmSolo), p.solo ? 1 : 0);
  Put(s.Find(kPrmInputLevel), p.inputLevelSwitch ? 1 : 0);
  // The first four routing buttons are the buses; the fifth, set next, is the stereo one.
  for (int b = 0; b < 4; ++b) Put(s.Find(kPrmRouting + b), p.busAssign[b] ? 1 : 0);
  Put(s.Find(kPrmRouting + 4), p.stereoAssign ? 1 : 0);
  Put(s.Find(kPrmDirectOut), p.directOut ? 1 : 0);
  if (eff) {
    Put(s.Find(kPrmEffInput), p.effInputLevel);
    Put(s.Find(kPrmPanL), p.panL);
    Put(s.Find(kPrmPanR), p.panR);
  } else {
    Put(s.Find(kPrmPan), p.pan);
  }
  Put(s.Find(kPrmVolume), p.volume);
  Put(s.Find(kPrmAutomation), p.automationMode);
  // The name need not end with a zero when it fills its field, so the length is limited to the
  // field's size.
  PutText(s.Find(kPrmName), CString(std::string(p.name, strnlen(p.name, sizeof p.name)).c_str()));
  if (!eff) {
    s.inputPort = p.inputPort;
    s.outputPort = p.outputPort;
    if (s.address.kind == kCh) PutText(s.Find(kPrmInput), GetInputName(m_inputs, p.inputPort, p.inputMode == 1));
    auto* out = static_cast<CMixTxtItem*>(s.Find(kPrmOutput));
    PutText(out, GetDeviceName(m_outputs, p.outputPort));
    // The port's name is orange while direct out is on and gray otherwise; OnItemClick changes the
    // colour of both sides in the same way.
    if (out) out->SetTextColor(p.directOut ? RGB(255, 128, 64) : RGB(128, 128, 128));
  }
}

void CWaveBlendChView::OnItemClick(CMixItem* item) {
  if (!m_mixer || !item) return;
  // The control holds its new value already, so the mixer is told what the control shows.
  const int p = item->m_key.param, v = item->GetValue();
  StripRecord* s = FindStrip({item->m_key.kind, item->m_key.unit, item->m_key.index});
  if (!s) return;
  const MixerUnitAddress a = s->address;
  const bool eff = a.kind == kEff;
  const int mode = m_state ? m_state->sendMode : kSendEff;
  StripRecord* partner = PartnerOf(*s);
  // The partner's control follows at once; the model passes most changes on to the partner
  // itself, the sends' switches and the input level switch are set on both sides.
  auto follow = [&]() {
    if (partner) Put(partner->Find(p), v);
  };
  auto both = [&](auto call) {
    call(a);
    if (!partner) return;
    follow();
    call(partner->address);
  };
  if (p == kPrmPair && !eff) {
    // When the mixer refuses, the button goes back to its other state. The layout is applied after
    // that, so it follows the value that stands in the end.
    if (!m_mixer->SetPair(a, v)) item->SetValue(v ? 0 : 1);
    ApplyPairLayout(a.index + 1);
    Invalidate(FALSE);
  } else if (p == kPrmInstrument && a.kind == kSynth) {
    m_mixer->SetSynthActive(a.unit, v);
    RefreshStrip(a);
  } else if (p == kPrmInput && !eff) {
    m_mixer->SetInputOn(a, v, TRUE);
  } else if (p >= kPrmInsert && p < kPrmInsert + 4) {
    m_mixer->SetInsertOn(a, p - kPrmInsert, v, kFromWindow);
  } else if (p >= kPrmSendOn && p < kPrmSendOn + 4) {
    const int k = p - kPrmSendOn;
    // PartnerOf gives an EFF return no partner, so one call is enough for it. The send controls
    // are hidden in the routing mode, which leaves just EFF and AUX to tell apart.
    if (eff) mode == kSendEff ? m_mixer->SetEffSendOn(a, k, v, kFromWindow, TRUE) : m_mixer->SetAuxSendOn(a, k, v, TRUE, kFromWindow, TRUE);
    else both([&](const MixerUnitAddress& at) {
      mode == kSendEff ? m_mixer->SetEffSendOn(at, k, v, kFromWindow, TRUE) : m_mixer->SetAuxSendOn(at, k, v, TRUE, kFromWindow, TRUE);
    });
  } else if (p >= kPrmSendPre && p < kPrmSendPre + 4) {
    const int k = p - kPrmSendPre;
    if (eff) mode == kSendEff ? m_mixer->SetEffSendPre(a, k, v, kFromWindow, TRUE) : m_mixer->SetAuxSendPre(a, k, v, TRUE, kFromWindow, TRUE);
    else both([&](const MixerUnitAddress& at) {
      mode == kSendEff ? m_mixer->SetEffSendPre(at, k, v, kFromWindow, TRUE) : m_mixer->SetAuxSendPre(at, k, v, TRUE, kFromWindow, TRUE);
    });
  } else if (p >= kPrmSendLevel && p < kPrmSendLevel + 4) {
    const int k = p - kPrmSendLevel;
    mode == kSendEff ? m_mixer->SetEffSendLevel(a, k, v, kFromWindow, TRUE)
                     : m_mixer->SetAuxSendLevel(a, k, v, TRUE, kFromWindow, TRUE);
    if (!eff) follow();
  } else if (p == kPrmMute) {
    m_mixer->SetMute(a, v, kFromWindow, TRUE);
    follow();
  } else if (p == kPrmSolo && !eff) {
    m_mixer->SetSolo(a, v, kFromWindow, TRUE);
    follow();
  } else if (p == kPrmInputLevel && !eff) {
    both([&](const MixerUnitAddress& at) { m_mixer->SetInputLevelSwitch(at, v); });
  } else if (IsRoutingControl(p)) {
    m_mixer->SetRouting(a, p - kPrmRouting, v, TRUE);
    follow();
    if (p == kPrmDirectOut) {
      const COLORREF colour = v ? RGB(255, 128, 64) : RGB(128, 128, 128);
      if (auto* out = static_cast<CMixTxtItem*>(s->Find(kPrmOutput))) out->SetTextColor(colour);
      if (partner)
        if (auto* out = static_cast<CMixTxtItem*>(partner->Find(kPrmOutput))) out->SetTextColor(colour);
    }
  } else if (p == kPrmAutomation) {
    m_mixer->SetAutomationMode(a, v, kFromWindow, TRUE);
  } else if (p == kPrmEffInput && eff) {
    m_mixer->SetEffInputLevel(a, v, kFromWindow, TRUE);
  } else if (p == kPrmPan && !eff) {
    m_mixer->SetPan(a, v, kFromWindow);
  } else if (p == kPrmPanL && eff) {
    m_mixer->SetPanL(a, v, kFromWindow);
  } else if (p == kPrmPanR && eff) {
    m_mixer->SetPanR(a, v, kFromWindow);
  } else if (p == kPrmVolume) {
    m_mixer->SetVolume(a, v, kFromWindow, TRUE);
    follow();
  }
  // Runs for whichever control was used, so the strip is marked even when no branch above applied.
  SelectStrip(a);
}

void CWaveBlendChView::OnItemReleased(CMixItem* item) {
  if (!m_mixer || !item) return;
  const int p = item->m_key.param;
  const int mode = m_state ? m_state->sendMode : kSendEff;
  // A code of 0 stands for a control whose release is not reported, such as pair, routing and
  // input. The send controls keep 0 in the routing mode as well.
  uint32_t code = 0;
  int index = 0;
  if (p >= kPrmInsert && p < kPrmInsert + 4) code = kParamInsertOn, index = p - kPrmInsert;
  else if (p >= kPrmSendOn && p < kPrmSendOn + 4 && mode != kSendRouting)
    code = mode == kSendEff ? kParamEffSendOn : kParamAuxSendOn, index = p - kPrmSendOn;
  else if (p >= kPrmSendPre && p < kPrmSendPre + 4 && mode != kSendRouting)
    code = mode == kSendEff ? kParamEffSendPre : kParamAuxSendPre, index = p - kPrmSendPre;
  else if (p == kPrmMute) code = kParamMute;
  else if (p == kPrmSolo) code = kParamSolo;
  else if (p == kPrmEffInput) code = kParamEffInputLevel;
  else if (p >= kPrmSendLevel && p < kPrmSendLevel + 4 && mode != kSendRouting)
    code = mode == kSendEff ? kParamEffSendLevel : kParamAuxSendLevel, index = p - kPrmSendLevel;
  else if (p == kPrmPan) code = kParamPan;
  else if (p == kPrmPanL) code = kParamPanL;
  else if (p == kPrmPanR) code = kParamPanR;
  else if (p == kPrmVolume) code = kParamVolume;
  // Sends the parameter once more with kTouchEnd, marking the end of the touch. index is the
  // insert slot or the send and 0 for the rest.
  if (code) m_mixer->ResendParam({item->m_key.kind, item->m_key.unit, item->m_key.index}, code, index, kTouchEnd, TRUE);
}

void CWaveBlendChView::OnNameEntered(CMixTxtItem* item, const CString& text) {
  if (!m_mixer || !item || item->m_key.param != kPrmName) return;
  m_mixer->SetStripName({item->m_key.kind, item->m_key.unit, item->m_key.index}, std::string(static_cast<LPCTSTR>(text)));
  // The name is read back from the mixer, so the box shows what the mixer made of the text.
  RefreshStrip({item->m_key.kind, item->m_key.unit, item->m_key.index});
}

void CWaveBlendChView::OnDraw(CDC* dc, const CRect& clip) {
  const int sx = GetScrollPos(SB_HORZ), sy = GetScrollPos(SB_VERT);
  const bool shown = !m_state || m_state->sendShown;
  CFont* oldFont = dc->SelectObject(&m_numberFont);
  dc->SetBkMode(TRANSPARENT);
  for (const auto& r : m_records) {
    CRect strip = r->rect;
    strip.OffsetRect(-sx, -sy);
    // Strips outside the area to be painted are skipped before any picture is chosen.
    if (strip.right < clip.left || strip.left > clip.right) continue;
    const bool eff = r->address.kind == kEff;
    const int index = r->address.index;
    const bool synth = r->address.kind == kSynth;
    UINT bg = 0;
    if (eff) {
      bg = r->selected ? 10172 : 10174;
    } else if (synth) {
      // The picture depends on three things: unpaired or which side of a pair, and whether the
      // strip is selected. The CH strips below also differ between odd and even when unpaired.
      bg = !r->paired ? (r->selected ? 10234 : 10235) : r->rightOfPair ? (r->selected ? 10233 : 10231) : (r->selected ? 10232 : 10230);
    } else if (IsPaired(index)) {
      bg = (index & 1) ? (r->selected ? 10168 : 10167) : (r->selected ? 10166 : 10165);
    } else {
      bg = (index & 1) ? (r->selected ? 10164 : 10163) : (r->selected ? 10162 : 10170);
    }
    const int w = eff ? kEffWidth : kChWidth;
    CBitmap* back = m_art->Get(bg);
    if (shown) {
      BlitBitmap(dc, strip.left, strip.top, w, kStripHeight, back, 0, 0);
    } else {
      // With the section hidden the background is copied in two parts that leave out the rows from
      // kSectionTop up to 249. BelowSection uses the same 249, so the controls and the picture
      // close the same gap and have to be changed together.
      BlitBitmap(dc, strip.left, strip.top, w, kSectionTop, back, 0, 0);
      BlitBitmap(dc, strip.left, strip.top + kSectionTop, w, kStripHeight - 249, back, 0, 249);
    }
    // A line one pixel wide in front of the first channel and of each rack entry's first strip.
    if (shown && !eff && index == 0) BlitBitmap(dc, strip.left - 1, strip.top, 1, kStripHeight, m_art->Get(10125), 0, 0);
    dc->SetTextColor(r->selected ? RGB(0, 0, 0) : synth ? RGB(81, 86, 102) : RGB(203, 203, 203));
    CString top, bottom;
    if (eff) {
      top = "EFF";
      bottom.Format("EFF %d", index + 1);
    } else {
      top.Format("%d", index + 1);
      bottom = top;
    }
    CRect upper = eff ? CRect(strip.left + 1, 19, strip.left + 25, 40) : CRect(strip.left + 1, 19, strip.left + 53, 40);
    // The lower number moves up by 150 with the controls around it.
    const int lowerTop = shown ? 473 : 323;
    CRect lower(strip.left + 1, lowerTop - sy, strip.left + w - 1, lowerTop + 12 - sy);
    upper.OffsetRect(0, -sy);
    dc->DrawText(top, &upper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->DrawText(bottom, &lower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (size_t i = 0; i < r->items.size(); ++i) {
      CMixItem* item = r->items[i];
      if (IsPairButton(*r, item)) continue;
      item->DrawClipped(dc, clip);
    }
    // Drawn after the strip's controls, since meters are not among its items.
    for (CMixMtrItem* meter : r->meters) meter->DrawClipped(dc, clip);
  }
  DrawPairButtons(dc, clip, m_records);
  // m_numberFont belongs to the view, so the context gets its earlier font back.
  dc->SelectObject(oldFont);
}

void CWaveBlendChView::UpdateMeters() {
  if (!m_ready || !m_mixer || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The strips' rectangles are in content coordinates, so the window is moved to them by the
  // scroll position. Strips out of sight are not asked for their levels.
  client.OffsetRect(GetScrollPos(SB_HORZ), 0);
  const BOOL hold = m_state ? m_state->peakHold : FALSE;
  for (const auto& r : m_records) {
    if (r->rect.right < client.left || r->rect.left > client.right) continue;
    if (r->address.kind == kEff && r->meters.size() == 2) {
      int l = 0, rr = 0, pl = 0, pr = 0;
      m_mixer->GetStereoMeter(r->address, &l, &rr, &pl, &pr);
      r->meters[0]->SetLevel(l, pl, hold);
      r->meters[1]->SetLevel(rr, pr, hold);
    } else if (!r->meters.empty()) {
      int level = 0, peak = 0;
      m_mixer->GetMeter(r->address, &level, &peak);
      r->meters[0]->SetLevel(level, peak, hold);
    }
  }
}

void CWaveBlendChView::ClearPeaks() {
  for (const auto& r : m_records)
    for (CMixMtrItem* meter : r->meters) meter->ResetMeter();
}

// ---- CWaveBlendMstrView ----

namespace {

constexpr UINT kArtMasterBack = 27056, kArtMasterBackHidden = 10227;

const Row kMasterRows[] = {
    {kPrmInsert + 0, 17, 110, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32866},
    {kPrmInsert + 1, 17, 124, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32867},
    {kPrmInsert + 2, 17, 138, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32868},
    {kPrmInsert + 3, 17, 152, 54, 14, Ctl::Button, 0x164, 27065, 27066, 27064, 32869},
    {kPrmMute, 27, 252, 34, 11, Ctl::Button, 0x124, 27077, 27078, 27076, 32881},
    {kPrmMixdown, 27, 218, 34, 23, Ctl::Button, 0x024, 27169, 27170, 27168, 32891},
    {kPrmSendModeEff + 0, 64, 36, 20, 20, Ctl::Button, 0x004, 27157, 27158, 27156, 0},
    {kPrmSendModeEff + 1, 64, 58, 20, 20, Ctl::Button, 0x004, 27160, 27161, 27159, 0},
    {kPrmSendModeEff + 2, 64, 80, 20, 20, Ctl::Button, 0x004, 27163, 27164, 27162, 0},
    {kPrmAutomation, 27, 442, 34, 11, Ctl::Button, 0x028, 10266, 10265, 10266, 32922},
    // The balance: the column's own larger knob (normal, focused, disabled pictures).
    {kPrmPan, 20, 275, 48, 44, Ctl::PanKnob, 0, kArtBalance, kArtBalance + 1, kArtBalance + 2, 32959},
    {kPrmVolume, 23, 319, 14, 116, Ctl::Fader, 0, 10178, 10176, 0, 32864},
    {kPrmName, 3, 460, 82, 13, Ctl::EditText, 0, 27123, 0, 0, 32870},
    {kPrmOutput, 3, 487, 82, 13, Ctl::Text, 0, 27123, 0, 0, 32871},
};

}  // namespace

CMixItem* CWaveBlendMstrView::Find(int param) const {
  // The meters are in m_items as well, all with the code -1, so this is meant for parameter codes
  // only.
  for (const auto& item : m_items)
    if (item->m_key.param == param) return item.get();
  return nullptr;
}

void CWaveBlendMstrView::OnInitialUpdate() {
  m_group.Init(this, kMasterGroupId, nullptr, TRUE);
  for (const Row& r : kMasterRows) {
    auto item = MakeControl(r, 0, this, *m_art, &m_captionFont, r.param, m_state ? m_state->linearKnobs : FALSE);
    item->m_key = MixItemKey{kMaster, 0, 0, r.param};
    m_group.Add(item.get());
    m_items.push_back(std::move(item));
  }
  if (auto* name = static_cast<CMixTxtItem*>(Find(kPrmName))) name->m_font = &m_numberFont;
  for (int m = 0; m < 2; ++m) {
    auto meter = std::make_unique<CMixMtrItem>();
    const int x = 46 + 15 * m;
    meter->Setup(CRect(x, 334, x + 8, 431), this, 0);
    meter->SetImages(m_art->Get(kArtMeterLit), m_art->Get(kArtMeterDark));
    meter->m_key = MixItemKey{kMaster, 0, 0, -1};
    m_meters[m] = meter.get();
    m_items.push_back(std::move(meter));
  }
  // The first call finds the cursor's lists empty and moves it to their first entry; the next line
  // puts it on the fader. SetSendSectionShown builds the lists again, but they are no longer empty
  // then and the cursor stays where it is.
  BuildNavLists();
  SetCursorItem({kMaster, 0, 0, kPrmVolume});
  SetSendSectionShown(m_state ? m_state->sendShown : TRUE, FALSE);
  Refresh();
  m_ready = TRUE;
  PostMessage(WM_MIX_SELCHANGE, 1, 0);
}

// The column's cursor shows only while the MASTER is the selection.
void CWaveBlendMstrView::OnSelectionChanged(int) {
  if (Selection(0).kind != kMaster) SetHighlight(FALSE);
}

void CWaveBlendMstrView::SetHighlight(BOOL on) {
  // Repaints only when there was a cursor to show or hide.
  if (on ? ShowCursor() : HideCursor()) Invalidate(FALSE);
}

void CWaveBlendMstrView::BuildNavLists() {
  // One list for both directions; the Mixdown button leads when the send section is hidden.
  static const std::vector<int> shownOrder = {2, 3, 4, 5, kPrmMixdown, kPrmMute, kPrmPan, kPrmVolume, kPrmAutomation, kPrmName, kPrmOutput};
  static const std::vector<int> hiddenOrder = {kPrmMixdown, 2, 3, 4, 5, kPrmMute, kPrmPan, kPrmVolume, kPrmAutomation, kPrmName, kPrmOutput};
  std::vector<MixItemKey> list;
  // The order goes by the section state this column last applied, so m_shownApplied must be set
  // before this is called.
  for (int code : m_shownApplied ? shownOrder : hiddenOrder) list.push_back({kMaster, 0, 0, code});
  m_cursor.SetLists(list, list, m_cursor.Vertical().empty());
}

void CWaveBlendMstrView::SetSendSectionShown(BOOL shown, BOOL onlyOnChange) {
  // Compared with the column's own record and not with the shared flag, which the channel view may
  // have changed already.
  if (onlyOnChange && shown == m_shownApplied) return;
  m_shownApplied = shown;
  // Absolute offsets from the layout, so any number of switches keeps it.
  for (const auto& item : m_items) {
    const int p = item->m_key.param;
    // With the section hidden the inserts go from 110 to 39, level with those of the channel
    // strips, and Mixdown goes from 218 to 8, above them. This is why the keyboard order puts
    // Mixdown first in that state.
    if (p >= kPrmInsert && p < kPrmInsert + 4) item->SetOffset(0, shown ? 0 : -71);
    else if (p == kPrmMixdown) item->SetOffset(0, shown ? 0 : -210);
    else if (p >= kPrmSendModeEff && p < kPrmSendModeEff + 3) item->SetVisible(shown);
    else if (BelowSection(item.get())) item->SetOffset(0, shown ? 0 : -150);
  }
  BuildNavLists();
  UpdateScrollBars();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CWaveBlendMstrView::RefreshSendMode() {
  const int mode = m_state ? m_state->sendMode : kSendEff;
  // The mode's number is the place of its button, so one button is on and the other two are off.
  for (int k = 0; k < 3; ++k) Put(Find(kPrmSendModeEff + k), k == mode ? 1 : 0);
}

void CWaveBlendMstrView::Refresh() {
  MixerUnitParams p{};
  if (m_mixer && m_mixer->GetUnitParams({kMaster, 0, 0}, &p)) RefreshFrom(p);
}

void CWaveBlendMstrView::ResetScroll() {
  if (!GetSafeHwnd()) return;
  SetRedraw(FALSE);
  Scroll(SB_HORZ, 0);
  ScrollPanesTo(0);
  // The drawn origin is set as well, so it is 0 whichever way the scrolling above took.
  m_origin = CPoint(0, 0);
  MixerUnitParams p{};
  if (m_mixer) m_mixer->GetUnitParams({kMaster, 0, 0}, &p);
  // Without a mixer the controls take the values of an empty block, whereas Refresh would leave
  // them as they are.
  RefreshFrom(p);
  SetRedraw(TRUE);
  Invalidate(FALSE);
}

void CWaveBlendMstrView::RefreshFrom(const MixerUnitParams& p) {
  MixerHost* host = m_mixer ? m_mixer->Host() : nullptr;
  PutInserts([&](int param) { return Find(param); }, p, host, m_effects);
  RefreshMixdown();
  Put(Find(kPrmMute), p.mute ? 1 : 0);
  Put(Find(kPrmPan), p.pan);
  Put(Find(kPrmVolume), p.volume);
  Put(Find(kPrmAutomation), p.automationMode);
  PutText(Find(kPrmName), CString(std::string(p.name, strnlen(p.name, sizeof p.name)).c_str()));
  // The MASTER plays to a pair: named by the pair its port starts.
  ReadPorts(false, &m_outputs);
  PutText(Find(kPrmOutput), GetPairName(m_outputs, p.outputPort));
  RefreshSendMode();
}

void CWaveBlendMstrView::RefreshMixdown() {
  // The button shows what the host reports; without a report it is off.
  Put(Find(kPrmMixdown), m_state && m_state->mixdownRunning && m_state->mixdownRunning() ? 1 : 0);
}

void CWaveBlendMstrView::RefreshVolume() {
  MixerUnitParams p{};
  if (m_mixer && m_mixer->GetUnitParams({kMaster, 0, 0}, &p)) Put(Find(kPrmVolume), p.volume);
}

void CWaveBlendMstrView::OnItemClick(CMixItem* item) {
  if (!m_mixer || !item) return;
  const MixerUnitAddress a{kMaster, 0, 0};
  const int p = item->m_key.param, v = item->GetValue();
  if (p >= kPrmInsert && p < kPrmInsert + 4) {
    m_mixer->SetInsertOn(a, p - kPrmInsert, v, kFromWindow);
  } else if (p == kPrmMute) {
    m_mixer->SetMute(a, v, kFromWindow, TRUE);
  } else if (p == kPrmMixdown) {
    // The host decides: the button shows a mix-down only once the host reports it running.
    if (m_state && m_state->requestMixdown) m_state->requestMixdown(v);
    RefreshMixdown();
  } else if (p >= kPrmSendModeEff && p < kPrmSendModeEff + 3) {
    // The three buttons act as one choice: the one pressed stays on.
    if (m_state) m_state->sendMode = p - kPrmSendModeEff;
    // The new mode is stored before the callback and the refreshes, since they read it from the
    // shared state. The channel view then reads all its strips again, because the same controls
    // now stand for other sends.
    if (m_state && m_state->sendModeChosen) m_state->sendModeChosen(m_state->sendMode);
    RefreshSendMode();
    if (auto* channels = dynamic_cast<CWaveBlendChView*>(m_channelView)) channels->RefreshAll();
  } else if (p == kPrmAutomation) {
    m_mixer->SetAutomationMode(a, v, kFromWindow, TRUE);
  } else if (p == kPrmPan) {
    // The column's pan knob is the balance for the mixer, and OnItemReleased reports it under
    // kParamBalance to match.
    m_mixer->SetBalance(a, v, kFromWindow);
  } else if (p == kPrmVolume) {
    m_mixer->SetVolume(a, v, kFromWindow, TRUE);
  }
}

void CWaveBlendMstrView::OnItemReleased(CMixItem* item) {
  if (!m_mixer || !item) return;
  const int p = item->m_key.param;
  uint32_t code = 0;
  int index = 0;
  if (p >= kPrmInsert && p < kPrmInsert + 4) code = kParamInsertOn, index = p - kPrmInsert;
  else if (p == kPrmMute) code = kParamMute;
  else if (p == kPrmPan) code = kParamBalance;
  else if (p == kPrmVolume) code = kParamVolume;
  // Mixdown, the send mode buttons and the automation button leave the code at 0 and report
  // nothing.
  if (code) m_mixer->ResendParam({kMaster, 0, 0}, code, index, kTouchEnd, TRUE);
}

void CWaveBlendMstrView::OnNameEntered(CMixTxtItem* item, const CString& text) {
  if (!m_mixer || !item || item->m_key.param != kPrmName) return;
  m_mixer->SetStripName({kMaster, 0, 0}, std::string(static_cast<LPCTSTR>(text)));
  // Read back from the mixer, as for a channel's name.
  Refresh();
}

void CWaveBlendMstrView::OnDraw(CDC* dc, const CRect& clip) {
  const int sy = GetScrollPos(SB_VERT);
  const bool shown = !m_state || m_state->sendShown;
  // The column's picture where it reaches; the view's colour around it.
  const CSize art = ContentSize();
  // Only the part of the picture inside the clip is copied. Adding the scroll position turns a
  // window row into a picture row: scrolled by 40, the window's row 0 shows row 40 of the picture.
  CRect part;
  if (part.IntersectRect(&clip, CRect(0, -sy, art.cx, art.cy - sy)))
    BlitBitmap(dc, part.left, part.top, part.Width(), part.Height(),
               m_art->Get(shown ? kArtMasterBack : kArtMasterBackHidden), part.left, part.top + sy);
  CFont* oldFont = dc->SelectObject(&m_numberFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(203, 203, 203));
  CRect title(0, 4 - sy, kWidth - 10, 20 - sy);
  dc->DrawText("MASTER", &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(oldFont);
  for (const auto& item : m_items) item->DrawClipped(dc, clip);
}

void CWaveBlendMstrView::UpdateMeters() {
  // The meters are made in OnInitialUpdate, and until then there is nothing to set.
  if (!m_ready || !m_mixer || !m_meters[0]) return;
  int l = 0, r = 0, pl = 0, pr = 0;
  m_mixer->GetStereoMeter({kMaster, 0, 0}, &l, &r, &pl, &pr);
  const BOOL hold = m_state ? m_state->peakHold : FALSE;
  m_meters[0]->SetLevel(l, pl, hold);
  m_meters[1]->SetLevel(r, pr, hold);
}

void CWaveBlendMstrView::ClearPeaks() {
  for (CMixMtrItem* meter : m_meters)
    if (meter) meter->ResetMeter();
}

void CWaveBlendMstrView::ApplyKnobMode() {
  // The balance is the column's only knob, so the search through all controls that the channel
  // view makes is not needed here.
  if (auto* knob = dynamic_cast<CMixRndItem*>(Find(kPrmPan))) knob->SetLinearDrag(m_state ? m_state->linearKnobs : FALSE);
}

}  // namespace zep::mixview
