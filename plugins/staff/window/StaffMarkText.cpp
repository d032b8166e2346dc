// The text of a staff or conductor mark edited in the staff pane: the mark's dialog by its kind,
// seeded from the score data's record, and the record written back.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/afx/ui/Caret.h"
#include "platform/com/Com.h"
#include "plugins/staff/dialogs/MarkTextDlgs.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffEditWnd.h"

using namespace zep::staff;

namespace {
// These values are matched against the record's kind, which is stored in a byte, so a new one must
// stay below 256.
constexpr int kScoreText = 23, kScoreExpression = 24, kScoreRehearsal = 25, kScoreTempo = 43, kScoreTempoChange = 44;


// An unknown kind gives null, and RunMarkTextDialog then returns before it has touched the record
// or the font.
std::unique_ptr<CMarkTextDlg> DialogOfKind(int kind, CWnd* parent) {
  switch (kind) {
    case kScoreText:
    case kScoreRehearsal: return std::make_unique<CMarkTextDlg>(parent);
    case kScoreExpression: return std::make_unique<CExpressionMarkDlg>(parent);
    case kScoreTempoChange: return std::make_unique<CTempoChangeMarkDlg>(parent);
    case kScoreTempo: return std::make_unique<CTempoMarkDlg>(parent);
    default: return nullptr;
  }
}

// Copies one byte more than the length so that the terminator goes along. The result is null if
// the allocation fails, and otherwise the caller releases it with CoTaskMemFree.
char* TaskCopy(const CString& text) {
  auto* copy = static_cast<char*>(CoTaskMemAlloc(static_cast<size_t>(text.GetLength()) + 1));
  if (copy) std::memcpy(copy, static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()) + 1);
  return copy;
}
}  // namespace

void CStaffEditWnd::ChangeText() {
  if (RefuseLinkBlock()) {
    InvalidatePane();
    return;
  }
  if (m_hasHitMark && EditMarkText(m_hitMark)) Relayout();
}

// Overwrites r->text without freeing it, so the caller must have released the old text first and
// owns the new one on TRUE. After FALSE the record and the font may already hold the dialog's
// values and should be discarded.
BOOL CStaffEditWnd::RunMarkTextDialog(SCOREMARKRECORD* r, LOGFONT* font, int kind, int x, int y, const CString& text,
                                      BOOL existing) {
  std::unique_ptr<CMarkTextDlg> dlg = DialogOfKind(kind, this);
  if (!dlg) return FALSE;
  if (existing && font->lfFaceName[0]) dlg->SetMarkFont(*font);
  dlg->m_text = text;
  // Non-null whenever the kind is kScoreTempo, which the empty-text test further down relies on
  // when it reads m_figure.
  auto* tempo = dynamic_cast<CTempoMarkDlg*>(dlg.get());
  if (tempo && existing) {
    tempo->m_figure = static_cast<int>(r->markWord);
    tempo->m_flags = r->markByte;
  }
  if (x != 0 || y != 0) dlg->CreatePreview(this, x, y);
  // The caret would show through the text and rehearsal marks' previews.
  const bool hideCaret = (kind == kScoreText || kind == kScoreRehearsal) && m_caretShown;
  // Windows counts hide calls, so each HideCaret needs exactly one ShowCaret; both hang on the
  // same flag, fixed before the dialog runs.
  if (hideCaret) ::HideCaret(m_hWnd);
  const INT_PTR answer = dlg->DoModal();
  if (hideCaret) ::ShowCaret(m_hWnd);
  if (answer != IDOK) return FALSE;
  dlg->GetMarkFont(font);
  if (tempo) {
    r->markWord = static_cast<DWORD>(tempo->m_figure);
    r->markByte = tempo->m_flags;
  }
  // A tempo mark may go without a text while it has a figure; every other mark needs one.
  if (kind == kScoreTempo ? dlg->m_text.IsEmpty() && tempo->m_figure == 0 : dlg->m_text.IsEmpty()) return FALSE;
  if (!existing && kind != kScoreTempo) {
    // A new mark's width in ticks, from its text's width in its font.
    CClientDC screen(this);
    CDC dc;
    CFont face;
    int width = 0;
    if (dc.CreateCompatibleDC(&screen) && face.CreateFontIndirect(font)) {
      CFont* old = dc.SelectObject(&face);
      width = dc.GetTextExtent(dlg->m_text).cx;
      // The old font goes back before face is destroyed, because GDI does not delete an object
      // that is still selected into a device context.
      dc.SelectObject(old);
    }
    // Both ends are converted from pixels and then subtracted, so the scale at the mark's own
    // place counts. With scroll 200, x 100 and width 40 this is the time at 340 less the time at
    // 300. If the measuring failed, width is 0 and so is the length.
    r->length = static_cast<DWORD>(
        std::max(0, m_layout.XToTime(m_layout.m_scrollX + width + x) - m_layout.XToTime(x + m_layout.m_scrollX)));
  }
  r->kind = static_cast<BYTE>(kind);
  r->value2 = 0;
  r->text = dlg->m_text.IsEmpty() ? nullptr : TaskCopy(dlg->m_text);
  return TRUE;
}

BOOL CStaffEditWnd::EditMarkText(const CStaffLayout::MarkItem& item) {
  const int kind = CStaffLayout::TextMarkKind(item);
  if (kind < 0) return FALSE;
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  if (!doc) return FALSE;
  SCOREMARKRECORD r{};
  {
    // Read access ends with this block, so it is not held while the modal dialog is open or when
    // the edit below begins.
    CDocAccess read(m_pDoc);
    if (!read.IsOpen() || !doc->GetScoreMark(item.art, item.index, &r)) return FALSE;
  }
  const CString oldText(r.text ? r.text : "");
  CoTaskMemFree(r.text);
  r.text = nullptr;
  // The layout's item and the record must agree on the kind; otherwise nothing is edited.
  if (r.kind != kind) return FALSE;
  LOGFONT font{};
  std::memcpy(&font, r.extra, sizeof font);
  // An item with an empty box yields (0, 0), which RunMarkTextDialog takes as having no place for
  // a preview.
  const CPoint at = item.box.IsRectEmpty() ? CPoint(0, 0) : item.box.TopLeft();
  if (!RunMarkTextDialog(&r, &font, kind, at.x, at.y, oldText, TRUE)) return FALSE;
  std::memcpy(r.extra, &font, sizeof font);
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  BOOL written = FALSE;
  {
    CDocEdit edit(m_pDoc, name);
    if (edit.IsOpen()) written = m_layout.RewriteScoreMark(item, &r, reinterpret_cast<const BYTE*>(&font));
  }
  // The new text is released here whether or not the rewrite succeeded.
  CoTaskMemFree(r.text);
  return written;
}
