/*
 * Draws and runs the panel beside a controller lane, where the user picks what the lane shows,
 * sees and changes the selected events' value, and sets a second value when the lane has a range
 * for it. The menu of kinds is the source of truth: it is rebuilt for each query, its command ids
 * are the kind numbers, and its texts become the header's name. Choosing a kind makes the view
 * replace the lane in the slot, after which the ranges are read again. Spin buttons and a
 * temporary edit box then pass differences or sub values on to the lane.
 */
#include "plugins/controllane/LaneHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "framework/doc/EntryDatabase.h"
#include "framework/ui/BitmapBtn.h"
#include "framework/ui/EditorBars.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneSlot.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/ToolTipText.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

using namespace ctrllane;

namespace {

const CRect kNameRect(6, 21, 71, 32), kNameButton(71, 19, 88, 34), kValueBox(6, 50, 50, 65),
    kSubBox(6, 78, 50, 93), kSubBackground(4, 74, 71, 99);
// These three arrays share one index: entries 0 and 1 are the value's up and down buttons, 2 and 3
// those of the sub value. OnCreate and UpdateRanges rely on that split.
const CRect kButtonRects[4] = {{50, 46, 67, 57}, {50, 57, 67, 68}, {50, 74, 67, 85}, {50, 85, 67, 96}};
const UINT kButtonIds[4] = {kValueUp, kValueDown, kSubUp, kSubDown};
const UINT kButtonBitmaps[4] = {kUpPressedBitmap, kDownPressedBitmap, kUpPressedBitmap, kDownPressedBitmap};
// The face ends at y 126; below it, and right of a face narrower than the header, the panel.
constexpr int kFaceBottom = 126;
constexpr COLORREF kPanel = RGB(185, 193, 200), kTextColour = RGB(0, 255, 213), kScaleColour = RGB(72, 77, 98);

// A menu entry that does not depend on the database. The subLabel is the tool tip of the sub value
// box, empty for a kind that has no label there.
struct FixedKind {
  int id;
  const char* text;
  const char* subLabel;
};
// In menu order.
const FixedKind kFixedKinds[] = {
    {kKindVelocity, "Velocity", "Note Filter"},     {kKindPitchBend, "Pitch Bend", "Input Quantize"},
    {kKindVoice, "Voice", ""},                      {kKindMasterVolume, "Master Volume", ""},
    {kKindSysEx, "System Exclusive", ""},           {kKindLyrics, "Lyrics", ""},
    {kKindTempo, "Tempo", ""},                      {kKindPolyPressure, "Poly AfterTouch", "Note Number"},
    {kKindChannelPressure, "CH AfterTouch", ""},
};

// The spin buttons call a plain function, so the header is found again through the parent window;
// any other parent is ignored.
int OnStep(CWnd* parent, UINT id) {
  if (auto* header = dynamic_cast<CLaneHeader*>(parent)) header->OnSpin(id);
  return 1;
}

// Visits every command of a menu, depth first: (text, id).
void WalkMenu(CMenu* menu, const std::function<void(const CString&, UINT)>& visit) {
  // A null menu ends the loop at once, so callers need no check of their own.
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(i)) {
      WalkMenu(sub, visit);
      continue;
    }
    const UINT id = menu->GetMenuItemID(i);
    // Separators have id 0 and popup entries report -1; neither is a command, and 0 is also what a
    // cancelled popup menu returns.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    visit(text, id);
  }
}

// The menu holding the command id at any depth, and its position there.
CMenu* FindItem(CMenu* menu, UINT id, int* position) {
  // The position written is relative to the menu returned, which may be a submenu, so the two must
  // be used together. Without a match the result is null and position stays untouched.
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(i)) {
      if (CMenu* found = FindItem(sub, id, position)) return found;
      continue;
    }
    if (menu->GetMenuItemID(i) == id) {
      *position = i;
      return menu;
    }
  }
  return nullptr;
}

