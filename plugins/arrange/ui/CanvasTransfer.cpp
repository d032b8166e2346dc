// The canvas's chords and style blocks through the clipboard and drag and drop: the two data
// sources, the drop target's steps with the outlines of where the data would land, the one
// paste routine, Cut, Copy and Paste, and the two repeat commands.
#include <algorithm>

#include "framework/doc/Lists.h"
#include "framework/view/BlockTransform.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/CriticalSection.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/doc/StyleTransform.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/RepeatDlg.h"
#include "plugins/arrange/ui/UiIds.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

using arrange::LoadText;
using arrange::UndoText;

constexpr UINT IDS_MOVE_CHORDS = 11, IDS_REPEAT = 59427, IDS_NO_CHORD_IN_RANGE = 22046, IDS_NO_BLOCK_IN_RANGE = 22047;
constexpr DWORD kSelectedState = 4;
constexpr int kDragInset = 10;

// The conductor-track transfer of the canvas's marker block.
void AimAtMarkers(CCondTrackTransform& t, CEditor* editor) {
  t.m_track = editor->m_markerTrack;
  t.m_block = editor->m_markerBlock;
}

bool OffersBlocks(COleDataObject* data) {
  CStyleTransform t;
  return data && data->IsDataAvailable(t.m_format.m_format);
}

}  // namespace

// ---------------------------------------------------------------- drop target

DROPEFFECT CCanvasDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) {
  return m_canvas->OnDragEnter(data, keyState, point);
}

DROPEFFECT CCanvasDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) {
  return m_canvas->OnDragOver(data, keyState, point);
}

void CCanvasDropTarget::OnDragLeave(CWnd*) { m_canvas->OnDragLeave(); }

BOOL CCanvasDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  return m_canvas->OnDrop(data, effect, point);
}

// ---------------------------------------------------------------- data sources

COleDataSource* CArrangeCanvas::CreateChordDataSource(BOOL drag) {
  if (!Attached()) return nullptr;
  IStorage* storage = CreateMemoryStorage();
  if (!storage) return nullptr;
  CCondTrackTransform chords(m_doc);
  AimAtMarkers(chords, m_editor);
  BOOL ok = chords.WriteToStorage(storage, 1);
  // Other editors look for a block transfer beside the events of a clipboard copy.
  if (ok && !drag) ok = CBlockTransform(m_doc).Write(storage);
  if (!ok) {
    storage->Release();
    return nullptr;
  }
  CClipFormat format;
  return format.CreateDataSource(storage);
}

COleDataSource* CArrangeCanvas::CreateBlockDataSource(DWORD origin, DWORD tag) {
  if (!Attached()) return nullptr;
  CStyleTransform blocks;
  blocks.m_selected = m_selectedBlocks;
  blocks.m_origin = origin;
  blocks.m_tag = tag;
  return blocks.CreateDataSource();
}

BOOL CArrangeCanvas::CanAcceptDrop(COleDataObject* data, int, int y) {
  if (!data) return FALSE;
  if (OffersBlocks(data)) return y >= kBlockTop - 10 && y <= kCanvasBottom;
  if (y < 0 || y > 40) return FALSE;
  CClipFormat format;
  IStorage* storage = format.GetStorage(data);
  CCondTrackTransform chords(nullptr);
  return storage && chords.LoadFromStorage(storage, 1);
}

// ---------------------------------------------------------------- dragging over the canvas

DROPEFFECT CArrangeCanvas::OnDragEnter(COleDataObject* data, DWORD, CPoint point) {
  if (!CanAcceptDrop(data, point.x, point.y)) return DROPEFFECT_NONE;
  m_lastDropTick = -1;
  return DROPEFFECT_MOVE;
}

