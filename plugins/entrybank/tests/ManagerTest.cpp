// The manager's seven methods, its device entries and page link, without a window layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/manager/DataManager.h"
#include "plugins/entrybank/manager/NameResolver.h"
#include "plugins/entrybank/tests/TestData.h"

namespace entrybank::test {
namespace {

class Host : public zep::com::Implements<IUnknown> {};

std::vector<std::pair<HWND, LPARAM>> g_notices;
std::vector<HWND> g_closed;

WCHAR* Wide(const std::string& s) { return TaskText(s); }

class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notices.clear();
    g_closed.clear();
    SetPageNotifier([](HWND w, LPARAM hint) {
      for (HWND c : g_closed)
        if (c == w) return false;
      g_notices.emplace_back(w, hint);
      return true;
    });
    manager->AddRef();
    host->AddRef();
  }
  void TearDown() override {
    manager->Release();
    EXPECT_EQ(host->Release(), 0u);  // the manager gave its reference back
    SetPageNotifier(nullptr);
  }
  // The name the manager gives the request, and its result.
  std::pair<HRESULT, std::string> Name(DatabaseRequest r) {
    const HRESULT hr = manager->GetName(&r);
    std::string name = r.name ? zep::FromUtf16(r.name) : "(null)";
    CoTaskMemFree(r.name);
    return {hr, name};
  }
  static DatabaseRequest Event(DWORD kind, BYTE b0 = 0, BYTE b1 = 0, BYTE b2 = 0, DWORD flags = 0) {
    DatabaseRequest r{};
    r.flags = flags;
    r.event.kind = kind;
    r.event.bytes[0] = b0, r.event.bytes[1] = b1, r.event.bytes[2] = b2;
    return r;
  }
  // A device entry with the fixture's device ini and no device database.
  void SelectFixtureDevice(BYTE gmLevel = 1) {
    DeviceDatabaseDescriptor d{};
    d.device = GUID{1, 2, 3, {4}};
    d.deviceIni = Wide(Data("mode0/tg.ini"));
    d.gmLevel = gmLevel;
    ASSERT_EQ(manager->SelectDatabase(&d), S_OK);
  }

  CDataManager* manager = new CDataManager;
  Host* host = new Host;
};

TEST_F(Manager, BeforeConnectNothingIsNamed) {
  DatabaseRequest r = Event(MPEVENT_VOICE);
  EXPECT_EQ(manager->GetName(&r), E_FAIL);
  EXPECT_EQ(r.name, nullptr);
  EXPECT_EQ(manager->GetName(nullptr), E_INVALIDARG);
  EXPECT_EQ(manager->Connect(nullptr), E_INVALIDARG);
  EXPECT_EQ(manager->EntryCount(), 0u);
}

// The built-in entry: a port without a tone generator (all-zero id) gets GM names.
TEST_F(Manager, TheBuiltInEntryNamesWithTheGmTablesAndDefaultTexts) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  const struct {
    DatabaseRequest request;
    HRESULT result;
    const char* name;
  } cases[] = {
      {Event(MPEVENT_VOICE, 0, 0, 0), S_OK, "GrandPno"},
      {Event(MPEVENT_VOICE, 0, 0, 40), S_OK, "Violin"},
      {Event(MPEVENT_VOICE, 127, 0, 0), S_OK, "GM Standard Kit"},
      {Event(MPEVENT_CONTROL, 2), DB_S_NOTFOUND, " 2"},
      {Event(MPEVENT_CONTROL, 7), DB_S_NOTFOUND, "Main Volume 7"},
      {Event(MPEVENT_RPN, 0, 1), DB_S_NOTFOUND, "RPN (MSB:0,LSB:1)"},
      {Event(MPEVENT_NRPN, 1, 8), DB_S_NOTFOUND, "NRPN (MSB:1,LSB8)"},
      {Event(MPEVENT_VOICE, 0, 0, 0, DBREQ_ADPRESET), DB_S_NOTFOUND, "---"},
  };
  for (const auto& c : cases) {
    const auto [hr, name] = Name(c.request);
    EXPECT_EQ(hr, c.result) << c.name;
    EXPECT_EQ(name, c.name);
  }
  DatabaseRequest drum = Event(MPEVENT_VOICE, 127, 0, 0, DBREQ_DRUMKEY);
  drum.key = 36;
  EXPECT_EQ(Name(drum), std::make_pair(DB_S_NOTFOUND, std::string("No Drum Key : 36")));
  EXPECT_EQ(Name(Event(MPEVENT_NOTE)).first, E_INVALIDARG);
}

