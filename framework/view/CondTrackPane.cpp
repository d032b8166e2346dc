/*
 * Embeds the conductor-track section's property page in a child window and keeps lists of the rows
 * and settings pages the section offers. CreateSection has to succeed first: it finds the section,
 * places its page and loads the lists. The menu builders then turn list indexes into command ids,
 * and ToggleRow and ShowItemDialog take those same indexes back. Rows on display are kept as
 * copies in m_shown, which has its own order. The remaining methods pass calls on to the section
 * and do nothing while there is none.
 */
#include "framework/view/CondTrackPane.h"

#include <string>

#include "framework/plugins/PluginTabDlg.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

// Splits a section text "label\nmenu text[\n...]"; without a line break both are the text.
void SplitText(const WCHAR* text, CString* label, CString* menu) {
  // For "Tempo\nTempo Track\nmore" the label is "Tempo" and the menu text "Tempo Track", and
  // whatever follows the second break is dropped. A null text counts as empty.
  const std::string all = zep::FromUtf16(text ? text : u"");
  const size_t first = all.find('\n');
  if (first == std::string::npos) {
    *label = all.c_str();
    *menu = all.c_str();
    return;
  }
  const size_t second = all.find('\n', first + 1);
  *label = all.substr(0, first).c_str();
  *menu = all.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1).c_str();
}

}  // namespace

int CItemArray::Find(int id) const {
  // A linear search by id, since an item's position differs between the available and the shown
  // list.
  for (int i = 0; i < GetSize(); ++i)
    if (GetAt(i)->id == id) return i;
  return -1;
}

BEGIN_MESSAGE_MAP(CCondTrackPane, CWnd)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCondTrackPane::CCondTrackPane(UINT rowCommands, UINT pageCommands)
    : m_rowCommands(rowCommands), m_pageCommands(pageCommands) {}

CCondTrackPane::~CCondTrackPane() = default;

BOOL CCondTrackPane::Create(CWnd* parent, int x, int y, int cx, int cy, DWORD style) {
  // The rectangle takes corners, so x 10 with cx 300 gives a right edge of 310.
  return CreateEx(0, nullptr, nullptr, style, CRect(x, y, x + cx, y + cy), parent, 0);
}

BOOL CCondTrackPane::CreateSection() {
  CLSID page{};
  // The order counts: LoadItems uses m_section without a test, so it may run only after the page
  // was created. It also appends without clearing, so a second successful call would list the
  // items twice.
  if (!FindSection(zep::com::kCondTrackSectionKey, kCondTrackSectionName, &page) || !EmbedPage(page)) return FALSE;
  LoadItems();
  return TRUE;
}

BOOL CCondTrackPane::EmbedPage(const CLSID& clsid) {
  IPropertyPage* page = CreateSectionPage(clsid, &m_pageSite);
  if (!page) return FALSE;
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  if (FAILED(page->GetPageInfo(&info))) {
    // Undoes the connection before the last step: the page drops its objects and its site, then
    // the reference held here is released. m_page has not been set yet, so the pane stays as if no
    // page had been found.
    page->SetObjects(0, nullptr);
    page->SetPageSite(nullptr);
    page->Release();
    return FALSE;
  }
  // Set before the window is resized below, because OnSize passes the new size on only when m_page
  // is there.
  m_page = page;
  const CRect r(0, 0, info.size.cx, info.size.cy);
  page->Activate(GetSafeHwnd(), &r, FALSE);
  MoveWindow(0, 0, info.size.cx, info.size.cy, TRUE);
  page->Show(SW_SHOWNA);
  // The page allocated these strings for the caller, who has to free them. CoTaskMemFree accepts
  // null for those the page left out.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  return TRUE;
}

void CCondTrackPane::LoadItems() {
  // The number of rows is not known beforehand, so the index runs until the section reports a
  // failure. The same holds for the settings pages below.
  for (int i = 0;; ++i) {
    SectionText text{nullptr, 0};
    if (FAILED(m_section->GetLaneName(i, &text))) break;
    auto item = std::make_unique<CSectionItem>();
    SplitText(text.text, &item->label, &item->menuText);
    item->id = text.id;
    // The texts were copied into the item, so the section's buffer can go. A failed call leaves
    // the loop without reaching this line.
    CoTaskMemFree(text.text);
    m_available.Add(std::move(item));
  }
  for (int i = 0;; ++i) {
    SectionText text{nullptr, 0};
    if (FAILED(m_section->GetCommandName(i, &text))) break;
    auto item = std::make_unique<CSectionItem>();
    // A settings page has a menu text only, so the string is not split and the label stays empty.
    item->menuText = zep::FromUtf16(text.text ? text.text : u"").c_str();
    item->id = text.id;
    CoTaskMemFree(text.text);
    m_pages.Add(std::move(item));
  }
}