DROPEFFECT CArrangeCanvas::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) {
  if (!CanAcceptDrop(data, point.x, point.y)) return DROPEFFECT_NONE;
  CRect inner(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&inner);
  inner.DeflateRect(kDragInset, kDragInset);
  const int direction = point.x < inner.left ? 1 : point.x > inner.right ? 2 : 0;
  ShowDropFeedback(data, point.x, point.y);
  if (direction == 2 || (direction == 1 && m_scroll > 0)) {
    EraseFeedback();
    if (CWnd* view = GetParent()) view->SendMessage(arrange::WM_CANVAS_SCROLL, static_cast<WPARAM>(direction), 0);
  }
  return !m_ownDrag || (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CArrangeCanvas::OnDragLeave() {
  DrawFeedback();
  m_feedback.clear();
  m_feedback.shrink_to_fit();
}

void CArrangeCanvas::DrawFeedback() {
  if (!GetSafeHwnd() || m_feedback.empty()) return;
  CClientDC dc(this);
  for (CRect r : m_feedback) {
    r.OffsetRect(-m_scroll, 0);
    // A zero-width mark still shows as a line.
    if (r.right <= r.left) r.right = r.left + 1;
    dc.DrawFocusRect(&r);
  }
}

void CArrangeCanvas::EraseFeedback() {
  DrawFeedback();
  m_feedback.clear();
}

void CArrangeCanvas::ShowDropFeedback(COleDataObject* data, int x, int y) {
  if (ShowBlockDropFeedback(data, x, y)) return;
  CClipFormat format;
  IStorage* storage = format.GetStorage(data);
  CCondTrackTransform chords(nullptr);
  if (!storage || !chords.LoadFromStorage(storage, 0)) return;
  const int64_t t = std::max<int64_t>(0, XToTime(x, 2));
  if (t == m_lastDropTick) return;
  m_lastDropTick = t;
  EraseFeedback();
  int64_t least = -1;
  for (POSITION pos = chords.m_events.GetHeadPosition(); pos;) {
    tagMPEVENT record{};
    chords.PopEvent(pos, &record);
    const int64_t e = t + record.time;
    if (e < 0) continue;
    if (least < 0 || e < least) least = e;
    const int ex = TimeToX(e);
    m_feedback.emplace_back(ex, 0, ex, kChordLaneBottom);
  }
  DrawFeedback();
  if (least >= 0) SetPane(2, PositionText(TimeToX(least) - m_scroll));
}

BOOL CArrangeCanvas::ShowBlockDropFeedback(COleDataObject* data, int x, int) {
  CStyleTransform blocks;
  IStorage* storage = blocks.GetStorage(data);
  if (!storage || !blocks.ReadPreview(storage)) return FALSE;
  const int64_t t = std::max<int64_t>(0, XToTime(std::max(0, x), 1));
  if (t == m_lastDropTick) return FALSE;
  m_lastDropTick = t;
  EraseFeedback();
  bool first = true;
  for (const auto& [start, length] : blocks.m_preview) {
    const int64_t s = std::max<int64_t>(0, t + static_cast<int32_t>(start));
    if (first) SetPane(2, PositionText(TimeToX(s) - m_scroll));
    first = false;
    int left = TimeToX(s);
    const int right = TimeToX(s + length);
    if (left >= right) continue;
    left = std::max(left, m_scroll);
    AddFeedbackRect(CRect(left, kBlockTop, right, kBlockBottom));
  }
  DrawFeedback();
  return TRUE;
}

void CArrangeCanvas::AddFeedbackRect(const CRect& a) {
  auto in = [](const std::vector<CRect>& list, const CRect& r) { return std::find(list.begin(), list.end(), r) != list.end(); };
  if (in(m_feedback, a)) return;
  // An outline overlapping another is cut into pieces that share no area, so that XOR drawing
  // shows every outline instead of cancelling where two meet.
  std::vector<CRect> kept;
  bool met = false;
  for (size_t i = 0; i < m_feedback.size(); ++i) {
    const CRect r = m_feedback[i];
    CRect o;
    if (!o.IntersectRect(&r, &a)) {
      kept.push_back(r);
      continue;
    }
    met = true;
    const CRect pieces[3] = {CRect(std::min(a.left, r.left), a.top, o.left, a.bottom), CRect(o.left, a.top, o.right, a.bottom),
                             CRect(o.right, a.top, std::max(a.right, r.right), a.bottom)};
    for (int k = 0; k < 3; ++k) {
      if (k != 1 && pieces[k].Width() <= 2) continue;
      const std::vector<CRect> rest(m_feedback.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_feedback.end());
      if (!in(kept, pieces[k]) && !in(rest, pieces[k])) kept.push_back(pieces[k]);
    }
  }
  if (!met) kept.push_back(a);
  m_feedback = std::move(kept);
}

BOOL CArrangeCanvas::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) {
  if (!CanAcceptDrop(data, point.x, point.y) || m_feedback.empty()) return FALSE;
  OnDragLeave();
  if (!OffersBlocks(data)) return PasteData(data, static_cast<int>(effect), XToTime(point.x, 2), -1, FALSE);
  const int64_t t = XToTime(point.x, 1);
  CStyleTransform blocks;
  IStorage* storage = blocks.GetStorage(data);
  if (!storage || !blocks.ReadTag(storage)) return FALSE;
  const int flags = effect == DROPEFFECT_MOVE ? CStyleTransform::kMove : CStyleTransform::kCopy;
  if (flags == CStyleTransform::kMove) blocks.m_selected = m_selectedBlocks;
  if (!blocks.Paste(storage, flags, m_doc, static_cast<DWORD>(std::max<int64_t>(0, t)))) return FALSE;
  m_selectedBlocks = blocks.m_pasted;
  Invalidate(FALSE);
  return TRUE;
}

// ---------------------------------------------------------------- paste

BOOL CArrangeCanvas::PasteData(COleDataObject* data, int flags, int64_t t, int mode, BOOL repeat) {
  if (!Attached() || !data) return FALSE;
  if (!(flags & 2) && (mode == -1 || mode == 1)) {
    ClearHostSelection();
    m_selectedBlocks.clear();
  }
  if (OffersBlocks(data)) {
    CStyleTransform blocks;
    IStorage* storage = blocks.GetStorage(data);
    if (flags == CStyleTransform::kMove) blocks.m_selected = m_selectedBlocks;
    if (!storage || !blocks.Paste(storage, flags, m_doc, static_cast<DWORD>(std::max<int64_t>(0, t)))) return FALSE;
    m_selectedBlocks = blocks.m_pasted;
    if (GetSafeHwnd()) Invalidate(FALSE);
    return TRUE;
  }
  CClipFormat format;
  IStorage* storage = format.GetStorage(data);
  if (!storage) return FALSE;
  std::vector<POSITION> moved;
  CString name;
  if (flags == 2) {
    name = UndoText(IDS_MOVE_CHORDS, "Move Chord Event");
    for (const ChordEntry& c : m_chords)
      if (m_doc->IsEventSelected(c.event)) moved.push_back(c.event);
  } else {
    name = flags == 1 ? UndoText(arrange::ID_COPY, "Copy") : UndoText(arrange::ID_PASTE, "Paste");
  }
  if (repeat || mode != -1) name = LoadText(IDS_REPEAT, "Repeat");
  if ((mode == -1 || mode == 1) && !m_editor->OpenEdit(name)) return FALSE;
  CCondTrackTransform chords(m_doc);
  AimAtMarkers(chords, m_editor);
  for (POSITION e : moved) m_doc->DeleteEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, e);
  BOOL ok = chords.LoadFromStorage(storage, 0);
  _MPBLOCKINFO block{};
  ok = ok && m_doc->GetBlock(m_editor->m_markerTrack, m_editor->m_markerBlock, &block, 0);
  if (ok) FreeBlockRecord(&block);
  for (POSITION pos = chords.m_events.GetHeadPosition(); ok && pos;) {
    tagMPEVENT record{};
    chords.PopEvent(pos, &record);
    const int64_t at = t + record.time - block.start;
    record.time = static_cast<int32_t>(at < 0 ? 0 : at);
    // The pasted chords are the selection, whatever state they were copied in.
    record.flags = kSelectedState;
    POSITION inserted = nullptr;
    ok = m_doc->InsertEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, &record, &inserted, FALSE);
  }
  if (mode == -1 || mode == 2) m_editor->CloseEdit(ok ? 0 : 1);
  return ok;
}

