#include "plugins/arrange/ui/BlockPropPage.h"

#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/ui/UiText.h"

namespace {
constexpr UINT IDS_RESIZE = 818;
// Rows 1-8 are the parts 8 to 15.
constexpr int kFirstPart = 8, kRows = 8;
}  // namespace

BEGIN_MESSAGE_MAP(CStyleTrkBlkPropPage, CPropertyPage)
  ON_MESSAGE(arrange::WM_TIME_CHANGED, &CStyleTrkBlkPropPage::OnTimeChanged)
END_MESSAGE_MAP()

CString CStyleTrkBlkPropPage::ShortFileName(const CString& path) {
  const int last = path.ReverseFind('/');
  if (last <= 0) return path;
  const int before = path.Left(last).ReverseFind('/');
  if (before < 0) return path;
  return path.Mid(before + 1);
}

BOOL CStyleTrkBlkPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_block || !m_editor) return TRUE;
  m_opening = true;
  SetDlgItemText(IDC_FILE, ShortFileName(m_block->GetFileName()));
  SetDlgItemText(IDC_STYLE, m_block->GetStyleName());
  SetDlgItemText(IDC_SECTION, m_block->GetSectionName());
  CString text;
  text.Format("%02d/%02d", m_block->GetNumerator(), 1 << (m_block->GetDenominator() & 7));
  SetDlgItemText(IDC_METER, text);
  text.Format("%d", m_block->GetMeasClock() ? static_cast<int>(m_block->GetSectionClock() / m_block->GetMeasClock()) : 0);
  SetDlgItemText(IDC_MEASURES, text);
  const BYTE* t = m_block->m_tempo;
  const DWORD micro = t ? (static_cast<DWORD>(t[0]) << 16) | (static_cast<DWORD>(t[1]) << 8) | t[2] : 0;
  text.Empty();
  if (micro) text.Format("%03d", static_cast<int>(60000000 / micro));
  SetDlgItemText(IDC_TEMPO, text);
  for (int i = 0; i < kRows; ++i)
    CheckDlgButton(IDC_MUTE_FIRST + static_cast<UINT>(i), m_block->GetMute(kFirstPart + i) ? BST_CHECKED : BST_UNCHECKED);
  m_times.Attach(m_editor->GetDocument(), m_editor, this, IDC_START, IDC_END, m_block->GetTimeTop(), m_block->GetTimeEnd());
  m_timesChanged = FALSE;
  m_opening = false;
  return TRUE;
}

LRESULT CStyleTrkBlkPropPage::OnTimeChanged(WPARAM wParam, LPARAM lParam) {
  if (m_times.OnTimeChanged(wParam, lParam) && !m_opening) {
    m_timesChanged = TRUE;
    SetModified(TRUE);
  }
  return 0;
}

BOOL CStyleTrkBlkPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_MUTE_FIRST && id < IDC_MUTE_FIRST + kRows) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CStyleTrkBlkPropPage::PreTranslateMessage(MSG* msg) {
  // Enter and Escape only show both times again within their bounds.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    m_opening = true;
    m_times.Refresh();
    m_opening = false;
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

BOOL CStyleTrkBlkPropPage::OnApply() {
  if (!m_block || !m_editor) return TRUE;
  for (int i = 0; i < kRows; ++i)
    m_block->SetMute(kFirstPart + i, IsDlgButtonChecked(IDC_MUTE_FIRST + static_cast<UINT>(i)) == BST_CHECKED ? 1 : 0);
  if (m_timesChanged) {
    m_opening = true;
    m_times.Refresh();
    m_opening = false;
    if (m_editor->OpenEdit(arrange::UndoText(IDS_RESIZE, "Resize Style Block"))) {
      m_editor->StyleMove(m_block, static_cast<unsigned long>(m_times.GetStart()), static_cast<unsigned long>(m_times.GetEnd()));
      m_editor->CloseEdit(FALSE);
    }
  } else if (m_redraw && m_redraw->GetSafeHwnd()) {
    m_redraw->Invalidate(FALSE);
  }
  m_timesChanged = FALSE;
  SetModified(FALSE);
  return TRUE;
}

BOOL CArrangeSheet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    if (CPropertyPage* page = GetActivePage(); page && page->PreTranslateMessage(msg)) return TRUE;
  return CPropertySheet::PreTranslateMessage(msg);
}