TEST_F(Manager, SysexWithoutANameListsEveryByte) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  const struct {
    std::vector<BYTE> data;
    const char* name;
  } cases[] = {
      {{0x7D, 0x10, 0x4C, 0x00, 0x00, 0x7E}, "SysEx: 7D 10 4C 00 00 7E"},
      {{0xF7}, "SysEx: F7"},
      {{}, "SysEx:"},
  };
  for (auto c : cases) {
    DatabaseRequest r = Event(MPEVENT_SYSEX);
    r.event.length = static_cast<DWORD>(c.data.size());
    r.event.data = c.data.data();
    EXPECT_EQ(Name(r), std::make_pair(DB_S_NOTFOUND, std::string(c.name)));
  }
}

TEST_F(Manager, UniversalMessagesAreDescribedAndChooseTheirPage) {
  std::vector<BYTE> volume = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  DatabaseRequest r = Event(MPEVENT_SYSEX, 0, 0, 0, DBREQ_SYSEXDATA);
  r.event.length = static_cast<DWORD>(volume.size());
  r.event.data = volume.data();
  GUID page{};
  IUnknown* link = nullptr;
  EXPECT_EQ(manager->GetPageClass(&r, &page, &link), E_INVALIDARG);  // before Connect: no page
  ASSERT_EQ(manager->Connect(host), S_OK);
  EXPECT_EQ(Name(r), std::make_pair(S_OK, std::string("Master Volume:100")));
  ASSERT_EQ(manager->GetPageClass(&r, &page, &link), S_OK);
  EXPECT_TRUE(page == CLSID_SysexDataPage);
  link->Release();
  // The message was stored for the page, and typing a value writes it into the request's bytes.
  DatabaseRequest current = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_SYSEXDATA);
  ASSERT_EQ(manager->GetCurrentEvent(&current), S_OK);
  EXPECT_EQ(current.event.length, volume.size());
  CoTaskMemFree(current.event.data);
  WCHAR* typed = Wide("90");
  DatabaseRequest back = r;
  back.flags = DBREQ_REVERSE;
  back.name = typed;
  EXPECT_EQ(manager->GetName(&back), S_OK);
  EXPECT_EQ(volume[5], 90);
  CoTaskMemFree(back.name);
  CoTaskMemFree(typed);
  // Stepping writes the stepped value into the request's bytes; naming alone leaves them.
  const struct {
    DWORD flags;
    const char* name;
    BYTE value;
  } steps[] = {{kStepUp, "Master Volume:91", 91}, {0, "Master Volume:91", 91}, {kStepDown, "Master Volume:90", 90}};
  for (const auto& s : steps) {
    DatabaseRequest step = r;
    step.flags = s.flags;
    EXPECT_EQ(Name(step), std::make_pair(S_OK, std::string(s.name))) << s.flags;
    EXPECT_EQ(volume[5], s.value) << s.flags;
  }
}

TEST_F(Manager, SysexIniBesideTheDeviceIniNamesMessages) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  DeviceDatabaseDescriptor d{};
  d.device = GUID{5};
  d.deviceIni = Wide(Data("sysex/tg.ini"));
  ASSERT_EQ(manager->SelectDatabase(&d), S_OK);
  std::vector<BYTE> data = {0x7D, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x00, 0xF7};
  DatabaseRequest r = Event(MPEVENT_SYSEX);
  r.event.length = static_cast<DWORD>(data.size());
  r.event.data = data.data();
  EXPECT_EQ(Name(r), std::make_pair(S_OK, std::string("ZP:Master Tune")));
  data[2] = 0x4B;  // no key for it: the section's Name alone
  EXPECT_EQ(Name(r), std::make_pair(S_OK, std::string("ZP:")));
  data[0] = 0x00;  // a maker Sysex.ini does not know
  EXPECT_EQ(Name(r), std::make_pair(DB_S_NOTFOUND, std::string("SysEx: 00 10 4B 00 00 04 00 F7")));
}

