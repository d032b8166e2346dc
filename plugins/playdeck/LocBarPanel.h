// The location bar's panel: the song position (measure : beat : tick or minutes : seconds :
// milliseconds, chosen from its context menu), the transpose, the tempo and its mode, and the
// loop start and end, each with its step buttons.
#pragma once

#include "plugins/playdeck/BarPanel.h"
#include "plugins/playdeck/Displays.h"

class CLocBarPanel : public CBarPanel {
 public:
  explicit CLocBarPanel(CBarDoc* doc) : CBarPanel(doc) {}
  void Notify(const TransportBarNotify& notify) override;
  void BeginEntry(int type) override;
  std::vector<CWnd*> Controls() override;

  // Microseconds per quarter note to the display's hundredths of a beat per minute and back.
  static int TempoToDisplay(UINT microseconds);
  static int DisplayToTempo(int hundredths);
  static UINT TempoModeBitmap(int mode);
  // Chooses the position's form as the menu's commands do.
  void SetPositionFormat(BYTE format);

  BYTE m_format = 0;  // 0 measure : beat : tick, 1 time
  int m_tempoModeShown = 0;
  CNumDisplay m_transpose;
  CNumDisplay m_tempo;
  CTimeDisplay m_position;
  CTimeDisplay m_loopStart;
  CTimeDisplay m_loopEnd;

 protected:
  BarSkin Skin() const override;
  void DrawIndicators(CDC* dc) override;
  void MoveFields(BOOL large) override;
  void RefreshPosition();
  void RefreshLoop();
  void RefreshTranspose();
  void RefreshTempoMode();
  void SendTempo(BOOL guarded);
  void LocateToDisplay();
  void SetLoopStart(int start);
  void SetLoopEnd(int end);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnButton(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg void OnFieldChanged(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnFormat(UINT id);
  DECLARE_MESSAGE_MAP()
};
