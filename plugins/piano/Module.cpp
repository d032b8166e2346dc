// The piano roll's module: its two classes, its registration under the display name of its
// string table, and the entry points through which the tests reach its windows.
#include <cstring>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/Caret.h"
#include "platform/com/Module.h"
#include "plugins/piano/PianoDoc.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoModule.h"
#include "plugins/piano/PianoPropPage.h"

namespace {

const zep::com::ClassEntry kClasses[] = {{&zep::piano::kPianoDocument, CreatePianoDocument},
                                         {&zep::piano::kPianoPage, CreatePianoPage}};

// The display name is the string table's, in the language of the user who registers; the
// document's icon is a nicety, and a registration that could not write it still stands.
WindowPluginRegistration Registration() {
  // Static, so the text outlives the call should the registration hold only a pointer to it. It is
  // loaded again at each call, and the English name serves when the string cannot be loaded.
  static CString name;
  if (!name.LoadString(zep::piano::IDS_PIANO_NAME)) name = "Piano Roll";
  return {&zep::piano::kPianoDocument, name, &zep::piano::kPianoPage, "Brevano Piano Property Page", 0x52, 1, TRUE};
}

// Finds the first page whose window is the host itself or lies anywhere below it; pages without a
// window are passed over. The exported functions all reach their page through this.
CPianoPropPage* PageIn(HWND host) {
  for (CPianoPropPage* page : CPianoPropPage::Pages())
    if (page->GetSafeHwnd() && (page->m_hWnd == host || ::IsChild(host, page->m_hWnd))) return page;
  return nullptr;
}

// The profile's key is named "Piano", whatever the module's file is called.
class CPianoApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    // Set before the base class runs, so that its start-up already finds this name.
    m_pszProfileName = "Piano";
    return CPlugApp::InitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPianoApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())

ZEP_EXPORT BOOL ZepPianoWindows(HWND host, PianoWindows* out) {
  // Callers come from outside the module, so each exported function first switches to this
  // module's MFC state; resources and window maps would otherwise be looked up in the caller's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = out ? PageIn(host) : nullptr;
  if (!page) return FALSE;
  // A page may have no view yet; the handles that depend on it are then null and the call still
  // succeeds. The values below must keep the order of the PianoWindows fields.
  CPianoView* view = page->PianoView();
  *out = {page->m_hWnd, view ? view->GetSafeHwnd() : nullptr,
          view && view->Notes() ? view->Notes()->GetSafeHwnd() : nullptr,
          view && view->Keys() ? view->Keys()->GetSafeHwnd() : nullptr, page->m_blockCombo.GetSafeHwnd(),
          page->m_statusBar.GetSafeHwnd()};
  return TRUE;
}

ZEP_EXPORT BOOL ZepPianoFacts(HWND host, PianoFacts* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = out ? PageIn(host) : nullptr;
  CPianoView* view = page ? page->PianoView() : nullptr;
  CNoteRollWnd* notes = view ? view->Notes() : nullptr;
  // A note pane implies a page and a view, which is why both are used below without another test.
  if (!notes) return FALSE;
  out->zoomX = notes->m_zoom;
  out->zoomY = notes->m_zoomY;
  out->rowHeight = notes->GetRowHeight();
  out->originX = notes->m_originX;
  out->originY = notes->m_originY;
  out->grid = notes->m_grid;
  out->link = page->m_link;
  out->middleCIsC3 = page->m_middleCIsC3;
  out->playScroll = page->m_playScroll;
  // Stays -1 when none of the six tools is current.
  out->tool = -1;
  for (int i = 0; i < 6; ++i)
    if (notes->IsCurrentTool(i)) out->tool = i;
  out->shownLists = static_cast<int>(notes->Lists().size());
  const PianoBlockList* current = notes->CurrentList();
  // Here -1 means no current list, while 0 means a current list without notes.
  out->currentNotes = current ? static_cast<int>(current->notes.size()) : -1;
  // The page's palette is compared byte for byte with the copy the note pane works with. A
  // difference fails the call after part of the result has been written, so the result counts only
  // on TRUE.
  NotePaletteState palette;
  page->GetPalette(&palette);
  const NotePaletteState& used = notes->m_palette;
  if (std::memcmp(&palette, &used, sizeof palette) != 0) return FALSE;  // the pane lost step
  out->paletteNote = palette.note;
  out->paletteDotted = palette.dotted;
  out->paletteTuplet = palette.tuplet;
  out->paletteGate = palette.gate;
  out->paletteDynamics = palette.dynamics;
  out->paletteVelocity = palette.velocity;
  // The window handle is tested first because the bar may not have been created.
  out->paletteFloating = page->m_paletteBar.m_hWnd && page->m_paletteBar.IsFloating();
  out->paletteShown = page->m_paletteBar.m_hWnd && page->m_paletteBar.IsWindowVisible();
  CRect place;
  // The place is that of the frame holding the bar, in screen pixels, not of the bar itself.
  if (CWnd* holder = page->m_paletteBar.m_hWnd ? page->m_paletteBar.GetParentFrame() : nullptr) holder->GetWindowRect(&place);
  out->paletteX = place.left;
  out->paletteY = place.top;
  out->cursorShown = page->m_cursorShown;
  out->caretTime = notes->m_caretTime;
  out->caretPitch = notes->m_caretPitch;
  GUITHREADINFO info{};
  // GetGUIThreadInfo needs the size filled in beforehand. Thread 0 asks for the foreground thread,
  // so the caret stays all zero unless that thread's caret belongs to the note pane.
  info.cbSize = sizeof info;
  out->caret = {};
  if (GetGUIThreadInfo(0, &info) && info.hwndCaret == notes->m_hWnd) out->caret = info.rcCaret;
  out->sections = page->m_sectionCount;
  out->sectionTool = page->m_sectionMode;
  out->interval = page->m_intervalBar.GetSafeHwnd() ? page->m_intervalBar.GetInterval() : -1;
  CRect upper;
  view->GetClientRect(&upper);
  out->upperHeight = upper.Height();
  out->reads = notes->Reads();
  out->changed = notes->LastChanged();
  out->drawWalk = notes->DrawWalk();
  out->rangeLeft = notes->m_range.left;
  return TRUE;
}

