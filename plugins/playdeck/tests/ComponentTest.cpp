// The bar components as the host meets them: registration, connection, the pages' property
// page and bar-page calls, and notifications around binding and release.
#include <gtest/gtest.h>

#include <cstddef>

#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/win32/Registry.h"
#include "plugins/playdeck/Registration.h"
#include "plugins/playdeck/TransportPanel.h"
#include "plugins/playdeck/LocBarPanel.h"
#include "plugins/playdeck/tests/BarFixture.h"

// Creates the bar documents and pages through their COM creators and checks the results, reference
// counts and registry entries they leave. The registration and document tests create objects by
// hand and have to disconnect and release them again. Most page tests start from the fixture's
// Open, which leaves a connected document with a bound, activated and docked page, and TearDown
// closes what is still open. FakeHost keeps a log and a reference count, and these show whether a
// call reached the host. The application object is global, so it is constructed before a test
// makes a window.
CWinApp theApp("PlayDeckTest");

namespace {
using namespace zep::playdeck;
using zep::playdeck::test::BarFixture;
using zep::playdeck::test::FakeHost;

// A key that cannot be opened for reading counts as absent, whatever the error was.
bool KeyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Ordered by bar type, since the registration test reads the key of type n at index n - 1: type 1
// is at index 0, type 3 at index 2.
const char* const kBarKeys[] = {
    "Software\\VELTRA\\MERLUNE\\Transport\\{21352D22-AB30-11D4-A569-00B0D02DD1E5}",
    "Software\\VELTRA\\MERLUNE\\Transport\\{9F929E01-1DE5-11D5-A569-00B0D02DD1E5}",
    "Software\\VELTRA\\MERLUNE\\Transport\\{9F929E0B-1DE5-11D5-A569-00B0D02DD1E5}",
};

// The checks depend on the order in which UnregisterBars works: the transport bar is removed
// first, then the deleted page class stops the run, so the keys of types 2 and 3 are still there.
TEST(BarRegistration, WritesThreeBarsAndUnregisteringStopsAtTheFirstMissingKey) {
  ASSERT_EQ(RegisterBars(), S_OK);
  for (DWORD type = 1; type <= 3; ++type) {
    // Zero is none of the types 1 to 3, so a read that stored nothing would fail the comparison.
    DWORD value = 0;
    ASSERT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, kBarKeys[type - 1], "Bar Type", &value));
    EXPECT_EQ(value, type);
  }
  CString model;
  ASSERT_TRUE(ReadRegTextValue(HKEY_CLASSES_ROOT, "CLSID\\{9F929E0A-1DE5-11D5-A569-00B0D02DD1E5}\\InprocServer32",
                               "ThreadingModel", model));
  EXPECT_STREQ(model, "Apartment");
  // The recording bar's page class is gone: the transport bar goes, the rest stays.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{9F929E08-1DE5-11D5-A569-00B0D02DD1E5}");
  EXPECT_EQ(UnregisterBars(), static_cast<HRESULT>(0x80040201));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kBarKeys[0]));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{9F929E01-1DE5-11D5-A569-00B0D02DD1E5}"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kBarKeys[1]));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kBarKeys[2]));
  // The registry outlives the process and the stopped unregistration left entries behind, so the
  // tree is cleared by hand.
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
}

TEST(BarDocument, ConnectsOnceAndDisconnectsAsOftenAsAsked) {
  FakeHost host;
  ITransportBar* bar = nullptr;
  ASSERT_EQ(CreateTransportDoc(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&bar)), S_OK);
  auto* doc = static_cast<CBarDoc*>(bar);
  EXPECT_EQ(bar->Connect(static_cast<ITransportHost*>(&host)), S_OK);
  EXPECT_EQ(doc->Host(), &host);
  EXPECT_NE(doc->Host2(), nullptr);
  // One reference for each of the two host interfaces the transport document holds.
  EXPECT_EQ(host.refs, 2u);
  EXPECT_EQ(bar->Disconnect(), S_OK);
  EXPECT_EQ(bar->Disconnect(), S_OK);
  // The second Disconnect gave nothing back: one more Release would have taken the count past 0.
  EXPECT_EQ(host.refs, 0u);
  EXPECT_FALSE(doc->IsConnected());
  // A host object that is no transport host fails the connection and leaves the bar unconnected.
  EXPECT_EQ(bar->Connect(static_cast<ITransportBar*>(bar)), E_FAIL);
  EXPECT_EQ(bar->Connect(nullptr), E_FAIL);
  EXPECT_FALSE(doc->IsConnected());
  // Only the transport bar asks for the second host interface.
  ITransportBar* location = nullptr;
  CreateLocBarDoc(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&location));
  location->Connect(static_cast<ITransportHost*>(&host));
  // This same host answered the transport bar above, so the null comes from the kind of bar and
  // not from the host.
  EXPECT_EQ(static_cast<CBarDoc*>(location)->Host2(), nullptr);
  location->Disconnect();
  location->Release();
  FakeHost plain;
  plain.answersHost2 = FALSE;
  bar->Connect(static_cast<ITransportHost*>(&plain));
  EXPECT_EQ(doc->Host2(), nullptr);
  // The document lets go of `plain` while that local host still exists.
  bar->Disconnect();
  bar->Release();
}

