// The test editor's window: a scrolling frame page with a toolbar (channel box and block list),
// an interval bar and a status bar over a view whose main pane shows the notes of the current
// block as bars, one row per note number. The pen inserts a note on empty space and drags the
// notes it is pressed on; the pane takes events dropped from any editor and pastes them at
// the drop time in one edit.
#include "framework/tests/modules/FwTestEditorPage.h"

#include <algorithm>
#include <memory>
#include <set>

#include "framework/tests/modules/FwTestEditor.h"
#include "framework/view/CtrlChngView.h"
#include "framework/view/EditTools.h"
#include "framework/view/EventTransform.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/Resource.h"

using namespace zep::fwtest;

namespace {

// Length in ticks of the note ClickEmpty inserts; at a zoom of 8 ticks to the pixel it draws 480 /
// 8 = 60 pixels wide.
constexpr int kNoteLength = 480;
// The control section's row at the start; the notes get the rest.
constexpr int kLowerRowHeight = 110;

// A note of the shown block: its handle and where it lies in song ticks.
struct ShownNote {
  POSITION event;
  // start is the block's start plus the event's own time, and note is the event's first data byte;
  // Notes() fills both.
  int start, length, note;
  bool selected;
};

// The pane keeps only the handles of the shown track and block. Each paint and hit test reads the
// notes from the document again, so a change needs no more than a repaint. A null block means
// nothing is shown: no notes, no insert, no drop.
class NotePane : public CEditorPane {
 public:
  explicit NotePane(CPlugSysDoc* doc) : CEditorPane(doc) {
    // The order is a contract: EditorPage selects and checks the tools by index, 0 for the pen and
    // 1 for the arrow.
    m_tools = {new CPenTool(this, 0U), new CArrowTool(this, IDC_ARROW)};
    SelectTool(0);
    m_grid = 3;
  }

  // ---- what the view asks of its main pane
  void PaneSelectBlock(POSITION track, POSITION block) override {
    m_track = track;
    m_block = block;
    // The view may name a block before the pane has its window, so the repaint is asked for only
    // once there is a handle.
    if (GetSafeHwnd()) Invalidate(FALSE);
  }
  // Walks the tracks and, inside each, the blocks, under one read access; no access gives an empty
  // list. The label's first number is the track's position among all tracks, skipped ones
  // included: if track 1 is not of type 2 and track 2 has two blocks, the list reads "Track 2 /
  // 1", "Track 2 / 2".
  std::vector<ShownBlock> PaneShownBlocks() override {
    std::vector<ShownBlock> shown;
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return shown;
    POSITION track = nullptr, next = nullptr;
    _MPTRACKINFO t{};
    BOOL ok = m_pDoc->GetFirstTrack(&track, &t, &next, 31);
    for (int index = 0; ok && track; ++index) {
      CoTaskMemFree(t.name);
      // Cleared because the free after the loop runs on every way out of it; after a break the
      // last track's name would otherwise be freed twice.
      t.name = nullptr;
      if (index > 0 && t.type == 2) {
        POSITION block = nullptr, nextBlock = nullptr;
        _MPBLOCKINFO b{};
        BOOL okBlock = m_pDoc->GetFirstBlock(track, &block, &b, &nextBlock, 31);
        for (int n = 1; okBlock && block; ++n) {
          CoTaskMemFree(b.name);
          // Each filled record brings a name and a reference of its own; both go before the next
          // call writes over b.
          if (b.attach) b.attach->Release();
          b = {};
          CString name;
          name.Format("Track %d / %d", index, n);
          shown.push_back({name, track, block});
          // A null next handle marks the last block, so the walk ends without asking for another.
          if (!nextBlock) break;
          okBlock = m_pDoc->GetNextBlock(track, &block, &b, &nextBlock, 31);
        }
      }
      if (!next) break;
      ok = m_pDoc->GetNextTrack(&track, &t, &next, 31);
    }
    CoTaskMemFree(t.name);
    return shown;
  }
  int PaneOnNotify(const tagMPNOTIFY*) override {
    // The kind of change is not looked at: any notice repaints the whole pane, and Draw then
    // fetches the new notes.
    if (GetSafeHwnd()) Invalidate(FALSE);
    return 1;
  }

