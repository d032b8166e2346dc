// The transport bar's panel: Sync, Top, Rewind, Stop, Play, Record, Fast forward, End, Loop and
// Metronome turned into the host's calls, their on/off states and the synchronisation mode kept
// in step with the host's notifications.
#pragma once

#include "plugins/playdeck/BarPanel.h"

class CTransportPanel : public CBarPanel {
 public:
  static constexpr UINT_PTR kWindTimer = 1;
  static constexpr UINT kWindPeriod = 100, kWindDelay = 500;

  explicit CTransportPanel(CBarDoc* doc) : CBarPanel(doc) {}
  void Notify(const TransportBarNotify& notify) override;
  BYTE SyncShown() const { return m_syncShown; }
  // The indicator's picture for a mode.
  static UINT SyncBitmap(int mode);

  BOOL m_windPending = FALSE;
  DWORD m_windElapsed = 0;
  BOOL m_playingBeforeWind = FALSE;
  BYTE m_syncShown = 0;
  UINT_PTR m_windTimer = 0;
  BOOL m_rewinding = FALSE;
  BOOL m_forwarding = FALSE;

 protected:
  BarSkin Skin() const override;
  void DrawIndicators(CDC* dc) override;
  void RefreshSync();
  void RefreshLoop();
  void RefreshClick();
  void WindStep(BOOL release);
  void Wind(BOOL forward, BOOL pressed);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnButton(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};