ZEP_EXPORT int ZepPianoTimeToX(HWND host, int ticks) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = PageIn(host);
  CNoteRollWnd* notes = page && page->PianoView() ? page->PianoView()->Notes() : nullptr;
  // TimeToX counts from the start of the song's canvas; taking off the origin gives the pane's
  // client coordinate.
  return notes ? notes->TimeToX(ticks) - notes->m_originX : -1;
}

ZEP_EXPORT int ZepPianoEdit(HWND host, int operation, int argument) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = PageIn(host);
  CPianoView* view = page ? page->PianoView() : nullptr;
  CNoteRollWnd* notes = view ? view->Notes() : nullptr;
  if (!notes) return -1;
  // Resizing and gluing answer with their own results, the other operations with 1; an unknown
  // operation gives -1, as does a host without a note pane.
  switch (operation) {
    case kPianoResize: return notes->ResizeSelection(argument);
    case kPianoGlue: return notes->Glue();
    case kPianoJoinPrevious: view->Join(TRUE); return 1;
    case kPianoJoinNext: view->Join(FALSE); return 1;
    case kPianoDivide: notes->Divide(argument, 0); return 1;
    // The low byte is the lower pitch and the next byte the upper: 0x403C selects 60 to 64.
    case kPianoPitchRange: notes->SelectPitchRange(argument & 0xFF, (argument >> 8) & 0xFF); return 1;
    case kPianoCaret:
      // The low 24 bits hold the time and the seven above them the pitch: (60 << 24) + 480 means
      // time 480 and pitch 60. The caret is moved first and then placed.
      notes->MoveCaretTime(argument & 0xFFFFFF, (argument >> 24) & 0x7F);
      notes->PlaceCaret();
      return 1;
    default: return -1;
  }
}

ZEP_EXPORT int ZepPianoBlockList(HWND host, int select, int* current) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = PageIn(host);
  if (!page) return -1;
  // A negative value only reads. The selection is read back after the change, so the caller sees
  // what the combo box really took.
  if (select >= 0) page->SetBlockSel(select);
  if (current) *current = page->m_blockCombo.GetCurSel();
  return page->m_blockCombo.GetCount();
}

namespace {
// Stands in for a menu item or button during a command update: the page's handlers set the state
// here, and the caller reads it afterwards.
class StateOfCommand : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on;
    // Tells DoUpdate that a handler has decided. Without it, DoUpdate would go on to set the state
    // by whether the command has a handler at all.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = TRUE;
  int checked = 0;
};

void CollectCommands(CPianoPropPage* page, CMenu* menu, std::vector<UINT>& out) {
  // The page prepares each menu before it is read, so entries changed on opening are seen as the
  // user would see them. Submenus are walked in place, which keeps the ids in menu order.
  page->OnPrepareMenu(menu);
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    // An id of 0 is a separator and -1 a submenu, neither of them a command.
    if (CMenu* inner = menu->GetSubMenu(i)) CollectCommands(page, inner, out);
    else if (const UINT id = menu->GetMenuItemID(i); id != 0 && id != static_cast<UINT>(-1)) out.push_back(id);
  }
}
}  // namespace

ZEP_EXPORT BOOL ZepPianoCommandState(HWND host, UINT command, int* enabled, int* checked) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = PageIn(host);
  if (!page) return FALSE;
  StateOfCommand state;
  state.m_nID = command;
  // TRUE disables a command for which the page has no handler.
  state.DoUpdate(page, TRUE);
  if (enabled) *enabled = state.enabled;
  if (checked) *checked = state.checked;
  return TRUE;
}

ZEP_EXPORT int ZepPianoMenuCommands(HWND host, UINT menuId, UINT* out, int max) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPianoPropPage* page = PageIn(host);
  CMenu menu;
  if (!page || !menu.LoadMenu(menuId)) return -1;
  std::vector<UINT> ids;
  CollectCommands(page, &menu, ids);
  menu.DestroyMenu();
  // At most max ids are copied, but the full count is returned: a max of 0 writes nothing and
  // tells the caller how much room is needed.
  for (int i = 0; i < max && i < static_cast<int>(ids.size()); ++i) out[i] = ids[static_cast<size_t>(i)];
  return static_cast<int>(ids.size());
}
