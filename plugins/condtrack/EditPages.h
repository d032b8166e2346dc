// The edit pages of the conductor events and their form views: tempo, time signature, marker
// and repeat mark (one event at a position each), the chord page over the ZW database's own
// page, and the marker list.
#pragma once

#include <memory>
#include <vector>

#include "interfaces/ZWDatabase.h"
#include "plugins/condtrack/EditPageBase.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/ListCtrl.h"

class CMarkerLane;

// A form view of an edit page: its page and document, the position fields when it has them.
class CEditPageView : public CFormView {
  DECLARE_DYNAMIC(CEditPageView)
 public:
  explicit CEditPageView(UINT dialog) : CFormView(dialog) {}
  CDlgPropPage* Page() const { return dynamic_cast<CDlgPropPage*>(GetParentFrame()); }
  CCondTrackDoc* Doc() const { return dynamic_cast<CCondTrackDoc*>(GetDocument()); }
  void SetModified(BOOL dirty) {
    if (CDlgPropPage* page = Page()) page->SetModified(dirty);
  }
  // Reads the document's edited event into record inside a read bracket; FALSE without one.
  BOOL ReadEditedEvent(tagMPEVENT* record);
  // The page's Apply: writes what the view holds; a failure keeps the page dirty and open.
  virtual HRESULT ApplyToSong() { return S_OK; }

  std::unique_ptr<CPagePosition> m_position;
  BOOL m_setUp = FALSE;

 protected:
  // Creates the position fields at the document's insert time.
  BOOL CreatePosition();
};

class CTempoView : public CEditPageView, public CEventWriter {
  DECLARE_DYNCREATE(CTempoView)
 public:
  CTempoView() : CEditPageView(12004) {}
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;
  void DoDataExchange(CDataExchange* dx) override;
  double m_tempo = 120.0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnTempoChange();
  afx_msg void OnTempoSpin(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

class CTimeSigView : public CEditPageView, public CEventWriter {
  DECLARE_DYNCREATE(CTimeSigView)
 public:
  CTimeSigView() : CEditPageView(12005) {}
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;
  void DoDataExchange(CDataExchange* dx) override;
  int m_denominator = -1;
  int m_measure = 0;
  int m_numerator = 0;

 protected:
  afx_msg void OnChange();
  DECLARE_MESSAGE_MAP()
};

class CMarkerView : public CEditPageView, public CEventWriter {
  DECLARE_DYNCREATE(CMarkerView)
 public:
  CMarkerView() : CEditPageView(12002) {}
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnNameChange();
  DECLARE_MESSAGE_MAP()
};

class CRepeatView : public CEditPageView, public CEventWriter {
  DECLARE_DYNCREATE(CRepeatView)
 public:
  CRepeatView() : CEditPageView(12006) {}
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;
  void DoDataExchange(CDataExchange* dx) override;
  void UpdateTypeControls();
  int m_count = 0;
  int m_kind = 0;
  BYTE m_byte5 = 0xFF;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnKindChange();
  afx_msg void OnChange();
  afx_msg void OnCheck(UINT) { OnChange(); }
  DECLARE_MESSAGE_MAP()
};

class CChordView : public CEditPageView, public IPropertyPageSite {
  DECLARE_DYNCREATE(CChordView)
 public:
  CChordView() : CEditPageView(2090) {}
  ~CChordView() override;
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void RefreshLabel();
  // The page's write: the positions' chords replaced, inserted before the old ones go.
  HRESULT ApplyChord();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnStatusChange(DWORD flags) override;
  STDMETHODIMP GetLocaleID(LCID* locale) override;
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_FAIL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

  IPropertyPage* m_page = nullptr;
  IUnknown* m_data = nullptr;
  IZWDatabase* m_database = nullptr;

 protected:
  BOOL CreateEmbeddedPage();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnDirtyAgain(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// A report list drawn by itself, with grid lines between its rows and cells. The right and
// middle buttons do nothing on it (they neither select nor focus a row).
class CGridListCtrl : public CListCtrl {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  afx_msg void OnRButtonDown(UINT, CPoint) {}
  afx_msg void OnMButtonDown(UINT, CPoint) {}
  DECLARE_MESSAGE_MAP()
};

// The marker list: one row per marker of the marker lane, each row keeping its event.
class CMarkerListView : public CEditPageView {
  DECLARE_DYNCREATE(CMarkerListView)
 public:
  CMarkerListView() : CEditPageView(12003) {}
  void OnInitialUpdate() override;
  HRESULT ApplyToSong() override;
  void FillList();
  // The row's event; null when the row is not there.
  POSITION RowEvent(int row) const;
  int SelectedRow() const;
  // Inserts, or with an event changes, a marker from "location name"; its time or -1.
  int AddMarkerFromText(CString& text, POSITION* event);
  int ParseLocation(const CString& text);
  CString LocationText(int ticks);
  // Adds a row in time order after rows of equal time; its index.
  int AddRow(int time, POSITION event, const CString& name);
  void StartInsert();
  void StartRowEdit();

  struct Row {
    POSITION event;
    int time;
  };
  std::vector<Row> m_rows;
  CGridListCtrl m_list;
  CFontEdit m_edit;
  CMarkerLane* m_lane = nullptr;
  int m_editRow = -1;
  int m_editColumn = 0;
  // The edit the pending text came from: its row's event (none: a new marker) and column.
  CString m_pending;
  POSITION m_pendingEvent = nullptr;
  int m_pendingColumn = 0;

  // A cell's edit written: column 0 moves the marker, 1 renames it.
  void CommitCell(const CString& text, POSITION event, int column, int row);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnMove();
  afx_msg void OnDelete();
  afx_msg void OnInsert();
  afx_msg void OnListClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnEditKillFocus();
  afx_msg LRESULT OnStartRowEdit(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// The pages: a view class, the index of its titles and its size; the marker list has one title.
template <class View, const CRuntimeClass* ViewClass, UINT Titles, LONG Width, LONG Height, bool OneTitle = false>
class CEventPage : public CDlgPropPage {
 public:
  BOOL FillPageInfo(PROPPAGEINFO* info) override {
    FillTitled(info, (OneTitle ? condtrack::kStrInsertTitleFirst : condtrack::kStrEditTitleFirst) + Titles,
               condtrack::kStrInsertTitleFirst + Titles, SIZE{Width, Height});
    return TRUE;
  }
  HRESULT ApplyChanges() override {
    auto* view = dynamic_cast<View*>(GetPageView());
    return view ? view->ApplyToSong() : E_FAIL;
  }
  CRuntimeClass* GetViewClass() override { return const_cast<CRuntimeClass*>(ViewClass); }
};
using CMarkerPropPage = CEventPage<CMarkerView, &CMarkerView::classCMarkerView, 0, 370, 170>;
using CMarkerListPropPage = CEventPage<CMarkerListView, &CMarkerListView::classCMarkerListView, 1, 400, 250, true>;
using CTempoPropPage = CEventPage<CTempoView, &CTempoView::classCTempoView, 2, 370, 170>;
using CTimeSigPropPage = CEventPage<CTimeSigView, &CTimeSigView::classCTimeSigView, 3, 370, 190>;
using CChordPropPage = CEventPage<CChordView, &CChordView::classCChordView, 4, 680, 300>;
using CRepeatPropPage = CEventPage<CRepeatView, &CRepeatView::classCRepeatView, 5, 420, 230>;
