// What the data-entry pages share: the page (a COM property page that is a child frame around
// one form view on a dialog template) and the view base that follows the manager's change
// notices. A page applies nothing: every choice goes at once into the current device's stored
// event through the page link, and the page tells its site it changed.
#pragma once

#include "framework/section/PlugSysPropPage.h"
#include "interfaces/Database.h"
#include "platform/afx/ui/Doc.h"

namespace entrybank {

// PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE: what every change reports.
inline constexpr DWORD kPageChanged = 3;

// One kind of page: its view class, title and size.
struct PageKind {
  CRuntimeClass* view;
  const char* title;
  SIZE size;
};

class CDMPropPage : public CPlugSysPropPage {
 public:
  explicit CDMPropPage(const PageKind& kind) : m_kind(kind) {}
  ~CDMPropPage() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;

  // To the site: a status change; nothing without a site.
  void ReportStatus(DWORD flags);
  IDatabasePageLink* Link() const { return m_link; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 private:
  const PageKind& m_kind;
  IDatabasePageLink* m_link = nullptr;
};

// A page's view: its frame's page link; views that follow change notices register their
// window with the link and get each notice's hint in OnUpdate.
class CUIView : public CFormView {
  DECLARE_DYNAMIC(CUIView)
 public:
  CUIView(UINT dialog, bool followsNotices) : CFormView(dialog), m_follows(followsNotices) {}
  CDMPropPage* Page() const { return dynamic_cast<CDMPropPage*>(GetParentFrame()); }
  IDatabasePageLink* Link() const { return Page() ? Page()->Link() : nullptr; }
  void OnInitialUpdate() override;
  // The stored event into `out` (cleared first); false without one.
  bool ReadStored(tagMPEVENT* out) const;
  // Stores the event and reports the change to the site.
  void Store(const tagMPEVENT& event);

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNotice(WPARAM, LPARAM hint);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_follows;
  bool m_registered = false;
};

// Frees what an event record owns and marks it empty.
void ClearEvent(tagMPEVENT* event);

}  // namespace entrybank
