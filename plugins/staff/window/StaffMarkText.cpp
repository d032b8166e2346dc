// The text of a staff or conductor mark edited in the staff pane: the mark's dialog by its kind,
// seeded from the score data's record, and the record written back.
#include <cstring>
#include <memory>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/dialogs/MarkTextDlgs.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffEditWnd.h"

using namespace zep::staff;

namespace {
constexpr int kScoreText = 23, kScoreExpression = 24, kScoreRehearsal = 25, kScoreTempo = 43, kScoreTempoChange = 44;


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

BOOL CStaffEditWnd::EditMarkText(const CStaffLayout::MarkItem& item) {
  const int kind = CStaffLayout::TextMarkKind(item);
  if (kind < 0) return FALSE;
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  if (!doc) return FALSE;
  SCOREMARKRECORD r{};
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen() || !doc->GetScoreMark(item.art, item.index, &r)) return FALSE;
  }
  const CString oldText(r.text ? r.text : "");
  CoTaskMemFree(r.text);
  r.text = nullptr;
  if (r.kind != kind) return FALSE;
  std::unique_ptr<CMarkTextDlg> dlg = DialogOfKind(kind, this);
  if (!dlg) return FALSE;
  LOGFONT font{};
  std::memcpy(&font, r.extra, sizeof font);
  if (font.lfFaceName[0]) dlg->SetMarkFont(font);
  dlg->m_text = oldText;
  auto* tempo = dynamic_cast<CTempoMarkDlg*>(dlg.get());
  if (tempo) {
    tempo->m_figure = static_cast<int>(r.markWord);
    tempo->m_flags = r.markByte;
  }
  if (!item.box.IsRectEmpty()) dlg->CreatePreview(this, item.box.left, item.box.top);
  if (dlg->DoModal() != IDOK) return FALSE;
  dlg->GetMarkFont(&font);
  std::memcpy(r.extra, &font, sizeof font);
  if (tempo) {
    r.markWord = static_cast<DWORD>(tempo->m_figure);
    r.markByte = tempo->m_flags;
  }
  r.text = dlg->m_text.IsEmpty() ? nullptr : TaskCopy(dlg->m_text);
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  BOOL written = FALSE;
  {
    CDocEdit edit(m_pDoc, name);
    if (edit.IsOpen()) written = m_layout.RewriteScoreMark(item, &r, reinterpret_cast<const BYTE*>(&font));
  }
  CoTaskMemFree(r.text);
  return written;
}