void CCondTrackPane::OnDestroy() {
  CWnd::OnDestroy();
  // The page is let go while the section site still exists, and the site is deleted after it.
  ReleasePage();
  DeleteSite();
}

void CCondTrackPane::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_page) {
    // The page is made two pixels larger on each side, so its outer edge is clipped. A pane of 200
    // by 50 gives a page from (-2, -2) to (202, 52).
    const CRect r(-2, -2, cx + 2, cy + 2);
    m_page->Move(&r);
  }
}

// Reports the background as erased without painting it, since the page covers the client area and
// erasing beneath it would flicker.
BOOL CCondTrackPane::OnEraseBkgnd(CDC*) { return TRUE; }

// The page sees each message first, and the base class gets only what the page did not take.
BOOL CCondTrackPane::PreTranslateMessage(MSG* pMsg) { return PageTakesKey(pMsg) || CWnd::PreTranslateMessage(pMsg); }

// ---- rows and pages

BOOL CCondTrackPane::ToggleRow(int index, int* height) {
  if (!m_section || index < 0 || index >= m_available.GetSize()) return FALSE;
  const CSectionItem* row = m_available.GetAt(index);
  int change = 0;
  const int shown = m_shown.Find(row->id);
  // Hiding removes the row from m_shown whatever HideLane returns, while a failed ShowLane leaves
  // the list unchanged and gives FALSE.
  if (shown >= 0) {
    m_section->HideLane(row->id, &change);
    m_shown.RemoveAt(shown);
  } else {
    if (FAILED(m_section->ShowLane(row->id, &change))) return FALSE;
    // A copy is kept so that hiding the row later does not destroy the entry in m_available. It
    // also records the height change the section reported for showing it.
    auto copy = std::make_unique<CSectionItem>(*row);
    copy->height = change;
    // The newest row goes to the front. After showing A and then B, index 0 in GetItemId and
    // GetItemText is B.
    m_shown.InsertAt(0, std::move(copy));
  }
  if (height) *height = change;
  return TRUE;
}

void CCondTrackPane::ShowItemDialog(int index) {
  if (!m_section || index < 0 || index >= m_pages.GetSize()) return;
  CLSID page{};
  IUnknown* object = nullptr;
  if (FAILED(m_section->GetEditPage(m_pages.GetAt(index)->id, &page, &object))) return;
  RunPageDialog(page, object);
  // GetEditPage hands over a reference, which must last until the modal dialog has closed. The
  // object may be null.
  if (object) object->Release();
}

void CCondTrackPane::RunPageDialog(const CLSID& page, IUnknown* object) {
  CPlugPageHostDlg dialog(this);
  dialog.m_pageClsid = page;
  dialog.m_object = object;
  dialog.DoModal();
}

int CCondTrackPane::BuildRowMenu(CMenu* menu, int position) { return FillRows(menu, position, m_rowCommands); }
int CCondTrackPane::BuildPageMenu(CMenu* menu, int position) { return FillPages(menu, position, m_pageCommands); }
int CCondTrackPane::FillShowMenu(CMenu* menu, int position) { return FillRows(menu, position, kCondTrackShowCommands); }
int CCondTrackPane::FillInsertMenu(CMenu* menu, int position) { return FillPages(menu, position, kCondTrackInsertCommands); }

// When every row already has its entry in the menu, only the check marks are updated and position
// is not used. Otherwise the whole group is removed and built again. Returns the number of
// entries, so the caller knows how much room they take.
int CCondTrackPane::FillRows(CMenu* menu, int position, UINT first) {
  if (!menu) return 0;
  // Limits the entries to the 20 ids that the deletion below covers, so a rebuild can remove
  // everything an earlier one inserted.
  const int count = std::min(m_available.GetSize(), kSectionMenuSize);
  bool all = count > 0;
  for (int i = 0; i < count; ++i) {
    const UINT check = m_shown.Find(m_available.GetAt(i)->id) >= 0 ? MF_CHECKED : MF_UNCHECKED;
    // CheckMenuItem returns -1 for an id that is not in the menu. With first 20000 and three rows,
    // a missing 20001 is enough to cause a rebuild.
    if (menu->CheckMenuItem(first + static_cast<UINT>(i), MF_BYCOMMAND | check) == static_cast<UINT>(-1))
      all = false;
  }
  if (all) return count;
  // Runs over all 20 ids and not just the current count. Deleting an id that is absent only fails
  // without effect.
  for (int i = 0; i < kSectionMenuSize; ++i) menu->DeleteMenu(first + static_cast<UINT>(i), MF_BYCOMMAND);
  for (int i = 0; i < count; ++i) {
    const CSectionItem* row = m_available.GetAt(i);
    const UINT check = m_shown.Find(row->id) >= 0 ? MF_CHECKED : MF_UNCHECKED;
    // Inserting by position keeps the rows in list order, and position applies to the menu as it
    // is after the deletion.
    menu->InsertMenu(static_cast<UINT>(position + i), MF_BYPOSITION | MF_STRING | check,
                     first + static_cast<UINT>(i), row->menuText);
  }
  return count;
}

