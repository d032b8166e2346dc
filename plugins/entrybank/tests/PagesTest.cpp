// The data-entry pages of the built module, created by the classes the manager names and hosted
// in a page host: the property page protocol, what each choice stores as the current device's
// event, and pictures of the pages in English and Japanese.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ui/EntryPageHost.h"
#include "interfaces/Database.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/TreeCtrl.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/pages/BitmapPicture.h"

namespace {

CWinApp theApp("ZepEntryBankPageTest");

using Bytes = std::vector<BYTE>;

std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

std::u16string Fixture(const char* name) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  return zep::ToUtf16(std::string(src ? src : ".") + "/plugins/entrybank/tests/testdata/" + name);
}

WCHAR* TaskWide(const std::u16string& text) {
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

class Host final : public zep::com::Implements<IUnknown> {};

// A manager of the registered module with one selected device (the fixture's device ini), and
// a page made from the class the manager names, in a host on a frame.
class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    CoInitialize(nullptr);
    module = dlopen((BinDir() + "/EntryBank.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DatabaseManager, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseManager,
                               reinterpret_cast<void**>(&manager)), S_OK);
    host->AddRef();
    ASSERT_EQ(manager->Connect(host), S_OK);
    IDeviceDatabaseSelect* select = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
    DeviceDatabaseDescriptor d{};
    d.device = GUID{7, 0, 0, {}};
    d.deviceIni = TaskWide(Fixture("mode0/tg.ini"));
    d.gmLevel = 2;
    EXPECT_EQ(select->SelectDatabase(&d), S_OK);
    select->Release();
    ASSERT_EQ(manager->QueryInterface(IID_IDatabasePageLink, reinterpret_cast<void**>(&link)), S_OK);
  }
  void TearDown() override {
    if (hostWnd.GetSafeHwnd()) hostWnd.ReleasePage();
    if (frame) frame->DestroyWindow();
    if (page) page->Release();
    if (link) link->Release();
    if (manager) {
      manager->Disconnect();
      manager->Release();
    }
    host->Release();
    CoUninitialize();
  }
  // The page the manager names for the request flags, created by its class.
  void OpenByRequest(DWORD flags, const CLSID& expected) {
    DatabaseRequest r{};
    r.flags = flags;
    GUID clsid{};
    IUnknown* named = nullptr;
    ASSERT_EQ(manager->GetPageClass(&r, &clsid, &named), S_OK);
    named->Release();
    ASSERT_EQ(clsid, expected);
    Open(clsid);
  }
  // The page the manager names for a system exclusive message (which it stores), opened.
  void OpenByMessage(Bytes& message, const CLSID& expected) {
    DatabaseRequest r{};
    r.flags = DBREQ_SYSEXDATA;
    r.event.kind = MPEVENT_SYSEX;
    r.event.length = static_cast<DWORD>(message.size());
    r.event.data = message.data();
    GUID clsid{};
    IUnknown* named = nullptr;
    ASSERT_EQ(manager->GetPageClass(&r, &clsid, &named), S_OK);
    named->Release();
    ASSERT_EQ(clsid, expected);
    Open(clsid);
  }
  void Open(const CLSID& clsid) {
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)),
              S_OK);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Entry page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 560, 300)));
    ASSERT_TRUE(hostWnd.Create(frame, CRect(0, 0, 540, 280), AFX_IDW_PANE_FIRST));
    IUnknown* object = link;
    ASSERT_EQ(hostWnd.SetPage(page, 1, &object), S_OK);
    HWND pageWnd = ::GetWindow(hostWnd.m_hWnd, GW_CHILD);
    ASSERT_NE(pageWnd, nullptr);
    view = ::GetDlgItem(pageWnd, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    AfxProcessEvents(50);
  }
  void Close() {
    hostWnd.ReleasePage();
    page->Release();
    page = nullptr;
    frame->DestroyWindow();
    frame = nullptr;
  }
  tagMPEVENT Stored() {
    tagMPEVENT e{};
    EXPECT_EQ(link->GetStoredEvent(&e), S_OK);
    Bytes data(e.data, e.data ? e.data + e.length : e.data);
    if ((e.kind & 0x3F0000) && e.data) {
      storedData = data;
      CoTaskMemFree(e.data);
      e.data = storedData.data();
    }
    return e;
  }
  void Command(UINT id, UINT code) {
    ::SendMessage(view, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(view, id)));
  }
  void Picture(const std::string& name) {
    const CWindowImage image = AfxGrabWindow(frame->m_hWnd);
    ASSERT_FALSE(image.IsNull());
    // On a real X server the run names its own folder.
    const char* shots = std::getenv("ZEP_SHOT_DIR");
    const std::string folder = shots ? shots : BinDir() + "/../screenshots/entrybank";
    std::system(("mkdir -p '" + folder + "'").c_str());
    EXPECT_TRUE(image.SavePng(folder + "/" + name + ".png"));
  }

  void* module = nullptr;
  Host* host = new Host;
  IDatabaseManager* manager = nullptr;
  IDatabasePageLink* link = nullptr;
  IPropertyPage* page = nullptr;
  CFrameWnd* frame = nullptr;
  CPropertyPageHost hostWnd;
  HWND view = nullptr;
  Bytes storedData;
};