// ---------------------------------------------------------------- commands

void CArrangeCanvas::Copy() {
  COleDataSource* source = nullptr;
  if (!m_selectedBlocks.empty()) source = CreateBlockDataSource(static_cast<DWORD>(GetSelectionStart()), 0);
  else if (AnyChordSelected()) source = CreateChordDataSource(FALSE);
  if (source) source->SetClipboard();
}

void CArrangeCanvas::Cut() {
  if (m_selectedBlocks.empty() && !AnyChordSelected()) return;
  Copy();
  DeleteSelection();
}

void CArrangeCanvas::Paste() {
  if (!Attached()) return;
  COleDataObject data;
  if (!data.AttachClipboard()) return;
  PasteData(&data, 0, m_editor->GetCurPos(), -1, FALSE);
}

BOOL CArrangeCanvas::CanPaste() {
  COleDataObject data;
  if (!data.AttachClipboard()) return FALSE;
  CClipFormat chords;
  return OffersBlocks(&data) || data.IsDataAvailable(chords.m_format);
}

BOOL CArrangeCanvas::CanRepeatBlocks() const { return m_editor && m_editor->GetCountStyle() > 0; }

void CArrangeCanvas::ClearSelections() {
  if (!Attached()) return;
  CDocEditGuard edit;
  if (!edit.Open(m_doc, "") && !m_doc->IsEditOpen()) return;
  bool changed = !m_selectedBlocks.empty();
  m_selectedBlocks.clear();
  if (AnyChordSelected()) {
    m_doc->ClearEventSelection();
    for (const ChordEntry& c : m_chords) m_doc->RemoveSelectedEvent(c.event);
    changed = true;
  }
  if (changed && GetSafeHwnd()) Invalidate(FALSE);
  edit.EndEdit(1);
}

