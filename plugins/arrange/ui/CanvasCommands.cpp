// The canvas's commands on its selection that come through its context menu: Replace Style
// (a section of the blocks' own style, or another style with the sections mapped, also as a
// preview that sounds in the old blocks' place), Properties, and the time zooming keeps.
#include <algorithm>

#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/MenuIcons.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/BlockPropPage.h"
#include "plugins/arrange/ui/CreateStyleDlg.h"
#include "plugins/arrange/ui/PlaybackPage.h"
#include "plugins/arrange/ui/UiIds.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_REPLACE_STYLE = 838;

using arrange::UndoText;

bool HasSection(const arrange::CStyleFile& reader, const CString& name) {
  for (int i = 0; i < reader.GetSectionCount(); ++i)
    if (reader.GetSectionName(i).CompareNoCase(name) == 0) return true;
  return false;
}

}  // namespace

// Makes a block of one section that is not yet in the song. The caller owns the result and must
// hand it to AddStyle, keep it or delete it; null means that the block could not be made or the
// section not loaded, and nothing is left to free.
CStyleBlk* arrange::NewSectionBlock(CEditor* editor, const CStyleFile& reader, int section, DWORD top, DWORD end,
                                    IChordSource* chords) {
  CStyleBlk* blk = nullptr;
  if (!editor || !editor->NewStyle(&blk, 0, 0, 0) || !blk) return nullptr;
  if (!blk->LoadSection(reader, section, top, end, editor->GetTimeBase(), editor->GetPartTrkArray(), *editor->GetPortRef())) {
    delete blk;
    return nullptr;
  }
  blk->SetChordSource(chords);
  return blk;
}

// An index only when exactly one chord is selected; none and several both give -1.
int CArrangeCanvas::SelectedChordIndex() const {
  int found = -1;
  for (size_t i = 0; i < m_chords.size(); ++i)
    if (m_doc && m_doc->IsEventSelected(m_chords[i].event)) {
      if (found >= 0) return -1;
      found = static_cast<int>(i);
    }
  return found;
}

int64_t CArrangeCanvas::GetSelectionStart() const {
  int64_t start = INT64_MAX;
  for (CStyleBlk* b : m_selectedBlocks) start = std::min<int64_t>(start, b->GetTimeTop());
  // The INT64_MAX seed must not get out as a time, so an empty selection gives 0.
  return m_selectedBlocks.empty() ? 0 : start;
}

// The latest end, whatever order the blocks were selected in. Blocks at 0-3840 and 7680-11520 give
// the range 0 to 11520, the gap included.
int64_t CArrangeCanvas::GetSelectionEnd() const {
  int64_t end = 0;
  for (CStyleBlk* b : m_selectedBlocks) end = std::max<int64_t>(end, b->GetTimeEnd());
  return end;
}

// ---------------------------------------------------------------- context menu

void CArrangeCanvas::OnContextMenu(CWnd* wnd, CPoint point) {
  // Asked for from the keyboard (no mouse point): the view places it and marks it so.
  if (point.x == -1 && point.y == -1) {
    CWnd::OnContextMenu(wnd, point);
    return;
  }
  ShowContextMenu(point.x, point.y);
}

// m_contextMenu is loaded only while the menu is up. The measure, draw and letter handlers below
// test its handle to know whether a menu message is theirs.
void CArrangeCanvas::ShowContextMenu(int screenX, int screenY) {
  if (!Attached()) return;
  m_contextMenu.DestroyMenu();
  CMenu* popup = PrepareContextMenu(m_contextMenu);
  if (popup) {
    m_contextMenu.LoadToolBarImages(this, arrange::IDR_MENU_IMAGES);
    popup = m_contextMenu.GetSubMenu(0);
  }
  // TPM_RETURNCMD hands the chosen id back instead of posting a command, so it has to be
  // dispatched below; 0 means that the menu was dismissed.
  const UINT chosen =
      popup ? popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenX, screenY, this) : 0;
  m_contextMenu.DestroyMenu();
  if (!chosen) return;
  if (chosen == arrange::ID_PASTE && !m_keyboardMenu) {
    // Opened with the mouse: pasted where it was clicked.
    CPoint at(screenX, screenY);
    ScreenToClient(&at);
    COleDataObject data;
    if (data.AttachClipboard()) PasteData(&data, 0, XToTime(at.x, 2), -1, FALSE);
  } else {
    // Any other command, and Paste from a keyboard menu, takes the normal command route, as there
    // is no clicked position to use.
    SendMessage(WM_COMMAND, chosen, 0);
  }
  m_keyboardMenu = FALSE;
}