TEST_F(Pages, FollowThePropertyPageProtocol) {
  ASSERT_EQ(CoCreateInstance(CLSID_ControllerPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&page)), S_OK);
  IUnknown* two[2] = {link, link};
  EXPECT_EQ(page->SetObjects(2, two), E_UNEXPECTED);
  EXPECT_EQ(page->SetObjects(1, reinterpret_cast<IUnknown**>(&host)), E_NOINTERFACE);
  EXPECT_EQ(page->Show(SW_SHOWMAXIMIZED), E_INVALIDARG);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->Help(nullptr), E_UNEXPECTED);
  EXPECT_EQ(page->SetPageSite(nullptr), E_UNEXPECTED);  // none held
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(info.cb, 28u);
  EXPECT_EQ(info.size.cx, 100);
  EXPECT_EQ(zep::FromUtf16(info.pszTitle), "");
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  page->Release();
  page = nullptr;

  Open(CLSID_BitmapPage);
  RECT r{0, 0, 300, 200};
  EXPECT_EQ(page->Activate(hostWnd.m_hWnd, &r, FALSE), E_UNEXPECTED);  // already active
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(zep::FromUtf16(info.pszTitle), "DISPLAY BITMAP");
  EXPECT_EQ(info.size.cx, 525);
  EXPECT_EQ(info.size.cy, 250);
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_EQ(page->Activate(hostWnd.m_hWnd, &r, FALSE), S_OK);  // again after Deactivate
}

// The controller page lists the device ini's controllers and stores the choice and its data
// bytes, typed values held within 0..127.
TEST_F(Pages, TheControllerPageStoresTheChosenControllerAndItsValue) {
  OpenByRequest(DBREQ_CONTROLLER, CLSID_ControllerPage);
  HWND msb = ::GetDlgItem(view, 2004), lsb = ::GetDlgItem(view, 2005);
  auto* list = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(view, 2028)));
  ASSERT_TRUE(list && msb && lsb);
  std::vector<std::string> names;
  const int count = list->GetCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    list->GetLBText(i, text);
    names.emplace_back(static_cast<LPCTSTR>(text));
  }
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names[0], "Modulation Wheel");
  EXPECT_EQ(names[1], "Main Volume");
  EXPECT_EQ(list->GetCurSel(), -1);  // nothing chosen yet, nothing typed
  EXPECT_EQ(::GetWindowTextLength(msb), 0);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);
  Picture("controller_page_en");

  // Typed before any controller is chosen: dropped.
  ::SetWindowText(msb, "50");
  EXPECT_EQ(Stored().kind, 0u);  // the new entry's empty record, untouched

  list->SetCurSel(1);
  Command(2028, CBN_SELCHANGE);
  tagMPEVENT e = Stored();
  EXPECT_EQ(e.kind, MPEVENT_CONTROL);
  EXPECT_EQ(e.bytes[0], 7);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  EXPECT_FALSE(::IsWindowEnabled(lsb));
  const struct {
    HWND edit;
    const char* typed;
    int byte;
    int stored;
  } values[] = {{msb, "100", 1, 100}, {msb, "300", 1, 127}, {msb, "-5", 1, 0}};
  for (const auto& v : values) {
    ::SetWindowText(v.edit, v.typed);
    EXPECT_EQ(Stored().bytes[v.byte], v.stored) << v.typed;
  }

  // An RPN: parameter MSB and LSB, the data bytes after them; the LSB edit is enabled.
  int rpn = -1;
  for (int i = 0; i < count && rpn < 0; ++i)
    if ((list->GetItemData(i) >> 16) == 1) rpn = i;
  ASSERT_GE(rpn, 0);
  list->SetCurSel(rpn);
  Command(2028, CBN_SELCHANGE);
  EXPECT_TRUE(::IsWindowEnabled(lsb));
  ::SetWindowText(msb, "12");
  ::SetWindowText(lsb, "200");
  e = Stored();
  EXPECT_EQ(e.kind, MPEVENT_RPN);
  EXPECT_EQ(e.bytes[2], 12);
  EXPECT_EQ(e.bytes[3], 127);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);  // the site learns of changes by status alone
}

// The display bitmap page: the picture of the stored message, dots toggled by clicks and drags,
// all set, cleared and reversed; showing the page stores nothing.
TEST_F(Pages, TheBitmapPageEditsThePictureOfTheStoredMessage) {
  Bytes message = {0x43, 0x10, 0x4C, 0x06, 0x00, 0x00};
  for (int i = 0; i < 48; ++i) message.push_back(i == 0 ? 0x40 : 0);  // the top left dot
  message.push_back(0xF7);
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(message.size());
  e.data = message.data();
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  Open(CLSID_BitmapPage);
  ::InvalidateRect(view, nullptr, TRUE);
  ::UpdateWindow(view);
  AfxProcessEvents(50);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);  // painted, not changed
  EXPECT_EQ(Stored().data[6], 0x40);
  Picture("bitmap_page_en");

  using P = entrybank::CBitmapPicture;
  auto at = [](int column, int row) {
    return MAKELPARAM(P::kLeft + column * P::kCellWidth + 5, P::kTop + row * P::kCellHeight + 5);
  };
  // A click toggles the cell at button up, once.
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 0));
  ::SendMessage(view, WM_LBUTTONUP, 0, at(1, 0));
  EXPECT_EQ(Stored().data[6], 0x60);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  // A drag over three cells toggles each once.
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, at(0, 2));
  for (int c = 0; c < 3; ++c) ::SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, at(c, 2));
  ::SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, at(2, 2));
  ::SendMessage(view, WM_LBUTTONUP, 0, at(2, 2));
  EXPECT_EQ(Stored().data[6 + 2], 0x70);
  // The grid's right and bottom edges are outside it.
  const Bytes before(storedData);
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P::kRight, 30));
  ::SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(P::kRight, 30));
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, P::kBottom));
  ::SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(20, P::kBottom));
  Stored();
  EXPECT_EQ(storedData, before);
  // All Reverse twice gives the picture back; All Set and All Clear.
  Command(2003, BN_CLICKED);
  Stored();
  EXPECT_EQ(storedData[6], 0x1F);
  EXPECT_EQ(storedData[6 + 40], 0x60);
  Command(2003, BN_CLICKED);
  Stored();
  EXPECT_EQ(storedData, before);
  Command(2001, BN_CLICKED);
  Stored();
  EXPECT_EQ(storedData[6 + 31], 0x7F);
  EXPECT_EQ(storedData[6 + 32], 0x60);
  Command(2002, BN_CLICKED);
  Stored();
  EXPECT_EQ(Bytes(storedData.begin() + 6, storedData.end() - 1), Bytes(48, 0));
  // A typed text is drawn into the picture.
  ::SetWindowText(::GetDlgItem(view, 2004), "H");
  Stored();
  EXPECT_NE(Bytes(storedData.begin() + 6, storedData.end() - 1), Bytes(48, 0));
  Picture("bitmap_page_text_en");
}

