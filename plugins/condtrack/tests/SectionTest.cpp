// The section in the program's track window: registration, the first start's lanes, what the
// section interface answers for each lane type, the lanes' order and heights, the names and
// the edit pages, and a connection that has no section site.
#include <gtest/gtest.h>

#include "framework/tests/support/FakeHost.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "plugins/condtrack/tests/SectionFixture.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace condtrack::test {
namespace {

// StringFromGUID2 needs 39 wide characters for the braced form and its terminator, so 64 are
// enough. The result is the key name used both under CLSID and under the section key.
std::string Key(REFCLSID clsid) {
  WCHAR text[64] = {};
  StringFromGUID2(clsid, text, 64);
  return zep::FromUtf16(text);
}

// Judges the key by its default value: a key whose default value cannot be read counts as absent.
bool ClassKeyExists(REFCLSID clsid) {
  std::string name;
  return zep::com::ReadString(HKEY_CLASSES_ROOT, ("CLSID\\" + Key(clsid)).c_str(), nullptr, &name);
}

const CLSID* const kAllClasses[] = {&kDocument,   &kPage,        &kMarkerPage, &kMarkerListPage,
                                    &kTempoPage,  &kTimeSigPage, &kChordPage,  &kRepeatPage};

using RegistrationTest = SectionTest;

// Walks the registry through one full cycle: check what is registered, break one class key, see
// where unregistering stops, then repair and remove everything. The steps build on each other, so
// their order matters.
TEST_F(RegistrationTest, EightClassesAndTheSectionKeyGoInOrderAndStopAtAMissingKey) {
  const struct {
    const CLSID* clsid;
    const char* name;
    const char* threading;
  } expected[] = {
      {&kDocument, "CondTrackSect", "Both"},
      {&kPage, "CondTrackSect Property Page", "Apartment"},
      {&kMarkerPage, "RediruVadoz Section Marker Property Page", "Apartment"},
      {&kMarkerListPage, "RediruVadoz Section MarkerList Property Page", "Apartment"},
      {&kTempoPage, "RediruVadoz Section Tempo Property Page", "Apartment"},
      {&kTimeSigPage, "RediruVadoz Section TimeSignature Property Page", "Apartment"},
      {&kChordPage, "RediruVadoz Section Chord Property Page", "Apartment"},
      {&kRepeatPage, "RediruVadoz Section Repeat Property Page", "Apartment"},
  };
  // Three values are checked for each class: its name as the key's default value, the module path
  // as the default value of InprocServer32, and the threading model beside that path.
  for (const auto& e : expected) {
    const std::string key = "CLSID\\" + Key(*e.clsid);
    std::string name, path, threading;
    EXPECT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &name)) << e.name;
    EXPECT_EQ(name, e.name);
    EXPECT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), nullptr, &path));
    EXPECT_EQ(path, ModulePath());
    EXPECT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), "ThreadingModel", &threading));
    EXPECT_EQ(threading, e.threading);
  }
  const std::string section = std::string(zep::com::kCondTrackSectionKey) + "\\" + Key(kDocument);
  // Starts at 0 so that a failed query cannot pass the comparison with 18 further down.
  DWORD type = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, section.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // The size goes in as well as out: it must hold the buffer's size before the query, or the call
  // reports that more data is available.
  DWORD size = sizeof type;
  EXPECT_EQ(RegQueryValueExA(key, "Type", nullptr, nullptr, reinterpret_cast<BYTE*>(&type), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, 18u);

  // A class key gone (the tempo page's): unregistering stops there, the keys after it stay.
  ASSERT_EQ(zep::com::UnregisterServer(kTempoPage), S_OK);
  EXPECT_EQ(CallModule("DllUnregisterServer"), SELFREG_E_CLASS);
  // With the tempo page's key missing, the eight classes split into four removed before the stop,
  // the missing one, and three never reached.
  for (const CLSID* gone : {&kDocument, &kPage, &kMarkerListPage, &kMarkerPage}) EXPECT_FALSE(ClassKeyExists(*gone));
  for (const CLSID* kept : {&kTimeSigPage, &kChordPage, &kRepeatPage}) EXPECT_TRUE(ClassKeyExists(*kept));
  HKEY gone = nullptr;
  // The section key is gone although the call failed, so unregistering deletes it before it comes
  // to the tempo page.
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, section.c_str(), 0, KEY_READ, &gone), ERROR_SUCCESS);
  // Registered again, a second unregistration removes all of them.
  ASSERT_EQ(CallModule("DllRegisterServer"), S_OK);
  EXPECT_EQ(CallModule("DllUnregisterServer"), S_OK);
  for (const CLSID* clsid : kAllClasses) EXPECT_FALSE(ClassKeyExists(*clsid));
  // COM finds an in-process server through these keys, so the module is left registered for
  // whatever creates its classes next.
  ASSERT_EQ(CallModule("DllRegisterServer"), S_OK);
}