// The part of a picture placed with its top left corner at `at` that lies inside `area`.
void DrawPicture(CDC* dc, CBitmap& picture, CPoint at, const CRect& area) {
  BITMAP info{};
  if (!picture.GetSafeHandle() || !picture.GetBitmap(&info)) return;
  CRect part(at, CSize(info.bmWidth, info.bmHeight));
  // Only the overlap is copied. With the picture at (4, 74) and an area starting at y 80, part.top
  // is 80 and the copy starts at row 6 of the picture.
  if (!part.IntersectRect(&part, &area)) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(&picture);
  dc->BitBlt(part.left, part.top, part.Width(), part.Height(), &memory, part.left - at.x, part.top - at.y, SRCCOPY);
  // The picture must leave the memory DC before that DC goes, or the bitmap would still be
  // selected when it is next used.
  memory.SelectObject(old);
}

std::string WideToAnsi(const WCHAR* wide) { return wide ? zep::FromUtf16(std::u16string_view(wide)) : std::string(); }

}  // namespace

BEGIN_MESSAGE_MAP(CLaneHeader, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_EN_KILLFOCUS(kHeaderEdit, &CLaneHeader::OnEditKillFocus)
END_MESSAGE_MAP()

CLaneHeader::~CLaneHeader() = default;

// Returns a static string, never null: a controller, RPN or NRPN kind is not in the table and gets
// the empty label.
const char* CLaneHeader::SubValueLabel(int kind) {
  for (const FixedKind& k : kFixedKinds)
    if (k.id == kind) return k.subLabel;
  return "";
}

// Looked up through the slot each time instead of being kept, because ReplaceLane may put another
// lane there. Null without a slot or a lane, which callers must allow for.
CLaneWnd* CLaneHeader::Lane() const { return m_slot ? m_slot->m_lane : nullptr; }

BOOL CLaneHeader::Create(CCtrlVw* view, CLaneSlot* slot, int width, int height, int kind) {
  // Slot and view are set before the window exists, because CWnd::Create runs OnCreate, and that
  // already asks for the lane's ranges.
  m_slot = slot;
  m_view = view;
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), view, 0)) return FALSE;
  // The result is not passed on: a kind that the menu does not offer leaves kind and name as they
  // were, and the header is still created.
  SelectKind(kind);
  return TRUE;
}

int CLaneHeader::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  UpdateRanges();
  CreateLocalizedFont(&m_font, 9, this, FW_NORMAL, kJapaneseFace, "Arial");
  m_facePicture.LoadBitmap(kHeaderBitmap);
  m_subPicture.LoadBitmap(kSubValueBitmap);
  m_kindPressedPicture.LoadBitmap(kKindPressedBitmap);
  // Only the value's two buttons are made here and stay for good. The sub value's pair comes and
  // goes in UpdateRanges.
  for (int i = 0; i < 2; ++i)
    m_buttons[i].Create(this, kButtonRects[i], kButtonIds[i], kButtonBitmaps[i], &OnStep, WS_CHILD | WS_VISIBLE);
  // The last argument of each AddTool is the number ToolText receives. The texts are asked for on
  // demand, so a changed kind needs no update of the tool tip.
  if (m_toolTip.Create(this)) {
    m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &kNameRect, 1);
    m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &kValueBox, 2);
    m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &kSubBox, 3);
    m_toolTip.Activate(TRUE);
  }
  return 0;
}

