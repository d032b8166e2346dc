/*
 * Plays the selected blocks alone from the clicked position until the user stops it. Audition
 * mutes the other blocks while recording their flags, starts the transport, and stays in RunLoop,
 * which runs the program's messages itself. Afterwards it stops the transport and puts the
 * recorded flags back. Since messages run in between, the song may have been edited or the pane
 * closed by then, and each later step checks for that.
 */
#include "main/trackwin/TrkAuditionTool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "interfaces/MPTypes.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/ToolCursors.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "platform/afx/ui/MessageLoop.h"

IMPLEMENT_DYNAMIC(CTrkAuditionTool, CTool)

namespace {

// The tracks after the conductor track, in song order.
std::vector<POSITION> PlayedTracks(CBrevanoDoc* song) {
  std::vector<POSITION> tracks;
  POSITION p = song->GetConductorTrack();
  TrackData td;
  // Read only to move p past the conductor track.
  if (p) song->GetNextTrackData(&p, &td);
  while (p) {
    const POSITION here = p;
    if (!song->GetNextTrackData(&p, &td)) break;
    tracks.push_back(here);
  }
  return tracks;
}

// Calls `f(track, block, data)` for every block of the tracks after the conductor track.
template <class F>
void ForEachPlayedBlock(CBrevanoDoc* song, F f) {
  for (POSITION track : PlayedTracks(song)) {
    for (POSITION b = song->GetFirstBlockPosition(track); b;) {
      const POSITION here = b;
      BlockData d;
      if (!song->GetNextBlockData(track, &b, &d)) break;
      // b is already past this block, so f may write the block back without disturbing the walk.
      f(track, here, d);
    }
  }
}

// Runs the messages waiting; false when the program is quitting.
bool RunWaitingMessages() {
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessage has taken WM_QUIT off the queue, so it is posted again for the outer message
    // loop to see.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ::DispatchMessage(&msg);
  }
  return true;
}

}  // namespace

// Works in two passes: every played block is muted, then the selected ones are opened again, along
// with their tracks where those are muted. Answers false, with nothing changed, when the edit
// cannot be opened.
bool MuteAllButSelectedBlocks(CBrevanoDoc* song, int tick, BlockAuditionState* state) {
  CSongEdit edit(song, 1, "");
  if (!edit.IsOpen()) return false;
  *state = {};
  ForEachPlayedBlock(song, [&](POSITION track, POSITION block, BlockData d) {
    // Recorded even for a block already muted, because a selected one is opened below and must be
    // muted again afterwards.
    state->blockFlags[block] = d.recordState;
    if (d.recordState == kBlockMuted) return;
    d.recordState = kBlockMuted;
    song->SetBlockData(track, block, &d, FALSE);
  });
  POSITION sel = song->GetFirstSelectedBlockPosition();
  while (sel) {
    POSITION track = nullptr, block = nullptr;
    song->GetNextSelectedBlock(&sel, &track, &block);
    BlockData d;
    if (!song->GetBlockData(track, block, &d) || !d.recordState) continue;
    d.recordState = 0;
    song->SetBlockData(track, block, &d, FALSE);
    TrackData td;
    // A second selected block on the same track finds mute already 0, so the track is recorded
    // once, with its original value.
    if (!song->GetTrackData(track, &td) || !td.mute) continue;
    state->unmutedTracks.emplace_back(track, td.mute);
    td.mute = 0;
    song->SetTrackData(track, &td, FALSE);
  }
  song->Locate(tick);
  return true;
}

