// Documents, views and document templates.
#include <QWidget>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

// ---------------------------------------------------------------- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Takes the document off its template, which would otherwise keep a pointer to a deleted object.
CDocument::~CDocument() {
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// The title reaches the user through the frames, so the frame of each view is told to rebuild its
// caption.
void CDocument::SetTitle(LPCTSTR t) {
  m_strTitle = t;
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCTSTR path, BOOL) {
  m_strPathName = path;
  CString name = path;
  // Either kind of slash separates, and the later one wins: "C:\songs/a.amq" gives the title
  // "a.amq". With neither, both searches give -1 and the whole path becomes the title.
  int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
  SetTitle(slash >= 0 ? static_cast<LPCTSTR>(name.Mid(slash + 1)) : path);
}

void CDocument::AddView(CView* v) {
  m_viewList.AddTail(v);
  v->m_pDocument = this;
  OnChangedViewList();
}

// A view that is not in the list is ignored. The notification comes last because losing the last
// view can end in the document deleting itself; callers must not touch the document afterwards
// unless they hold m_bAutoDelete off.
void CDocument::RemoveView(CView* v) {
  POSITION p = m_viewList.Find(v);
  if (!p) return;
  m_viewList.RemoveAt(p);
  v->m_pDocument = nullptr;
  OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& p) const { return static_cast<CView*>(m_viewList.GetNext(p)); }

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* pHint) {
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    // The sender is skipped because it has already shown its own change; a null sender updates
    // every view.
    if (v != sender) v->OnUpdate(sender, hint, pHint);
  }
}

void CDocument::OnChangedViewList() {
  // The last view gone closes the document.
  if (m_viewList.IsEmpty() && m_bAutoDelete && !m_bClosing) OnCloseDocument();
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The file is opened before the contents are cleared, so a path that cannot be opened leaves the
// document as it was. A failure while reading leaves it empty.
BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  DeleteContents();
  // The flag stays set during loading and is cleared only once everything has been read, so a
  // failed load leaves it set.
  SetModifiedFlag(TRUE);
  try {
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    DeleteContents();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return FALSE;
  try {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    Serialize(ar);
    // Closing inside the try block matters: buffered data may be written only here, and a write
    // error must still reach the handler and keep the document marked as modified.
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Closes every frame that shows the document, then empties it and, with m_bAutoDelete, deletes it.
// m_bClosing keeps OnChangedViewList from starting this again when the last view goes.
void CDocument::OnCloseDocument() {
  m_bClosing = TRUE;
  // Destroying the frames destroys the views; keep the document alive until then.
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  // The head is fetched anew each round because destroying one frame can remove several views at
  // once, which would invalidate a stored position.
  while (!m_viewList.IsEmpty()) {
    CView* v = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* f = v->GetParentFrame();
    if (f) f->DestroyWindow();
    else v->DestroyWindow();
    // A view still at the head has not left the list by itself; removing it here lets the loop
    // end. A destroyed view has already gone through its destructor, so v is then only compared,
    // not used.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == v) RemoveView(v);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Must stay the last statement, as no member may be touched after it.
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on: nothing was modified, the user chose No and gives up the
// changes, or the save succeeded. Cancel and a failed save give FALSE.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString prompt = "Save changes to " + m_strTitle + "?";
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

// A view in any other frame means the document stays open, so this frame may close without a
// question.
BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Only the last frame of the document asks.
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    if (v->GetParentFrame() != frame) return TRUE;
  }
  return SaveModified();
}

// A null path stands for the current one, and with no name at all the result is FALSE. The path
// and title change only after a successful save, and only with bReplace; without it the document
// keeps its name.
BOOL CDocument::DoSave(LPCTSTR path, BOOL bReplace) {
  CString name = path ? CString(path) : m_strPathName;
  if (name.IsEmpty()) return FALSE;
  if (!OnSaveDocument(name)) return FALSE;
  if (bReplace) SetPathName(name);
  return TRUE;
}

// A document without a path passes null, which the DoSave above answers with FALSE.
BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strPathName)); }

// Commands try the document's own handlers first and then its template; the first to handle one
// ends the search.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, info);
}

// ---------------------------------------------------------------- CView

IMPLEMENT_DYNAMIC(CView, CWnd)
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() = default;
// Leaving the document here covers views deleted by any route, and may close the document if this
// was its last view.
CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // Used only when no class was given. CS_DBLCLKS is needed for the window to receive double-click
  // messages.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