  // ---- drawing and hits
  void Draw(CDC* pDC, const CRect& clip) override {
    // The remainder takes the sign of the negated origin, so the first line falls at or just above
    // the top edge. With an origin of 330, -330 % 72 is -42, and lines follow at 30, 102 and so
    // on, one for every twelve rows.
    for (int y = -m_originY % kNoteRowHeight; y < clip.bottom; y += kNoteRowHeight * 12)
      pDC->FillSolidRect(clip.left, y, clip.Width(), 1, RGB(0xC0, 0xC0, 0xC0));
    for (const ShownNote& n : Notes()) {
      const CRect r = NoteRect(n);
      pDC->FillSolidRect(&r, n.selected ? RGB(0xE0, 0x30, 0x30) : RGB(0x20, 0x40, 0xC0));
    }
    // The base draws last, so what it adds lies over the bars.
    CEditorPane::Draw(pDC, clip);
  }
  CRollHit* HitTest(UINT, int x, int y) override {
    // Tests the same rectangles Draw fills, so what is seen is what can be hit. Where bars
    // overlap, the first in event order is returned.
    for (const ShownNote& n : Notes()) {
      if (!NoteRect(n).PtInRect(CPoint(x, y))) continue;
      auto* hit = new CRollHit;
      hit->id = {m_track, m_block, n.event};
      hit->flags = CRollHit::kDraggable | CRollHit::kSelectable;
      return hit;
    }
    return nullptr;
  }
  void ClickEmpty(int x, int y) override {
    if (!m_block) return;
    const int start = SnapToGrid(XToTime(x + m_originX));
    // Turns the click into a row of the whole 128-row sheet, then counts down from 127. With an
    // origin of 330 a click at y = 30 gives (30 + 330) / 6 = 60, which is note 67.
    const int note = 127 - (y + m_originY) / kNoteRowHeight;
    // The rows end at 128 * 6 = 768 pixels; a click at 770 gives 127 - 128 = -1 and inserts
    // nothing.
    if (note < 0 || note > 127) return;
    CDocEdit edit(m_pDoc, "Insert Note");
    if (!edit.IsOpen()) return;
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.format = MPTIME_TICKS;
    e.time = start;
    e.duration = kNoteLength;
    e.bytes[0] = static_cast<BYTE>(note);
    e.bytes[1] = 100;
    m_pDoc->InsertEvent(m_track, m_block, &e, nullptr, TRUE);
  }