void CArrangeCanvas::GetRepeatRange(int kind, int64_t* from, int64_t* to) {
  if (m_rubberBand.from != m_rubberBand.to) {
    *from = m_rubberBand.from;
    *to = m_rubberBand.to;
    return;
  }
  _EDT_MEAS m{};
  auto measureStart = [this, &m](int64_t t) {
    m_editor->TimeToMeas(t, m);
    return m_editor->MeasToTime({m.measure, 1, 0});
  };
  const bool anySelected = kind == 1 ? !m_selectedBlocks.empty() : AnyChordSelected() != FALSE;
  if (!anySelected) {
    *from = measureStart(m_editor->GetCurPos());
    *to = m_editor->MeasToTime({m.measure + 1, 1, 0});
    return;
  }
  int64_t start = -1, end = 0;
  if (kind == 1) {
    for (CStyleBlk* b : m_selectedBlocks) {
      if (!b->m_visible) continue;
      if (start < 0) {
        start = measureStart(b->GetTimeTop());
        end = b->GetTimeEnd();
      } else {
        // The least start's measure, whatever order the blocks were selected in.
        start = std::min<int64_t>(start, measureStart(b->GetTimeTop()));
        end = std::max<int64_t>(end, b->GetTimeEnd());
      }
    }
    if (start < 0) {
      start = m_editor->MeasToTime({1, 1, 0});
      end = m_editor->MeasToTime({2, 1, 0});
    }
    m_editor->TimeToMeas(end, m);
    *from = start;
    *to = m.beat == 1 && m.tick == 0 ? end : m_editor->MeasToTime({m.measure + 1, 1, 0});
    return;
  }
  for (const ChordEntry& c : m_chords) {
    if (!m_doc->IsEventSelected(c.event)) continue;
    if (start < 0) start = measureStart(c.time);
    end = c.time;
  }
  m_editor->TimeToMeas(end, m);
  *from = start;
  // The last chord lies inside the stretch: on a beat the stretch ends at the next beat.
  *to = m_editor->MeasToTime({m.measure, m.beat + 1, 0});
}

INT_PTR CArrangeCanvas::RunRepeatDialog(int64_t from, int64_t to, BOOL blocks, RepeatValues* out) {
  zep::arranger::CRepeatDlg dlg(this);
  dlg.Init(m_editor, static_cast<int>(from), static_cast<int>(to), static_cast<int>(to), blocks);
  const INT_PTR result = dlg.DoModal();
  if (result == IDOK) *out = {dlg.GetFrom(), dlg.GetTo(), dlg.GetInsert(), dlg.GetRepeats()};
  return result;
}

void CArrangeCanvas::Warn(UINT id, const char* fallback) {
  ::MessageBox(GetSafeHwnd(), LoadText(id, fallback), LoadText(arrange::IDS_DOCUMENT_NAME, "StyleWeaver"),
               MB_OK | MB_ICONEXCLAMATION);
}

