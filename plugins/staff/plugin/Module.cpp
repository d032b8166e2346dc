// The staff module: its document and page classes with the staff pane, its
// registration under the display name of its string table, and its music fonts added at load.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/FontResources.h"
#include "platform/com/Module.h"
#include "framework/ui/TrackTreeDlg.h"
#include "plugins/staff/dialogs/SelectTrackDlg.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffModule.h"
#include "plugins/staff/plugin/StaffPane.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaveHeaderWnd.h"
#include "plugins/staff/print/StaffPrintPreview.h"
#include "plugins/staff/print/StaffPrintWnd.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace {

const zep::com::ClassEntry kClasses[] = {{&zep::staff::kStaffDocument, CreateStaffDocument},
                                         {&zep::staff::kStaffPage, CreateStaffPage}};

// The display name is the string table's, in the language of the user who registers; the
// document's icon is a nicety, and a registration that could not write it still stands.
WindowPluginRegistration Registration() {
  static CString name;
  if (!name.LoadString(zep::staff::IDS_STAFF_NAME)) name = "Staff";
  return {&zep::staff::kStaffDocument, name, &zep::staff::kStaffPage, "Staff Property Page", 0x52, 1, TRUE};
}

// The music fonts lie beside the module; they are added for this process only.
constexpr const char* kFontFiles[] = {"ZVmusic3.ttf", "ZVmusic2.ttf"};

class CStaffApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    m_pszProfileName = "Staff";
    if (!CPlugApp::InitInstance()) return FALSE;
    for (const char* file : kFontFiles) AddFontResourceEx(m_moduleFolder + file, FR_PRIVATE, nullptr);
    RegisterStaffEditPane();
    return TRUE;
  }
  int ExitInstance() override {
    SetStaffPaneFactory(nullptr);
    for (const char* file : kFontFiles) RemoveFontResourceEx(m_moduleFolder + file, FR_PRIVATE, nullptr);
    return CPlugApp::ExitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CStaffApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())

namespace {
CMPStaffPropPage* PageIn(HWND host) {
  for (CMPStaffPropPage* page : CMPStaffPropPage::Pages())
    if (page->GetSafeHwnd() && (page->m_hWnd == host || ::IsChild(host, page->m_hWnd))) return page;
  return nullptr;
}

BOOL ZoomButtonEnabled(CZoomSplitWnd* splitter, UINT id) {
  if (!splitter) return FALSE;
  for (auto* lists : {&splitter->m_columnButtons, &splitter->m_rowButtons})
    for (auto& list : *lists)
      for (CZoomBtn* button : list)
        if (static_cast<UINT>(button->GetDlgCtrlID()) == id) return button->IsWindowEnabled();
  return FALSE;
}

}  // namespace

namespace {
// The page's view, also while its print preview stands in the view's place.
zep::staff::CPianoView* ShownView(CMPStaffPropPage* page) {
  if (zep::staff::CPianoView* view = page->StaffView()) return view;
  // The preview took the view's pane number; the view keeps its place in the splitter.
  return page->m_pSplitter && page->m_pSplitter->GetSafeHwnd()
             ? dynamic_cast<zep::staff::CPianoView*>(page->m_pSplitter->GetDlgItem(AFX_IDW_PANE_LAST))
             : nullptr;
}
}  // namespace

ZEP_EXPORT BOOL ZepStaffWindows(HWND host, StaffWindows* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = out ? PageIn(host) : nullptr;
  if (!page) return FALSE;
  zep::staff::CPianoView* view = ShownView(page);
  *out = {page->m_hWnd, view ? view->GetSafeHwnd() : nullptr, page->StaffPane() ? page->StaffPane()->GetSafeHwnd() : nullptr,
          view && view->m_pLeftPane ? view->m_pLeftPane->GetSafeHwnd() : nullptr, page->m_trackBox.GetSafeHwnd(),
          page->m_blockCombo.GetSafeHwnd(), page->m_gridBar.GetSafeHwnd(), page->m_intervalBar.GetSafeHwnd(),
          page->m_reBar.GetSafeHwnd(), page->m_menuBar.GetSafeHwnd(), page->m_statusBar.GetSafeHwnd(),
          page->m_gridBar.m_quantize.GetSafeHwnd(), view && view->m_pPreview ? view->m_pPreview->GetSafeHwnd() : nullptr};
  return TRUE;
}