  // ---- dragging out and dropping in
  // The selected events of the shown block; a drag first selects the note it starts on.
  COleDataSource* CreateDragSource(CRollHit* hit) override {
    // Must come before the storage is written, since that is filled from the selection. A note
    // already selected leaves the selection alone, so a group can be dragged by any of its notes.
    if (hit && !m_pDoc->IsEventSelected(hit->id.track, hit->id.block, hit->id.event)) SelectEvent(&hit->id, 0);
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return nullptr;
    IStorage* root = CreateMemoryStorage();
    if (!root) return nullptr;
    CEventTransform out(m_pDoc);
    out.m_track = m_track;
    out.m_block = m_block;
    if (!out.WriteToStorage(root, 1)) {
      // On failure the storage never reaches a data source, so it is let go here.
      root->Release();
      return nullptr;
    }
    return m_format.CreateDataSource(root);
  }
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override {
    return OnDragOver(data, keyState, x, y);
  }
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD, int, int) override {
    // Offers a copy or nothing, whatever keys are held, so a drop here never asks the source to
    // remove its events.
    return m_block && data->IsDataAvailable(m_format.m_format) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(COleDataObject* data, DROPEFFECT, int x, int) override {
    OnDragLeave();
    // Only the drop's x counts, moved by the scroll origin and snapped to the grid; the height has
    // no part in it.
    return PasteAt(data, SnapToGrid(XToTime(x + m_originX)), "Drop");
  }
  BOOL CanAcceptData(COleDataObject* data) override { return m_block && data->IsDataAvailable(m_format.m_format); }
  // The clipboard's events at the song position, or the block's start when that lies before it.
  int PanePaste(COleDataObject* data) override {
    int now = 0;
    m_pDoc->GetCurrentTime(&now);
    int start = 0;
    {
      // The inner scope ends the read access before PasteAt opens its edit. If the block cannot be
      // read, start stays 0 and the song position decides; the frees then act on the zeroed record
      // and do nothing.
      CDocAccess read(m_pDoc);
      _MPBLOCKINFO b{};
      if (read.IsOpen() && m_pDoc->GetBlock(m_track, m_block, &b, 31)) start = static_cast<int>(b.start);
      CoTaskMemFree(b.name);
      if (b.attach) b.attach->Release();
    }
    // With a block at 1920, a song position of 960 pastes at 1920 and one of 2400 pastes at 2400.
    return PasteAt(data, std::max(start, now), "Paste");
  }

 private:
  // Takes a fresh snapshot of the block's notes in event order. It is empty when no block is
  // shown, the document gives no read access or the block cannot be read, so callers need no check
  // of their own.
  std::vector<ShownNote> Notes() {
    std::vector<ShownNote> notes;
    if (!m_block) return notes;
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return notes;
    _MPBLOCKINFO b{};
    if (!m_pDoc->GetBlock(m_track, m_block, &b, 31)) return notes;
    // Only b.start is needed from here on, so the name and the reference are given back before the
    // events are walked.
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL ok = m_pDoc->GetFirstEventEx(m_track, m_block, &event, &e, &next, MPFILTER_ALLKINDS);
    while (ok && event) {
      // The filter lets every kind through, so other events are passed over here. Event times
      // count from the block's start: an event at 240 in a block at 1920 lies at 2160 in the song.
      if (e.kind == MPEVENT_NOTE)
        notes.push_back({event, static_cast<int>(b.start + e.time), static_cast<int>(e.duration), e.bytes[0],
                         m_pDoc->IsEventSelected(m_track, m_block, event) != FALSE});
      if (!next) break;
      ok = m_pDoc->GetNextEventEx(m_track, m_block, &event, &e, &next, MPFILTER_ALLKINDS);
    }
    // One record serves the whole walk and is cleared once, on either way out of the loop.
    CEventTransform::ClearEventRecord(e);
    return notes;
  }
  CRect NoteRect(const ShownNote& n) {
    // Shared by Draw and HitTest, in pane pixels after scrolling. With a vertical origin of 330,
    // note 72 has its top at (127 - 72) * 6 - 330 = 0.
    const int left = TimeToX(n.start) - m_originX;
    const int top = (127 - n.note) * kNoteRowHeight - m_originY;
    // Short notes keep a width of 2 pixels so they can still be seen and hit: 10 ticks at a zoom
    // of 8 would give 1. The inner max keeps a zoom of 0 from dividing by zero, and the missing
    // bottom pixel leaves a gap between rows.
    return CRect(left, top, left + std::max(2, n.length / std::max<int>(1, m_zoom)), top + kNoteRowHeight - 1);
  }

  // The common end of a drop and a clipboard paste. Having no block or no usable data is settled
  // before the edit is opened, so such a call starts no undo step.
  BOOL PasteAt(COleDataObject* data, int time, LPCSTR undoName) {
    IStorage* storage = m_block ? m_format.GetStorage(data) : nullptr;
    if (!storage) return FALSE;
    CEventTransform in(m_pDoc);
    in.m_track = m_track;
    in.m_block = m_block;
    CDocEdit edit(m_pDoc, undoName);
    return edit.IsOpen() && in.PasteFromStorage(storage, time);
  }

  // Set by PaneSelectBlock alone; the methods test only m_block to know whether a block is shown.
  POSITION m_track = nullptr, m_block = nullptr;
  // The same format writes a drag and recognises a drop or paste, so the pane can take back what
  // it gave out.
  CClipFormat m_format;
};

// The keyboard column left of the notes: a black row for every black key.
class KeyPane : public CRollWnd {
 public:
  KeyPane() { m_background = RGB(0xF8, 0xF8, 0xF8); }
  void Draw(CDC* pDC, const CRect& clip) override {
    // Indexed by note % 12, with C at 0: note 61 gives 1, a black key, and note 60 gives 0, a
    // white one.
    static const bool black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    for (int note = 0; note < 128; ++note) {
      // The same row formula as NoteRect; keys and notes stay level only while both panes have the
      // same vertical origin.
      const int top = (127 - note) * kNoteRowHeight - m_originY;
      if (top + kNoteRowHeight < clip.top || top > clip.bottom) continue;
      if (black[note % 12]) pDC->FillSolidRect(0, top, kLeftPaneWidth * 2 / 3, kNoteRowHeight, RGB(0x20, 0x20, 0x20));
      // A line under each C parts the octaves.
      if (note % 12 == 0) pDC->FillSolidRect(0, top + kNoteRowHeight - 1, kLeftPaneWidth, 1, RGB(0x80, 0x80, 0x80));
    }
  }
};

class EditorView : public CScrlPlugView {
  // CreatePage names this class only through RUNTIME_CLASS, so the frame needs the dynamic
  // creation support to make the view.
  DECLARE_DYNCREATE(EditorView)
 public:
  // A vertical step is one note row, so scrolling by units never leaves a row cut at the top edge.
  CSize GetScrollUnit() override { return CSize(20, kNoteRowHeight); }
  BOOL CreatePanes() override {
    auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
    m_pLeftPane = new KeyPane;
    if (!m_pLeftPane->CreatePane(this, 0, 0, kLeftPaneWidth, 100, WS_CHILD | WS_VISIBLE)) return FALSE;
    m_pMainPane = new NotePane(doc);
    if (!m_pMainPane->CreatePane(this, kLeftPaneWidth, 0, 100, 100, WS_CHILD | WS_VISIBLE)) return FALSE;
    // Middle C near the top of the shown rows.
    m_pMainPane->SetScrollOrigin(0, (127 - 72) * kNoteRowHeight);
    // Must equal the note pane's origin, or the keys would stand beside the wrong rows. At 330
    // note 72 is the top row and note 60 begins 72 pixels below it.
    m_pLeftPane->SetScrollOrigin(0, (127 - 72) * kNoteRowHeight);
    return CScrlPlugView::CreatePanes();
  }
};
IMPLEMENT_DYNCREATE(EditorView, CScrlPlugView)

// The toolbar hands the commands of the boxes on it to its frame.
class EditorToolBar : public CToolTipToolBar {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A non-zero lParam means the command comes from a control. The boxes are children of the
    // toolbar, so their notices arrive here and would not reach the frame's message map without
    // this step.
    if (message == WM_COMMAND && lParam)
      if (CFrameWnd* frame = GetParentFrame()) return frame->SendMessage(message, wParam, lParam);
    return CToolTipToolBar::WindowProc(message, wParam, lParam);
  }
};

