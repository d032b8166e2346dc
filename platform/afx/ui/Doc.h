// Documents, views (plain, scrolling, form) and the document templates that make frames.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/ui/Gdi.h"

class CDocTemplate;
class CFrameWnd;
class CView;

// What a frame needs to make its view while it is created.
struct CCreateContext {
  // All members start null, so code that reads the context has to allow for parts its creator did
  // not fill in.
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// A document and its views point at each other: the document lists its views in m_viewList and
// each view holds m_pDocument. CView names CDocument as a friend so that this class can set the
// view's protected end of the link.
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  // Only the flag changes here; the title and the views are left as they are. An override that
  // shows the modified state elsewhere still has to store the flag, since IsModified reads it.
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  // Starts a walk over the views. The position goes to GetNextView, which takes it by reference so
  // that it can move it on to the following view.
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& rPosition) const;
  // The two hint arguments have the types that CView::OnUpdate receives; their defaults, 0 and
  // null, describe no particular change.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
  virtual void OnCloseDocument();
  // The base class has no contents of its own to clear, so a derived document that holds data
  // overrides this to empty itself.
  virtual void DeleteContents() {}
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual void PreCloseFrame(CFrameWnd* pFrame) {}
  virtual void OnChangedViewList();
  virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();
  virtual void OnIdle() {}
  // Commands reach the document after the view, then its template.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL m_bAutoDelete = TRUE;
  // Null until a template is attached, so code reached from a document made on its own must allow
  // for null.
  CDocTemplate* m_pDocTemplate = nullptr;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  BOOL m_bModified = FALSE;
  // The entries are untyped pointers, so they must go in as CView pointers and be cast back to
  // that same type when read.
  CPtrList m_viewList;
  BOOL m_bClosing = FALSE;
  DECLARE_MESSAGE_MAP()
  friend class CDocTemplate;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  // Null while no document is linked to the view.
  CDocument* GetDocument() const { return m_pDocument; }
  // Being pure, this makes CView abstract. The default OnPrint calls it as well, so one override
  // can serve both the screen and the printer.
  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {}
  // Writing struct CPrintInfo in the parameter also declares the type in the enclosing namespace.
  // The header can therefore pass pointers to it without including Print.h, but cannot look inside
  // it.
  virtual void OnPrepareDC(CDC* pDC, struct CPrintInfo* pInfo = nullptr) {}
  virtual BOOL IsSelected(const CObject* pDocItem) const { return FALSE; }
  // Printing and preview (Print.h has CPrintInfo and CPreviewView).
  virtual BOOL OnPreparePrinting(struct CPrintInfo* pInfo) { return TRUE; }
  virtual void OnBeginPrinting(CDC* pDC, struct CPrintInfo* pInfo) {}
  // A view whose pages differ from its screen image, for example with headers, overrides this and
  // leaves OnDraw for the screen.
  virtual void OnPrint(CDC* pDC, struct CPrintInfo* pInfo) { OnDraw(pDC); }
  virtual void OnEndPrinting(CDC* pDC, struct CPrintInfo* pInfo) {}
  virtual void OnEndPrintPreview(CDC* pDC, struct CPrintInfo* pInfo, POINT point, class CPreviewView* pView);
  BOOL DoPreparePrinting(struct CPrintInfo* pInfo);
  // The print job's document name before it is cut to 31 characters: the document's title.
  virtual CString GetPrintJobName();
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      struct CPrintPreviewState* pState);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  CScrollBar* GetScrollBarCtrl(int nBar) const override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);

 protected:
  CDocument* m_pDocument = nullptr;
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
};

// A view that scrolls a logical area: sizes in logical units, scroll bars kept in step.
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  CScrollView();
  // Stands in for both the page and the line size, so a caller may give the total size alone.
  static const SIZE sizeDefault;
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;
  CPoint GetDeviceScrollPosition() const;
  void ScrollToPosition(POINT pt);
  // This is the size in logical units; GetDeviceScrollSizes reports device units, and the two must
  // not be mixed.
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  void OnPrepareDC(CDC* pDC, struct CPrintInfo* pInfo = nullptr) override;
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

 protected:
  void UpdateBars();
  void OnScroll(int bar, UINT code);
  int m_nMapMode = MM_TEXT;
  // The total is kept in logical and in device units. Under MM_TEXT one unit is one pixel and both
  // agree. Under MM_LOENGLISH a unit is 0.01 inch, so 1000 units are 10 inches, or 960 pixels at
  // 96 dpi.
  CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
  DECLARE_MESSAGE_MAP()
};

// A view whose contents come from a dialog template.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT nIDTemplate);
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  // The override is needed because CView::OnDraw is pure. It is empty since the controls paint
  // themselves; the inherited OnPrint, which calls it, therefore draws nothing unless a derived
  // form overrides one of the two.
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual void DoDataExchange(class CDataExchange* pDX) {}
  // TRUE moves data from the controls to the members and validates it; FALSE goes the other way.
  // The fields exchanged are those a derived form lists in DoDataExchange.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

 protected:
  UINT m_nIDHelp;
  // This raw pointer owns nothing. By Windows convention a template name may also be a resource
  // number in pointer form, which must not be read as text.
  LPCTSTR m_lpszTemplateName;
};

// Ties a document class, a frame class and a view class together as run-time classes, so that
// objects can be made without knowing their C++ types. How open documents are stored is left to
// the derived templates.
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  // The values rise from weakest to strongest, so answers from several templates can be ranked by
  // comparison: yesAttemptNative (4) beats maybeAttemptNative (2). A new value has to keep this
  // order.
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };
  ~CDocTemplate() override;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  // The base class has no list of documents; CMultiDocTemplate overrides this pair and holds them
  // in m_docList.
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual BOOL SaveAllModified();
  virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
  void LoadTemplate();

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

// Any number of documents, each in its own top-level frame.
class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;

  HMENU m_hMenuShared = nullptr;
  // GetFirstDocPosition hands out positions in this list, so removing a document during a walk can
  // invalidate the position held by the caller.
  CPtrList m_docList;
  UINT m_nUntitledCount = 0;
};
