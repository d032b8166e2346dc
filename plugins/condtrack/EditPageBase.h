// What the edit pages of conductor events share: the page base (a COM property page that is a
// frame around one form view on a dialog template), the position fields that tell their page
// of every change, and the writer of one meta event into the conductor block.
#pragma once

#include <memory>

#include "framework/section/PlugSysPropPage.h"
#include "framework/ui/TimeEdit.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "platform/afx/ui/Doc.h"

class CDlgPropPage : public CPlugSysPropPage {
  DECLARE_DYNAMIC(CDlgPropPage)
 public:
  CDlgPropPage() = default;
  ~CDlgPropPage() override = default;

  // The base: no title, 100 x 100; each page gives its title (edit or insert) and size.
  virtual BOOL FillPageInfo(PROPPAGEINFO* info);
  virtual BOOL CreatePageWindow(HWND parent, const RECT* rect);
  virtual HRESULT ApplyChanges() { return S_OK; }
  virtual CRuntimeClass* GetViewClass() { return nullptr; }

  void SetModified(BOOL dirty);
  BOOL IsDirty() const { return m_dirty; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CView* GetPageView() const { return GetActiveView(); }

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override { return FillPageInfo(info) ? S_OK : E_FAIL; }
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  HRESULT OnTranslateAccelerator(MSG* msg) override;
  HRESULT PageIsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  HRESULT ApplyPage() override;
  HRESULT HelpPage() override { return E_NOTIMPL; }

  CCondTrackDoc* m_document = nullptr;
  BOOL m_dirty = FALSE;

 protected:
  // Fills the common fields: title string edit / insert by editEvent, the page size.
  void FillTitled(PROPPAGEINFO* info, UINT editTitle, UINT insertTitle, SIZE size);
};

// The position fields of an edit page (measure, beat, clock with their spins): every change
// that is not the page's own set-up marks the page modified.
class CPagePosition : public CTimeEdit {
 public:
  CPagePosition(CCondTrackDoc* doc, int ticks, CDlgPropPage* page) : CTimeEdit(doc, ticks, 1), m_page(page) {}
  ~CPagePosition() override;
  // Binds edits 12000, 12001, 12004 and spins 12002, 12003, 12005 of the view and shows the
  // position.
  void Bind(CWnd* view);
  void UpdateFields() override;
  void Changed();

  CDlgPropPage* m_page;
  BOOL m_settingUp = TRUE;
  std::unique_ptr<CWnd> m_controls[6];
};

// The edit-page id of a field; position fields and spins (measure, beat, clock).
inline constexpr UINT kPositionIds[6] = {12000, 12002, 12001, 12003, 12004, 12005};

class CEventWriter {
 public:
  virtual ~CEventWriter() = default;
  // Writes the record (its data block is the writer's from the call on) into the conductor
  // block: the edited event replaced (its handle, which a move changes, written back) or a new
  // one inserted, in one undoable edit. FALSE when nothing could be written.
  BOOL WriteEvent(CCondTrackDoc* doc, tagMPEVENT* record, POSITION* editEvent);
};

// A meta record at time with `length` bytes of task memory; null data when none can be had.
BOOL MakeMetaRecord(tagMPEVENT* record, int time, DWORD length);