class EditorPage;
// The live pages, not owned: the constructor adds and the destructor removes. The exported test
// functions search it for the page shown in a given host.
std::set<EditorPage*> g_pages;

// A page first gets its document through OnSetObjects, then its windows through CreatePage;
// OnDeactivate destroys the windows but keeps the document. The object can therefore stand in
// g_pages without a window, a state Windows() has to turn away.
class EditorPage : public CScrlPlugPropPage {
 public:
  EditorPage() { g_pages.insert(this); }
  ~EditorPage() override {
    g_pages.erase(this);
    SetDocument(nullptr);
  }
  // The page's windows when it is shown inside host.
  BOOL Windows(HWND host, EditorWindows* out) {
    // Matches when host is the page itself or any window above it.
    if (!GetSafeHwnd() || (m_hWnd != host && !::IsChild(host, m_hWnd))) return FALSE;
    // The list below is filled by position, so it must keep the field order of EditorWindows.
    CScrlPlugView* view = GetMainView();
    *out = {m_hWnd, m_toolBar.GetSafeHwnd(), m_blockCombo.GetSafeHwnd(),
            view && view->m_pMainPane ? view->m_pMainPane->GetSafeHwnd() : nullptr,
            view && view->m_pLeftPane ? view->m_pLeftPane->GetSafeHwnd() : nullptr, m_menuBar.GetSafeHwnd(),
            view ? view->GetSafeHwnd() : nullptr, m_menuBar.m_popup.GetSafeHwnd(),
            m_menuBar.m_popup.m_child ? m_menuBar.m_popup.m_child->GetSafeHwnd() : nullptr};
    return TRUE;
  }
  int BlockList(int select, int* current) {
    if (select >= 0) {
      m_blockCombo.SetCurSel(select);
      // SetCurSel sends no change notice, so one is sent by hand, and to the toolbar, so that it
      // takes the same way to the frame as a user's pick.
      m_toolBar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BLOCK_LIST, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(m_blockCombo.GetSafeHwnd()));
    }
    // Read after the notice has been handled, so the caller sees the selection as the frame left
    // it.
    if (current) *current = m_blockCombo.GetCurSel();
    return m_blockCombo.GetCount();
  }

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override {
    if (count == 0) {
      SetDocument(nullptr);
      return S_OK;
    }
    // Only the first object counts, and it must be a live document of this module; anything else
    // is refused and the present document stays.
    CPersistDoc* doc = objects ? FindEditorDocument(objects[0]) : nullptr;
    if (!doc) return E_INVALIDARG;
    SetDocument(doc);
    return S_OK;
  }
  CPlugSysDoc* GetDocument() override { return m_doc; }
  BOOL CreatePage(HWND parent, const RECT* rect) override {
    if (!m_doc) return FALSE;
    m_doc->Lock();
    // Loaded before the window is made, so the first update can already find the kept block list
    // and selection.
    m_doc->LoadParams();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(EditorView);
    context.m_pCurrentDoc = m_doc;
    const CRect r = rect ? CRect(*rect) : CRect(0, 0, 640, 480);
    BOOL made = Create(nullptr, "Test Editor", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, &context);
    if (made) {
      InitialUpdateFrame(m_doc, TRUE);
      RecalcLayout();
      // The view's first update filled the block list and selected the entry the document
      // kept (the first when it kept none).
      CRect inside;
      m_pSplitter->GetClientRect(&inside);
      // The notes get what the lower row leaves: 370 of a client height of 480, and 0 rather than
      // a negative height when there are fewer than 110.
      m_pSplitter->SetRowInfo(0, std::max(0, inside.Height() - kLowerRowHeight), 0);
      m_pSplitter->m_callback = &EditorPage::OnZoomButton;
      m_pSplitter->AddZoomButton(0, 0, 0, kCmdZoomIn, kCmdZoomIn, kCmdZoomIn, kCmdZoomIn);
      m_pSplitter->AddZoomButton(0, 0, 0, kCmdZoomOut, kCmdZoomOut, kCmdZoomOut, kCmdZoomOut);
      m_pSplitter->RecalcLayout();
      RecalcLayout();
      // The lanes start where the notes do, right of the key column.
      if (CCtrlChngView* section = GetSectionView()) section->SetSectionFlag(kLeftPaneWidth);
    }
    m_doc->Unlock();
    return made;
  }
  BOOL OnDeactivate() override {
    if (m_doc) {
      m_doc->Lock();
      // EditorDoc::Serialize reads the block list from the open window, so saving has to come
      // before DestroyWindow.
      m_doc->SaveParams();
    }
    if (GetSafeHwnd()) DestroyWindow();
    if (m_doc) m_doc->Unlock();
    return TRUE;
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // Each -1 in this method makes the creation of the window fail. Bars are created before the
    // controls placed on them, and the font before the boxes that use it.
    if (CScrlPlugPropPage::OnCreate(cs) == -1) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    if (!m_reBar.Create(this) || !m_menuBar.Create(this, kEditorBarTemplate, kEditorBarId) ||
        !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_FIXEDSIZE))
      return -1;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, CRect(0, 0, 0, 0),
                            kEditorBarId) ||
        !m_toolBar.LoadToolBar(kEditorBarId))
      return -1;
    CreateLocalizedFont(&m_barFont, 9, &m_toolBar, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
                        "Arial");
    if (!m_toolBar.CreateChannelCombo(kChannelBox, &m_barFont)) return -1;
    m_pMainToolBar = &m_toolBar;
    // The block list stands right of the channel box.
    CRect last;
    // Measured after the channel box is in place. If the last item ends at 200, the list runs from
    // 204 to 364; its height of 300 includes the dropped-down part.
    m_toolBar.GetItemRect(m_toolBar.GetCount() - 1, &last);
    if (!m_blockCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                             CRect(last.right + 4, last.top, last.right + 164, last.top + 300), &m_toolBar, IDC_BLOCK_LIST))
      return -1;
    m_blockCombo.SetFont(&m_barFont);
    if (!m_intervalBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), kEditorIntervalBar) ||
        !m_intervalBar.CreateControls(kIntervalEdit, kIntervalSpin))
      return -1;
    m_intervalBar.SetInterval(480);
    m_pIntervalBar = &m_intervalBar;
    // The shortcut keys: every menu command, with the default keys.
    CMenu menu;
    // The menu is loaded only to read its commands and destroyed at once; if it cannot be loaded,
    // the page still opens.
    if (menu.LoadMenu(kEditorBarId)) {
      AddMenuCommands(&menu);
      menu.DestroyMenu();
    }
    ApplyAcceleratorResource(kEditorKeys);
    static const UINT indicators[] = {ID_SEPARATOR};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 1)) return -1;
    return 0;
  }
  afx_msg void OnBlockChange() { OnBlockSelChange(); }
  afx_msg void OnPen() { SelectPaneTool(0); }
  afx_msg void OnArrow() { SelectPaneTool(1); }
  afx_msg void OnUpdatePen(CCmdUI* ui) { ui->SetCheck(IsPaneTool(0)); }
  afx_msg void OnUpdateArrow(CCmdUI* ui) { ui->SetCheck(IsPaneTool(1)); }
  afx_msg void OnGrid() { m_gridLines = !m_gridLines; }
  afx_msg void OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(m_gridLines); }
  // The framework's idle update greys a toolbar control whose id has no command handler; this
  // keeps both boxes usable.
  afx_msg void OnUpdateBox(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg void OnZoomIn() { Zoom(TRUE); }
  afx_msg void OnZoomOut() { Zoom(FALSE); }
  // Static because the splitter holds a plain function pointer; the page is found again from the
  // parent window. Any id but kCmdZoomIn zooms out, and 0 is returned when the parent is no editor
  // page.
  static int OnZoomButton(CWnd* parent, UINT id) {
    auto* page = dynamic_cast<EditorPage*>(parent);
    if (!page) return 0;
    page->Zoom(id == kCmdZoomIn);
    return 1;
  }
  DECLARE_MESSAGE_MAP()

 private:
  void SetDocument(CPersistDoc* doc) {
    // The new reference is taken before the old one is dropped, so setting the same document again
    // cannot free it in between.
    if (doc) doc->GetIdentity()->AddRef();
    if (m_doc) m_doc->GetIdentity()->Release();
    m_doc = doc;
  }

  // Halves or doubles the ticks a pixel shows (1 to 64).
  void Zoom(BOOL in) {
    CScrlPlugView* view = GetMainView();
    if (!view || !view->m_pMainPane) return;
    const int zoom = view->m_pMainPane->m_zoom;
    // From 8, zooming in gives 4 and out gives 16. At 1 the halving yields 0 and is held at 1; at
    // 64 the doubling is held at 64.
    view->m_pMainPane->SetZoom(static_cast<WORD>(in ? std::max(1, zoom / 2) : std::min(64, zoom * 2)));
    // The sections ask the note pane for their times: its new origin keeps them under the notes.
    const int originX = view->m_pMainPane->m_originX;
    view->m_condTrackPane.SendSectionZoom(originX);
    if (CCtrlChngView* section = GetSectionView()) section->SendSectionZoom(originX);
  }
  void SelectPaneTool(int index) {
    if (CScrlPlugView* view = GetMainView(); view && view->m_pMainPane) view->m_pMainPane->SelectTool(index);
  }
  BOOL IsPaneTool(int index) {
    CScrlPlugView* view = GetMainView();
    // Without a pane the answer is false for both tools, so neither is shown checked.
    return view && view->m_pMainPane && view->m_pMainPane->IsCurrentTool(index);
  }

  // Holds one reference, taken and dropped by SetDocument alone.
  CPersistDoc* m_doc = nullptr;
  BOOL m_gridLines = TRUE;
  EditorToolBar m_toolBar;
  CIntervalBar m_intervalBar;
  // A member because the boxes use the font without owning it, so it has to outlast them.
  CFont m_barFont;
};