TEST_F(Manager, TheDeviceIniNamesControllersAndPatchIniVoices) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  SelectFixtureDevice();
  EXPECT_EQ(Name(Event(MPEVENT_CONTROL, 7)), std::make_pair(S_OK, std::string("Main Volume")));
  EXPECT_EQ(Name(Event(MPEVENT_CONTROL, 2)), std::make_pair(S_OK, std::string()));  // the file exists
  EXPECT_EQ(Name(Event(MPEVENT_NRPN, 1, 3)), std::make_pair(S_OK, std::string("Vibrato Rate")));
  EXPECT_EQ(Name(Event(MPEVENT_VOICE, 65, 0, 3)), std::make_pair(S_OK, std::string("Stage Piano")));
  // "Bright Piano,4": the name before the comma.
  EXPECT_EQ(Name(Event(MPEVENT_VOICE, 65, 0, 0)), std::make_pair(S_OK, std::string("Bright Piano")));
  EXPECT_EQ(Name(Event(MPEVENT_VOICE, 0, 0, 0)), std::make_pair(S_OK, std::string("GrandPno")));

  DatabaseRequest back = Event(MPEVENT_CONTROL, 0, 0, 0, DBREQ_REVERSE);
  WCHAR* typed = Wide("main volume");
  back.name = typed;
  EXPECT_EQ(manager->GetName(&back), S_OK);
  EXPECT_EQ(back.event.bytes[0], 7);
  EXPECT_NE(back.name, typed);  // a copy; the caller's text stays the caller's
  EXPECT_EQ(zep::FromUtf16(back.name), "main volume");
  CoTaskMemFree(back.name);
  CoTaskMemFree(typed);
}

TEST_F(Manager, PageClassesByKind) {
  const struct {
    DWORD flags;
    HRESULT result;
    const GUID* page;
  } cases[] = {
      {DBREQ_VOICE, S_OK, &CLSID_VoicePage},
      {DBREQ_CONTROLLER, S_OK, &CLSID_ControllerPage},
      {DBREQ_SYSEXTEMPLATE, S_OK, &CLSID_SysexTemplatePage},
      {DBREQ_ADPRESET, S_OK, &CLSID_ADPresetPage},
      {DBREQ_SYSEXDATA | DBREQ_ICON, E_INVALIDARG, nullptr},
      {DBREQ_VOICE | DBREQ_CONTROLLER, E_INVALIDARG, nullptr},
      {0, E_INVALIDARG, nullptr},
  };
  for (const auto& c : cases) {
    DatabaseRequest r = Event(MPEVENT_VOICE, 0, 0, 0, c.flags);
    GUID page{};
    IUnknown* link = nullptr;
    EXPECT_EQ(manager->GetPageClass(&r, &page, &link), c.result) << std::hex << c.flags;
    if (c.page) {
      EXPECT_TRUE(page == *c.page);
      ASSERT_NE(link, nullptr);
      IDatabasePageLink* pl = nullptr;
      EXPECT_EQ(link->QueryInterface(IID_IDatabasePageLink, reinterpret_cast<void**>(&pl)), S_OK);
      pl->Release();
      link->Release();
    }
  }
  DatabaseRequest r = Event(MPEVENT_VOICE, 0, 0, 0, DBREQ_VOICE);
  GUID page{};
  EXPECT_EQ(manager->GetPageClass(&r, &page, nullptr), E_INVALIDARG);
}