// Another kind of stored event leaves the page inert: the grid is drawn, nothing is stored.
TEST_F(Pages, TheBitmapPageWithoutAMessageStoresNothing) {
  tagMPEVENT e{};
  e.kind = MPEVENT_CONTROL;
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  Open(CLSID_BitmapPage);
  Command(2001, BN_CLICKED);
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
  ::SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
  EXPECT_EQ(Stored().kind, MPEVENT_CONTROL);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);
}

// The voice page: the device's Patch.ini and the built-in GM tables as roots; a bank alone
// stores nothing, a voice stores its whole address; a voice change notice selects it again.
TEST_F(Pages, TheVoicePageStoresThePickedVoice) {
  OpenByRequest(DBREQ_VOICE, CLSID_VoicePage);
  auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  ASSERT_NE(tree, nullptr);
  std::vector<std::string> roots;
  for (HTREEITEM h = tree->GetRootItem(); h; h = tree->GetNextSiblingItem(h))
    roots.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(h)));
  EXPECT_EQ(roots, (std::vector<std::string>{"Native", "GM"}));  // no voice table: no "ZV"
  EXPECT_EQ(Stored().kind, MPEVENT_VOICE);  // the empty record became an empty program change
  Picture("voice_page_en");
  auto child = [&](HTREEITEM parent, const char* text) {
    for (HTREEITEM h = tree->GetChildItem(parent); h; h = tree->GetNextSiblingItem(h))
      if (tree->GetItemText(h) == text) return h;
    return HTREEITEM{};
  };
  const HTREEITEM native = tree->GetRootItem();
  const HTREEITEM bank = child(native, "Bank 65");
  ASSERT_NE(bank, nullptr);
  tree->SelectItem(bank);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);  // a bank alone is no voice
  const HTREEITEM stage = child(child(bank, "Group 65-0"), "Stage Piano");
  ASSERT_NE(stage, nullptr);
  tree->SelectItem(stage);
  tagMPEVENT e = Stored();
  EXPECT_EQ(e.kind, MPEVENT_VOICE);
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{65, 0, 3}));
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  const HTREEITEM gm = tree->GetNextSiblingItem(native);
  const HTREEITEM piano = tree->GetChildItem(tree->GetChildItem(tree->GetChildItem(gm)));
  ASSERT_NE(piano, nullptr);
  tree->SelectItem(piano);
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{121, 0, 0}));
  // A voice node itself, not one of its bank variations, stands for its first variation; the
  // bank above it stays no voice.
  const HTREEITEM gmBank = tree->GetChildItem(gm);
  const HTREEITEM bright = tree->GetNextSiblingItem(tree->GetChildItem(gmBank));
  ASSERT_NE(bright, nullptr);
  const HTREEITEM variation = tree->GetChildItem(bright);
  ASSERT_NE(variation, nullptr);
  tree->SelectItem(stage);
  hostWnd.m_dwLastStatus = 0;
  tree->SelectItem(gmBank);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{65, 0, 3}));
  tree->SelectItem(bright);
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{121, 0, 1}));
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  tree->SelectItem(variation);
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{121, 0, 1}));

  // The manager told of another voice: the page selects it.
  DatabaseRequest r{};
  r.flags = DBREQ_VOICE;
  r.event.kind = MPEVENT_VOICE;
  r.event.bytes[0] = 65, r.event.bytes[2] = 3;
  ASSERT_EQ(manager->NotifyChange(&r), S_OK);
  AfxProcessEvents(100);
  EXPECT_EQ(tree->GetSelectedItem(), stage);

  // Opened again, as the Voice cell's dialog opens it after telling the manager of the track's
  // voice, the page shows the stored voice chosen, its branch open down to it; the other
  // roots stay closed.
  Close();
  Open(CLSID_VoicePage);
  tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  const HTREEITEM chosen = tree->GetSelectedItem();
  EXPECT_EQ(tree->GetItemText(chosen), "Stage Piano");
  EXPECT_EQ(tree->GetItemState(chosen, TVIS_SELECTED), TVIS_SELECTED);
  std::vector<std::string> open;
  for (HTREEITEM up = tree->GetParentItem(chosen); up; up = tree->GetParentItem(up))
    if (tree->GetItemState(up, TVIS_EXPANDED)) open.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(up)));
  EXPECT_EQ(open, (std::vector<std::string>{"Group 65-0", "Bank 65", "Native"}));
  EXPECT_EQ(tree->GetItemState(tree->GetNextSiblingItem(tree->GetRootItem()), TVIS_EXPANDED), 0u);
  Picture("voice_page_reopened_en");
  // The user closes a branch above the chosen voice; the manager is told of that same voice
  // again (another Voice cell playing it): the page shows it again, its branch open.
  for (const HTREEITEM closed : {tree->GetParentItem(chosen), tree->GetRootItem()}) {
    tree->Expand(closed, TVE_COLLAPSE);
    ASSERT_EQ(tree->GetItemState(closed, TVIS_EXPANDED), 0u);
    ASSERT_EQ(manager->NotifyChange(&r), S_OK);
    AfxProcessEvents(50);
    EXPECT_EQ(tree->GetSelectedItem(), chosen) << tree->GetItemText(closed);
    open.clear();
    for (HTREEITEM up = tree->GetParentItem(chosen); up; up = tree->GetParentItem(up))
      if (tree->GetItemState(up, TVIS_EXPANDED)) open.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(up)));
    EXPECT_EQ(open, (std::vector<std::string>{"Group 65-0", "Bank 65", "Native"})) << tree->GetItemText(closed);
  }
  tree->Expand(tree->GetNextSiblingItem(tree->GetRootItem()), TVE_EXPAND);
  AfxProcessEvents(50);
  Picture("voice_page_chosen_en");
}