// Menu and key zooms come through this map, while the splitter's buttons come through
// OnZoomButton; both end in Zoom().
BEGIN_MESSAGE_MAP(EditorPage, CScrlPlugPropPage)
  ON_WM_CREATE()
  ON_CBN_SELCHANGE(IDC_BLOCK_LIST, &EditorPage::OnBlockChange)
  ON_COMMAND(kCmdPenTool, &EditorPage::OnPen)
  ON_COMMAND(kCmdArrowTool, &EditorPage::OnArrow)
  ON_COMMAND(kCmdGrid, &EditorPage::OnGrid)
  ON_COMMAND(kCmdZoomIn, &EditorPage::OnZoomIn)
  ON_COMMAND(kCmdZoomOut, &EditorPage::OnZoomOut)
  ON_UPDATE_COMMAND_UI(kCmdPenTool, &EditorPage::OnUpdatePen)
  ON_UPDATE_COMMAND_UI(kCmdArrowTool, &EditorPage::OnUpdateArrow)
  ON_UPDATE_COMMAND_UI(kCmdGrid, &EditorPage::OnUpdateGrid)
  ON_UPDATE_COMMAND_UI(kChannelBox, &EditorPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(IDC_BLOCK_LIST, &EditorPage::OnUpdateBox)
END_MESSAGE_MAP()

}  // namespace

