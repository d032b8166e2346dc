// The drum editor's window: the piano roll's frame over the drum view, with the drum's tool
// bar (arrow, pencil, eraser, brush), its settings section and key file "Drum2.stg" in the
// drum settings folder, its manual "Drum.html", no page title, and its commands: Instrument
// Color, Change Drum Kit and Follow Program Change (on in every new window).
#pragma once

#include "plugins/drum/DrumView.h"
#include "plugins/piano/PianoPropPage.h"

class CDrumPropPage : public CPianoPropPage {
 public:
  CDrumPropPage() = default;

  REFIID GetDocumentIid() const override;
  UINT GetTitleString() const override { return 0; }
  LPCTSTR GetSettingsSection() const override;
  LPCTSTR GetSettingsFolder() const override;
  CRuntimeClass* GetViewClass() const override { return RUNTIME_CLASS(CDrumView); }
  BOOL RestoresParams() const override { return FALSE; }
  BOOL IsKeyCommand(UINT id) const override;
  UINT GetToolBarResource() const override { return 10010; }
  CString GetKeyFileName() const override { return "Drum2.stg"; }
  CString GetHelpFileName() const override { return "Drum.html"; }
  int GetToolIndex(UINT command) const override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPrepareMenu(CMenu* menu) override;
  // The grid's context menu at point (screen), its Job submenu listing the plug-ins; the chosen
  // command goes to the frame.
  void ShowGridMenu(CPoint point);

  CDrumView* DrumView() const { return dynamic_cast<CDrumView*>(GetMainView()); }
  CDrumInstWnd* Instruments() const;

  BOOL m_follow = TRUE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnAbout();
  afx_msg void OnInstrumentColor();
  afx_msg void OnChangeKit();
  afx_msg void OnFollow();
  afx_msg void OnUpdateFollow(CCmdUI* ui);
  afx_msg void OnUpdateEnabled(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};

HRESULT CreateDrumPage(IUnknown* outer, REFIID riid, void** ppv);