// The user voice file's banks come first, as the root "User".
TEST_F(Pages, TheVoicePageOffersTheUserVoiceFile) {
  const std::string dir = BinDir() + "/../testreg/entrybank_page_voices";
  std::system(("mkdir -p '" + dir + "'").c_str());
  {
    std::FILE* f = std::fopen((dir + "/voices.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[VCE File]\nBankNum=1\n0=User A\n[User A]\nMSB=63\nLSB=2\nVoiceNum=2\nReadStartPos=0\n"
               "VoiceDataSize=12\nNamePos=2\nNameSize=10\nCategoryPos=0\n[Category]\n0=Pads\n",
               f);
    std::fclose(f);
    f = std::fopen((dir + "/user.vce").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char records[24] = {0, 0, 'W', 'a', 'r', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 'C', 'o', 'l', 'd'};
    std::fwrite(records, 1, sizeof records, f);
    std::fclose(f);
  }
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.device = GUID{9, 0, 0, {}};
  d.voiceDefinition = TaskWide(zep::ToUtf16(dir + "/voices.ini"));
  d.userVoiceFile = TaskWide(zep::ToUtf16(dir + "/user.vce"));
  d.gmLevel = 1;
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();
  OpenByRequest(DBREQ_VOICE, CLSID_VoicePage);
  auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  const HTREEITEM user = tree->GetRootItem();
  ASSERT_EQ(tree->GetItemText(user), "User");
  EXPECT_EQ(tree->GetItemText(tree->GetNextSiblingItem(user)), "GM");
  const HTREEITEM pads = tree->GetChildItem(tree->GetChildItem(user));
  ASSERT_EQ(tree->GetItemText(pads), "Pads");
  const HTREEITEM cold = tree->GetNextSiblingItem(tree->GetChildItem(pads));
  ASSERT_EQ(tree->GetItemText(cold), "2:Cold");
  tree->SelectItem(cold);
  const tagMPEVENT e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{63, 2, 1}));
}

// Stores a system exclusive message as the current device's event.
void StoreMessage(IDatabasePageLink* link, Bytes& message) {
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(message.size());
  e.data = message.data();
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
}

// The data selection page lists a master message's values and writes the picked line's value;
// the manager names it for such a message.
TEST_F(Pages, TheDataSelectionPageWritesThePickedValue) {
  Bytes volume = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  OpenByMessage(volume, CLSID_SysexDataPage);
  auto* list = static_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(view, 2035)));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 128);
  CString text;
  list->GetText(100, text);
  EXPECT_EQ(std::string(static_cast<LPCTSTR>(text)), "100");
  EXPECT_EQ(list->GetCurSel(), -1);  // a universal message is not marked
  Picture("sysex_data_page_en");
  list->SetCurSel(90);
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2035, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
  tagMPEVENT e = Stored();
  EXPECT_EQ(e.kind, MPEVENT_SYSEX);
  EXPECT_EQ(storedData, (Bytes{0x7F, 0x7F, 0x04, 0x01, 0x00, 90, 0xF7}));
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
}

// The display letter page: the letters from the start offset, at most up to the 32nd; each
// change rewrites the letters; a start past the display takes none.
TEST_F(Pages, TheLetterPageRewritesTheLetters) {
  const struct {
    BYTE start;
    Bytes letters;
    const char* shown;
    const char* typed;
    Bytes stored;  // after the typing; empty: nothing stored
  } cases[] = {
      {0, {'H', 'e', 'l', 'l', 'o'}, "Hello", "Hi", {0x43, 0x10, 0x4C, 0x06, 0x00, 0x00, 'H', 'i', 0xF7}},
      {20, {'H', 'e', 'l', 'l', 'o'}, "Hello", "", {0x43, 0x10, 0x4C, 0x06, 0x00, 20, 0xF7}},
      {0, {'A', 'b', 0, 'c', 'd'}, "Ab", "Abc", {0x43, 0x10, 0x4C, 0x06, 0x00, 0x00, 'A', 'b', 'c', 0xF7}},
      {20, {'H', 'i'}, "Hi", "ABCDEFGHIJKLMNOP",
       {0x43, 0x10, 0x4C, 0x06, 0x00, 20, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0xF7}},
      {32, {'L', 'a', 't', 'e'}, "", "Late!", {}},
  };
  for (const auto& c : cases) {
    Bytes message = {0x43, 0x10, 0x4C, 0x06, 0x00, c.start};
    message.insert(message.end(), c.letters.begin(), c.letters.end());
    message.push_back(0xF7);
    StoreMessage(link, message);
    Open(CLSID_LetterPage);
    HWND edit = ::GetDlgItem(view, 2004);
    char shown[64] = {};
    ::GetWindowText(edit, shown, sizeof shown);
    EXPECT_EQ(std::string(shown), c.shown);
    if (c.start == 0 && c.letters.size() == 5 && c.letters[2] == 'l') Picture("letter_page_en");
    ::SetWindowText(edit, c.typed);
    Stored();
    EXPECT_EQ(storedData, c.stored.empty() ? message : c.stored) << c.typed;
    Close();
  }
}