HRESULT CreateEditorPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<EditorPage>(outer, riid, ppv);
}

ZEP_EXPORT BOOL ZepTestEditorWindows(HWND host, EditorWindows* out) {
  // Switches to this module's state before its windows are touched, as the caller runs in another
  // module.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return FALSE;
  for (EditorPage* page : g_pages)
    if (page->Windows(host, out)) return TRUE;
  return FALSE;
}

ZEP_EXPORT int ZepTestEditorBlockList(HWND host, int select, int* current) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Windows() serves here only as the test for the right page; the handles it fills in are not
  // used.
  EditorWindows w{};
  for (EditorPage* page : g_pages)
    if (page->Windows(host, &w)) return page->BlockList(select, current);
  return -1;
}

ZEP_EXPORT HRESULT ZepTestEditorSection(HWND host, REFIID riid, void** out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!out) return E_POINTER;
  *out = nullptr;
  EditorWindows w{};
  for (EditorPage* page : g_pages) {
    if (!page->Windows(host, &w)) continue;
    CCtrlChngView* view = page->GetSectionView();
    // The first page in the host decides, and no other is tried. QueryInterface adds the reference
    // the caller must release.
    return view && view->m_section ? view->m_section->QueryInterface(riid, out) : E_FAIL;
  }
  return E_FAIL;
}

ZEP_EXPORT HRESULT ZepTestEditorKey(HWND host, MSG* msg) {
  EditorWindows w{};
  for (EditorPage* page : g_pages) {
    if (!page->Windows(host, &w)) continue;
    IPropertyPage* pp = nullptr;
    // Asks for the interface the host would use, so the key takes the host's way into the page.
    if (FAILED(page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)))) return E_FAIL;
    const HRESULT hr = pp->TranslateAccelerator(msg);
    pp->Release();
    return hr;
  }
  return E_FAIL;
}
