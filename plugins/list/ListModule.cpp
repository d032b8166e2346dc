/*
 * Answers the module's menu commands, its COM class and registration requests, and the calls of
 * scripts and tests. Class lookup and registration take their identifiers and names from
 * ListBuildVariant, so the same source serves whichever variant is built. The inspection exports
 * all start with PageIn, which turns a window handle into a live page from CListPropPage::Pages,
 * and most go on to that page's active view and grid. They switch to this module's state before
 * touching its objects, because the caller may be running in another module's state.
 */
#include "plugins/list/ListModule.h"

#include <cstring>
#include <optional>
#include <string>

#include "framework/doc/PlugModule.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListInspect.h"
#include "plugins/list/ListVw.h"
#include "plugins/list/ValueBox.h"
#include "plugins/list/ListPropPage.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"

BEGIN_MESSAGE_MAP(CListApp, CPlugApp)
  ON_COMMAND(list::kCmdHelp, &CListApp::OnHelp)
  ON_COMMAND(list::kCmdHelpIndex, &CListApp::OnHelpIndex)
  ON_COMMAND(list::kCmdAbout, &CListApp::OnAbout)
END_MESSAGE_MAP()

BOOL CListApp::InitInstance() {
  // The list's frames follow the host's setting changes, not its activation.
  SetFrameHookPassesActivation(FALSE);
  return CPlugApp::InitInstance();
}

void CListApp::OnHelp() { OpenManual("List.html"); }
void CListApp::OnHelpIndex() { OpenManual("List.html", "index"); }

namespace {
// The template leaves the text of control 1001 to the build variant, so one dialog resource does
// for every variant.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(list::kAboutDialog) {}
  BOOL OnInitDialog() override {
    // The base call comes first so that the dialog's own set-up is finished before the text is put
    // in.
    CDialog::OnInitDialog();
    SetDlgItemText(1001, ListBuildVariant().aboutText);
    // TRUE lets Windows give the focus to the dialog's first control; nothing here has set it.
    return TRUE;
  }
};
}  // namespace

void CListApp::OnAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}

// Only the built variant's two identifiers are in the table, each paired with the function that
// makes its object; both functions are at the end of ListPropPage.cpp.
HRESULT ListGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  const ListVariant& v = ListBuildVariant();
  const zep::com::ClassEntry classes[] = {{v.document, CreateListDocument}, {v.page, CreateListPage}};
  return zep::com::GetClassObject(classes, clsid, riid, ppv);
}

// The steps run in order, and the first that fails ends the registration with SELFREG_E_CLASS. The
// keys under HKEY_LOCAL_MACHINE normally need administrator rights to write.
HRESULT RegisterListModule() {
  const ListVariant& v = ListBuildVariant();
  CString doc;
  if (FAILED(ClsidToString(*v.document, doc))) return SELFREG_E_CLASS;
  // The plug-in's key is named after the document's class identifier in text form, not the page's.
  const std::string pluginKey = std::string(zep::com::kPluginsKey) + "\\" + static_cast<LPCSTR>(doc);
  if (FAILED(RegisterComServer(*v.document, v.documentName(), "Both")) ||
      FAILED(RegisterComServer(*v.page, "List Property Page", "Apartment")) ||
      FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, pluginKey.c_str(), "Type", 0x72)) ||
      FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, pluginKey.c_str(), "NativeType", v.nativeType)))
    return SELFREG_E_CLASS;
  // A missing icon does not fail the registration.
  RegisterDefaultIcon(doc, v.iconIndex);
  return S_OK;
}

// The names and the 0x72 type repeat what RegisterListModule writes, so a change to one function
// has to be made in the other.
HRESULT UnregisterListModule() {
  const ListVariant& v = ListBuildVariant();
  const WindowPluginRegistration r = {v.document, v.documentName(), v.page, "List Property Page", 0x72, v.nativeType};
  return UnregisterWindowPlugin(r);
}

// ---------------------------------------------------------------- what scripts and tests read

namespace {
// Finds the page whose window is host or lies at any depth below it. Pages without a window are
// passed over. When host holds several pages, the one constructed first is returned, since Pages
// keeps that order.
CListPropPage* PageIn(HWND host) {
  for (CListPropPage* page : CListPropPage::Pages())
    if (page->GetSafeHwnd() && (page->m_hWnd == host || ::IsChild(host, page->m_hWnd))) return page;
  return nullptr;
}
}  // namespace

ZEP_EXPORT BOOL ZepListWindows(HWND host, ListWindows* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  if (!out || !view) return FALSE;
  // The value box need not exist. Its two handles are then null while the call still returns TRUE,
  // so a caller has to test them separately.
  CValueBox* box = view->m_grid.m_valueBox.get();
  *out = {page->m_hWnd, view->m_hWnd, view->m_grid.m_hWnd, view->m_header.m_hWnd, page->m_blockCombo.GetSafeHwnd(),
          page->m_toolBar.m_channels.GetSafeHwnd(), box ? box->GetSafeHwnd() : nullptr,
          box ? box->m_text.GetSafeHwnd() : nullptr};
  return TRUE;
}