// {5B0E3A51-7C21-4F0B-9E55-2A61C3D4E701}, the test module's device database with A/D presets
// under first-level key 1: "Mic" (group 0: "Vocal Mic", "Guitar Amp") and "Line" (group 1).
DEFINE_GUID(CLSID_TestDeviceDatabase, 0x5B0E3A51, 0x7C21, 0x4F0B, 0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01);

// The A/D preset page: the groups of the stored first-level key, then the chosen group's presets;
// choosing a group stores its first preset.
// Device 8 of the test module's device database becomes the current device.
void SelectTestDevice(IDatabaseManager* manager) {
  const std::string device = BinDir() + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{8, 0, 0, {}};
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();
}

TEST_F(Pages, TheADPresetPageStoresTheChosenGroupAndPreset) {
  SelectTestDevice(manager);
  ASSERT_FALSE(HasFatalFailure());
  tagMPEVENT e{};
  e.kind = MPEVENT_CONTROL;  // another kind: replaced by an empty choice
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  OpenByRequest(DBREQ_ADPRESET, CLSID_ADPresetPage);
  CListBox* lists[3];
  for (int i = 0; i < 3; ++i) lists[i] = static_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(view, 2032 + i)));
  // First-level key 0 has no group.
  EXPECT_EQ(Stored().kind, MPEVENT_VOICE);
  EXPECT_EQ(lists[0]->GetCount(), 0);
  EXPECT_FALSE(::IsWindowEnabled(lists[0]->m_hWnd));
  Close();

  e = tagMPEVENT{};
  e.kind = MPEVENT_VOICE;
  e.bytes[0] = 1;
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  Open(CLSID_ADPresetPage);
  for (int i = 0; i < 3; ++i) lists[i] = static_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(view, 2032 + i)));
  ASSERT_EQ(lists[0]->GetCount(), 2);
  EXPECT_EQ(lists[1]->GetCount(), 2);  // Mic's presets, the group chosen first
  EXPECT_EQ(lists[0]->GetCurSel(), 0);
  EXPECT_FALSE(::IsWindowEnabled(lists[2]->m_hWnd));  // never filled
  Picture("adpreset_page_en");
  lists[1]->SetCurSel(1);
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2033, LBN_SELCHANGE), reinterpret_cast<LPARAM>(lists[1]->m_hWnd));
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{1, 0, 1}));
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  lists[0]->SetCurSel(1);
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2032, LBN_SELCHANGE), reinterpret_cast<LPARAM>(lists[0]->m_hWnd));
  e = Stored();
  EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{1, 1, 0}));  // Line's first preset
  ASSERT_EQ(lists[1]->GetCount(), 1);
  CString text;
  lists[1]->GetText(0, text);
  EXPECT_EQ(std::string(static_cast<LPCTSTR>(text)), "Line In");
  DatabaseRequest r{};
  r.flags = DBREQ_ADPRESET;
  EXPECT_EQ(manager->GetCurrentEvent(&r), E_FAIL);  // its device id is another's
  r.device = GUID{8, 0, 0, {}};
  ASSERT_EQ(manager->GetCurrentEvent(&r), S_OK);
  EXPECT_EQ(zep::FromUtf16(r.name), "Line In");
  CoTaskMemFree(r.name);
}