void CArrangeCanvas::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis && mis->CtlType == ODT_MENU && m_contextMenu.GetSafeHmenu()) m_contextMenu.MeasureItem(mis);
  else CWnd::OnMeasureItem(id, mis);
}

void CArrangeCanvas::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU && m_contextMenu.GetSafeHmenu()) m_contextMenu.DrawItem(dis);
  else CWnd::OnDrawItem(id, dis);
}

// The items carry pictures and are drawn here: their "&" letters are answered here too.
LRESULT CArrangeCanvas::OnMenuChar(WPARAM wParam, LPARAM lParam) {
  if (!m_contextMenu.GetSafeHmenu()) return Default();
  return CMenuEx::MenuChar(LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
}

CMenu* CArrangeCanvas::PrepareContextMenu(CMenu& menu) {
  if (!Attached() || !menu.LoadMenu(arrange::IDR_CONTEXT_MENU)) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return nullptr;
  // Relies on the tool command ids running in the same order as the values of m_tool.
  popup->CheckMenuItem(arrange::ID_TOOL_ARROW + static_cast<UINT>(m_tool), MF_BYCOMMAND | MF_CHECKED);
  const UINT gray = MF_BYCOMMAND | MF_GRAYED;
  const bool anySelected = AnyChordSelected() || !m_selectedBlocks.empty();
  if (!anySelected)
    for (UINT id : {arrange::ID_COPY, arrange::ID_CUT, arrange::ID_DELETE}) popup->EnableMenuItem(id, gray);
  if (!CanPaste()) popup->EnableMenuItem(arrange::ID_PASTE, gray);
  // kReplaceStylePopup is a position in the menu, not a command id, so items put in or taken out
  // above it would make it point at another entry.
  CMenu* replace = popup->GetSubMenu(arrange::kReplaceStylePopup);
  auto grayBlockItems = [&](bool properties) {
    for (UINT id : {arrange::ID_CONTEXT_EXPAND, arrange::ID_REPLACE_STYLE}) popup->EnableMenuItem(id, gray);
    if (properties) popup->EnableMenuItem(arrange::ID_CONTEXT_PROPERTIES, gray);
    popup->EnableMenuItem(arrange::kReplaceStylePopup, MF_BYPOSITION | MF_GRAYED);
  };
  if (!m_selectedBlocks.empty()) {
    // The block commands need the pointer on one of the selected blocks. With blocks selected but
    // the pointer elsewhere, Properties is grayed as well.
    if (m_hoverBlock && IsBlockSelected(m_hoverBlock)) {
      if (replace) FillReplaceStyleMenu(replace);
    } else {
      grayBlockItems(true);
    }
  } else {
    // With no block selected, Properties stays available only over a selected chord. The hover
    // index is checked against the list before it is used.
    const bool hoverSelected = m_hoverChord >= 0 && m_hoverChord < static_cast<int>(m_chords.size()) &&
                               m_doc->IsEventSelected(m_chords[static_cast<size_t>(m_hoverChord)].event);
    grayBlockItems(!hoverSelected);
  }
  return popup;
}

// Drops the 32 section entries and adds the first selected block's sections anew. Entry i has the
// id ID_REPLACE_SECTION_FIRST + i, so the third section is the first id plus 2; sections after the
// 32nd are not offered.
void CArrangeCanvas::FillReplaceStyleMenu(CMenu* popup) {
  for (UINT id = arrange::ID_REPLACE_SECTION_FIRST; id < arrange::ID_REPLACE_SECTION_FIRST + 32; ++id)
    popup->DeleteMenu(id, MF_BYCOMMAND);
  if (m_selectedBlocks.empty()) {
    popup->EnableMenuItem(arrange::ID_REPLACE_STYLE, MF_BYCOMMAND | MF_GRAYED);
    return;
  }
  popup->EnableMenuItem(arrange::ID_REPLACE_STYLE, MF_BYCOMMAND | MF_ENABLED);
  // This dialog object is never shown; it only looks up the section names.
  CCreateStyleDlg chooser;
  chooser.SetEditor(m_editor);
  chooser.SetStyleFolder(GetStyleFolder());
  std::vector<CString> sections;
  chooser.ListSectionsOf(sections, m_selectedBlocks.front());
  for (size_t i = 0; i < sections.size() && i < 32; ++i)
    popup->AppendMenu(MF_STRING, arrange::ID_REPLACE_SECTION_FIRST + static_cast<UINT>(i), sections[i]);
}

void CArrangeCanvas::OpenReplaceStyleDialog() {
  if (!m_selectedBlocks.empty()) RunStyleDialog(0, GetSelectionStart(), GetSelectionEnd());
}

INT_PTR CArrangeCanvas::RunStyleDialog(int mode, int64_t start, int64_t end) {
  CCreateStyleDlg dlg(this);
  dlg.SetEditor(m_editor);
  dlg.SetStyleFolder(GetStyleFolder());
  dlg.SetRange(start, end);
  dlg.SetMode(mode);
  // The choice remembered from the last run goes in before DoModal and is read back after it,
  // while the dialog object still exists.
  dlg.SetChoice(m_styleChoice.tab, m_styleChoice.file);
  dlg.SetDocument(m_doc);
  dlg.SetCanvas(this);
  const INT_PTR result = dlg.DoModal();
  // OK or Cancel: the dialog's choice is remembered either way.
  if (result != 0) {
    m_styleChoice.tab = dlg.GetTab();
    m_styleChoice.file = dlg.GetFile();
    m_styleChoice.fileName = dlg.GetStyleFilePath();
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  return result;
}

// Sets the chooser up as the mode 0 dialog would be, over the whole selected range, but applies
// section i at once without showing it.
void CArrangeCanvas::ApplySectionItem(int i) {
  if (m_selectedBlocks.empty()) return;
  CCreateStyleDlg chooser;
  chooser.SetEditor(m_editor);
  chooser.SetStyleFolder(GetStyleFolder());
  chooser.SetCanvas(this);
  chooser.SetRange(GetSelectionStart(), GetSelectionEnd());
  chooser.SetMode(0);
  chooser.ApplySection(i);
}

// ---------------------------------------------------------------- replacing

void CArrangeCanvas::ForgetBlocks() {
  // The preview has to end before the selection is cleared: ending it walks m_selectedBlocks to
  // let the old blocks sound again. They must therefore still exist when this is called.
  if (!m_preview.empty()) ReplaceSelectedWithStyle(nullptr, FALSE);
  m_selectedBlocks.clear();
  m_hoverBlock = nullptr;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

BOOL CArrangeCanvas::ReplaceSelectedWithSection(const arrange::CStyleFile* reader, int n) {
  if (!reader || !m_editor || m_selectedBlocks.empty()) return FALSE;
  // The new blocks go in before the old ones leave: with too few ids left nothing is changed.
  if (!m_editor->CanPlaceNewBlocks(m_selectedBlocks.size())) return FALSE;
  if (!m_editor->OpenEdit(UndoText(IDS_REPLACE_STYLE, "Replace Style"))) return FALSE;
  for (CStyleBlk* old : m_selectedBlocks) {
    CStyleBlk* blk = arrange::NewSectionBlock(m_editor, *reader, n, old->GetTimeTop(), old->GetTimeEnd(), this);
    if (!blk) continue;
    // A block that AddStyle refuses still belongs to this function, so it is freed here.
    if (m_editor->AddStyle(old->GetTimeTop(), blk, TRUE)) blk->m_visible = TRUE;
    else delete blk;
  }
  for (CStyleBlk* old : m_selectedBlocks)
    if (m_editor->FindStylePos(old)) m_editor->RemoveAtStyle(old);
  // The removed blocks must not stay behind as selected pointers.
  m_selectedBlocks.clear();
  if (GetSafeHwnd()) Invalidate(FALSE);
  m_editor->CloseEdit(FALSE);
  return TRUE;
}

// Works in three ways. A reader with final FALSE adds preview blocks and silences the selected
// ones; no reader with final FALSE takes the preview out and lets them sound again; a reader with
// final TRUE replaces the selected blocks as one undo step. No reader with final TRUE is refused.
BOOL CArrangeCanvas::ReplaceSelectedWithStyle(const arrange::CStyleFile* reader, BOOL final) {
  if (!m_editor) return FALSE;
  if (!reader && !final) {
    for (CStyleBlk* b : m_selectedBlocks) b->m_skipPlayback = FALSE;
    for (auto& b : m_preview) {
      // A preview block may be in the song's track or not, so its position is looked up first. The
      // block itself is freed by the clear below.
      if (POSITION p = m_editor->FindStylePos(b.get())) m_editor->RemoveAtStyle(p);
      // Out of the playback set under the document's lock before it is freed.
      m_editor->RemoveMonitorBlock(b.get());
    }
    m_preview.clear();
    return TRUE;
  }
  if (!reader) return FALSE;
  // The sections each old block takes, found before anything changes.
  std::vector<std::vector<int>> sections;
  size_t count = 0;
  for (CStyleBlk* old : m_selectedBlocks) {
    const CString name = MapSectionName(*reader, old, old->GetSectionName());
    sections.emplace_back();
    // Every section with the mapped name counts: if the file holds two called "Main A", the old
    // block gets two new ones over the same time. The total is what the id check needs.
    for (int i = 0; i < reader->GetSectionCount(); ++i)
      if (reader->GetSectionName(i).CompareNoCase(name) == 0) sections.back().push_back(i);
    count += sections.back().size();
  }
  // The new blocks go in before the old ones leave: with too few ids left nothing is changed.
  if (final && !m_editor->CanPlaceNewBlocks(count)) return FALSE;
  if (final && !m_editor->OpenEdit(UndoText(IDS_REPLACE_STYLE, "Replace Style"))) return FALSE;
  for (size_t k = 0; k < m_selectedBlocks.size(); ++k) {
    CStyleBlk* old = m_selectedBlocks[k];
    for (int i : sections[k]) {
      CStyleBlk* blk = arrange::NewSectionBlock(m_editor, *reader, i, old->GetTimeTop(), old->GetTimeEnd(), this);
      if (!blk) continue;
      if (final) {
        if (m_editor->AddStyle(old->GetTimeTop(), blk, TRUE)) blk->m_visible = TRUE;
        else delete blk;
      } else {
        // m_preview owns the block from here on, while the editor's playback set gets a plain
        // pointer to it.
        m_preview.emplace_back(blk);
        m_editor->AddMonitorBlock(blk);
      }
    }
  }
  if (final) {
    for (CStyleBlk* old : m_selectedBlocks)
      if (m_editor->FindStylePos(old)) m_editor->RemoveAtStyle(old);
    m_selectedBlocks.clear();
    if (GetSafeHwnd()) Invalidate(FALSE);
    m_editor->CloseEdit(FALSE);
  } else {
    // The old blocks stay in the song and selected during a preview; only their playback is
    // skipped.
    for (CStyleBlk* b : m_selectedBlocks) b->m_skipPlayback = TRUE;
  }
  return TRUE;
}

// Finds the section name to use in the new style. Going from a style with four main sections to
// one without, "Main D" becomes "Main A" and "Ending C" becomes "Ending A". The result is compared
// without regard to case.
CString CArrangeCanvas::MapSectionName(const arrange::CStyleFile& reader, CStyleBlk* old, const CString& name) {
  CString mapped = name;
  auto is = [&](const char* text) { return mapped.CompareNoCase(text) == 0; };
  // The tests form one else-if chain because is() reads the name being changed; a renamed section
  // must not be mapped a second time.
  if (reader.CountMainSections() == 4) {
    if (is("Fill In AB")) mapped = "Fill In BB";
    else if (is("Fill In BA")) mapped = "Fill In AA";
  } else if (old) {
    arrange::CStyleFile former;
    // The old style's file is read again just to count its main sections. If it cannot be read the
    // name stays unmapped, and the fallback below decides.
    if (former.Read(old->GetFileName(), m_editor ? m_editor->GetTimeBase() : 960) && former.CountMainSections() == 4) {
      if (is("Fill In CC") || is("Fill In DD")) mapped = "Fill In AA";
      else if (is("Main C") || is("Main D")) mapped = "Main A";
      else if (is("Intro C")) mapped = "Intro A";
      else if (is("Ending C")) mapped = "Ending A";
    }
  }
  if (HasSection(reader, mapped)) return mapped;
  // The fallback name is not looked up in the reader. If that section is absent too, the caller
  // finds no match and makes no block for it.
  return mapped.Left(5).CompareNoCase("Break") == 0 ? CString("Fill In BA") : CString("Main A");
}

// ---------------------------------------------------------------- properties and zoom

void CArrangeCanvas::OpenProperties() {
  if (!m_hoverBlock) {
    if (m_hoverChord >= 0 && m_hoverChord < static_cast<int>(m_chords.size()))
      OpenChordDialog(m_chords[static_cast<size_t>(m_hoverChord)].time, m_chords[static_cast<size_t>(m_hoverChord)].event);
    return;
  }
  // A handler set in m_openProperties takes the place of the sheet.
  if (m_openProperties) {
    m_openProperties(m_hoverBlock);
    return;
  }
  CArrangeSheet sheet(arrange::LoadText(CStyleTrkBlkPropPage::IDS_SHEET_CAPTION, "Style Block Properties"), this);
  CStyleTrkBlkPropPage page;
  page.SetBlock(m_editor, m_hoverBlock, this);
  sheet.AddPage(&page);
  sheet.DoModal();
  Invalidate(FALSE);
}

void CArrangeCanvas::OpenPlaybackSetup() {
  if (!Attached()) return;
  CArrangeSheet sheet(arrange::LoadText(CStyleTrkPropPage::IDS_SHEET_CAPTION, "Style Playback Setup"), this);
  CStyleTrkPropPage page;
  page.SetDocument(m_doc);
  sheet.AddPage(&page);
  sheet.DoModal();
  Invalidate(FALSE);
}

// Picks a time within left to right for zooming to hold on to: a selected block first, then a
// selected chord, then the play position, then the left edge. The first match in list order wins,
// not the earliest time.
int64_t CArrangeCanvas::GetZoomAnchorTime(int64_t left, int64_t right) {
  for (CStyleBlk* b : m_selectedBlocks) {
    const int64_t start = b->GetTimeTop(), end = b->GetTimeEnd();
    // With 1000 to 5000 in view, a block at 500-2000 gives 1000, since its start is out of view,
    // and one at 3000-8000 gives 3000. A block at 200-800 is passed over.
    if (start < left && left < end) return left;
    if ((start < right && right < end) || (left <= start && start <= right)) return start;
  }
  for (const ChordEntry& c : m_chords)
    if (c.time >= left && c.time <= right && m_doc && m_doc->IsEventSelected(c.event)) return c.time;
  if (m_editor) {
    const int64_t now = m_editor->GetCurPos();
    if (now >= left && now <= right) return now;
  }
  return left;
}