int CCondTrackPane::FillPages(CMenu* menu, int position, UINT first) {
  if (!menu) return 0;
  // Settings pages have no check marks to update, so their entries are rebuilt on each call.
  for (int i = 0; i < kSectionMenuSize; ++i) menu->DeleteMenu(first + static_cast<UINT>(i), MF_BYCOMMAND);
  const int count = std::min(m_pages.GetSize(), kSectionMenuSize);
  for (int i = 0; i < count; ++i)
    menu->InsertMenu(static_cast<UINT>(position + i), MF_BYPOSITION | MF_STRING, first + static_cast<UINT>(i),
                     m_pages.GetAt(i)->menuText);
  return count;
}

int CCondTrackPane::GetItemId(int index) const {
  // The index counts the shown rows, newest first, and is not the one ToggleRow takes.
  return index >= 0 && index < m_shown.GetSize() ? m_shown.GetAt(index)->id : -1;
}

BOOL CCondTrackPane::GetItemText(int index, CString* label, int* height) const {
  if (index < 0 || index >= m_shown.GetSize()) return FALSE;
  if (label) *label = m_shown.GetAt(index)->label;
  if (height) *height = m_shown.GetAt(index)->height;
  return TRUE;
}

BOOL CCondTrackPane::HasSectionSelection() {
  BOOL selected = FALSE;
  // TRUE needs a section, a successful call and a selection, so a failed query counts as none.
  return m_section && SUCCEEDED(m_section->HasSelection(&selected)) && selected;
}

IUnknown* CCondTrackPane::GetSectionObject() const {
  return m_section && m_entry ? static_cast<IUnknown*>(m_entry->m_client) : nullptr;
}

BOOL CCondTrackPane::CanAcceptCondTrackData(COleDataObject* data) {
  CClipFormat format;
  IStorage* storage = format.GetStorage(data);
  if (!storage) return FALSE;
  // The answer depends only on the data offered, so it can be given without a section, and the
  // transform works without a document.
  CCondTrackTransform transform(nullptr);
  return transform.LoadFromStorage(storage, 1);
}

// ---- forwarders

void CCondTrackPane::SendSectionZoom(int ticksPerPixel) {
  if (m_section) m_section->SetScrollOrigin(ticksPerPixel);
}
void CCondTrackPane::SendSectionScroll(int dx, int dy) {
  if (m_section) m_section->ScrollBy(dx, dy);
}
void CCondTrackPane::SendSectionRange(int x, int y, int phase) {
  if (m_section) m_section->InvalidateRange(x, y, phase);
}
void CCondTrackPane::RefreshSection() {
  if (m_section) m_section->Refresh();
}
void CCondTrackPane::SendViewSettings(const SectionViewSettings* settings) {
  if (m_section && settings) m_section->SetViewSettings(settings);
}
void CCondTrackPane::SendGridSetting(WORD grid) {
  // Fills one value and names it with the flag in the last member. The two methods below do the
  // same for theirs.
  const SectionViewSettings s{grid, 0, 0, kViewGrid};
  SendViewSettings(&s);
}
void CCondTrackPane::SendPlayScrollSetting(BYTE flag) {
  const SectionViewSettings s{0, flag, 0, kViewPlayScroll};
  SendViewSettings(&s);
}
void CCondTrackPane::SendScrollOffSetting(BYTE flag) {
  const SectionViewSettings s{0, 0, flag, kViewScrollOff};
  SendViewSettings(&s);
}
void CCondTrackPane::MoveToMarker(BOOL next) {
  // This call belongs to a second interface, which is tested by its own pointer and not through
  // m_section. Any nonzero argument is passed on as TRUE.
  if (m_section2) m_section2->JumpToMarker(next ? TRUE : FALSE);
}