// The controller and A/D preset requests (0x400, 0x2000) open their pages in the framework's
// entry page host, as the program's own dialogs host them: the controller page lists the
// device's controllers in their order and stores the chosen one with its typed value; the A/D page turns
// a stored event of another kind into an empty choice and keeps the first-level key it is given.
TEST_F(Pages, ControllerAndADPresetRequestsOpenInTheFrameworksPageHost) {
  const auto device = [](DWORD id) {
    std::vector<BYTE> tg(16, 0);
    const GUID g{id, 0, 0, {}};
    std::memcpy(tg.data(), &g, sizeof g);
    return tg;
  };
  frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Entry page host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 560, 300)));
  const auto viewOf = [](CEntryPageHost& host) {
    HWND pageWnd = ::GetWindow(host.m_hWnd, GW_CHILD);
    return pageWnd ? ::GetDlgItem(pageWnd, AFX_IDW_PANE_FIRST) : nullptr;
  };
  {
    CEntryPageHost host;
    int changes = 0;
    host.m_onChange = [&] { ++changes; };
    const std::vector<BYTE> tg = device(7);
    ASSERT_TRUE(host.Open(frame, CRect(0, 0, 540, 280), AFX_IDW_PANE_FIRST, manager, tg.data(), DBREQ_CONTROLLER));
    view = viewOf(host);
    ASSERT_NE(view, nullptr);
    auto* list = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(view, 2028)));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 2);
    CString first, second;
    list->GetLBText(0, first);
    list->GetLBText(1, second);
    EXPECT_STREQ(first, "Modulation Wheel");
    EXPECT_STREQ(second, "Main Volume");
    EXPECT_EQ(list->GetCurSel(), -1);
    list->SetCurSel(1);
    Command(2028, CBN_SELCHANGE);
    ::SetWindowText(::GetDlgItem(view, 2004), "300");
    tagMPEVENT e{};
    ASSERT_EQ(host.GetEvent(&e), S_OK);
    EXPECT_EQ(e.kind, MPEVENT_CONTROL);
    EXPECT_EQ(e.bytes[0], 7);
    EXPECT_EQ(e.bytes[1], 127);  // a data byte goes no higher
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, 2005)));  // a control change has no LSB
    EXPECT_GE(changes, 2);
    host.Close();
  }
  {
    SelectTestDevice(manager);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<BYTE> tg = device(8);
    for (const bool keyed : {false, true}) {
      SCOPED_TRACE(keyed ? "first-level key 1" : "an event of another kind");
      tagMPEVENT stored{};
      stored.kind = keyed ? MPEVENT_VOICE : MPEVENT_CONTROL;
      stored.bytes[0] = keyed ? 1 : 9;
      ASSERT_EQ(link->SetStoredEvent(&stored), S_OK);
      CEntryPageHost host;
      ASSERT_TRUE(host.Open(frame, CRect(0, 0, 540, 280), AFX_IDW_PANE_FIRST, manager, tg.data(), DBREQ_ADPRESET));
      view = viewOf(host);
      ASSERT_NE(view, nullptr);
      tagMPEVENT e = Stored();
      EXPECT_EQ(e.kind, MPEVENT_VOICE);
      EXPECT_EQ(e.bytes[0], keyed ? 1 : 0);
      auto* groups = static_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(view, 2032)));
      ASSERT_NE(groups, nullptr);
      EXPECT_EQ(groups->GetCount(), keyed ? 2 : 0);
      if (keyed) {
        groups->SetCurSel(1);
        Command(2032, LBN_SELCHANGE);
        e = Stored();
        EXPECT_EQ(std::vector<BYTE>(e.bytes, e.bytes + 3), (std::vector<BYTE>{1, 1, 0}));  // the key stays
      }
      host.Close();
    }
  }
  view = nullptr;
}

