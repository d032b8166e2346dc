/*
 * Turns button presses into host calls and shows the state the host reports back. The click
 * handler never sets a button's state or the indicator itself; that happens through Notify and the
 * Refresh methods, so a call the host refuses leaves the display as it was. Rewind and Fast
 * forward are the exception to one click, one call: a press starts a timer, and measure steps
 * follow until the release.
 */
#include "plugins/playdeck/TransportPanel.h"

#include <climits>
#include <iterator>

#include "plugins/playdeck/BarButton.h"

namespace {
// The ids must stay contiguous with kSync first and kClick last, because the message map sends
// that whole range to OnButton.
enum : UINT { kSync = 2000, kTop, kRewind, kStop, kPlay, kRecord, kForward, kEnd, kLoop, kClick };

const BarButtonSpec kButtons[] = {
    {kSync, 47, 1, 30, 20, 135, 5, 6021, 6022, 6021, 6021, FALSE},
    {kTop, 85, 1, 24, 20, 173, 5, 6037, 6039, 6037, 6037, FALSE},
    {kRewind, 109, 1, 24, 20, 197, 5, 6042, 6041, 6042, 6042, FALSE},
    {kStop, 141, 1, 42, 20, 229, 5, 6045, 6044, 6045, 6045, FALSE},
    {kPlay, 183, 1, 42, 20, 271, 5, 6048, 6047, 6046, 6048, FALSE},
    {kRecord, 237, 1, 24, 20, 325, 5, 6051, 6050, 6049, 6051, FALSE},
    {kForward, 273, 1, 24, 20, 361, 5, 6054, 6053, 6054, 6054, FALSE},
    {kEnd, 297, 1, 24, 20, 385, 5, 6057, 6056, 6057, 6057, FALSE},
    {kLoop, 329, 1, 24, 20, 417, 5, 6060, 6059, 6058, 6060, FALSE},
    {kClick, 353, 1, 24, 20, 441, 5, 6063, 6062, 6061, 6063, FALSE},
};

// Each rectangle ends where the Sync button begins in that layout, at x 135 or 47.
const CRect kSyncLarge(89, 5, 135, 25), kSyncSmall(1, 1, 47, 21);
}  // namespace

BEGIN_MESSAGE_MAP(CTransportPanel, CBarPanel)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_NOTIFY_RANGE(NM_CLICK, kSync, kClick, &CTransportPanel::OnButton)
END_MESSAGE_MAP()

BarSkin CTransportPanel::Skin() const { return {6020, 6098, {491, 31}, {379, 24}}; }

UINT CTransportPanel::SyncBitmap(int mode) { return mode == 0 ? 6065 : mode == 1 ? 6068 : 6066; }

int CTransportPanel::OnCreate(LPCREATESTRUCT cs) {
  if (CBarPanel::OnCreate(cs) == -1) return -1;
  CreateButtons(kButtons, std::size(kButtons));
  // The refreshes come after CreateButtons, since the loop and click states go to buttons that
  // must exist by then.
  RefreshLoop();
  RefreshSync();
  RefreshClick();
  return 0;
}

void CTransportPanel::DrawIndicators(CDC* dc) {
  const CRect& r = m_large ? kSyncLarge : kSyncSmall;
  DrawBitmapResource(dc, SyncBitmap(m_syncShown), r.left, r.top);
}

void CTransportPanel::RefreshSync() {
  TransportOptions o{};
  if (FAILED(Host()->GetTransportOptions(&o))) return;
  // An unchanged mode causes no repaint.
  if (static_cast<BYTE>(o.syncMode) == m_syncShown) return;
  m_syncShown = static_cast<BYTE>(o.syncMode);
  InvalidateIndicator(kSyncLarge, kSyncSmall);
}

void CTransportPanel::RefreshLoop() {
  TransportLoop loop{};
  CBarButton* b = Button(kLoop);
  // Both sides are reduced to on or off before comparing, so another nonzero value does not count
  // as a change.
  if (b && SUCCEEDED(Host()->GetLoop(&loop)) && (loop.on != 0) != (b->GetState() != 0)) b->SetState(loop.on != 0);
}

void CTransportPanel::RefreshClick() {
  TransportOptions o{};
  CBarButton* b = Button(kClick);
  if (b && SUCCEEDED(Host()->GetTransportOptions(&o)) && o.clickOn != b->GetState()) b->SetState(o.clickOn);
}

void CTransportPanel::Notify(const TransportBarNotify& n) {
  switch (n.kind) {
    case zep::playdeck::kNotifyTransport: {
      CBarButton* play = Button(kPlay);
      CBarButton* record = Button(kRecord);
      // Bit 0 of the value is Play and bit 1 is Record: 3 lights both, 2 only Record.
      if (play && play->GetState() != (n.value & 1)) play->SetState(n.value & 1);
      if (record && record->GetState() != ((n.value >> 1) & 1)) record->SetState((n.value >> 1) & 1);
      break;
    }
    case zep::playdeck::kNotifySyncMode: RefreshSync(); break;
    case zep::playdeck::kNotifyLoop: RefreshLoop(); break;
    case zep::playdeck::kNotifyClick: RefreshClick(); break;
    default: break;
  }
}