ZEP_EXPORT BOOL ZepStaffFacts(HWND host, StaffFacts* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = out ? PageIn(host) : nullptr;
  zep::staff::CPianoView* view = page ? ShownView(page) : nullptr;
  CCaretRollWnd* pane = view ? view->GetStaffPane() : nullptr;
  if (!pane) return FALSE;
  *out = {};
  out->zoomX = view->ZoomX();
  out->zoomY = view->ZoomY();
  out->rows = pane->GetRowCount();
  out->currentRow = pane->GetCurrentRow();
  out->trackBoxCount = page->m_trackBox.GetCount();
  out->trackBoxSel = page->m_trackBox.GetCurSel();
  out->blockCount = page->GetBlockCount();
  out->cursorMode = page->m_cursorMode;
  out->cursorTime = pane->m_cursorTime;
  out->cursorRow = pane->m_cursorRow;
  out->caretShown = pane->m_caretShown;
  out->link = page->m_link;
  out->middleCIsC3 = page->m_middleCIsC3;
  out->repeatUpdate = page->m_repeatUpdate;
  out->sectionMode = page->m_sectionMode;
  out->sectionCount = page->m_sectionCount;
  out->displayQuantize = pane->GetDisplayQuantize();
  out->scrollOff = pane->m_scrollOff;
  out->grid = page->m_gridBar.GetGrid();
  out->measurePlaying = view->MeasurePlayRunning();
  out->statusPanes = page->m_statusBar.GetCount();
  CImageCombo& quantize = page->m_gridBar.m_quantize;
  out->quantizeEntries = quantize.GetCount();
  out->quantizeSel = quantize.GetCurSel();
  out->quantizeImages = quantize.m_imageList.GetSafeHandle() ? quantize.m_imageList.GetImageCount() : 0;
  for (int i = 0; i < 5; ++i)
    out->quantizePicture[i] = i < quantize.GetCount() ? static_cast<int>(quantize.GetItemData(i)) : -1;
  out->paletteBar = page->m_pPaletteBar != nullptr;
  out->hooked = page->m_hooked;
  out->originX = pane->m_originX;
  out->originY = pane->m_originY;
  if (CStaveHeaderWnd* header = view->GetHeaderPane()) {
    out->headerZoomIndex = header->m_zoomIndex;
    out->headerOffset = header->m_originY;
    out->headerTextFont = header->m_textFont != nullptr;
  }
  if (view->m_pPreview && view->PrintLayout()) {
    out->previewPages = view->PrintLayout()->m_nPageCount;
    out->previewPage = static_cast<int>(view->m_pPreview->GetCurrentPage());
  }
  const UINT buttons[4] = {zep::staff::IDC_ZOOM_H_IN, zep::staff::IDC_ZOOM_H_OUT, zep::staff::IDC_ZOOM_V_IN, zep::staff::IDC_ZOOM_V_OUT};
  for (int i = 0; i < 4; ++i) out->zoomButtons[i] = ZoomButtonEnabled(page->m_pSplitter, buttons[i]);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(0, &gui) && gui.hwndCaret == pane->GetSafeHwnd()) out->caret = gui.rcCaret;
  return TRUE;
}

ZEP_EXPORT BOOL ZepStaffPalette(HWND host, StaffPaletteFacts* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  if (!page || !out) return FALSE;
  zep::staff::CNotePaletteBar* bar = page->m_pPaletteBar;
  out->bar = bar != nullptr;
  out->shown = bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
  out->floating = bar && bar->GetSafeHwnd() && bar->IsFloating();
  out->page = page->GetPalettePage();
  const StaffInputSetting input = page->GetPaletteInputSetting(), drum = page->GetPaletteDrumInputSetting();
  const StaffNoteSetting note = page->GetPaletteNoteSetting();
  std::memcpy(out->input, &input, sizeof input);
  std::memcpy(out->drum, &drum, sizeof drum);
  std::memcpy(out->note, &note, sizeof note);
  return TRUE;
}

ZEP_EXPORT BOOL ZepStaffCommandState(HWND host, UINT command, int* enabled, int* checked) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  if (!page) return FALSE;
  page->QueryCommandState(command, enabled, checked);
  return TRUE;
}

ZEP_EXPORT int ZepStaffMenuCommands(HWND host, UINT menuId, UINT* out, int max) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  std::vector<UINT> ids;
  if (!page || page->MenuCommands(menuId, &ids) < 0) return -1;
  for (int i = 0; i < max && i < static_cast<int>(ids.size()); ++i) out[i] = ids[static_cast<size_t>(i)];
  return static_cast<int>(ids.size());
}

ZEP_EXPORT BOOL ZepStaffSetCursor(HWND host, int time, int row, int shown) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  CCaretRollWnd* pane = page ? page->StaffPane() : nullptr;
  if (!pane) return FALSE;
  pane->DestroyCursorCaret();
  pane->SetCursor({time, row, 0});
  if (shown) pane->CreateCursorCaret();
  return TRUE;
}

ZEP_EXPORT BOOL ZepStaffZoom(HWND host, int zoomX, int zoomY) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  zep::staff::CPianoView* view = page ? page->StaffView() : nullptr;
  if (!view) return FALSE;
  if (zoomX) view->SetZoomX(zoomX);
  if (zoomY) view->SetZoomY(zoomY);
  return TRUE;
}