TEST_F(Manager, ChangesAreStoredAndReachLivePageWindowsOnly) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  const HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
  manager->RegisterWindow(a, TRUE);
  manager->RegisterWindow(a, TRUE);
  manager->RegisterWindow(b, TRUE);
  EXPECT_EQ(manager->WindowCount(), 2u);
  g_closed.push_back(b);
  DatabaseRequest r = Event(MPEVENT_VOICE, 0, 0, 5, DBREQ_VOICE | DBREQ_CONTROLLER);
  EXPECT_EQ(manager->NotifyChange(&r), S_OK);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0], std::make_pair(a, static_cast<LPARAM>(4097)));
  EXPECT_EQ(manager->NotifyChange(nullptr), E_INVALIDARG);
  DatabaseRequest empty = Event(MPEVENT_EMPTY);
  EXPECT_EQ(manager->NotifyChange(&empty), E_INVALIDARG);
  manager->RegisterWindow(a, FALSE);
  manager->RegisterWindow(b, FALSE);
  EXPECT_EQ(manager->WindowCount(), 0u);

  // The stored voice comes back for the entry's device, named.
  DatabaseRequest current = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_VOICE);
  EXPECT_EQ(manager->GetCurrentEvent(&current), S_OK);
  EXPECT_EQ(current.event.kind, MPEVENT_VOICE);
  EXPECT_EQ(current.event.bytes[2], 5);
  EXPECT_EQ(zep::FromUtf16(current.name), "E.Piano2");
  CoTaskMemFree(current.name);
  current = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_CONTROLLER);
  EXPECT_EQ(manager->GetCurrentEvent(&current), E_FAIL);  // a voice is stored, not a controller
  current.device = GUID{9};
  current.flags = DBREQ_VOICE;
  EXPECT_EQ(manager->GetCurrentEvent(&current), E_FAIL);  // no entry for that device

  // By the request's kind: a stored controller for the controller kind, a stored program event
  // for the A/D preset kind.
  const struct {
    DatabaseRequest stored;
    DWORD asked;
    HRESULT result;
    const char* name;
  } kinds[] = {
      {Event(MPEVENT_CONTROL, 7), DBREQ_CONTROLLER, DB_S_NOTFOUND, "Main Volume 7"},
      {Event(MPEVENT_NRPN, 1, 8), DBREQ_CONTROLLER, DB_S_NOTFOUND, "NRPN (MSB:1,LSB8)"},
      {Event(MPEVENT_VOICE, 1, 0, 2), DBREQ_ADPRESET, DB_S_NOTFOUND, "---"},
      {Event(MPEVENT_CONTROL, 7), DBREQ_VOICE, E_FAIL, nullptr},
      {Event(MPEVENT_CONTROL, 7), DBREQ_SYSEXDATA, E_FAIL, nullptr},
  };
  for (auto k : kinds) {
    ASSERT_EQ(manager->NotifyChange(&k.stored), S_OK);
    DatabaseRequest asked = Event(MPEVENT_EMPTY, 0, 0, 0, k.asked);
    EXPECT_EQ(manager->GetCurrentEvent(&asked), k.result) << std::hex << k.asked;
    if (!k.name) continue;
    EXPECT_EQ(asked.event.kind, k.stored.event.kind);
    EXPECT_EQ(zep::FromUtf16(asked.name), k.name);
    CoTaskMemFree(asked.name);
  }
}

TEST_F(Manager, StoredSysexIsHandedOutAsACopy) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  BYTE data[] = {0x7D, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7};
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = sizeof data;
  e.data = data;
  ASSERT_EQ(manager->SetStoredEvent(&e), S_OK);
  data[0] = 0;  // the manager holds its own bytes
  DatabaseRequest r = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_SYSEXDATA);
  ASSERT_EQ(manager->GetCurrentEvent(&r), S_OK);
  ASSERT_EQ(r.event.length, sizeof data);
  EXPECT_EQ(r.event.data[0], 0x7D);
  CoTaskMemFree(r.event.data);
  tagMPEVENT out{};
  ASSERT_EQ(manager->GetStoredEvent(&out), S_OK);
  EXPECT_EQ(out.data[6], 0xF7);
  CoTaskMemFree(out.data);
  tagMPEVENT audio{};
  audio.kind = MPEVENT_AUDIO;
  ASSERT_EQ(manager->SetStoredEvent(&audio), S_OK);
  ASSERT_EQ(manager->GetStoredEvent(&out), S_OK);
  EXPECT_EQ(out.kind, 0u);  // an audio event is not kept: the stored record is all zero
}

TEST_F(Manager, ControllersAreEnumeratedInDefinitionOrderWithRanges) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  DatabaseRequest r = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_CONTROLLER);
  IDatabaseRecordEnum* list = nullptr;
  ASSERT_EQ(manager->EnumControllers(&r, &list), S_OK);  // no device ini: empty, but valid
  POSITION pos = reinterpret_cast<POSITION>(1);
  EXPECT_EQ(list->GetHeadPosition(&pos), S_OK);
  EXPECT_EQ(pos, nullptr);
  list->Release();
  DatabaseRequest wrong = Event(MPEVENT_EMPTY, 0, 0, 0, DBREQ_VOICE);
  EXPECT_EQ(manager->EnumControllers(&wrong, &list), E_INVALIDARG);

  SelectFixtureDevice();
  ASSERT_EQ(manager->EnumControllers(&r, &list), S_OK);
  std::vector<std::string> names;
  int ranges = 0;
  ASSERT_EQ(list->GetHeadPosition(&pos), S_OK);
  DatabaseRequest rec{};
  while (pos) {
    ASSERT_EQ(list->GetNext(&pos, &rec), S_OK);
    names.push_back(zep::FromUtf16(rec.name));
    if (rec.event.attach) {
      ++ranges;
      IParameterRangeInfo* info = nullptr;
      ASSERT_EQ(rec.event.attach->QueryInterface(IID_IParameterRangeInfo, reinterpret_cast<void**>(&info)), S_OK);
      short lo, hi, def;
      info->GetRange(&lo, &hi, &def);
      if (names.back() == "Fine Tuning") {
        BYTE flag = 0;
        info->GetUseDataLsb(&flag);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(lo, -8192);
      }
      info->Release();
      rec.event.attach->Release();
    }
    EXPECT_EQ(rec.event.kind, names.size() <= 3 ? MPEVENT_CONTROL : names.size() <= 7 ? MPEVENT_RPN : MPEVENT_NRPN);
  }
  EXPECT_EQ(names.front(), "Modulation Wheel");
  EXPECT_EQ(names.back(), "Vibrato Rate");
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(ranges, 5);  // RPN and NRPN records only
  EXPECT_EQ(list->GetNext(&pos, &rec), E_INVALIDARG);  // past the last
  list->Release();
}