void CArrangeCanvas::RepeatChordEvent() {
  if (!Attached()) return;
  int64_t from = 0, to = 0;
  GetRepeatRange(0, &from, &to);
  RepeatValues v;
  if (RunRepeatDialog(from, to, FALSE, &v) != IDOK) return;
  int64_t first = -1;
  for (ChordEntry& c : m_chords) {
    if (!m_doc->IsEventSelected(c.event)) continue;
    if (c.time < v.from || c.time >= v.to) {
      if (m_editor->OpenEdit(" ")) {
        m_doc->UnmarkEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, c.event);
        m_doc->RemoveSelectedEvent(c.event);
        m_editor->CloseEdit(0);
      }
    } else if (first < 0 || c.time < first) {
      first = c.time;
    }
  }
  if (first < 0) {
    ClearSelections();
    if (m_editor->OpenEdit(" ")) {
      for (ChordEntry& c : m_chords)
        if (c.time >= v.from && c.time < v.to && MarkChord(c) && (first < 0 || c.time < first)) first = c.time;
      m_editor->CloseEdit(first >= 0 ? 0 : 1);
    }
    if (first < 0) {
      Warn(IDS_NO_CHORD_IN_RANGE, "Unable to find a Chord Event in the selected range.");
      return;
    }
  }
  Copy();
  COleDataObject data;
  if (!data.AttachClipboard()) return;
  // Every copy keeps the first chord's distance from the stretch's start, a single one too.
  const int64_t length = v.to - v.from, shift = v.insert - v.from;
  if (v.repeats == 1) {
    PasteData(&data, 0, first + shift, -1, TRUE);
    return;
  }
  for (int i = 0; i < v.repeats; ++i) {
    const int mode = i == 0 ? 1 : i == v.repeats - 1 ? 2 : 0;
    if (!PasteData(&data, 0, first + i * length + shift, mode, FALSE)) {
      if (i != v.repeats - 1) m_editor->CloseEdit(1);
      break;
    }
  }
}

void CArrangeCanvas::RepeatStyleBlock() {
  if (!Attached()) return;
  int64_t from = 0, to = 0;
  GetRepeatRange(1, &from, &to);
  RepeatValues v;
  if (RunRepeatDialog(from, to, TRUE, &v) != IDOK) return;
  auto inside = [&v](CStyleBlk* b) {
    const int64_t s = b->GetTimeTop(), e = b->GetTimeEnd();
    return (v.from <= s && e <= v.to) || (s < v.to && v.to <= e);
  };
  std::erase_if(m_selectedBlocks, [&](CStyleBlk* b) {
    const int64_t s = b->GetTimeTop(), e = b->GetTimeEnd();
    return !(inside(b) || (s <= v.from && v.from < e));
  });
  if (m_selectedBlocks.empty()) {
    ClearSelections();
    POSITION pos = m_editor->GetHeadStylePos();
    CStyleBlk* b = nullptr;
    while (pos && m_editor->GetNextStyle(pos, &b))
      if (b && b->m_visible && inside(b)) m_selectedBlocks.insert(m_selectedBlocks.begin(), b);
    if (m_selectedBlocks.empty()) {
      Warn(IDS_NO_BLOCK_IN_RANGE, "Unable to find a Style Block in the selected range.");
      return;
    }
  }
  // Measured from From, so that an insert position before the stretch needs no negative time.
  COleDataSource* source = CreateBlockDataSource(static_cast<DWORD>(v.from), static_cast<DWORD>(v.from));
  if (!source) return;
  source->SetClipboard();
  COleDataObject data;
  if (!data.AttachClipboard()) return;
  m_selectedBlocks.clear();
  CStyleTransform blocks;
  IStorage* storage = blocks.GetStorage(&data);
  if (!storage || !m_editor->OpenEdit(LoadText(IDS_REPEAT, "Repeat"))) return;
  const int64_t length = v.to - v.from;
  BOOL ok = TRUE;
  for (int i = 0; i < v.repeats && ok; ++i) {
    ok = blocks.PasteInEdit(storage, m_doc, static_cast<DWORD>(v.insert + i * length));
    m_selectedBlocks.insert(m_selectedBlocks.end(), blocks.m_pasted.begin(), blocks.m_pasted.end());
  }
  m_editor->CloseEdit(ok ? 0 : 1);
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    for (CStyleBlk* b : m_selectedBlocks) b->m_visible = TRUE;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}
