// The piano frame's note palette: the bar made with the frame, the palette's values read, set,
// applied to the selected notes and told to the song's other windows, and where the bar floats.
#include <algorithm>
#include <cstring>

#include "framework/doc/ViewHints.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/App.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoPropPage.h"

using namespace zep::piano;

namespace {
// How far inside the work area a floating palette stays.
constexpr int kFloatMargin = 20;
}  // namespace

// Fills state whenever it is non-null: without a component, or when its read fails, the caller
// gets a default NotePaletteState. Given length, it also converts the note to ticks, counting 480
// per quarter when there is no document, the query fails or the answer is not positive. A null
// state returns at once and leaves length untouched.
void CPianoPropPage::GetPalette(NotePaletteState* state, int* length) {
  if (!state) return;
  if (!m_paletteBar.HasComponent() || FAILED(m_paletteBar.GetState(state))) *state = NotePaletteState{};
  if (!length) return;
  int perQuarter = 0;
  if (!m_doc || !m_doc->GetTimeValue(2, &perQuarter) || perQuarter <= 0) perQuarter = 480;
  *length = PaletteNoteTicks(*state, perQuarter, true);
}

// The note pane works from its own copy of the palette, so a change to the bar has to be followed
// by PaletteToPane or the two would disagree.
void CPianoPropPage::SetPalette(const NotePaletteState& state) {
  m_paletteBar.SetState(state);
  PaletteToPane();
}

void CPianoPropPage::SetVelocityStep(int step) {
  m_paletteBar.SetVelocityStep(step);
  PaletteToPane();
}

BOOL CPianoPropPage::PaletteFollowsFrame() { return m_paletteBar.FollowsActivation(); }

void CPianoPropPage::PaletteToPane() {
  if (CNoteRollWnd* notes = Notes()) GetPalette(&notes->m_palette);
}

void CPianoPropPage::BroadcastPalette() {
  PaletteToPane();
  if (!m_doc) return;
  NotePaletteState s;
  GetPalette(&s);
  tagMPNOTIFY record{};
  record.kind = MPNOTIFY_NOTEPALETTE;
  // Four palette bytes share value and two share code. With note 2, gate 100, dynamics 5, velocity
  // 88, no dot and tuplet 255, code is 0xFF00 and value is 0x58056402. ApplyPaletteNotify unpacks
  // the same order, so change both together.
  record.code = static_cast<DWORD>(s.tuplet) << 8 | (s.dotted & 0xFF);
  record.value = static_cast<DWORD>(s.velocity) << 24 | static_cast<DWORD>(s.dynamics) << 16 | static_cast<DWORD>(s.gate) << 8 | s.note;
  m_doc->SetSongData(MPDATA_NOTIFY, 0, sizeof record, &record);
}

// Reads the packed fields by byte offset, low byte first: code starts at byte 36 and value at byte
// 40. It ends in SetPalette and not in BroadcastPalette, so a received change is not sent out
// again.
void CPianoPropPage::ApplyPaletteNotify(const tagMPNOTIFY& record) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  NotePaletteState s;
  GetPalette(&s);
  s.note = bytes[40];
  s.dotted = bytes[36];
  s.tuplet = bytes[37];
  s.gate = bytes[41];
  s.dynamics = bytes[42];
  s.velocity = bytes[43];
  SetPalette(s);
}

void CPianoPropPage::SetGridFromPalette(int length, int group) {
  // A group of -1 takes length as the grid value itself. Otherwise groups lie seven values apart
  // from 14 up: length 2 in group 1 gives 2 + 7 + 14 = 23. A result outside 0 to 104 changes
  // nothing.
  const int value = group == -1 ? length : length + 7 * group + 14;
  if (value < 0 || value > 104) return;
  m_gridBar.SetGrid(static_cast<WORD>(value));
  if (CScrlPlugView* view = GetMainView()) view->SetPaneGrid(static_cast<WORD>(value));
  if (CCtrlChngView* section = GetSectionView()) section->SendGridSetting(static_cast<WORD>(value));
}

void CPianoPropPage::DockPaletteBar() {
  if (!m_paletteBar.m_hWnd) return;
  DockControlBar(&m_paletteBar);
  RecalcLayout();
}

