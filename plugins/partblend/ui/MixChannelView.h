// The channel pane: the sixteen strips of the current port, redrawn whenever the document
// posts that values changed.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"

class CMixChannelView : public CWnd {
 public:
  BOOL Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document);
  // The strips as last read from the document.
  MIXSTRIP m_strips[16] = {};
  void ReadStrips();

 protected:
  afx_msg void OnPaint();
  afx_msg LRESULT OnRefresh(WPARAM changed, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  IPartBlendDoc* m_document = nullptr;
};