// The template page's tree: the device's SysexTemplate.ini under "Native", its parameter table
// under "ZV", the universal messages of its GM level; a pick and each overtyped digit store the
// message.
TEST_F(Pages, TheTemplatePageStoresThePickedTemplateAndTheOvertypedDigits) {
  const std::string device = BinDir() + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{10, 0, 0, {}};
  d.deviceIni = TaskWide(Fixture("templates/tg.ini"));
  d.gmLevel = 2;
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();
  OpenByRequest(DBREQ_SYSEXTEMPLATE, CLSID_SysexTemplatePage);
  auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  HWND edit = ::GetDlgItem(view, 2004);
  ASSERT_TRUE(tree && edit);
  auto children = [&](HTREEITEM parent) {
    std::vector<std::string> out;
    for (HTREEITEM h = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); h; h = tree->GetNextSiblingItem(h))
      out.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(h)));
    return out;
  };
  auto child = [&](HTREEITEM parent, const char* text) {
    for (HTREEITEM h = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); h; h = tree->GetNextSiblingItem(h))
      if (tree->GetItemText(h) == text) return h;
    return HTREEITEM{};
  };
  EXPECT_EQ(children(nullptr), (std::vector<std::string>{"Native", "ZV", "Universal RealTime Messages",
                                                         "Universal Non-RealTime Messages"}));
  EXPECT_EQ(children(child(nullptr, "Native")), (std::vector<std::string>{"System", "Odd", "Loop"}));
  EXPECT_EQ(children(child(child(nullptr, "ZV"), "System")), (std::vector<std::string>{"Master Level", "Transpose"}));
  EXPECT_EQ(children(child(nullptr, "Universal RealTime Messages")).size(), 8u);
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);

  auto text = [&] {
    char buffer[256] = {};
    ::GetWindowText(edit, buffer, sizeof buffer);
    return std::string(buffer);
  };
  const HTREEITEM system = child(child(nullptr, "Native"), "System");
  tree->SelectItem(system);  // a group: nothing shown, nothing stored
  EXPECT_EQ(text(), "");
  EXPECT_EQ(hostWnd.m_dwLastStatus, 0u);
  tree->SelectItem(child(system, "System On"));
  EXPECT_EQ(text(), "43 10 4C 00 00 7E 00 F7");
  tagMPEVENT e = Stored();
  EXPECT_EQ(e.kind, MPEVENT_SYSEX);
  EXPECT_EQ(storedData, (Bytes{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
  EXPECT_EQ(hostWnd.m_dwLastStatus, 3u);
  tree->Expand(child(nullptr, "Native"), TVE_EXPAND);
  tree->Expand(system, TVE_EXPAND);
  AfxProcessEvents(50);
  Picture("sysex_template_page_en");

  // Overtyping: only the marked digit takes a key, and the caret moves on after it.
  auto key = [&](UINT vk) { ::SendMessage(edit, WM_KEYDOWN, vk, 1); };
  auto type = [&](char c) { ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 1); };
  for (int i = 0; i < 3; ++i) key(VK_RIGHT);
  type('5');  // on the "1": not marked
  EXPECT_EQ(text(), "43 10 4C 00 00 7E 00 F7");
  key(VK_RIGHT);
  type('g');  // no digit
  ::SendMessage(edit, WM_CHAR, 0x3042, 1);  // nor a letter of another script
  EXPECT_EQ(text(), "43 10 4C 00 00 7E 00 F7");
  type('3');
  EXPECT_EQ(text(), "43 13 4C 00 00 7E 00 F7");
  Stored();
  EXPECT_EQ(storedData, (Bytes{0x43, 0x13, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
  type('f');  // the caret stands after the digit now: on a blank
  key(VK_DELETE);
  EXPECT_EQ(text(), "43 13 4C 00 00 7E 00 F7");
  key(VK_LEFT);
  type('f');
  EXPECT_EQ(text(), "43 1F 4C 00 00 7E 00 F7");
  Stored();
  EXPECT_EQ(storedData[1], 0x1F);

  // Blanks are removed before the digits pair; a template without digits stores no bytes.
  const HTREEITEM odd = child(child(nullptr, "Native"), "Odd");
  const struct {
    const char* name;
    Bytes stored;
  } odds[] = {{"Split Digits", {0xF0}}, {"Three Digits", {0x12, 0x03}}, {"No Digits", {}}};
  for (const auto& o : odds) {
    tree->SelectItem(child(odd, o.name));
    e = Stored();
    EXPECT_EQ(e.kind, MPEVENT_SYSEX) << o.name;
    EXPECT_EQ(e.length, o.stored.size()) << o.name;
    if (e.length) {
      EXPECT_EQ(storedData, o.stored) << o.name;
    }
  }

  // Master Volume of the universal messages: the device id and the value editable.
  tree->SelectItem(child(child(nullptr, "Universal RealTime Messages"), "Master Volume"));
  EXPECT_EQ(text(), "7F 7F 04 01 00 7F F7");
  Stored();
  EXPECT_EQ(storedData, (Bytes{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}));
  key(VK_RIGHT);
  key(VK_RIGHT);
  key(VK_RIGHT);
  type('1');  // the device id's first digit is marked
  Stored();
  EXPECT_EQ(storedData[1], 0x1F);
  Close();

  // A device with neither files nor a voice table shows the standard templates alone; without a
  // GM level the tree is empty.
  ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor plain{};
  plain.device = GUID{11, 0, 0, {}};
  plain.gmLevel = 1;
  ASSERT_EQ(select->SelectDatabase(&plain), S_OK);
  Open(CLSID_SysexTemplatePage);
  tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  EXPECT_EQ(children(nullptr),
            (std::vector<std::string>{"Universal RealTime Messages", "Universal Non-RealTime Messages"}));
  Close();
  plain.device = GUID{12, 0, 0, {}};
  plain.gmLevel = 0;
  ASSERT_EQ(select->SelectDatabase(&plain), S_OK);
  select->Release();
  Open(CLSID_SysexTemplatePage);
  tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
  EXPECT_EQ(tree->GetCount(), 0u);
}

// The universal message pages the manager names by a message's kind: their lists show the
// message's fields, and a choice rewrites its byte.
TEST_F(Pages, TheUniversalPagesRewriteTheChosenByte) {
  struct Choice {
    UINT list;
    const char* text;  // the item chosen
    size_t byte;
    BYTE stored;
  };
  const struct {
    const char* picture;
    Bytes data;
    CLSID page;
    std::vector<const char*> parameters;  // list "Parameter"'s texts
    UINT valueList;
    int values;  // items in the value list of the first parameter
    std::vector<Choice> choices;
  } cases[] = {
      {"destination_page",
       {0x7F, 0x7F, 0x09, 0x03, 0x00, 0x01, 0, 0x40, 1, 0x40, 2, 0x40, 3, 0, 4, 0, 5, 0, 0xF7},
       CLSID_UnivRealCDSPage,
       {"Pitch", "Filter", "Amplitude", "Lfo Pitch Depth", "Lfo Filter Depth", "Lfo Amplitude Depth"},
       2031,
       49,  // 40 to 88 only
       {{2031, "12semitones", 7, 76}, {2028, "16", 4, 15}, {2029, "64", 5, 64}}},
      {"global_page",
       {0x7F, 0x7F, 0x04, 0x05, 1, 1, 1, 1, 1, 0x00, 0x04, 0x01, 0x40, 0xF7},
       CLSID_UnivRealGPCPage,
       {"Type", "Time"},
       2029,
       6,
       {{2029, "GM Plate", 10, 8}}},
      {"keybased_page",
       {0x7F, 0x7F, 0x0A, 0x01, 0x00, 36, 0x07, 0x7F, 0x0A, 0x40, 0x5B, 0x28, 0x5D, 0x00, 0xF7},
       CLSID_UnivRealKBICPage,
       {"Vol", "Pan", "RevSnd", "ChoSnd"},
       2031,
       128,
       {{2030, "Pan", 0, 0}, {2031, "C", 9, 64}, {2031, "L63", 9, 1}, {2029, "60", 5, 60}}},
  };
  for (const auto& c : cases) {
    Bytes message = c.data;
    SCOPED_TRACE(c.picture);
    OpenByMessage(message, c.page);
    auto list = [&](UINT id) { return static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(view, id))); };
    CComboBox* parameters = list(c.valueList - 1);
    std::vector<std::string> names;
    for (int i = 0; i < parameters->GetCount(); ++i) {
      CString t;
      parameters->GetLBText(i, t);
      names.emplace_back(static_cast<LPCTSTR>(t));
    }
    EXPECT_EQ(names, std::vector<std::string>(c.parameters.begin(), c.parameters.end())) << c.picture;
    EXPECT_EQ(list(c.valueList)->GetCount(), c.values) << c.picture;
    Picture(std::string(c.picture) + "_en");
    for (const Choice& choice : c.choices) {
      CComboBox* l = list(choice.list);
      const int at = l->FindStringExact(-1, choice.text);
      ASSERT_GE(at, 0) << choice.text;
      l->SetCurSel(at);
      ::SendMessage(view, WM_COMMAND, MAKEWPARAM(choice.list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(l->m_hWnd));
      if (!choice.byte) continue;  // a parameter: its values listed, nothing stored
      Stored();
      ASSERT_EQ(storedData.size(), c.data.size());
      EXPECT_EQ(storedData[choice.byte], choice.stored) << choice.text;
      EXPECT_EQ(storedData.back(), 0xF7);
    }
    EXPECT_EQ(hostWnd.m_dwLastStatus, 3u) << c.picture;
    Close();
  }
}

// The scale/octave tuning page: an offset per note, the channels it applies to.
TEST_F(Pages, TheScalePageWritesOffsetsAndChannels) {
  Bytes message = {0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F};
  message.insert(message.end(), 12, 0x40);
  message.push_back(0xF7);
  OpenByMessage(message, CLSID_UnivNonRealPage);
  auto* notes = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(view, 2028)));
  auto* values = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(view, 2029)));
  ASSERT_EQ(notes->GetCount(), 12);
  ASSERT_EQ(values->GetCount(), 128);
  CString text;
  values->GetLBText(values->GetCurSel(), text);
  EXPECT_EQ(std::string(static_cast<LPCTSTR>(text)), "0cents");
  EXPECT_EQ(::SendMessage(::GetDlgItem(view, 2011 + 15), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  Picture("scale_page_en");
  notes->SetCurSel(11);  // B
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2028, CBN_SELCHANGE), reinterpret_cast<LPARAM>(notes->m_hWnd));
  values->SetCurSel(0);
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2029, CBN_SELCHANGE), reinterpret_cast<LPARAM>(values->m_hWnd));
  Stored();
  EXPECT_EQ(storedData[18], 0);  // -64cents
  HWND sixteen = ::GetDlgItem(view, 2011 + 15);
  ::SendMessage(sixteen, BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessage(view, WM_COMMAND, MAKEWPARAM(2011 + 15, BN_CLICKED), reinterpret_cast<LPARAM>(sixteen));
  Stored();
  EXPECT_EQ(storedData[4], 0x01);  // channel 16 (bit 15) off, 15 still on
  EXPECT_EQ(storedData[6], 0x7F);
}

