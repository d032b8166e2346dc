/*
 * Draws a song as two panes side by side, track names on the left and blocks on a time line on the
 * right, and supplies the edit document that gives other code access to the song. Both panes walk
 * the track list under the song's lock and place rows with the same two height constants, which
 * keeps a track's name level with its blocks. Updates repaint the whole pane. The block pane owns
 * the edit document: it registers it on its first update and withdraws it when destroyed.
 */
#include "main/shell/SongPanes.h"

#include <algorithm>

#include "main/shell/SongDocument.h"
#include "main/song/Block.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/Track.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CTrackParamPane, CView)
IMPLEMENT_DYNCREATE(CTrackBlockPane, CView)

namespace {
// Gives null for no document or one of another class; the panes then draw only background and
// header.
CBrevanoDoc* SongOf(CDocument* doc) {
  auto* song = dynamic_cast<CSongDocument*>(doc);
  return song ? &song->Song() : nullptr;
}

void DrawHeader(CDC* dc, const CRect& client, LPCTSTR text) {
  CRect header(client.left, client.top, client.right, client.top + kPaneHeaderHeight);
  dc->FillSolidRect(&header, ::GetSysColor(COLOR_BTNFACE));
  dc->SetBkMode(TRANSPARENT);
  CRect inner = header;
  inner.left += 6;
  dc->DrawText(text, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

CFont* GuiFont() { return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))); }
}  // namespace

CBrevanoDoc* CTrackParamPane::GetSong() const { return SongOf(GetDocument()); }

void CTrackParamPane::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

void CTrackParamPane::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(255, 255, 255));
  CFont* old = dc->SelectObject(GuiFont());
  DrawHeader(dc, client, "  No.   Name");
  CBrevanoDoc* song = GetSong();
  if (song) {
    std::lock_guard<DocLock> lock(song->Lock());
    int row = 0;
    for (POSITION p = song->Tracks().GetHeadPosition(); p; ++row) {
      const CTrack* t = SongList<CTrack>::GetNext(p);
      const int top = kPaneHeaderHeight + row * kTrackRowHeight;
      // Rows below the visible area are not drawn, and ending the walk here also shortens the time
      // the lock is held.
      if (top > client.bottom) break;
      CRect line(client.left, top, client.right, top + kTrackRowHeight);
      if (row % 2) dc->FillSolidRect(&line, RGB(244, 246, 250));
      CString text;
      // Row 0 is labelled "Conductor" whatever name its track carries, so real track names start
      // at row 1.
      text.Format("  %3d   %s", row, row == 0 ? "Conductor" : t->m_data.name.c_str());
      dc->DrawText(text, &line, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    }
  }
  dc->SelectObject(old);
}

int CDirectSongEditDoc::BeginAccess() {
  // Read brackets do not nest and cannot open inside an edit; the 0 tells the caller not to call
  // EndAccess. Otherwise the call waits until the song's lock is free and holds it until
  // EndAccess.
  if (m_access || m_edit) return 0;
  m_song->Lock().lock();
  m_access = true;
  return 1;
}

int CDirectSongEditDoc::EndAccess() {
  if (!m_access) return 0;
  // The flag is cleared while the lock is still held, so the next holder does not find it set.
  m_access = false;
  m_song->Lock().unlock();
  return 1;
}

int CDirectSongEditDoc::BeginEdit(const std::u16string& undoName) {
  // An open read bracket does not prevent an edit, only another edit does. If the song refuses the
  // undo step, m_edit stays false and EndEdit does nothing.
  if (m_edit || !m_song->BeginUndo(zep::FromUtf16(undoName).c_str())) return 0;
  m_edit = true;
  return 1;
}

int CDirectSongEditDoc::EndEdit() {
  if (!m_edit) return 0;
  m_edit = false;
  m_song->EndUndo(TRUE);
  return 1;
}