ZEP_EXPORT int ZepStaffKeyText(HWND host, UINT command, char* out, int max) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  if (!page || !out || max <= 0) return -1;
  bool listed = false;
  for (POSITION p = page->m_groups.GetHeadPosition(); p && !listed;) {
    CKeyCommandGroup* group = page->m_groups.GetNext(p);
    for (INT_PTR i = 0; i < group->m_commands.GetSize() && !listed; ++i) listed = group->m_commands.GetAt(i)->command == command;
  }
  if (!listed) return -2;
  const std::string text(static_cast<LPCSTR>(page->GetKeyText(command)));
  const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<int>(text.size());
}

ZEP_EXPORT int ZepStaffAssignKey(HWND host, UINT command, DWORD flagsAndKey) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  if (!page) return -1;
  CKeyCommandGroupList groups;
  page->CopyGroupsTo(&groups);
  page->BuildCommandList(&groups, FALSE);
  for (POSITION p = groups.GetHeadPosition(); p;) {
    CKeyCommandGroup* group = groups.GetNext(p);
    for (INT_PTR i = 0; i < group->m_commands.GetSize(); ++i)
      if (CKeyCommand* c = group->m_commands.GetAt(i); c->command == command) {
        c->flags = static_cast<BYTE>(flagsAndKey & 0xFF);
        c->key = static_cast<WORD>(flagsAndKey >> 16);
      }
  }
  return page->AcceptKeyGroups(&groups);
}

ZEP_EXPORT int ZepStaffSelectTracks(HWND host, const int* toggles, int count, char* listing, int max) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = PageIn(host);
  if (!page || !page->StaffPane()) return -1;
  CSelectTrackDlg dialog(page->m_doc, page);
  page->FillTrackDialog(&dialog);
  if (!dialog.Create(IDD_SELECT_TRACK, page)) return -1;
  std::string text;
  std::vector<HTREEITEM> items;
  for (HTREEITEM item = dialog.m_tree.GetRootItem(); item; item = dialog.m_tree.GetNextSiblingItem(item)) {
    items.push_back(item);
    text += std::to_string(CTrackTreeDlg::ItemImage(dialog.m_tree, item)) + " " + static_cast<LPCSTR>(dialog.m_tree.GetItemText(item)) + "\n";
  }
  if (listing && max > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::memcpy(listing, text.data(), n);
    listing[n] = 0;
  }
  for (int i = 0; i < count; ++i)
    if (toggles[i] >= 0 && toggles[i] < static_cast<int>(items.size())) dialog.ToggleItem(items[static_cast<size_t>(toggles[i])]);
  dialog.OnOK();
  page->ApplyTrackDialog(dialog);
  dialog.DestroyWindow();
  return static_cast<int>(dialog.m_tracks.size());
}

ZEP_EXPORT BOOL ZepStaffBoxes(HWND host, StaffBoxes* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMPStaffPropPage* page = out ? PageIn(host) : nullptr;
  auto* pane = page ? dynamic_cast<CStaffEditWnd*>(page->StaffPane()) : nullptr;
  if (!pane) return FALSE;
  *out = {};
  auto copy = [](char* to, const CString& text) { std::strncpy(to, static_cast<LPCSTR>(text), 63); };
  out->rows = std::min(pane->GetRowCount(), StaffBoxes::kMax);
  for (int r = 0; r < out->rows; ++r) out->rowTrack[r] = pane->GetRowTrack(r);
  out->trackCount = page->m_trackBox.GetCount();
  out->trackSel = page->m_trackBox.GetCurSel();
  for (int i = 0; i < std::min(out->trackCount, StaffBoxes::kMax); ++i) {
    CString text;
    page->m_trackBox.GetLBText(i, text);
    copy(out->trackText[i], text);
    out->trackData[i] = reinterpret_cast<void*>(page->m_trackBox.GetItemData(i));
  }
  out->blockCount = page->m_blockCombo.GetCount();
  out->blockSel = page->m_blockCombo.GetCurSel();
  for (int i = 0; i < std::min(out->blockCount, StaffBoxes::kMax); ++i) {
    CString text;
    page->m_blockCombo.GetLBText(i, text);
    copy(out->blockText[i], text);
    if (const auto* e = static_cast<const CBlockListEntry*>(page->m_blockCombo.GetItemDataPtr(i))) {
      out->blockTrack[i] = e->track;
      out->blockBlock[i] = e->block;
    }
  }
  out->channelBoxEnabled = page->m_gridBar.m_channels.GetSafeHwnd() && page->m_gridBar.m_channels.IsWindowEnabled();
  const std::vector<POSITION> held = pane->HeldHandles();
  out->heldCount = std::min(static_cast<int>(held.size()), StaffBoxes::kMaxHeld);
  std::copy_n(held.begin(), out->heldCount, out->held);
  return TRUE;
}