TEST_F(SectionTest, AHostWithoutASectionSiteCannotConnectAndKeepsNoSink) {
  IMPClient* client = nullptr;
  ASSERT_EQ(CoCreateInstance(kDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IMPClient, reinterpret_cast<void**>(&client)), S_OK);
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  DWORD occasions = 0;
  // Connecting must fail as a whole. A sink left with the host after E_FAIL would be a
  // registration that no successful connection stands behind, hence the two counts of 0.
  EXPECT_EQ(client->Connect(host->Identity(), nullptr, 1, 0, &occasions), E_FAIL);
  EXPECT_EQ(host->NotifySinks(), 0u);
  EXPECT_EQ(host->PositionSinks(), 0u);
  // The one page it offers is the section page.
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID list{0, nullptr};
  EXPECT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_TRUE(list.pElems[0] == kPage);
  // The array returned by GetPages belongs to the caller and comes from the task allocator, so it
  // is freed here and not by the object.
  CoTaskMemFree(list.pElems);
  pages->Release();
  client->Release();
  host->Release();
}

TEST_F(SectionTest, TheDatabaseIsMadeOnceAndAskedForAgainWhileNoneCouldBeMade) {
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  // The test works on the C++ object behind the COM one, so the reference in object is kept until
  // the last use of doc.
  CCondTrackDoc* doc = DocumentOf(object, nullptr);
  ASSERT_NE(doc, nullptr);
  // No component listed under the key: nothing is made, and nothing is kept.
  ASSERT_EQ(CallModule("DllUnregisterServer", "ZWDatabase.so"), S_OK);
  // A non-null start value shows that GetDatabase itself writes null when it fails; starting from
  // null would prove nothing.
  IZWDatabase* none = reinterpret_cast<IZWDatabase*>(1);
  EXPECT_FALSE(doc->GetDatabase(&none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(doc->m_database, nullptr);
  // Listed again, the next call makes it; a second call hands out the same one with one more
  // reference.
  ASSERT_EQ(CallModule("DllRegisterServer", "ZWDatabase.so"), S_OK);
  IZWDatabase* first = nullptr;
  IZWDatabase* second = nullptr;
  ASSERT_TRUE(doc->GetDatabase(&first));
  ASSERT_NE(first, nullptr);
  // AddRef returns the new count, so one less is the count before the probe, and the Release that
  // follows undoes the probe. With 2 references AddRef gives 3 and before becomes 2; the second
  // GetDatabase must then make it 3.
  const ULONG before = first->AddRef() - 1;
  first->Release();
  ASSERT_TRUE(doc->GetDatabase(&second));
  EXPECT_EQ(second, first);
  // This probe's reference is not dropped at once, which is why second is released twice below:
  // once for the probe and once for GetDatabase.
  EXPECT_EQ(second->AddRef() - 1, before + 1);
  second->Release();
  second->Release();
  first->Release();
  object->Release();
}

TEST_F(SectionTest, TheFirstStartShowsLoopTempoAndTimeSignatureAboveTheRuler) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(view->HasSection());
  EXPECT_EQ(Shown(), (std::vector<CString>{"Time Signature", "Tempo", "Loop"}));
  EXPECT_EQ(view->TopHeight(), kRulerHeight + 3 * kLaneHeight);
  const std::vector<LaneWindow> lanes = Lanes();
  // Five windows are expected: three lanes, the ruler at index 3 and a hidden marker lane at index
  // 4. The assertion also keeps the indexing below within bounds.
  ASSERT_EQ(lanes.size(), 5u);
  // Listed from top to bottom, so the loop lane, third here, starts at 2 * kLaneHeight and lies
  // directly above the ruler.
  const int order[] = {kLaneTimeSig, kLaneTempo, kLaneLoop};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lanes[i].id, order[i]) << i;
    EXPECT_EQ(lanes[i].rect.top, i * kLaneHeight) << i;
    EXPECT_EQ(lanes[i].rect.Height(), kLaneHeight) << i;
  }
  EXPECT_EQ(lanes[3].rect.top, 3 * kLaneHeight);
  EXPECT_EQ(lanes[3].rect.Height(), kRulerHeight);
  EXPECT_FALSE(lanes[4].visible);
  EXPECT_EQ(lanes[4].id, kLaneMarker);
}