// The sign of gate picks the field to write. From 0 up it becomes the duration, at least 1 tick,
// and velocity is ignored; a negative gate writes velocity, held to 1 to 127 because a MIDI
// note-on with velocity 0 means note off.
BOOL CPianoPropPage::ApplyToSelection(int gate, int velocity) {
  CNoteRollWnd* notes = Notes();
  if (!m_doc || !notes || !notes->m_track || !notes->m_block) return FALSE;
  const POSITION track = notes->m_track, block = notes->m_block;
  CPtrList selected;
  {
    // The selection is copied to a list inside this block, so the read bracket has ended before
    // the edit below opens. The loop then walks the list and not the track it is changing.
    CDocAccess read(m_doc);
    if (!read.IsOpen() || !m_doc->CollectSelEvents(track, block, &selected)) return FALSE;
  }
  CString name;
  name.LoadString(IDS_CHANGE_EVENT);
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  for (POSITION p = selected.GetHeadPosition(); p;) {
    POSITION event = static_cast<POSITION>(selected.GetNext(p));
    tagMPEVENT e{};
    if (!m_doc->GetEventEx(track, block, event, &e, MPFILTER_ALLKINDS)) return TRUE;
    BOOL ok = TRUE;
    if (e.kind == MPEVENT_NOTE) {
      if (gate >= 0) e.duration = static_cast<DWORD>(std::max(1, gate));
      else e.bytes[1] = static_cast<BYTE>(std::clamp(velocity, 1, 127));
      ok = m_doc->SetEvent(track, block, &event, &e, 0xFFFF, FALSE);
    }
    // Runs for notes and other kinds alike, and before ok is tested, so a record is cleared even
    // when its write failed.
    CEventTransform::ClearEventRecord(e);
    if (!ok) break;
  }
  return TRUE;
}

void CPianoPropPage::OnPaletteValue(UINT id) {
  NotePaletteState s;
  GetPalette(&s);
  std::memset(s.reserved, 0, sizeof s.reserved);
  if (id >= ID_PALETTE_PPP && id <= ID_PALETTE_FFF) {
    SetVelocityStep(static_cast<int>(id - ID_PALETTE_PPP));
    // The step went to the component, so the palette is read again to get the velocity that now
    // goes to the selected notes.
    GetPalette(&s);
    ApplyToSelection(-1, s.velocity);
    BroadcastPalette();
    return;
  }
  if (id <= ID_PALETTE_64TH) {
    // The first id gives (1) / 2 = 0, the next two give 1, the two after them 2. The dot is the
    // id's own lowest bit, so renumbering these ids by an odd amount would swap dotted and plain
    // lengths.
    s.note = static_cast<BYTE>((id - (ID_PALETTE_WHOLE - 1)) / 2);
    s.dotted = id & 1;
    s.tuplet = 255;
  } else {
    s.tuplet = static_cast<BYTE>(id - ID_PALETTE_TRIPLET);
    s.dotted = 0;
  }
  SetPalette(s);
  int length = 0;
  GetPalette(&s, &length);
  ApplyToSelection(length, 0);
  BroadcastPalette();
}

void CPianoPropPage::OnUpdatePaletteValue(CCmdUI* ui) { ui->Enable(m_paletteBar.HasComponent()); }

void CPianoPropPage::OnPaletteBar() {
  if (!m_paletteBar.m_hWnd) return;
  ShowControlBar(&m_paletteBar, !m_paletteBar.IsWindowVisible(), FALSE);
  RecalcLayout();
}

void CPianoPropPage::OnUpdatePaletteBar(CCmdUI* ui) {
  ui->Enable(m_paletteBar.m_hWnd != nullptr);
  ui->SetCheck(m_paletteBar.m_hWnd && m_paletteBar.IsWindowVisible());
}

// ---------------------------------------------------------------- floating and docking

void CPianoPropPage::RememberPaletteFloating(BOOL floating) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  const CString section = PianoView() ? PianoView()->GetSettingsSection() : GetSettingsSection();
  app->WriteProfileInt(section, "NP Floating", floating ? 1 : 0);
  if (!floating) return;
  CRect r;
  // While floating, the bar's parent frame is a small frame of its own, and that frame's corner is
  // the one stored. If the parent is this page, the bar's own rectangle is used.
  CWnd* holder = m_paletteBar.GetParentFrame();
  (holder && holder != this ? holder : static_cast<CWnd*>(&m_paletteBar))->GetWindowRect(&r);
  app->WriteProfileInt(section, "NP Float x", r.left);
  app->WriteProfileInt(section, "NP Float y", r.top);
}