// The creation parameter must be a CCreateContext or null, since the cast is unchecked. A context
// with a document attaches the view to it; otherwise the view stays without one.
int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // PostNcDestroy deletes the view soon after, so the frame must not go on holding it as its
  // active view.
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// The view owns itself: it must be allocated with new, and nobody may use or delete it after its
// window is destroyed.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  // Prepares the mapping before drawing, which lets OnDraw work in document coordinates;
  // CScrollView applies its scroll offset there.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// A click makes this the frame's active view, or just takes the focus back when it already is. A
// base answer that refuses activation is passed on with neither done.
int CView::OnMouseActivate(CWnd* desk, UINT hit, UINT msg) {
  int r = CWnd::OnMouseActivate(desk, hit, msg);
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  if (CFrameWnd* f = GetParentFrame()) {
    if (f->GetActiveView() != this) f->SetActiveView(this);
    else SetFocus();
  }
  return r;
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// The first fill takes the same route as later changes, with no sender and no hint, so a view that
// overrides OnUpdate must accept null and 0.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  // Only the view being activated takes the focus; a deactivation call changes nothing.
  if (bActivate && pActivateView == this) SetFocus();
}

// Continues the command route: the view's handlers, then the document's, then those of the
// document's template.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, info);
}

// ---------------------------------------------------------------- CScrollView

IMPLEMENT_DYNAMIC(CScrollView, CView)
BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

// Keeps the sizes in device units, as the scroll bars count in them. Zero page or line sizes get
// defaults: a total of 1000 gives a page of 100 and a line of 10. It may be called before the
// window exists; OnSize then sets up the bars.
void CScrollView::SetScrollSizes(int mode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mode;
  m_totalLog = total;
  CWindowDC dc(nullptr);
  dc.SetMapMode(mode);
  m_totalDev = total;
  dc.LPtoDP(&m_totalDev);
  m_pageDev = page;
  dc.LPtoDP(&m_pageDev);
  m_lineDev = line;
  dc.LPtoDP(&m_lineDev);
  // A height that the mapping mode turns negative is made positive, because the bar range and
  // FillOutsideRect use it as an extent.
  if (m_totalDev.cy < 0) m_totalDev.cy = -m_totalDev.cy;
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  if (m_hWnd) UpdateBars();
}

// The scroll bars themselves hold the position; there is no copy in the view to keep in step.
CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const {
  CPoint p = GetDeviceScrollPosition();
  // In MM_TEXT a logical unit is one pixel, so no conversion is needed.
  if (m_nMapMode != MM_TEXT) {
    CWindowDC dc(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.DPtoLP(&p);
  }
  return p;
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint p(pt);
  if (m_nMapMode != MM_TEXT) {
    CWindowDC dc(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP(&p);
  }
  CPoint old = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, p.x);
  SetScrollPos(SB_VERT, p.y);
  // The positions are read back because a bar can limit what it is given. The window moves by the
  // distance really travelled: from 0, a request for 500 that stops at 300 scrolls by -300.
  CPoint now = GetDeviceScrollPosition();
  ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::GetDeviceScrollSizes(int& mode, SIZE& total, SIZE& page, SIZE& line) const {
  mode = m_nMapMode;
  total = m_totalDev;
  page = m_pageDev;
  line = m_lineDev;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* info) {
  pDC->SetMapMode(m_nMapMode);
  CPoint pos = GetDeviceScrollPosition();
  // Shifts the drawing against the scroll position: at position 120, document row 150 appears at
  // client row 30. Printing is not offset by what the screen shows.
  if (!pDC->IsPrinting()) pDC->SetViewportOrg(-pos.x, -pos.y);
  CView::OnPrepareDC(pDC, info);
}

void CScrollView::UpdateBars() {
  CRect client;
  GetClientRect(&client);
  for (int bar = 0; bar < 2; ++bar) {
    int total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
    int page = bar == SB_HORZ ? client.Width() : client.Height();
    // The range ends at total - 1 and the page is the client size, so the furthest position shows
    // the document's end: total 1000 and client 300 give 999 - 300 + 1 = 700. OnScroll takes its
    // page step from this value too.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1),
                  static_cast<UINT>(std::max(page, 0)), GetScrollPos(bar), 0};
    SetScrollInfo(bar, &si, TRUE);
  }
}

void CScrollView::OnSize(UINT t, int cx, int cy) {
  CView::OnSize(t, cx, cy);
  // The page part of each bar is the client size, so it has to follow every resize.
  UpdateBars();
}

BOOL CScrollView::OnScrollBy(CSize s, BOOL bDoScroll) {
  CPoint old = GetDeviceScrollPosition();
  int x = old.x + s.cx, y = old.y + s.cy;
  if (bDoScroll) {
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    CPoint now = GetDeviceScrollPosition();
    // FALSE tells the caller that the bars did not move, for instance at the end of the range;
    // nothing is scrolled then.
    if (now == old) return FALSE;
    ScrollWindow(old.x - now.x, old.y - now.y);
    return TRUE;
  }
  return TRUE;
}

// Works out the target position for the bar's command and hands the difference to OnScrollBy, so
// bars and wheel share one way of moving. The target may lie outside the range, since OnScrollBy
// measures the actual move.
void CScrollView::OnScroll(int bar, UINT code) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, &si, SIF_ALL);
  int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    // The drag position comes from the scroll info, which has 32 bits; the one in the message has
    // only 16, and the handlers below ignore it.
    case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: return;
  }
  CSize d = bar == SB_HORZ ? CSize(pos - si.nPos, 0) : CSize(0, pos - si.nPos);
  OnScrollBy(d, TRUE);
}