// The same pages with the Japanese dialogs, for their pictures.
TEST_F(Pages, PicturesInJapanese) {
  const LANGID was = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  OpenByRequest(DBREQ_VOICE, CLSID_VoicePage);
  Picture("voice_page_ja");
  Close();
  OpenByRequest(DBREQ_CONTROLLER, CLSID_ControllerPage);
  Picture("controller_page_ja");
  Close();
  Bytes message = {0x43, 0x10, 0x4C, 0x06, 0x00, 0x00};
  for (int i = 0; i < 48; ++i) message.push_back(static_cast<BYTE>(i % 3 ? 0x2A : 0x55));
  message.push_back(0xF7);
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(message.size());
  e.data = message.data();
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  Open(CLSID_BitmapPage);
  Picture("bitmap_page_ja");
  Close();
  Bytes letters = {0x43, 0x10, 0x4C, 0x06, 0x00, 0x00, 'H', 'e', 'l', 'l', 'o', 0xF7};
  StoreMessage(link, letters);
  Open(CLSID_LetterPage);
  Picture("letter_page_ja");
  Close();
  Bytes volume = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  StoreMessage(link, volume);
  Open(CLSID_SysexDataPage);
  Picture("sysex_data_page_ja");
  Close();
  Open(CLSID_SysexTemplatePage);
  {
    auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(view, 2027)));
    const HTREEITEM group = tree->GetRootItem();
    tree->Expand(group, TVE_EXPAND);
    tree->SelectItem(tree->GetChildItem(group));
    AfxProcessEvents(50);
  }
  Picture("sysex_template_page_ja");
  const struct {
    const char* picture;
    CLSID page;
    Bytes data;
  } universal[] = {
      {"destination_page_ja", CLSID_UnivRealCDSPage,
       {0x7F, 0x7F, 0x09, 0x03, 0x00, 0x01, 0, 0x40, 1, 0x40, 2, 0x40, 3, 0, 4, 0, 5, 0, 0xF7}},
      {"global_page_ja", CLSID_UnivRealGPCPage, {0x7F, 0x7F, 0x04, 0x05, 1, 1, 1, 1, 1, 0x00, 0x04, 0x01, 0x40, 0xF7}},
      {"keybased_page_ja", CLSID_UnivRealKBICPage,
       {0x7F, 0x7F, 0x0A, 0x01, 0x00, 36, 0x07, 0x7F, 0x0A, 0x40, 0x5B, 0x28, 0x5D, 0x00, 0xF7}},
      {"scale_page_ja", CLSID_UnivNonRealPage,
       {0x7E, 0x7F, 0x08, 0x08, 3, 0x7F, 0x7F, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0xF7}},
  };
  for (const auto& u : universal) {
    Close();
    Bytes data = u.data;
    StoreMessage(link, data);
    Open(u.page);
    Picture(u.picture);
  }
  Close();
  const std::string device = BinDir() + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{13, 0, 0, {}};
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();
  e = tagMPEVENT{};
  e.kind = MPEVENT_VOICE;
  e.bytes[0] = 1;
  ASSERT_EQ(link->SetStoredEvent(&e), S_OK);
  Open(CLSID_ADPresetPage);
  Picture("adpreset_page_ja");
  AfxSetUILanguage(was);
}

}  // namespace