void CPianoPropPage::FloatBar(CControlBar* bar, CPoint point, DWORD style) {
  // The base call comes first: only after it does the bar have the floating frame whose position
  // is to be remembered.
  CScrlPlugPropPage::FloatBar(bar, point, style);
  if (bar == &m_paletteBar) RememberPaletteFloating(TRUE);
}

void CPianoPropPage::DockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
  CScrlPlugPropPage::DockBar(bar, dockBar, rect);
  if (bar == &m_paletteBar) RememberPaletteFloating(FALSE);
}

void CPianoPropPage::ReDockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
  CScrlPlugPropPage::ReDockBar(bar, dockBar, rect);
  if (bar == &m_paletteBar) RememberPaletteFloating(FALSE);
}

void CPianoPropPage::LoadPaletteSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !m_paletteBar.m_hWnd) return;
  NotePaletteState s;
  // Starting from the current state keeps the fields that have no profile entry.
  GetPalette(&s);
  s.note = static_cast<BYTE>(app->GetProfileInt(section, "NP Note", 2));
  s.dotted = static_cast<BYTE>(app->GetProfileInt(section, "NP Dot", 0));
  s.tuplet = static_cast<BYTE>(app->GetProfileInt(section, "NP Tuplet", 255));
  s.dynamics = static_cast<BYTE>(app->GetProfileInt(section, "NP Velo", 5));
  s.velocity = static_cast<BYTE>(app->GetProfileInt(section, "NP Velo Value", 88));
  s.gate = static_cast<BYTE>(app->GetProfileInt(section, "NP Gate", 100));
  SetPalette(s);
  BroadcastPalette();
  if (!app->GetProfileInt(section, "NP Floating", 0)) return;
  CPoint at(static_cast<int>(app->GetProfileInt(section, "NP Float x", 0)),
            static_cast<int>(app->GetProfileInt(section, "NP Float y", 0)));
  CRect work;
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
    // Pulls a stored position back onto the screen. With a work area from 0 to 1920, a saved x of
    // 2500 becomes 1900 and one of -300 becomes 0.
    at.x = std::max<int>(work.left, std::min<int>(at.x, work.right - kFloatMargin));
    at.y = std::max<int>(work.top, std::min<int>(at.y, work.bottom - kFloatMargin));
  }
  FloatControlBar(&m_paletteBar, at, CBRS_ALIGN_TOP);
}

void CPianoPropPage::SavePaletteSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !m_paletteBar.m_hWnd) return;
  NotePaletteState s;
  GetPalette(&s);
  app->WriteProfileInt(section, "NP Note", s.note);
  app->WriteProfileInt(section, "NP Dot", s.dotted);
  app->WriteProfileInt(section, "NP Tuplet", s.tuplet);
  app->WriteProfileInt(section, "NP Velo", s.dynamics);
  app->WriteProfileInt(section, "NP Velo Value", s.velocity);
  app->WriteProfileInt(section, "NP Gate", s.gate);
}

void CPianoPropPage::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CScrlPlugPropPage::OnActivate(state, other, minimized);
  // The step cursor's caret follows the window's activation, except across a modal dialog.
  const bool modal = other && (other->GetStyle() & DS_MODALFRAME) && !(other->GetExStyle() & WS_EX_TOOLWINDOW);
  if (m_cursorShown && !modal)
    if (CNoteRollWnd* notes = Notes()) {
      notes->ShowCaret(FALSE);
      if (state != WA_INACTIVE) notes->ShowCaret(TRUE);
      else if (CScrlPlugView* view = GetMainView()) view->ClearPaneRanges();
    }
  if (!m_paletteBar.m_hWnd || !m_paletteBar.IsFloating() || !PaletteFollowsFrame()) return;
  CFrameWnd* holder = m_paletteBar.GetParentFrame();
  if (!holder || holder == this) return;
  // Shown with the frame's activation, hidden (later) with its deactivation.
  if (state != WA_INACTIVE) {
    ShowControlBar(&m_paletteBar, TRUE, FALSE);
    holder->PostMessage(WM_IDLEUPDATECMDUI);
  } else if (!other || (other != holder && !holder->IsChild(other))) {
    // Activation that moves to the palette's own frame or one of its children does not hide it;
    // otherwise a click on the floating palette would make it vanish.
    ShowControlBar(&m_paletteBar, FALSE, TRUE);
  }
}