LRESULT CLaneHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every mouse message but the double clicks goes to the tool tip first.
  ZepRelayToolTipMouse(m_toolTip, this, message, wParam, lParam);
  if (message == WM_NOTIFY) {
    auto* request = reinterpret_cast<TOOLTIPTEXT*>(lParam);
    if (request && request->hdr.code == TTN_NEEDTEXT && request->hdr.hwndFrom == m_toolTip.GetSafeHwnd()) {
      const CString text = ToolText(static_cast<int>(request->hdr.idFrom));
      std::snprintf(request->szText, sizeof request->szText, "%s", static_cast<LPCSTR>(text));
      // The text is copied into the request's own buffer because the CString is gone once this
      // returns.
      request->lpszText = request->szText;
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Takes the ranges from the current lane and starts the value again at 0, or at the nearest limit
// if 0 lies outside. Without a lane nothing changes. It also runs before the window exists, so the
// part that touches child windows comes after the handle check.
void CLaneHeader::UpdateRanges() {
  CLaneWnd* lane = Lane();
  if (!lane) return;
  m_value = 0;
  m_subValue = 0;
  lane->GetRange(&m_valueMin, &m_valueMax);
  lane->GetSubRange(&m_subMin, &m_subMax, &m_subValue);
  // std::clamp needs an upper limit no smaller than the lower one, hence the std::max: a range of
  // 5 to 3 is treated as 5 to 5.
  m_value = std::clamp(m_value, m_valueMin, std::max(m_valueMin, m_valueMax));
  m_subValue = std::clamp(m_subValue, m_subMin, std::max(m_subMin, m_subMax));
  if (!GetSafeHwnd()) return;
  for (int i = 2; i < 4; ++i)
    if (m_buttons[i].GetSafeHwnd()) m_buttons[i].DestroyWindow();
  // Equal limits mean that the lane has no sub value; then the buttons, the box background, the
  // text and the editing are all left out.
  if (m_subMin != m_subMax)
    for (int i = 2; i < 4; ++i)
      m_buttons[i].Create(this, kButtonRects[i], kButtonIds[i], kButtonBitmaps[i], &OnStep, WS_CHILD | WS_VISIBLE);
  Invalidate(TRUE);
}

// Only shows the value, neither clamping it nor touching events; OnSpin and ApplyEdit are the ways
// that change the selection.
void CLaneHeader::SetValue(int value) {
  m_value = value;
  if (GetSafeHwnd()) InvalidateRect(&kValueBox, FALSE);
}

// The index n counts from 0 in the order the database listed the parameters, the same order in
// which AddDatabaseKinds hands out menu ids from kKindRpnFirst. Outside the list the result is
// FALSE and out is not written.
BOOL CLaneHeader::GetRpnDefinition(int n, LaneParamDef* out) const {
  if (n < 0 || n >= static_cast<int>(m_rpnDefinitions.size())) return FALSE;
  *out = m_rpnDefinitions[static_cast<size_t>(n)];
  return TRUE;
}

// Works as GetRpnDefinition does, with ids counted from kKindNrpnFirst.
BOOL CLaneHeader::GetNrpnDefinition(int n, LaneParamDef* out) const {
  if (n < 0 || n >= static_cast<int>(m_nrpnDefinitions.size())) return FALSE;
  *out = m_nrpnDefinitions[static_cast<size_t>(n)];
  return TRUE;
}

// Fills an empty CMenu that the caller must destroy. Building it also refreshes the RPN and NRPN
// definitions as a side effect, even when the menu is never shown.
BOOL CLaneHeader::BuildKindMenu(CMenu* menu) {
  if (!menu->CreatePopupMenu()) return FALSE;
  menu->AppendMenu(MF_STRING, kKindVelocity, "Velocity");
  for (int half = 0; half < 2; ++half) {
    CMenu sub;
    if (!sub.CreatePopupMenu()) return FALSE;
    for (int i = 0; i < 64; ++i) {
      const int number = half * 64 + i;
      CString text;
      text.Format("No. %d", number);
      // Controller n gets id n + 1, because id 0 cannot be told from no choice: controller 7 is
      // kind 8, and 127 is kind 128. A new column starts at every sixteenth entry, giving four
      // columns of 16.
      sub.AppendMenu(MF_STRING | (i > 0 && i % 16 == 0 ? MF_MENUBARBREAK : 0), static_cast<UINT_PTR>(number + 1), text);
    }
    CString title;
    title.Format("Ctrl Change (%d-%d)", half * 64, half * 64 + 63);
    // The first half covers kinds 1 to 64, the second 65 to 128, so at most one of the two titles
    // is checked.
    const bool current = m_kind >= half * 64 + 1 && m_kind <= half * 64 + 64;
    // Detach hands the submenu to its parent, which destroys it later; otherwise the destructor of
    // sub would destroy it at the end of this pass.
    menu->AppendMenu(MF_POPUP | (current ? MF_CHECKED : 0), reinterpret_cast<UINT_PTR>(sub.Detach()), title);
  }
  // Starts at 1 because Velocity, entry 0, already stands above the controllers.
  for (size_t i = 1; i < std::size(kFixedKinds); ++i)
    menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(kFixedKinds[i].id), kFixedKinds[i].text);
  AddDatabaseKinds(menu);
  // Comes after the database entries so that a current RPN or NRPN kind has its item by now; the
  // search by command id reaches into submenus.
  menu->CheckMenuItem(static_cast<UINT>(m_kind), MF_CHECKED);
  return TRUE;
}

// Renames the numbered controllers to the names of the track's tone generator and adds popups for
// what has no item yet. Without a document, database or current track the menu keeps its plain
// entries and the earlier definitions stay. Each way out after EntryDatabase must release the
// database.
void CLaneHeader::AddDatabaseKinds(CMenu* menu) {
  CLaneWnd* lane = Lane();
  CCtrlDoc* doc = lane ? lane->Doc() : (m_view ? m_view->GetDocument() : nullptr);
  if (!doc) return;
  IDatabaseManager* database = doc->EntryDatabase();
  if (!database) return;
  DatabaseRequest request{};
  {
    // The document is held only while the track is read; the block ends before the database is
    // enumerated.
    CDocAccess access(doc);
    _MPTRACKINFO track{};
    if (!access.IsOpen() || !doc->m_posCurTrack || !doc->GetTrack(doc->m_posCurTrack, &track, 0)) {
      database->Release();
      return;
    }
    int channel = static_cast<int>(track.channel);
    // GetTrack hands over the name and the attached object, so both are given back here.
    CoTaskMemFree(track.name);
    if (track.attach) track.attach->Release();
    // A channel of -1 names no single channel, so the view's channel stands in; if that is
    // negative too, channel 0 is used.
    if (channel == -1 && m_view) channel = m_view->m_channel;
    doc->GetChannelToneGenerator(static_cast<int>(track.port), static_cast<UINT>(std::max(0, channel)), &request.device);
  }
  request.flags = DBREQ_CONTROLLER;
  IDatabaseRecordEnum* records = nullptr;
  if (FAILED(database->EnumControllers(&request, &records)) || !records) {
    database->Release();
    return;
  }
  // Cleared only once the enumeration has succeeded, so that the indexes match the ids given out
  // below.
  m_rpnDefinitions.clear();
  m_nrpnDefinitions.clear();
  CMenu ctrl, rpn, nrpn;
  rpn.CreatePopupMenu();
  nrpn.CreatePopupMenu();
  int nextRpn = kKindRpnFirst, nextNrpn = kKindNrpnFirst;
  POSITION pos = nullptr;
  if (SUCCEEDED(records->GetHeadPosition(&pos))) {
    while (pos) {
      DatabaseRequest record{};
      if (FAILED(records->GetNext(&pos, &record))) break;
      const CString name(WideToAnsi(record.name).c_str());
      // The attached object is taken out of the record and released at the end of the pass,
      // whichever kind the record has.
      IUnknown* attached = record.event.attach;
      record.event.attach = nullptr;
      if (record.event.kind == MPEVENT_CONTROL) {
        const UINT id = static_cast<UINT>((record.event.bytes[0] + 1) & 0xFF);
        int at = 0;
        // Controller 7 gives id 8 and finds the item "No. 7", which takes the database's name. An
        // id not yet in the menu goes to the extra Ctrl popup.
        if (CMenu* owner = FindItem(menu, id, &at)) {
          // ModifyMenu replaces all flags, so the column break and check mark are read first and
          // carried over; without this, renaming "No. 16" would join two columns.
          const UINT state = owner->GetMenuState(static_cast<UINT>(at), MF_BYPOSITION) & (MF_MENUBARBREAK | MF_CHECKED);
          owner->ModifyMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | state, id, name);
        } else {
          if (!ctrl.GetSafeHmenu()) ctrl.CreatePopupMenu();
          ctrl.AppendMenu(MF_STRING, id, name);
        }
      } else if ((record.event.kind == MPEVENT_RPN || record.event.kind == MPEVENT_NRPN) && attached) {
        // Without range information a parameter is skipped entirely, in both the list and the
        // menu, so the two keep the same order.
        IParameterRangeInfo* range = nullptr;
        if (SUCCEEDED(attached->QueryInterface(IID_IParameterRangeInfo, reinterpret_cast<void**>(&range))) && range) {
          short lo = 0, hi = 0, def = 0;
          BYTE fine = 0;
          range->GetRange(&lo, &hi, &def);
          range->GetUseDataLsb(&fine);
          range->Release();
          LaneParamDef d;
          d.min = lo;
          d.max = hi;
          d.def = def;
          d.fine = fine;
          d.numberMsb = record.event.bytes[0];
          d.numberLsb = record.event.bytes[1];
          if (record.event.kind == MPEVENT_RPN) {
            m_rpnDefinitions.push_back(d);
            // Ids stop at kKindRpnLast, so that they cannot run into other kinds; definitions
            // beyond it are stored but have no menu item.
            if (nextRpn <= kKindRpnLast) rpn.AppendMenu(MF_STRING, static_cast<UINT_PTR>(nextRpn++), name);
          } else {
            m_nrpnDefinitions.push_back(d);
            if (nextNrpn <= kKindNrpnLast) nrpn.AppendMenu(MF_STRING, static_cast<UINT_PTR>(nextNrpn++), name);
          }
        }
      }
      if (attached) attached->Release();
    }
  }
  records->Release();
  database->Release();
  if (ctrl.GetSafeHmenu()) menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(ctrl.Detach()), "Ctrl");
  if (rpn.GetMenuItemCount() > 0) {
    const bool current = m_kind >= kKindRpnFirst && m_kind <= kKindRpnLast;
    menu->AppendMenu(MF_POPUP | (current ? MF_CHECKED : 0), reinterpret_cast<UINT_PTR>(rpn.Detach()), "RPN");
  }
  if (nrpn.GetMenuItemCount() > 0) {
    const bool current = m_kind >= kKindNrpnFirst && m_kind <= kKindNrpnLast;
    menu->AppendMenu(MF_POPUP | (current ? MF_CHECKED : 0), reinterpret_cast<UINT_PTR>(nrpn.Detach()), "NRPN");
  }
  rpn.DestroyMenu();  // an empty one was not attached
  nrpn.DestroyMenu();
}

