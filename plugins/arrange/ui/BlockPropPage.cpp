/*
 * Copies one style block's data into the page's controls and holds mute and time edits there until
 * OnApply writes them back. SetBlock has to come before the page opens: without a block or editor
 * the controls stay unfilled and OnApply changes nothing. m_opening marks refreshes made by the
 * code, so that only other time changes set m_timesChanged, which decides whether OnApply moves
 * the block as an undo step.
 */
#include "plugins/arrange/ui/BlockPropPage.h"

#include <string>

#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/ui/StyleSetupDlg.h"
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
  // Either separator: a song stored on another system names its style with backslashes.
  const std::string whole = static_cast<const char*>(path);
  // "C:\Styles\Pop\Ballad.sty" gives "Pop\Ballad.sty". A path with fewer than two separators comes
  // back whole; the test for 0 keeps last - 1 from wrapping round.
  const size_t last = whole.find_last_of("\\/");
  if (last == std::string::npos || last == 0) return path;
  const size_t before = whole.find_last_of("\\/", last - 1);
  if (before == std::string::npos) return path;
  return whole.substr(before + 1).c_str();
}

BOOL CStyleTrkBlkPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_block || !m_editor) return TRUE;
  m_opening = true;
  SetDlgItemText(IDC_FILE, ShortFileName(m_block->GetFileName()));
  SetDlgItemText(IDC_STYLE, m_block->GetStyleName());
  SetDlgItemText(IDC_SECTION, m_block->GetSectionName());
  CString text;
  SetDlgItemText(IDC_METER, chord::FormatMeterText(m_block->GetNumerator(), m_block->GetDenominator()));
  // Whole measures only: 15360 clocks at 3840 a measure show 4. A measure length of 0 shows 0
  // instead of dividing by it.
  text.Format("%d", m_block->GetMeasClock() ? static_cast<int>(m_block->GetSectionClock() / m_block->GetMeasClock()) : 0);
  SetDlgItemText(IDC_MEASURES, text);
  SetDlgItemText(IDC_TEMPO, arrange::TempoText(m_block->m_tempo));
  // Row i pairs check box 2823 + i with part 8 + i, so box 2826 is part 11.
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
  // The click only marks the page as changed; the block keeps its old mutes until OnApply.
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_MUTE_FIRST && id < IDC_MUTE_FIRST + kRows) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CStyleTrkBlkPropPage::PreTranslateMessage(MSG* msg) {
  // Enter and Escape only show both times again within their bounds.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // Returning TRUE uses the key up, so the sheet does not close on it. An earlier time edit
    // stays pending.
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
    // The bounds are applied before GetStart and GetEnd are read for the move.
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
  // Asked before the base class, whose dialog handling would take Enter as the default button and
  // Escape as Cancel.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    if (CPropertyPage* page = GetActivePage(); page && page->PreTranslateMessage(msg)) return TRUE;
  return CPropertySheet::PreTranslateMessage(msg);
}