bool RestoreAfterAudition(CBrevanoDoc* song, const BlockAuditionState& state) {
  CSongEdit edit(song, 1, "");
  if (!edit.IsOpen()) return false;
  // Blocks made during the audition are not in the record and keep their flags; blocks deleted
  // are not found and are left out.
  ForEachPlayedBlock(song, [&](POSITION track, POSITION block, BlockData d) {
    const auto it = state.blockFlags.find(block);
    if (it == state.blockFlags.end() || it->second == d.recordState) return;
    d.recordState = it->second;
    song->SetBlockData(track, block, &d, FALSE);
  });
  const std::vector<POSITION> tracks = PlayedTracks(song);
  for (const auto& [track, mute] : state.unmutedTracks) {
    // A recorded track may have been deleted during the audition, so its position is looked up
    // among the present tracks before it is used.
    if (std::find(tracks.begin(), tracks.end(), track) == tracks.end()) continue;
    TrackData td;
    if (!song->GetTrackData(track, &td)) continue;
    td.mute = mute;
    song->SetTrackData(track, &td, FALSE);
  }
  return true;
}

CTrkAuditionTool::CTrkAuditionTool(CTrkBlkRoll* pane, CBrevanoDoc* song)
    : CTool(pane, 0U), m_roll(pane), m_song(song) {
  m_cursor = TrkToolCursor(kToolAudition);
}

void CTrkAuditionTool::OnLButtonDown(UINT flags, int x, int y) {
  TrkBlockHit hit;
  if (!m_roll->HitTest(static_cast<DWORD>(flags) | HITF_SELECT, x, y, &hit)) return;
  Audition(m_roll->TickAtClientX(x));
}

void CTrkAuditionTool::Audition(int tick) {
  // The song and the window handle are copied to locals before the loop, so the check after it
  // needs no member of a tool whose pane may be gone.
  CBrevanoDoc* song = m_song;
  const HWND pane = m_pane->GetSafeHwnd();
  BlockAuditionState state;
  if (!MuteAllButSelectedBlocks(song, tick, &state)) return;
  song->SetTransportMode(MPTRANSPORT_PLAY);
  RunLoop(tick);
  // The loop ran the program's messages: a pane closed meanwhile took its song with it.
  if (!::IsWindow(pane)) return;
  song->SetTransportMode(0);
  // Another edit may hold the song (a plug-in's, a dialog's): the song is not left muted, the
  // restore waits until that edit has closed.
  while (!RestoreAfterAudition(song, state)) {
    // Messages keep running during the wait, since the edit in the way may need them to finish.
    // The short sleep keeps the loop from spinning.
    if (!RunWaitingMessages() || !::IsWindow(pane)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void CTrkAuditionTool::RunLoop(int tick) {
  CWnd* pane = m_pane;
  pane->SetCapture();
  pane->SetTimer(kCursorTimer, kCursorPeriodMs, nullptr);
  const HCURSOR own = m_cursor, playing = TrkAuditionPlayingCursor();
  bool phase = true;
  const HWND hwnd = pane->GetSafeHwnd();
  // The mouse capture doubles as the running flag: whatever takes it from the pane ends the
  // audition.
  while (CWnd::GetCapture() == pane) {
    MSG msg{};
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    // GetMessage answers 0 for WM_QUIT and -1 for an error. Both end the loop, but only the quit
    // is posted again.
    if (got != TRUE) {
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kCursorTimer) {
      ::SetCursor(phase ? playing : own);
      phase = !phase;
    }
    // The stopping press is not dispatched, so it cannot start another audition or act on what
    // lies under it.
    if (msg.message == WM_LBUTTONDOWN) {
      ::ReleaseCapture();
      break;
    }
    // A right press plays again from the starting tick. Neither it nor its release is dispatched,
    // so no window sees half a click.
    if (msg.message == WM_RBUTTONDOWN) {
      m_song->Locate(tick);
      continue;
    }
    if (msg.message == WM_RBUTTONUP) continue;
    ::DispatchMessage(&msg);
  }
  // The pane may have been destroyed by a dispatched message, so it is touched only while its
  // window still exists.
  if (::IsWindow(hwnd)) {
    pane->KillTimer(kCursorTimer);
    if (CWnd::GetCapture() == pane) ::ReleaseCapture();
  }
}