// Without a list the function returns before touching out, so -1 leaves the caller's buffer as it
// was. Otherwise the row count is returned whether or not the row exists, which lets a caller
// learn the number of rows by asking for any row.
ZEP_EXPORT int ZepListRowText(HWND host, int row, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  if (!view) return -1;
  if (out && size > 0) out[0] = 0;
  // Kept from call to call, as a caller asking for row after row keeps its texts: each row's
  // texts are then written over the last row's.
  static CString texts[kListColumns];
  if (out && size > 0 && view->m_grid.RowText(row, texts, nullptr)) {
    CString line;
    for (int i = 0; i < kListColumns; ++i) line += (i ? "\t" : "") + texts[i];
    // strncpy writes no terminator when the text fills the space, so the next line sets one. With
    // size 8, at most seven bytes of text and the zero are stored.
    strncpy(out, line, static_cast<size_t>(size - 1));
    out[size - 1] = 0;
  }
  return view->m_grid.RowCount();
}

namespace {
// A row of a paint pass of the list in host, its texts as the pass wrote them or, with cut, as
// drawn in their cells; the number of rows of the pass, -1 without a list.
int PassRowText(HWND host, int row, char* out, int size, bool cut) {
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  if (!view || !view->m_grid.m_doc) return -1;
  if (out && size > 0) out[0] = 0;
  CListWnd& grid = view->m_grid;
  // The pass reads the document, so access is held until the function returns. If it cannot be
  // opened, the result is -1, the same as without a list.
  CDocAccess read(grid.m_doc);
  if (!read.IsOpen()) return -1;
  // A device context is needed only to fit texts to their cells, so it is made only for cut; the
  // grid's font is selected because the fit depends on it.
  std::optional<CClientDC> dc;
  CFont* oldFont = nullptr;
  if (cut) {
    dc.emplace(&grid);
    oldFont = dc->SelectObject(&grid.m_font);
  }
  int rows = 0;
  // Runs the grid's own paint pass with a callback that collects text, so the texts follow the
  // same rules as on screen.
  grid.PaintPass(grid.DrawingHeight(), [&](int index, int, const RowTexts& texts, bool, bool) {
    // Counted before the row test, so the result covers every row of the pass and not just those
    // up to the wanted one.
    ++rows;
    if (index != row || !out || size <= 0) return;
    CString line;
    for (int i = 0; i < kListColumns; ++i) line += (i ? "\t" : "") + (cut ? grid.CellText(&*dc, texts, i) : texts.text[i]);
    strncpy(out, line, static_cast<size_t>(size - 1));
    out[size - 1] = 0;
  });
  // The old font goes back before dc is destroyed at the end of the function, so the grid's font
  // is not left selected in a released context.
  if (dc) dc->SelectObject(oldFont);
  return rows;
}
}  // namespace

ZEP_EXPORT int ZepListPaintedText(HWND host, int row, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return PassRowText(host, row, out, size, false);
}

ZEP_EXPORT int ZepListDrawnText(HWND host, int row, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return PassRowText(host, row, out, size, true);
}

ZEP_EXPORT BOOL ZepListRowColour(HWND host, int row, COLORREF* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  // RowText fills texts along with the colour; only the colour is wanted here.
  CString texts[kListColumns];
  return view && out && view->m_grid.RowText(row, texts, out);
}

ZEP_EXPORT BOOL ZepListCursor(HWND host, int* row, int* column, int* top) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  if (!view) return FALSE;
  // Each of the three pointers may be null when the caller does not want that value.
  if (row) *row = view->m_grid.m_cursorRow;
  if (column) *column = view->m_grid.m_cursorColumn;
  if (top) *top = view->m_grid.m_topRow;
  return TRUE;
}

// Row and column are passed on without a range check here; FALSE means only that there is no list
// or no out.
ZEP_EXPORT BOOL ZepListCellRect(HWND host, int row, int column, RECT* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  CListVw* view = page ? page->ActiveListView() : nullptr;
  if (!view || !out) return FALSE;
  *out = view->m_grid.CellRect(row, column);
  return TRUE;
}

ZEP_EXPORT HRESULT ZepListKey(HWND host, MSG* msg) {
  CListPropPage* page = nullptr;
  {
    // The state switch ends with this block. The key then goes in through the page's COM interface
    // under the caller's own state, as it does when the host sends it.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    page = PageIn(host);
  }
  if (!page) return E_FAIL;
  IPropertyPage* pp = nullptr;
  if (FAILED(page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)))) return E_FAIL;
  const HRESULT hr = pp->TranslateAccelerator(msg);
  // Gives back the reference QueryInterface added; the page itself is not owned here.
  pp->Release();
  return hr;
}

// Needs the page and its block list but no active view, unlike the row functions.
ZEP_EXPORT int ZepListBlockEntry(HWND host, int index, char* out, int size, int* selected) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CListPropPage* page = PageIn(host);
  if (!page || !page->m_blockCombo.GetSafeHwnd()) return -1;
  if (out && size > 0) {
    out[0] = 0;
    // An index outside the list leaves the text empty, while the selection and the count are still
    // reported.
    if (index >= 0 && index < page->m_blockCombo.GetCount()) {
      CString text;
      page->m_blockCombo.GetLBText(index, text);
      strncpy(out, text, static_cast<size_t>(size - 1));
      out[size - 1] = 0;
    }
  }
  // GetCurSel gives -1 when no entry is selected.
  if (selected) *selected = page->m_blockCombo.GetCurSel();
  return page->m_blockCombo.GetCount();
}