TEST(BarDocument, NamesItsPageAndAnswersOnlyItsInterfaces) {
  struct Row {
    HRESULT (*create)(IUnknown*, REFIID, void**);
    CLSID page;
  } rows[] = {{CreateTransportDoc, kTransportPage}, {CreateRecBarDoc, kRecBarPage}, {CreateLocBarDoc, kLocBarPage}};
  for (const Row& r : rows) {
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(r.create(nullptr, IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_EQ(list.pElems[0], r.page);
    // GetPages allocates the array with the COM task allocator and hands it to the caller, who
    // frees it.
    CoTaskMemFree(list.pElems);
    IUnknown* other = nullptr;
    EXPECT_EQ(pages->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    pages->Release();
  }
  IUnknown* outer = nullptr;
  // The outer pointer only has to be non-null. It points at a local variable and not at an object,
  // so the creator must refuse before calling through it.
  EXPECT_EQ(CreateTransportDoc(reinterpret_cast<IUnknown*>(&outer), IID_IUnknown, reinterpret_cast<void**>(&outer)),
            CLASS_E_NOAGGREGATION);
}

using BarPages = BarFixture;

TEST_F(BarPages, PropertyPageCallsOutOfOrderAreRefused) {
  Open(LOCATION_BAR);
  // Lives on the stack, so Release only counts and deletes nothing. It refuses every interface,
  // which lets it serve below as an object that is no bar.
  struct Site final : IPropertyPageSite {
    ULONG refs = 0;
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
    STDMETHODIMP GetLocaleID(LCID*) override { return S_OK; }
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
  } site;
  EXPECT_EQ(pageUnknown->SetPageSite(nullptr), E_UNEXPECTED);
  EXPECT_EQ(pageUnknown->SetPageSite(&site), S_OK);
  EXPECT_EQ(pageUnknown->SetPageSite(&site), E_UNEXPECTED);
  // The refused second call left no extra reference behind.
  EXPECT_EQ(site.refs, 1u);
  // The site has to be taken back here: TearDown releases the page after this function has
  // returned, when the local site no longer exists.
  EXPECT_EQ(pageUnknown->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(site.refs, 0u);
  const HWND window = page->m_hWnd;
  const RECT none{0, 0, 0, 0};
  EXPECT_EQ(pageUnknown->Activate(frame->m_hWnd, &none, FALSE), E_UNEXPECTED);
  EXPECT_EQ(page->m_hWnd, window);
  EXPECT_EQ(pageUnknown->Show(SW_SHOWNA), E_INVALIDARG);
  EXPECT_EQ(pageUnknown->Show(SW_HIDE), S_OK);
  // The array pointer is null, so the count of two must be refused before the array is read.
  EXPECT_EQ(pageUnknown->SetObjects(2, nullptr), E_UNEXPECTED);
  IUnknown* notABar = &site;
  EXPECT_EQ(pageUnknown->SetObjects(1, &notABar), E_NOINTERFACE);
  EXPECT_EQ(page->Doc(), doc);  // still bound
  EXPECT_EQ(pageUnknown->SetObjects(0, nullptr), S_OK);
  // Passing zero objects succeeds but does not unbind; the page keeps its document.
  EXPECT_EQ(page->Doc(), doc);
  EXPECT_EQ(pageUnknown->IsPageDirty(), S_FALSE);
  EXPECT_EQ(pageUnknown->Help(nullptr), E_UNEXPECTED);
  PROPPAGEINFO info{};
  EXPECT_EQ(pageUnknown->GetPageInfo(&info), S_OK);
  EXPECT_EQ(info.size.cx, 717);
}

TEST_F(BarPages, SizesByLayoutAndKind) {
  struct Row {
    DWORD kind;
    SIZE docked, floating;
  } rows[] = {{TRANSPORT_BAR, {389, 27}, {494, 34}}, {RECORDING_BAR, {455, 27}, {494, 34}}, {LOCATION_BAR, {717, 27}, {758, 34}}};
  for (const Row& r : rows) {
    Open(r.kind);
    // Bit 8 alone decides: 8 and 24 give the docked size, 0 and 16 the floating one.
    for (DWORD mode : {0u, 8u, 16u, 8u | 16u}) {
      SIZE s{-1, -1};
      EXPECT_EQ(page->CalcSize(mode, &s), S_OK);
      const SIZE want = (mode & 8) ? r.docked : r.floating;
      EXPECT_EQ(s.cx, want.cx) << r.kind << " mode " << mode;
      EXPECT_EQ(s.cy, want.cy) << r.kind << " mode " << mode;
    }
    EXPECT_FALSE(page->IsLarge());
    page->OnFloated();
    EXPECT_TRUE(page->IsLarge());
    CRect window;
    page->GetWindowRect(&window);
    // The floated window is 4 narrower than the size CalcSize reports: 758 becomes 754, and 494
    // becomes 490.
    EXPECT_EQ(window.Width(), r.kind == LOCATION_BAR ? 754 : 490);
    // Open overwrites the fixture's pointers without releasing them, so each round closes its bar
    // first.
    Close();
  }
}

TEST_F(BarPages, DockingClearsTheEntryOwnerOfTheFieldBars) {
  for (DWORD kind : {TRANSPORT_BAR, RECORDING_BAR, LOCATION_BAR}) {
    Open(kind);
    page->SetActiveFrame(frame->m_hWnd);
    EXPECT_EQ(page->EntryOwner(), kind == TRANSPORT_BAR ? nullptr : frame->m_hWnd) << kind;
    page->OnDocked(0);
    EXPECT_EQ(page->EntryOwner(), nullptr) << kind;
    Close();
  }
}

TEST_F(BarPages, NotificationsBeforeBindingAndAfterThePageWentAreIgnored) {
  host.options.syncMode = 1;
  ITransportBar* lone = nullptr;
  CreateTransportDoc(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&lone));
  lone->Connect(static_cast<ITransportHost*>(&host));
  const TransportBarNotify n{kNotifySyncMode, 1};
  EXPECT_EQ(lone->Notify(&n), S_OK);
  // With no page to update, the document asks the host for nothing, though the mode is set to 1.
  EXPECT_TRUE(host.log.empty());
  lone->Disconnect();
  lone->Release();

  Open(TRANSPORT_BAR);
  auto* panel = static_cast<CTransportPanel*>(page->Panel());
  Notify(kNotifySyncMode, 1);
  EXPECT_EQ(panel->SyncShown(), 1);
  // An unknown kind changes nothing.
  Notify(999, 7);
  Notify(-1, 7);
  EXPECT_EQ(panel->SyncShown(), 1);
  // The page's last release takes it off the document.
  pageUnknown->Deactivate();
  pageUnknown->Release();
  // Both page pointers are cleared so that Close in TearDown does not release the page a second
  // time; it still closes the bar.
  pageUnknown = nullptr;
  page = nullptr;
  EXPECT_EQ(doc->Page(), nullptr);
  host.log.clear();
  Notify(kNotifySyncMode, 2);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(BarPages, WithoutAHostThePanelsShowZerosAndCallNothing) {
  ITransportBar* unconnected = nullptr;
  CreateLocBarDoc(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&unconnected));
  // A bar is no transport host, so this leaves the document without one, and the page is then
  // bound to it in that state.
  EXPECT_EQ(unconnected->Connect(static_cast<ITransportBar*>(unconnected)), E_FAIL);
  IPropertyPage* p = nullptr;
  CreateLocBarPage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&p));
  IUnknown* object = unconnected;
  ASSERT_EQ(p->SetObjects(1, &object), S_OK);
  // Open is not called in this test, so the frame is made here; the fixture's destructor destroys
  // it.
  if (!frame) {
    frame = new CFrameWnd;
    frame->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 200));
  }
  const RECT none{0, 0, 0, 0};
  ASSERT_EQ(p->Activate(frame->m_hWnd, &none, FALSE), S_OK);
  auto* panel = static_cast<CLocBarPanel*>(static_cast<CBarPage*>(p)->Panel());
  EXPECT_EQ(panel->m_tempo.GetValue(), 400);  // the range's floor: no tempo came
  EXPECT_EQ(panel->m_position.GetValue(), 0);
  // Nothing is checked after these clicks: the test passes if the panel gets through all 13 ids,
  // the entry and the tempo notification with no host to call.
  for (UINT id = 2050; id <= 2062; ++id) {
    BarButtonNotify n{{nullptr, id, NM_CLICK}, 0, 0, 0};
    panel->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&n));
  }
  panel->BeginEntry(0);
  const TransportBarNotify tempo{kNotifyTempo, 0};
  unconnected->Notify(&tempo);
  p->Deactivate();
  p->Release();
  unconnected->Release();
}

}  // namespace
