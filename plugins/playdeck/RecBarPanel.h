// The recording bar's panel: record mode and type with their indicators, and the punch-in and
// punch-out positions; every change writes the host's whole record settings.
#pragma once

#include "plugins/playdeck/BarPanel.h"
#include "plugins/playdeck/Displays.h"

class CRecBarPanel : public CBarPanel {
 public:
  explicit CRecBarPanel(CBarDoc* doc) : CBarPanel(doc) {}
  void Notify(const TransportBarNotify& notify) override;
  void BeginEntry(int type) override;
  std::vector<CWnd*> Controls() override;
  static UINT ModeBitmap(int mode);
  static UINT TypeBitmap(int type);

  CTimeDisplay m_punchIn;
  CTimeDisplay m_punchOut;
  int m_modeShown = 0;
  int m_typeShown = 0;

 protected:
  BarSkin Skin() const override;
  void DrawIndicators(CDC* dc) override;
  void MoveFields(BOOL large) override;
  void Refresh();
  // Reads the host's settings, lets change alter them and writes them back.
  template <class Change>
  void Write(Change change);
  void WritePunches();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnButton(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg void OnFieldChanged(UINT id, NMHDR* hdr, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};