// Sets the kind and its name without replacing the lane. The name comes from the built menu, so a
// database name wins over "No. 7". FALSE, with kind and name unchanged, when no item has this id.
BOOL CLaneHeader::SelectKind(int kind) {
  CMenu menu;
  if (!BuildKindMenu(&menu)) return FALSE;
  CString name;
  bool found = false;
  WalkMenu(&menu, [&](const CString& text, UINT id) {
    if (!found && static_cast<int>(id) == kind && !text.IsEmpty()) {
      name = text;
      found = true;
    }
  });
  menu.DestroyMenu();
  if (!found) return FALSE;
  m_kind = kind;
  m_name = name;
  UpdateRanges();
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

// On success the caller owns the array and each name in it, all to be freed with CoTaskMemFree. On
// failure count and list are not written.
HRESULT CLaneHeader::GetKindList(int* count, LaneKindEntry** list) {
  CMenu menu;
  if (!BuildKindMenu(&menu)) return E_FAIL;
  std::vector<std::pair<CString, UINT>> items;
  WalkMenu(&menu, [&](const CString& text, UINT id) { items.emplace_back(text, id); });
  menu.DestroyMenu();
  // Room for at least one entry is asked for, so a null result can only mean that memory ran out.
  auto* out = static_cast<LaneKindEntry*>(CoTaskMemAlloc(std::max<size_t>(1, items.size()) * sizeof(LaneKindEntry)));
  if (!out) return E_OUTOFMEMORY;
  for (size_t i = 0; i < items.size(); ++i) {
    out[i].id = static_cast<int>(items[i].second);
    out[i].name = TaskText(items[i].first);
    if (!out[i].name) {
      // Only the names before i were allocated; they go first, then the array that holds them.
      for (size_t j = 0; j < i; ++j) CoTaskMemFree(out[j].name);
      CoTaskMemFree(out);
      return E_OUTOFMEMORY;
    }
  }
  *count = static_cast<int>(items.size());
  *list = out;
  return S_OK;
}

// Takes client coordinates and returns only when the menu has closed. TPM_RETURNCMD gives the
// chosen id back directly, 0 when the user cancels.
void CLaneHeader::TrackKindMenu(int x, int y) {
  CMenu menu;
  if (!BuildKindMenu(&menu)) return;
  CPoint screen(x, y);
  if (GetSafeHwnd()) ClientToScreen(&screen);
  const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, screen.x, screen.y, this);
  CString text;
  // The text must be read before the menu is destroyed.
  WalkMenu(&menu, [&](const CString& t, UINT id) {
    if (id == chosen) text = t;
  });
  menu.DestroyMenu();
  // The header changes only after the view has replaced the lane, so a cancelled or refused choice
  // leaves the old kind and name in place.
  if (!chosen || !m_view || !m_view->ReplaceLane(m_slot, static_cast<int>(chosen)) || !Lane()) return;
  m_kind = static_cast<int>(chosen);
  m_name = text;
  UpdateRanges();
  // Must follow UpdateRanges, which has just reset the value; the lane is fetched anew because it
  // is the replacement.
  Lane()->ShowSelectedValue(Lane()->m_track1, Lane()->m_block1);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CLaneHeader::OnSpin(UINT id) {
  CLaneWnd* lane = Lane();
  if (!lane) return;
  if (id == kValueUp || id == kValueDown) {
    const bool up = id == kValueUp;
    // At the limit nothing is sent, so the shown value and the events do not drift apart.
    if (up ? m_value >= m_valueMax : m_value <= m_valueMin) return;
    if (!lane->CanEdit()) return;
    m_value += up ? 1 : -1;
    // The lane gets the step, not the new value, so several selected events keep their
    // differences.
    lane->ShiftSelectedValues(up ? 1 : -1);
    if (GetSafeHwnd()) InvalidateRect(&kValueBox, FALSE);
  } else if (id == kSubUp || id == kSubDown) {
    const bool up = id == kSubUp;
    if (up ? m_subValue >= m_subMax : m_subValue <= m_subMin) return;
    m_subValue += up ? 1 : -1;
    lane->SetSubValue(m_subValue);
    if (GetSafeHwnd()) InvalidateRect(&kSubBox, FALSE);
  }
}

void CLaneHeader::BeginEdit(int mode) {
  CLaneWnd* lane = Lane();
  if (!lane) return;
  if (mode == 1 && (m_valueMin == m_valueMax || !lane->CanEdit())) return;
  if (mode == 2 && m_subMin == m_subMax) return;
  // An edit that is still open, perhaps waiting for its posted WM_CLOSE, goes first, since m_edit
  // can hold one window only.
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  const CRect& box = mode == 1 ? kValueBox : kSubBox;
  if (!CreateEditWithFont(&m_edit, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, box, this, kHeaderEdit, &m_font)) return;
  // Set after the old edit is destroyed, because its loss of focus may run OnEditKillFocus, which
  // clears the mode. The last key is reset so that one from an earlier edit cannot confirm this
  // one.
  m_editMode = mode;
  m_edit.m_lastKey = 0;
  CString text;
  if (mode == 1) text.Format("%d", m_value);
  else text = lane->FormatSubValue(m_subValue);
  m_edit.SetWindowText(text);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

void CLaneHeader::ApplyEdit(int mode, const CString& text) {
  CLaneWnd* lane = Lane();
  if (!lane) return;
  if (mode == 1) {
    // Text that is no number counts as 0 and is then clamped. With a range of 0 to 127 and a value
    // of 100, typing 200 gives 127 and shifts the selection by 27.
    const int value = std::clamp(atoi(text), m_valueMin, std::max(m_valueMin, m_valueMax));
    const int delta = value - m_value;
    m_value = value;
    if (delta) lane->ShiftSelectedValues(delta);
  } else if (mode == 2) {
    m_subValue = std::clamp(lane->ParseSubValue(text), m_subMin, std::max(m_subMin, m_subMax));
    lane->SetSubValue(m_subValue);
  }
}

// The text counts only if Return, Up or Down was the last key; leaving the box any other way drops
// it.
void CLaneHeader::OnEditKillFocus() {
  const int key = m_edit.m_lastKey;
  if ((key == VK_RETURN || key == VK_UP || key == VK_DOWN) && m_editMode) {
    CString text;
    m_edit.GetWindowText(text);
    ApplyEdit(m_editMode, text);
  }
  m_editMode = 0;
  // The close is posted, not sent, since the edit is still handling its loss of focus and must not
  // be destroyed inside it.
  if (m_edit.GetSafeHwnd()) m_edit.PostMessage(WM_CLOSE, 0, 0);
  Invalidate(FALSE);
}

// Tool 2, the value box, has no text and so yields an empty string.
CString CLaneHeader::ToolText(int tool) const {
  CString text;
  if (tool == 1) text = m_name;
  else if (tool == 3 && m_subMin != m_subMax) text = SubValueLabel(m_kind);
  // 79 characters and the terminator fill the 80 bytes of the tool tip's buffer.
  if (text.GetLength() > 79) text = text.Left(79);
  return text;
}

void CLaneHeader::OnLButtonDown(UINT flags, CPoint point) {
  if (kNameButton.PtInRect(point)) {
    // The button shows itself pressed while the menu is open.
    UpdateWindow();
    {
      // Painted directly, because TrackKindMenu does not return until the menu closes; the
      // invalidation afterwards brings the normal button back.
      CClientDC dc(this);
      DrawPicture(&dc, m_kindPressedPicture, kNameButton.TopLeft(), kNameButton);
    }
    TrackKindMenu(point.x, point.y);
    InvalidateRect(&kNameButton, FALSE);
    return;
  }
  CWnd::OnLButtonDown(flags, point);
}

void CLaneHeader::OnLButtonDblClk(UINT, CPoint point) {
  if (kValueBox.PtInRect(point)) BeginEdit(1);
  else if (kSubBox.PtInRect(point)) BeginEdit(2);
}

// Fills the whole area with the panel colour first, then lays the pictures over it, each clipped
// to the area. Below the face only the panel colour remains.
void CLaneHeader::DrawFace(CDC* dc, const CRect& area) {
  CBrush panel(kPanel);
  dc->FillRect(&area, &panel);
  CRect face = area;
  face.bottom = std::min<LONG>(face.bottom, kFaceBottom);
  if (face.IsRectEmpty()) return;
  DrawPicture(dc, m_facePicture, CPoint(0, 0), face);
  if (m_subMin != m_subMax) DrawPicture(dc, m_subPicture, kSubBackground.TopLeft(), face & kSubBackground);
}

BOOL CLaneHeader::OnEraseBkgnd(CDC* dc) {
  CRect area;
  dc->GetClipBox(&area);
  DrawFace(dc, area);
  return TRUE;
}

void CLaneHeader::OnPaint() {
  CPaintDC dc(this);
  CRect client, area;
  GetClientRect(&client);
  dc.GetClipBox(&area);
  // Drawn again although erasing does it too: most updates here invalidate without erasing, and
  // the old digits would otherwise show through the transparent text.
  DrawFace(&dc, area);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kTextColour);
  CRect name = kNameRect;
  name.OffsetRect(1, 0);
  dc.DrawText(m_name, &name, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  CString text;
  text.Format("%d", m_value);
  CRect box = kValueBox;
  dc.DrawText(text, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  if (m_subMin != m_subMax && Lane()) {
    CRect sub = kSubBox;
    dc.DrawText(Lane()->FormatSubValue(m_subValue), &sub, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  if (m_valueMax != m_valueMin) {
    dc.SetTextColor(kScaleColour);
    CString top, middle, bottom;
    top.Format("%d", m_valueMax);
    bottom.Format("%d", m_valueMin);
    // The added 1 puts the middle on the upper of two centre values: 0 to 127 gives 64, and -8192
    // to 8191 gives 0.
    middle.Format("%d", m_valueMin + (m_valueMax - m_valueMin + 1) / 2);
    CRect r = client;
    dc.DrawText(top, &r, DT_SINGLELINE | DT_RIGHT | DT_TOP);
    dc.DrawText(middle, &r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    dc.DrawText(bottom, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  }
  dc.SelectObject(old);
}
