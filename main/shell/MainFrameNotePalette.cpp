// The main frame's note palette: created while the song step-records, its choice kept in the
// frame and broadcast to the plug-ins, the palette's commands.
#include <cstring>

#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "platform/afx/ui/App.h"

namespace {
constexpr UINT kPaletteBarId = 0xE800;
// A stored place is kept while at least this many pixels lie between it and the work area's right
// or bottom edge. With a right edge at 1920, x 1895 stays and 1896 goes back to the frame's left.
constexpr int kEdgeMargin = 25;
constexpr char kSection[] = "Settings";
}  // namespace

// Brings m_paletteState up to date from the bar before measuring. The bar is read into a copy, so
// a failed read leaves the kept state whole. Without a bar the measuring function gets null, not
// the kept state.
StepNote CMainFrame::StepNoteLength() {
  if (!m_notePalette) return ::StepNoteLength(nullptr);
  NotePaletteState state = m_paletteState;
  if (SUCCEEDED(m_notePalette->GetState(&state))) m_paletteState = state;
  return ::StepNoteLength(&m_paletteState);
}

CPoint CMainFrame::NotePalettePlace() {
  CRect frame;
  GetWindowRect(&frame);
  CPoint place(frame.left, frame.top);
  if (CWinApp* app = AfxGetApp()) {
    // The cast back to int keeps a negative coordinate, as on a monitor left of the primary one.
    place.x = static_cast<int>(app->GetProfileInt(kSection, "NotePalette XPos", static_cast<UINT>(frame.left)));
    place.y = static_cast<int>(app->GetProfileInt(kSection, "NotePalette YPos", static_cast<UINT>(frame.top)));
  }
  CRect work;
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return place;
  if (place.x + kEdgeMargin > work.right) place.x = frame.left;
  if (place.y + kEdgeMargin > work.bottom) place.y = frame.top;
  return place;
}

// May be called repeatedly: an existing palette is neither replaced nor moved.
void CMainFrame::FollowRecording(DWORD bits) {
  CBrevanoDoc* song = GetSong();
  if (!(bits & 2)) {
    DestroyNotePalette();
    return;
  }
  if (song && song->GetRecordSettings().mode == 1 && !m_notePalette) CreateNotePalette();
}

void CMainFrame::CreateNotePalette() {
  // Noted before the bar floats, so that its window can be put back on top at the end.
  CWnd* active = GetActiveWindow();
  auto* bar = new CNotePaletteBar;
  if (!bar->Create(this, kPaletteBarId)) {
    delete bar;  // step recording goes on with the frame's own step values
    return;
  }
  // Set only once the window exists, because the other methods take a non-null pointer for a live
  // bar.
  m_notePalette = bar;
  bar->OnStateChanged([this] { SendNotePaletteState(); });
  bar->EnableDockingEx(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  FloatBar(bar, NotePalettePlace(), CBRS_ALIGN_TOP);  // in a frame of the bar's kind, then told
  bar->SetState(m_paletteState);
  m_shownBars[bar] = 1;
  if (active && active->m_hWnd && ::IsWindow(active->m_hWnd)) active->BringWindowToTop();
}

// The member and the m_shownBars entry go first, so nothing reached while the window closes finds
// the dying bar. A docked bar writes no position, which leaves the last floating one stored.
void CMainFrame::DestroyNotePalette() {
  CNotePaletteBar* bar = m_notePalette;
  if (!bar) return;
  m_notePalette = nullptr;
  m_shownBars.erase(bar);
  if (bar->m_hWnd && bar->IsFloating())
    if (CWinApp* app = AfxGetApp()) {
      CRect r;
      (bar->GetParentFrame() ? static_cast<CWnd*>(bar->GetParentFrame()) : bar)->GetWindowRect(&r);
      app->WriteProfileInt(kSection, "NotePalette XPos", r.left);
      app->WriteProfileInt(kSection, "NotePalette YPos", r.top);
    }
  if (bar->m_hWnd) bar->DestroyWindow();
  if (m_hWnd) RecalcLayout();
  delete bar;
}

void CMainFrame::SendNotePaletteState() {
  if (m_notePalette) {
    NotePaletteState state = m_paletteState;
    if (SUCCEEDED(m_notePalette->GetState(&state))) m_paletteState = state;
  }
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  tagMPNOTIFY record;
  InitNotifyRecord(&record);
  record.kind = MPNOTIFY_NOTEPALETTE;
  const NotePaletteState& s = m_paletteState;
  record.code = static_cast<DWORD>(s.tuplet) << 8 | s.dotted;
  // From the low byte up: note, gate, dynamics, velocity. Note 3, gate 80, dynamics 2 and velocity
  // 100 give 0x64025003. SetNotePaletteState unpacks in this order, so the two must change
  // together.
  record.value = static_cast<DWORD>(s.velocity << 8 | s.dynamics) << 16 | static_cast<DWORD>(s.gate) << 8 | s.note;
  FireSongNotify(song, &record);
}

void CMainFrame::SetNotePaletteState(const tagMPNOTIFY& record) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  m_paletteState.dotted = bytes[36];
  m_paletteState.tuplet = bytes[37];
  m_paletteState.note = bytes[40];
  m_paletteState.gate = bytes[41];
  m_paletteState.dynamics = bytes[42];
  m_paletteState.velocity = bytes[43];
  if (m_notePalette) m_notePalette->SetState(m_paletteState);
}

void CMainFrame::OnUpdateNotePaletteCommand(CCmdUI* ui) { ui->Enable(m_notePalette != nullptr); }

void CMainFrame::OnStepRest() {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = app ? app->GetActiveSong() : nullptr;
  if (!m_notePalette || !song) return;
  song->SetStepPosition(song->GetStepPosition() + StepNoteLength().step);
}

void CMainFrame::OnNotePaletteCommand(UINT id) {
  if (!m_notePalette) return;
  if (id >= 50290) {
    m_notePalette->SetDynamics(static_cast<int>(id - 50290));
    SendNotePaletteState();
    return;
  }
  NotePaletteState s = m_paletteState;
  m_notePalette->GetState(&s);
  std::memset(s.reserved, 0, sizeof s.reserved);
  if (id <= 50262) {
    // Ids run in pairs, dotted first: 50251 gives note 1 dotted, 50252 note 1 plain, 50262 note 6
    // plain.
    s.note = static_cast<BYTE>((id - 50250 + 1) / 2);
    s.dotted = id & 1;
    s.tuplet = 255;
  } else if (id <= 50268) {
    s.note = static_cast<BYTE>(id - 50262);
    s.dotted = 0;
    s.tuplet = 0;
  } else {
    // The note value stays as it was; 50270 gives tuplet 1.
    s.dotted = 0;
    s.tuplet = static_cast<BYTE>(id - 50269);
  }
  m_notePalette->SetState(s);
  // Must follow SetState, since it reads the state back from the bar before broadcasting.
  SendNotePaletteState();
}