TEST_F(Manager, EntriesAndTheirPaths) {
  ASSERT_EQ(manager->Connect(host), S_OK);
  EXPECT_EQ(manager->EntryCount(), 1u);  // the built-in entry
  DeviceDatabaseDescriptor d{};
  d.device = GUID{7};
  d.deviceIni = Wide("C:\\Dev\\tg.ini");
  d.voiceDefinition = Wide(Data("voice.ini"));
  ASSERT_EQ(manager->SelectDatabase(&d), S_OK);
  d.deviceIni = Wide("/dev/tg/second.ini");
  d.voiceDefinition = Wide(Data("voice.ini"));
  ASSERT_EQ(manager->SelectDatabase(&d), S_OK);  // the same device: one entry, new paths
  EXPECT_EQ(manager->EntryCount(), 2u);
  const struct {
    const GUID* key;
    HRESULT result;
    const char* path;
  } cases[] = {
      {&DBPATH_DEVICEINI, S_OK, "/dev/tg/second.ini"},
      {&DBPATH_PATCHINI, S_OK, "/dev/tg/Patch.ini"},
      {&DBPATH_SYSEXTEMPLATE, S_OK, "/dev/tg/SysexTemplate.ini"},
      {&DBPATH_PRESETFILE, S_OK, ""},
      {&IID_IUnknown, E_INVALIDARG, nullptr},  // an unknown key is refused, not a lack of memory
  };
  for (const auto& c : cases) {
    WCHAR* path = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(manager->GetPath(c.key, &path), c.result);
    if (c.path) EXPECT_EQ(zep::FromUtf16(path), c.path);
    else EXPECT_EQ(path, nullptr);
    CoTaskMemFree(c.path ? path : nullptr);
  }
  SysexTransferParams t{};
  EXPECT_EQ(manager->GetTransferParams(&t), S_OK);
  EXPECT_EQ(int32_t{t.timeOut}, 0);      // "TimeOut=0" replaces
  EXPECT_EQ(int32_t{t.reqTime}, 0);      // absent: the device database's value (none here)
  EXPECT_EQ(t.dumpInterval, 44);
  EXPECT_EQ(manager->DevicePrivate2(0, 0), E_FAIL);  // no device database to forward to
  EXPECT_EQ(manager->SetSelectedPlugins(nullptr, 0), E_FAIL);  // the device allows no selection

  EXPECT_EQ(manager->Disconnect(), S_OK);
  EXPECT_EQ(manager->EntryCount(), 0u);
  WCHAR* path = nullptr;
  EXPECT_EQ(manager->GetPath(&DBPATH_DEVICEINI, &path), E_FAIL);
  EXPECT_EQ(manager->Connect(host), S_OK);  // usable again
}

}  // namespace
}  // namespace entrybank::test

namespace entrybank::test {
namespace {

TEST(DrumCategories, TheFirstKeywordGroupInOrderDecides) {
  const struct {
    const char* name;
    int category;
  } cases[] = {
      {"Hihat Open 2", 5}, {"Open Hi-Hat", 4}, {"Hi-Hat Closed", 4}, {"Kick & Snare", 1},
      {"Castanets", 7},    {"Applause", 8},    {"side\tstick", 7},    {"Ride  Cymbal", 3},
      {"HI-HAT   OPEN", 5},  // runs of blanks count as one
  };
  for (const auto& c : cases) EXPECT_EQ(DrumCategory(c.name), c.category) << c.name;
}

}  // namespace
}  // namespace entrybank::test