void CScrollView::OnHScroll(UINT code, UINT, CScrollBar*) { OnScroll(SB_HORZ, code); }
void CScrollView::OnVScroll(UINT code, UINT, CScrollBar*) { OnScroll(SB_VERT, code); }
BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  // One notch is three lines, and turning the wheel away from the user is positive and scrolls up:
  // delta 120 gives -3 lines, which is -60 pixels with a line of 20.
  int lines = -delta / WHEEL_DELTA * 3;
  // The default line size can round to 0 (a total of 80 gives a page of 8 and a line of 0), so at
  // least one pixel per line is used.
  return OnScrollBy(CSize(0, lines * std::max(1, static_cast<int>(m_lineDev.cy))), TRUE);
}

// Fills what the content leaves free, first to its right and then below it. Content of 200 x 100
// in a client of 300 x 250 fills columns 200 to 300, then rows 100 to 250; a direction in which
// the content covers the client is skipped.
void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  CRect client;
  GetClientRect(&client);
  CRect r = client;
  r.left = m_totalDev.cx;
  if (!r.IsRectEmpty()) pDC->FillRect(&r, pBrush);
  r = client;
  r.top = m_totalDev.cy;
  if (!r.IsRectEmpty()) pDC->FillRect(&r, pBrush);
}

// ---------------------------------------------------------------- CFormView

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT id) : m_nIDHelp(id), m_lpszTemplateName(MAKEINTRESOURCE(id)) {}

// The window must exist first, as it is the parent of the controls. The template is the one given
// to the constructor and kept in m_nIDHelp, not nID, which is the window's own id.
BOOL CFormView::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT nID, void* ctx) {
  if (!CScrollView::Create(cls, name, style, rect, parent, nID, ctx)) return FALSE;
  // The template's controls become the view's children.
  CSize size;
  if (!CreateDialogControls(this, m_nIDHelp, &size)) return FALSE;
  // The template's size is already in pixels, hence MM_TEXT; a frame smaller than the form gets
  // scroll bars.
  SetScrollSizes(MM_TEXT, size);
  return TRUE;
}

BOOL CFormView::PreTranslateMessage(MSG* m) {
  // Tab moves between the form's controls as in a dialog.
  if (DialogTabKey(this, m)) return TRUE;
  return CScrollView::PreTranslateMessage(m);
}

