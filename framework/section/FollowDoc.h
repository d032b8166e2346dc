// The document of an embedded section: a plug-in document that follows the editor embedding
// it. Its time-to-x mapping, scrolling, repainting, view broadcasts and status texts go to the
// editor's section site, so that the section's lanes line up with the editor's time axis; a
// host without a site cannot connect it. It also keeps the ZW database component once made.
#pragma once

#include "framework/doc/PlugDoc.h"
#include "interfaces/Sections.h"
#include "interfaces/ZWDatabase.h"

class CFollowDoc : public CPlugDoc {
  DECLARE_DYNAMIC(CFollowDoc)
 public:
  CFollowDoc() = default;
  ~CFollowDoc() override;

  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  int QueryViews1(int time) override;
  int QueryViews2(int x) override;
  int QueryValue(int code) override;
  BOOL NotifyViews(int code) override;
  int SyncViewsScroll(int flags) override;
  int InvalidateViewsRange(int a, int b, int c) override;
  BOOL SetStatusText(int pane, const char* text) override { return SetHostStatusText(static_cast<DWORD>(pane), text); }

  // The text goes to the site in task memory, which takes it.
  BOOL SetHostStatusText(DWORD pane, const char* text);
  // One reference handed out; FALSE when no component can be made (tried again next time).
  BOOL GetDatabase(IZWDatabase** out);

  ISectionSite* m_site = nullptr;
  IZWDatabase* m_database = nullptr;
};