TEST_F(SectionTest, EachLaneTypeThroughTheSectionInterface) {
  ASSERT_NE(Open(), nullptr);
  ICondTrackSection* section = Section();
  ASSERT_NE(section, nullptr);
  const struct {
    int type;
    HRESULT shown;
    int height;
    const char16_t* name;
  } cases[] = {
      {0, S_OK, kLaneHeight, u"Marker\n&Marker"},
      {1, S_OK, kLaneHeight, u"Loop\n&Loop"},
      {2, S_OK, kLaneHeight, u"Tempo\n&Tempo"},
      {3, S_OK, kLaneHeight, u"Time Signature\n&Time Signature"},
      {4, S_OK, kLaneHeight, u"Chord\n&Chord"},
      {5, S_OK, kLaneHeight, u"Repeat\n&Repeat"},
      {6, E_FAIL, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Neither valid answer is -1, so the check also proves that ShowLane writes the height when it
    // fails: type 6 must turn it into 0.
    int height = -1;
    // Loop, tempo and time signature are already shown after Open, yet ShowLane answers them with
    // the full lane height too. The value is therefore the lane's height and not the change in the
    // view's height.
    EXPECT_EQ(section->ShowLane(c.type, &height), c.shown) << c.type;
    EXPECT_EQ(height, c.height) << c.type;
    SectionText text{nullptr, -1};
    if (c.name) {
      ASSERT_EQ(section->GetLaneName(c.type, &text), S_OK) << c.type;
      EXPECT_EQ(std::u16string(text.text), c.name);
      EXPECT_EQ(text.id, c.type);
      CoTaskMemFree(text.text);
      int delta = 0;
      EXPECT_EQ(section->HideLane(c.type, &delta), S_OK);
      // HideLane reports a change and not a height: a lane of kLaneHeight gives -kLaneHeight.
      EXPECT_EQ(delta, -c.height) << c.type;
    } else {
      EXPECT_EQ(section->GetLaneName(c.type, &text), E_FAIL);
      EXPECT_EQ(section->GetCommandName(c.type, &text), E_FAIL);
    }
  }
  // Hiding what is not shown changes nothing.
  int delta = 7;
  // The loop above has already hidden lane 4. Starting delta at 7 shows that the call writes 0 and
  // does not merely leave the variable alone.
  EXPECT_EQ(section->HideLane(4, &delta), S_OK);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(section->GetLaneName(0, nullptr), E_POINTER);
  // The commands' names.
  const char16_t* commands[] = {u"Insert &Marker...",         u"Marker &List...",    u"Insert &Tempo...",
                                u"Insert &Time Signature...", u"Insert &Chord...",   u"Insert &Repeat Mark..."};
  // Command numbers do not match lane types throughout: 1 is the marker list here but the loop
  // lane in the table above.
  for (int i = 0; i < 6; ++i) {
    SectionText text{nullptr, -1};
    ASSERT_EQ(section->GetCommandName(i, &text), S_OK);
    EXPECT_EQ(std::u16string(text.text), commands[i]);
    EXPECT_EQ(text.id, i);
    CoTaskMemFree(text.text);
  }
}

TEST_F(SectionTest, TheMarkerLaneGoesOnTopOnceAndTheRulerStaysLowest) {
  ASSERT_NE(Open(), nullptr);
  ICondTrackSection* section = Section();
  ASSERT_NE(section, nullptr);
  // Take the first start's lanes away, then tempo and the marker lane twice.
  for (int type : {1, 2, 3}) {
    // The change in height is of no interest here, but HideLane is still given a place to write
    // it.
    int delta = 0;
    section->HideLane(type, &delta);
  }
  int height = 0;
  ASSERT_EQ(section->ShowLane(kLaneTempo, &height), S_OK);
  ASSERT_EQ(section->ShowLane(kLaneMarker, &height), S_OK);
  // Showing a lane that is already there succeeds and still answers its height, but must not
  // create a second window; the count of three below proves that.
  ASSERT_EQ(section->ShowLane(kLaneMarker, &height), S_OK);
  EXPECT_EQ(height, kLaneHeight);
  // The layout follows the next size.
  ::SendMessage(SectionView(), WM_SIZE, 0, MAKELPARAM(600, kRulerHeight + 2 * kLaneHeight));
  const std::vector<LaneWindow> lanes = Lanes();
  // Two lanes and the ruler: the hidden loop and time signature lanes leave no window in the list.
  ASSERT_EQ(lanes.size(), 3u);
  // The marker lane was shown after tempo and still comes first.
  EXPECT_EQ(lanes[0].id, kLaneMarker);
  EXPECT_EQ(lanes[1].id, kLaneTempo);
  EXPECT_EQ(lanes[2].rect.Height(), kRulerHeight);
  EXPECT_EQ(lanes[2].rect.top, 2 * kLaneHeight);
}

TEST_F(SectionTest, EditPagesByIndex) {
  ASSERT_NE(Open(), nullptr);
  ICondTrackSection* section = Section();
  ASSERT_NE(section, nullptr);
  // Indexes 0 and 1 both lead to the marker list page; kMarkerPage is not reached through this
  // call.
  const CLSID* pages[] = {&kMarkerListPage, &kMarkerListPage, &kTempoPage, &kTimeSigPage, &kChordPage, &kRepeatPage};
  for (int i = 0; i < 6; ++i) {
    CLSID page{};
    IUnknown* object = nullptr;
    ASSERT_EQ(section->GetEditPage(i, &page, &object), S_OK) << i;
    EXPECT_TRUE(page == *pages[i]) << i;
    ASSERT_NE(object, nullptr);
    // IUnknown is enough for the pointer, because only Release is called on it and that has the
    // same place in every COM interface. The query just proves that the object is the section's
    // document.
    IUnknown* document = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_ICondTrackDocument, reinterpret_cast<void**>(&document)), S_OK);
    if (document) document->Release();
    object->Release();
  }
  CLSID page{};
  IUnknown* object = nullptr;
  // Index 6 is the first one past the table. Null outputs give E_INVALIDARG here, whereas
  // GetLaneName answers a null output with E_POINTER.
  EXPECT_EQ(section->GetEditPage(6, &page, &object), E_INVALIDARG);
  EXPECT_EQ(section->GetEditPage(0, nullptr, &object), E_INVALIDARG);
  EXPECT_EQ(section->GetEditPage(0, &page, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace condtrack::test
