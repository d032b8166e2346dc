// The mixer's window, which is also the COM property page the host shows for the mixer
// document: a frame over the channel pane, talking to the document only through IPartBlendDoc.
#pragma once

#include "framework/section/PlugSysPropPage.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/ui/MixChannelView.h"

class CPartBlendPropPage : public CPlugSysPropPage {
  DECLARE_DYNCREATE(CPartBlendPropPage)
 public:
  CPartBlendPropPage() = default;
  ~CPartBlendPropPage() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  BOOL OnHelp() override { return TRUE; }

  IPartBlendDoc* Document() const { return m_document; }
  CMixChannelView m_channelView;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  IPartBlendDoc* m_document = nullptr;
};

HRESULT CreatePartBlendPage(IUnknown* outer, REFIID riid, void** ppv);