void CTransportPanel::OnButton(UINT id, NMHDR* hdr, LRESULT*) {
  const auto* n = reinterpret_cast<const BarButtonNotify*>(hdr);
  // Winding needs the press (action 1) as well as the release, so it is handled before the test
  // that drops nonzero actions.
  if (id == kRewind || id == kForward) {
    Wind(id == kForward, n->action == 1);
    return;
  }
  if (n->action != 0) return;
  ITransportHost* host = Host();
  switch (id) {
    case kSync: {
      TransportOptions o{};
      // Cycles 0, 1, 2 and back to 0. The picture changes only once the host notifies the new
      // mode.
      if (SUCCEEDED(host->GetTransportOptions(&o))) host->SetSyncMode(o.syncMode >= 2 ? 0 : o.syncMode + 1);
      break;
    }
    case kTop: host->Locate(0); break;
    case kStop: {
      // Whether the song played is what Play showed at the press, before the host's answer.
      CBarButton* play = Button(kPlay);
      const BOOL wasPlaying = play && play->GetState() == 1;
      host->Stop();
      // Only a Stop pressed while Play was not lit returns to the last location; the first press
      // on a playing song just stops it.
      if (m_doc && m_doc->Host2() && !wasPlaying) m_doc->Host2()->ReturnToLastLocation();
      break;
    }
    case kPlay: host->Play(); break;
    case kRecord: host->SetRecord(n->state ? 0 : 1); break;
    case kEnd: {
      UINT end = 0;
      if (SUCCEEDED(host->GetSongEnd(&end))) host->Locate(end);
      break;
    }
    case kLoop: {
      TransportLoop loop{};
      // The loop is read first so that its other settings go back unchanged with the new on/off
      // flag.
      if (SUCCEEDED(host->GetLoop(&loop))) {
        loop.on = n->state ? 0 : 1;
        host->SetLoop(&loop);
      }
      break;
    }
    case kClick: host->SetClick(n->state ? 0 : 1); break;
    default: break;
  }
}

// The press stops a playing song and starts the timer; the release makes a last step, ends the
// timer and resumes the song if it had been playing.
void CTransportPanel::Wind(BOOL forward, BOOL pressed) {
  if (pressed) {
    (forward ? m_forwarding : m_rewinding) = TRUE;
    CBarButton* play = Button(kPlay);
    // Read before Stop, whose notification may clear the Play button.
    m_playingBeforeWind = play && play->GetState() == 1;
    if (m_playingBeforeWind) Host()->Stop();
    // A timer already running keeps its delay when the second wind button goes down.
    if (!m_windTimer) {
      m_windPending = TRUE;
      m_windElapsed = 0;
      m_windTimer = SetTimer(kWindTimer, kWindPeriod);
    }
    return;
  }
  // This step must come before the flag is cleared, because WindStep takes its direction from the
  // flags. It also makes a short tap move one measure.
  WindStep(TRUE);
  (forward ? m_forwarding : m_rewinding) = FALSE;
  if (m_windTimer) KillTimer(kWindTimer);
  m_windTimer = 0;
  CBarButton* play = Button(kPlay);
  // Play is not called again if its button is already lit.
  if (m_playingBeforeWind && !(play && play->GetState() == 1)) Host()->Play();
}

void CTransportPanel::OnTimer(UINT_PTR id) {
  if (id != kWindTimer || !(m_rewinding || m_forwarding)) return;
  if (m_windPending) {
    // With a period of 100 ms and a delay of 500 ms, the fifth tick makes the first step and each
    // later tick another.
    m_windElapsed += kWindPeriod;
    if (m_windElapsed < kWindDelay) return;
    m_windPending = FALSE;
  }
  WindStep(FALSE);
}

void CTransportPanel::WindStep(BOOL) {
  ITransportHost* host = Host();
  UINT position = 0;
  if (FAILED(host->GetPosition(&position))) return;
  const int at = static_cast<int>(position);
  // If both flags are set, rewinding wins.
  if (m_rewinding) {
    if (at == 0) return;
    const int to = Converter()->PreviousMeasure(at);
    host->Locate(static_cast<UINT>(to < 0 ? 0 : to));
  } else if (m_forwarding) {
    // Past the last tick the position stays at the end of the range, held or released.
    const int to = Converter()->NextMeasure(at);
    // A tick beyond INT_MAX comes back from the converter as a negative int, which is how the end
    // of the range is recognised.
    host->Locate(static_cast<UINT>(to < 0 ? INT_MAX : to));
  }
}