CTrackBlockPane::~CTrackBlockPane() {
  // The registry entry is removed before the delete, or it would point to freed memory. It is
  // removed only if it still names this pane's object, so another document registered for the song
  // stays.
  if (m_editDoc)
    if (CSongRegistry* songs = CSongRegistry::Get(); songs && songs->FindSongDoc(GetSong()) == m_editDoc)
      songs->UnregisterSongDoc(GetSong());
  delete m_editDoc;
}

void CTrackBlockPane::OnInitialUpdate() {
  CView::OnInitialUpdate();
  CBrevanoDoc* song = GetSong();
  CSongRegistry* songs = CSongRegistry::Get();
  // A repeated first update must not create a second edit document, as the first would be lost and
  // its registration replaced.
  if (!song || !songs || m_editDoc) return;
  m_editDoc = new CDirectSongEditDoc(song);
  songs->RegisterSongDoc(song, m_editDoc);
}

CBrevanoDoc* CTrackBlockPane::GetSong() const { return SongOf(GetDocument()); }

void CTrackBlockPane::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

double CTrackBlockPane::Scale(int songEnd, int width) {
  // A short song is drawn as if four bars of 1920 ticks long. With songEnd 3840 and width 778, end
  // is 7680 and the scale (778 - 10) / 7680 = 0.1 pixel per tick. The 10 pixels leave the margin
  // of 5 that OnDraw adds on the left, and 5 on the right.
  const int end = std::max(songEnd, 1920 * 4);
  return width > 0 ? static_cast<double>(width - 10) / end : 0.0;
}

void CTrackBlockPane::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(250, 250, 245));
  CFont* old = dc->SelectObject(GuiFont());
  DrawHeader(dc, client, "");
  CBrevanoDoc* song = GetSong();
  if (song) {
    std::lock_guard<DocLock> lock(song->Lock());
    const double scale = Scale(song->GetSongEndTick(), client.Width());
    // Bar lines every 1920 ticks.
    CPen grid(PS_SOLID, 1, RGB(215, 215, 225));
    CPen* oldPen = dc->SelectObject(&grid);
    // The test for a positive scale ends the loop in a pane of 10 pixels or less, where tick *
    // scale would never grow to the width.
    for (int tick = 0; scale > 0 && tick * scale < client.Width(); tick += 1920) {
      const int x = 5 + static_cast<int>(tick * scale);
      dc->MoveTo(x, kPaneHeaderHeight);
      dc->LineTo(x, client.bottom);
    }
    // The old pen goes back before grid is destroyed, because a pen must not be deleted while
    // selected into a device context.
    dc->SelectObject(oldPen);
    int row = 0;
    for (POSITION p = song->Tracks().GetHeadPosition(); p; ++row) {
      const CTrack* t = SongList<CTrack>::GetNext(p);
      const int top = kPaneHeaderHeight + row * kTrackRowHeight;
      if (top > client.bottom) break;
      for (POSITION b = t->Blocks().GetHeadPosition(); b;) {
        const CBlock* block = SongList<CBlock>::GetNext(b);
        const int left = 5 + static_cast<int>(block->m_data.start * scale);
        // Very short blocks stay visible at 4 pixels. At 0.1 pixel per tick, a block from 1920 to
        // 1930 has left 197 and a computed end of 198, so right becomes 201.
        const int right = std::max(left + 4, 5 + static_cast<int>(block->m_data.end * scale));
        CRect r(left, top + 3, right, top + kTrackRowHeight - 3);
        dc->FillSolidRect(&r, row == 0 ? RGB(150, 150, 160) : RGB(60, 110, 190));
        if (!block->m_data.name.empty()) {
          dc->SetTextColor(RGB(255, 255, 255));
          CRect label = r;
          label.left += 3;
          dc->DrawText(block->m_data.name.c_str(), &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
          // Back to black, so the white used for labels does not carry over to later text on this
          // device context.
          dc->SetTextColor(RGB(0, 0, 0));
        }
      }
    }
  }
  dc->SelectObject(old);
}
