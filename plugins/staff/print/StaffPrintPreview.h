// The staff window's print preview: the window layer's preview with the staff's tool bar
// (template 30723 adds Title/Composer/Arranger and Setup) over the view's printing pane.
#pragma once

#include "platform/afx/ui/Print.h"

namespace zep::staff {

class CStaffPrintWnd;

class CStaffPrintPreview : public CPreviewView {
  DECLARE_DYNCREATE(CStaffPrintPreview)
 public:
  CStaffPrintPreview() = default;
  ~CStaffPrintPreview() override;
  BOOL SetPrintView(CView* printView) override;
  // A hint of the view: only the score data's refresh repaints the pages.
  void OnHint(CObject* hint);
  CStaffPrintWnd* Layout() const;

  // Print closes the preview and leaves the job to the frame once the button's click is over.
  afx_msg void OnPrintButton();
  afx_msg void OnTitle();
  afx_msg void OnSetup();
  DECLARE_MESSAGE_MAP()
};

}  // namespace zep::staff