void CFormView::OnInitialUpdate() {
  // Puts the members' values into the controls before the base class calls OnUpdate.
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

// A failed validation has already told the user and set the focus before it throws CUserException,
// so here it only becomes FALSE. Other exceptions pass through to the caller.
BOOL CFormView::UpdateData(BOOL bSave) {
  CDataExchange dx(this, bSave);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : m_nIDResource(id), m_pDocClass(doc), m_pFrameClass(frame), m_pViewClass(view) {
  LoadTemplate();
}
CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  // Loaded only while the string is still empty, so further calls do not read the resource again.
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

void CDocTemplate::AddDocument(CDocument* d) { d->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* d) { d->m_pDocTemplate = nullptr; }

// Fields count from 0: in "A\nB\nC" index 1 gives "B", and the last field needs no closing
// newline. A missing field and an empty one both give FALSE with s empty.
BOOL CDocTemplate::GetDocString(CString& s, DocStringIndex i) const {
  // Fields of the template string separated by '\n'.
  s.Empty();
  int start = 0, n = 0;
  const CString& all = m_strDocStrings;
  while (n < i) {
    int nl = all.Find('\n', start);
    if (nl < 0) return FALSE;
    start = nl + 1;
    ++n;
  }
  int end = all.Find('\n', start);
  s = all.Mid(start, end < 0 ? all.GetLength() - start : end - start);
  return !s.IsEmpty();
}

// The class is known only at run time, so the object's type is checked; one that is not a
// CDocument is deleted and the result is null.
CDocument* CDocTemplate::CreateNewDocument() {
  CObject* o = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  auto* d = dynamic_cast<CDocument*>(o);
  if (!d) {
    delete o;
    return nullptr;
  }
  AddDocument(d);
  return d;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  // The context carries the document and view class into the frame's creation; CView::OnCreate
  // reads such a context to join its document. It lives on the stack and is valid only during
  // LoadFrame.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = other;
  ctx.m_pCurrentDoc = doc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  CObject* o = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* f = dynamic_cast<CFrameWnd*>(o);
  if (!f) {
    delete o;
    return nullptr;
  }
  if (!f->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
  return f;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* f, CDocument* doc, BOOL visible) {
  f->InitialUpdateFrame(doc, visible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION p = GetFirstDocPosition();
  while (p) {
    // GetNextDoc moves p on before the close, which is essential: closing can delete the document
    // and take its entry out of the list.
    CDocument* d = GetNextDoc(p);
    d->OnCloseDocument();
  }
}

// Stops at the first document that is cancelled or fails to save; those handled before it stay
// saved.
BOOL CDocTemplate::SaveAllModified() {
  for (POSITION p = GetFirstDocPosition(); p;)
    if (!GetNextDoc(p)->SaveModified()) return FALSE;
  return TRUE;
}

// An open document with exactly this path is the best match and is returned in match. Next comes
// the template's extension, compared without case, so ".amq" accepts "Song.AMQ". Any other path is
// still yesAttemptForeign, not a refusal.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR path, CDocument*& match) {
  match = nullptr;
  for (POSITION p = GetFirstDocPosition(); p;) {
    CDocument* d = GetNextDoc(p);
    if (d->GetPathName() == path) { match = d; return yesAlreadyOpen; }
  }
  CString ext;
  if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    CString s(path);
    if (s.GetLength() >= ext.GetLength() && s.Right(ext.GetLength()).CompareNoCase(ext) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

CMultiDocTemplate::CMultiDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : CDocTemplate(id, doc, frame, view) {
  m_hMenuShared = LoadMenuResource(id);
}
// Documents still listed are detached, not deleted; with the pointer cleared, their destructors
// will not call into this template later.
CMultiDocTemplate::~CMultiDocTemplate() {
  while (!m_docList.IsEmpty()) {
    auto* d = static_cast<CDocument*>(m_docList.RemoveHead());
    d->m_pDocTemplate = nullptr;
  }
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& p) const { return static_cast<CDocument*>(m_docList.GetNext(p)); }
void CMultiDocTemplate::AddDocument(CDocument* d) {
  CDocTemplate::AddDocument(d);
  m_docList.AddTail(d);
}
void CMultiDocTemplate::RemoveDocument(CDocument* d) {
  CDocTemplate::RemoveDocument(d);
  // Looking the document up first makes removing one that is not listed harmless.
  if (POSITION p = m_docList.Find(d)) m_docList.RemoveAt(p);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* d) {
  CString base;
  // A template string without a document name falls back to "Untitled"; with two documents counted
  // so far the title becomes "Untitled3".
  if (!GetDocString(base, docName) || base.IsEmpty()) base = "Untitled";
  CString t;
  // The next number; it is counted once the new document has come up.
  t.Format("%s%u", static_cast<LPCTSTR>(base), m_nUntitledCount + 1);
  d->SetTitle(t);
}

// Creates the document, then its frame and views, then the contents, and shows the result last. A
// null path makes a new untitled document. Null is returned if any step fails.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL visible) {
  CDocument* d = CreateNewDocument();
  if (!d) return nullptr;
  BOOL autoDelete = d->m_bAutoDelete;
  d->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
  CFrameWnd* f = CreateNewFrame(d, nullptr);
  d->m_bAutoDelete = autoDelete;
  if (!f) {
    // With automatic deletion held off, the document has survived the failed frame and is deleted
    // here exactly once; its destructor also takes it off this template's list.
    delete d;
    return nullptr;
  }
  if (!path) {
    SetDefaultTitle(d);
    if (!d->OnNewDocument()) {
      // No delete of d here: destroying the frame removes its views, and the last one to go closes
      // and deletes the document, as automatic deletion is on again.
      f->DestroyWindow();
      return nullptr;
    }
    // Counted only on success, so a refused document does not use up a number.
    ++m_nUntitledCount;
  } else {
    if (!d->OnOpenDocument(path)) {
      f->DestroyWindow();
      return nullptr;
    }
    // Set only after a successful load; this also replaces the title with the file's name.
    d->SetPathName(path);
  }
  // Comes after loading, so that the views' first update finds the finished contents.
  InitialUpdateFrame(f, d, visible);
  return d;
}
