// Client services (ports, database object, port channels), the mixer and audio host links over
// the engine core's effect list, and the site's requests.
#include <cstring>
#include <map>
#include <vector>

#include "interfaces/EngineCore.h"
#include "interfaces/MPGuids.h"
#include "main/host/HostApp.h"
#include "main/host/tests/HostFixture.h"
#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"
#include "main/transport/testing/FakeEngineCore.h"

namespace zep::host::test {
namespace {

// Converts for comparison and does not free the wide string; the tests release it themselves.
std::string Text(const WCHAR* w) { return WideToAnsi(w); }

// Fixture whose output port map holds one open device port and one closed one, so that tests can
// tell listed ports from unlisted ones.
class ClientServices : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(m_doc->CreateOutputPortMap());
    m_map = m_doc->GetOutputPortMap();
    ASSERT_NE(m_map, nullptr);
    m_map->DeleteAll();
    MidiPortData d;
    InitMidiPortData(d);
    d.type = PORT_DEVICE;
    d.name = "Loopback";
    d.present = d.open = 1;
    // Since d is reused below, the closed port carries the same 77. A zero read from that port
    // therefore shows that it was passed over, not that it was empty.
    d.channels[3][0] = 77;
    m_device = m_map->AddPort(new CMidiPort(d));
    d.name = "Unplugged";
    d.open = 0;
    m_map->AddPort(new CMidiPort(d));
    m_services = Song().ClientServices();
    // Drops notifications caused by the setup, so tests count just their own.
    m_window.Clear();
  }
  CMidiPortMap* m_map = nullptr;
  WORD m_device = 0;
  IMPClientServices* m_services = nullptr;
};

TEST_F(ClientServices, PortsAreRegisteredByOwnerAndListedDevicesFirst) {
  // The name goes in as task memory and may come back as a different string, so whatever pointer
  // is held after the call is the one to free with CoTaskMemFree.
  WCHAR* name = AnsiToTaskWide("");
  GUID owner = GUID_NULL;
  int id = 0;
  ASSERT_EQ(m_services->RegisterPort(&id, &owner, &name), S_OK);
  EXPECT_EQ(Text(name), "Virtual Port");
  // The zero GUID was replaced by a new one, which the client must keep to get its port back.
  EXPECT_FALSE(IsEqualGUID(owner, GUID_NULL));
  const auto notes = m_window.TakeNotifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(notes[0].kind, MPNOTIFY_PORTS));
  // The notification carries the identifier of the new port.
  EXPECT_EQ(notes[0].value, static_cast<DWORD>(id));

  // The owner's GUID brings the same port back; the zero GUID always makes a new one.
  const GUID mine = owner;
  int again = 0;
  ASSERT_EQ(m_services->RegisterPort(&again, &owner, &name), S_OK);
  EXPECT_EQ(again, id);
  EXPECT_TRUE(IsEqualGUID(owner, mine));
  CoTaskMemFree(name);
  name = AnsiToTaskWide("");
  GUID zero = GUID_NULL;
  int second = 0;
  ASSERT_EQ(m_services->RegisterPort(&second, &zero, &name), S_OK);
  EXPECT_NE(second, id);
  EXPECT_EQ(Text(name), "Virtual Port 2");
  CoTaskMemFree(name);

  MPPORTLIST list{};
  ASSERT_EQ(m_services->GetPortList(TRUE, &list), S_OK);
  // Loopback and the two registered ports.
  ASSERT_EQ(list.count, 3u);  // the closed device port is not listed
  EXPECT_EQ(list.entries[0].port, m_device);
  EXPECT_EQ(Text(list.entries[0].name), "Loopback");
  EXPECT_TRUE(IsEqualGUID(list.entries[0].owner, GUID_NULL));
  EXPECT_EQ(static_cast<int>(list.entries[1].port), id);
  EXPECT_TRUE(IsEqualGUID(list.entries[1].owner, mine));
  // The caller owns every name as well as the array. The names go first, because they are reached
  // through the array.
  for (DWORD i = 0; i < list.count; ++i) CoTaskMemFree(list.entries[i].name);
  CoTaskMemFree(list.entries);

  // Only registered ports can be removed; the device port stays.
  EXPECT_EQ(m_services->RemovePort(m_device), MP_E_PORTREMOVE);
  EXPECT_NE(m_map->Lookup(m_device), nullptr);
  EXPECT_EQ(m_services->RemovePort(9999), MP_E_PORTREMOVE);
  m_window.Clear();
  EXPECT_EQ(m_services->RemovePort(id), S_OK);
  EXPECT_EQ(m_map->Lookup(static_cast<WORD>(id)), nullptr);
  EXPECT_EQ(m_window.TakeNotifications().size(), 1u);
  EXPECT_EQ(m_services->Reserved6(), E_NOTIMPL);
}

// Device ports first, then the software ports with a listing word, then the other software
// ports, each group by ascending identifier; closed and absent ports are left out.
TEST_F(ClientServices, PortListGroupsDevicesListedAndOtherSoftwarePorts) {
  struct Port {
    DWORD type, listing, open;
  };
  // Keys 1 to 12; the gaps are absent device ports.
  const std::map<WORD, Port> ports = {
      {9, {PORT_INSTRUMENT, 0, 1}}, {3, {PORT_INSTRUMENT, 1, 1}}, {12, {PORT_DEVICE, 0, 1}}, {7, {PORT_INSTRUMENT, 0, 1}},
      {5, {PORT_INSTRUMENT, 2, 1}}, {4, {PORT_DEVICE, 0, 1}},     {6, {PORT_INSTRUMENT, 1, 0}}, {2, {PORT_INSTRUMENT, 0, 1}},
  };
  // An empty map numbers its ports from 1 again, which the assertion on AddPort below depends on.
  m_map->DeleteAll();
  for (WORD key = 1; key <= 12; ++key) {
    MidiPortData d;
    InitMidiPortData(d);
    d.name = "Port " + std::to_string(key);
    const auto it = ports.find(key);
    if (it != ports.end()) {
      d.type = it->second.type;
      d.present = 1;
      d.open = it->second.open;
      d.listing = it->second.listing;
    }
    ASSERT_EQ(m_map->AddPort(new CMidiPort(d)), key);
  }
  MPPORTLIST list{};
  ASSERT_EQ(m_services->GetPortList(TRUE, &list), S_OK);
  std::vector<DWORD> order;
  for (DWORD i = 0; i < list.count; ++i) {
    order.push_back(list.entries[i].port);
    CoTaskMemFree(list.entries[i].name);
  }
  CoTaskMemFree(list.entries);
  // Devices 4 and 12 come first, then 3 and 5 with a listing word, then 2, 7 and 9. Port 6 has a
  // listing word but is closed. The value 2 on port 5 ranks no differently from the 1 on port 3.
  EXPECT_EQ(order, (std::vector<DWORD>{4, 12, 3, 5, 2, 7, 9}));
}

TEST_F(ClientServices, WithoutASongListsNothingAndRegistersNothing) {
  CPluginManager songless;
  // Filled with a wrong count and a pointer that is not a list, so the checks prove that both were
  // reset. Without a song, listing succeeds with an empty result while registering and removing
  // fail.
  MPPORTLIST list{7, reinterpret_cast<MPPORTINFO*>(this)};
  EXPECT_EQ(songless.ClientServices()->GetPortList(TRUE, &list), S_OK);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.entries, nullptr);
  int id = 0;
  GUID owner{};
  WCHAR* name = nullptr;
  EXPECT_EQ(songless.ClientServices()->RegisterPort(&id, &owner, &name), E_FAIL);
  EXPECT_EQ(songless.ClientServices()->RemovePort(1), E_FAIL);
  IUnknown* db = reinterpret_cast<IUnknown*>(this);
  EXPECT_EQ(songless.ClientServices2()->GetDatabaseManager(&db), E_FAIL);
  EXPECT_EQ(Song().ClientServices2()->GetDatabaseManager(&db), E_FAIL);  // the song has none
}

TEST_F(ClientServices, PortChannelValuesAreCopiedOnlyForAListedPortAndAChannelInRange) {
  const struct {
    int port;
    UINT channel;
    // In turn: the stored value, a channel just past the last one (15), the closed port, and a
    // port that does not exist.
    DWORD first;
  } cases[] = {{m_device, 3, 77}, {m_device, 16, 0}, {m_device + 1, 3, 0}, {4242, 0, 0}};
  for (const auto& c : cases) {
    // Starts as ones, so zeros can come only from the call, which returns S_OK even when it has
    // nothing to copy.
    DWORD out[4] = {1, 1, 1, 1};
    EXPECT_EQ(Song().ClientServices2()->GetPortChannelInfo(c.port, c.channel, out), S_OK);
    EXPECT_EQ(out[0], c.first) << c.port << "/" << c.channel;
    EXPECT_EQ(out[1] | out[2] | out[3], 0u);
  }
}

TEST_F(ClientServices, MixerHostLinksReadTheEngineCoresEffectList) {
  IMPMixerHost* mixer = Song().MixerHost();
  MPAUDIOPORTSUMMARY summary{};
  EXPECT_EQ(mixer->GetPrimaryAudioPorts(nullptr), E_FAIL);
  ASSERT_EQ(mixer->GetPrimaryAudioPorts(&summary), S_OK);
  EXPECT_EQ(summary.one, 1u);
  // No audio port maps exist in this test, so the summary succeeds with no name and a count of 0.
  EXPECT_EQ(summary.name, nullptr);
  EXPECT_EQ(summary.three, 3u);
  EXPECT_EQ(summary.count, 0u);
  // Preset to a value that is neither answer, to show that the call writes it.
  int ready = 5;
  EXPECT_EQ(mixer->IsSecondaryAudioPortReady(1, &ready), S_OK);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(mixer->Reserved10(), E_FAIL);
  EXPECT_EQ(mixer->Reserved11(), E_FAIL);
  EXPECT_EQ(mixer->RequestAudioRestart(1), E_FAIL);  // no audio stream client
  UINT count = 0;
  EXPECT_EQ(mixer->GetEffectCount(&count), E_FAIL);  // no engine core yet

  // Two effects of our own in the engine's list; the engine core is the real module.
  const char* effects[][2] = {{"{6A1E0001-0000-4000-8000-000000000001}", "Zep Delay"},
                              {"{6A1E0002-0000-4000-8000-000000000002}", "Zep Chorus"}};
  for (const auto& e : effects)
    zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (std::string("Software\\VELTRA\\FX\\") + e[0]).c_str(), nullptr, e[1]);
  // The test run has to provide ZEP_BIN_DIR, the directory from which the engine module is loaded.
  const std::string hub = std::string(std::getenv("ZEP_BIN_DIR")) + "/EngineHub.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_BrevanoCore, "EngineHub", "Both", hub.c_str()), S_OK);
  IUnknown* core = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_BrevanoCore, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&core)),
            S_OK);
  m_app.SetEngineCore(core);
  // Gives up the local reference. The app has to hold one of its own, as the effect calls below
  // still go through the core.
  core->Release();
  ASSERT_EQ(mixer->GetEffectCount(&count), S_OK);
  // A lower bound, because the registry may hold other effects; for the same reason the two are
  // looked up by name and not by index.
  ASSERT_GE(count, 2u);
  MPEFFECTINFO info{};
  std::vector<std::string> names;
  for (UINT i = 0; i < count; ++i) {
    // The last argument asks for the name, which the caller then frees. With 0, as further down,
    // the name stays null and there is nothing to free.
    ASSERT_EQ(mixer->GetEffectInfo(static_cast<int>(i), &info, 1), S_OK);
    names.push_back(Text(info.name));
    CoTaskMemFree(info.name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Zep Delay"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Zep Chorus"), names.end());
  ASSERT_EQ(mixer->GetEffectInfo(0, &info, 0), S_OK);
  EXPECT_EQ(info.name, nullptr);
  EXPECT_NE(info.fifth, 0u);  // the engine's flags word
  // Indexes start at 0, so the count itself is the first one out of range.
  EXPECT_EQ(mixer->GetEffectInfo(static_cast<int>(count), &info, 1), E_INVALIDARG);
  // Detaches the core again before the fixture is torn down.
  m_app.SetEngineCore(nullptr);
}

// The song's audio ports as the mixer and audio clients read them: the first map's summary,
// readiness and port block; the second map's summary and readiness.
TEST_F(ClientServices, AudioPortsAreSummarisedAndDescribedFromTheSongsMaps) {
  ASSERT_TRUE(m_doc->CreateAudioPortMaps());
  CAudioPortMap* primary = m_doc->GetAudioPortMap(0);
  CAudioPortMap* secondary = m_doc->GetAudioPortMap(1);
  // Emptied so that the added ports get the keys 1, 2 and 3, which the readiness table below uses.
  primary->DeleteAll();
  secondary->DeleteAll();
  const struct {
    const char* name;
    DWORD index;
    DWORD present, open;
  } ports[] = {{"Out 1+2", 1, 1, 1}, {"Out 3+4", 0, 1, 0}, {"Out 5+6", 7, 1, 1}};
  // The second port is present but closed, and the third has an index beyond the number of ports;
  // both matter for the port block further down.
  for (const auto& p : ports) {
    AudioPortData d;
    d.name = p.name;
    d.index = p.index;
    d.present = p.present;
    d.open = p.open;
    primary->AddPort(new CAudioPort(d));  // keys 1, 2, 3
  }
  AudioPortData in;
  in.name = "In 1";
  in.present = in.open = 1;
  secondary->AddPort(new CAudioPort(in));
  m_doc->SetSampleRate(48000);

  IMPMixerHost* mixer = Song().MixerHost();
  for (int which : {0, 1}) {
    MPAUDIOPORTSUMMARY s{};
    ASSERT_EQ(which ? mixer->GetSecondaryAudioPorts(&s) : mixer->GetPrimaryAudioPorts(&s), S_OK);
    EXPECT_EQ(s.one, 1u);
    EXPECT_EQ(Text(s.name), which ? "In 1" : "Out 1+2");
    EXPECT_EQ(s.three, 3u);
    // Closed ports are counted as well, so the first map gives 3. The name is that of the first
    // port in the map.
    EXPECT_EQ(s.count, which ? 1u : 3u);
    CoTaskMemFree(s.name);
  }
  const struct {
    int which, port, ready;
  } ready[] = {{0, 1, 1}, {0, 2, 0}, {0, 3, 1}, {0, 9, 0}, {1, 1, 1}, {1, 2, 0}};
  for (const auto& r : ready) {
    int out = 7;
    EXPECT_EQ(r.which ? mixer->IsSecondaryAudioPortReady(r.port, &out) : mixer->IsPrimaryAudioPortReady(r.port, &out),
              S_OK);
    EXPECT_EQ(out, r.ready) << r.which << "/" << r.port;
  }

  MPAUDIOPORTINFO info{};
  EXPECT_EQ(Song().AudioHost()->GetAudioPortInfo(nullptr), E_FAIL);
  ASSERT_EQ(Song().AudioHost()->GetAudioPortInfo(&info), S_OK);
  EXPECT_EQ(info.one, 1u);
  ASSERT_NE(info.block, nullptr);
  // A reference into the allocated block, so the block must be the last of the three to be freed.
  const MPAUDIOPORTBLOCK& b = *info.block;
  EXPECT_EQ(b.one, 1u);
  EXPECT_EQ(Text(b.name), "Out 1+2");
  EXPECT_EQ(b.three, 3u);
  EXPECT_EQ(b.count, 3u);
  EXPECT_EQ(b.sampleRate, 48000u);
  EXPECT_EQ(b.audioWord, m_doc->GetAudioWord());
  ASSERT_NE(b.ports, nullptr);
  // Indexed by each port's number; number 7 is not below the count and has no entry.
  EXPECT_EQ(b.ports[0].ready, 0u);
  EXPECT_EQ(b.ports[0].number, 0u);
  EXPECT_EQ(b.ports[1].ready, 1u);
  EXPECT_EQ(b.ports[1].number, 1u);
  EXPECT_EQ(b.ports[2].ready, 0u);
  EXPECT_EQ(b.ports[2].number, 0u);
  CoTaskMemFree(b.ports);
  CoTaskMemFree(b.name);
  CoTaskMemFree(info.block);

  // An empty first map is summarised without a name; a song without maps has no block.
  primary->DeleteAll();
  ASSERT_EQ(Song().AudioHost()->GetAudioPortInfo(&info), S_OK);
  ASSERT_NE(info.block, nullptr);
  EXPECT_EQ(info.block->name, nullptr);
  EXPECT_EQ(info.block->count, 0u);
  EXPECT_EQ(info.block->ports, nullptr);
  CoTaskMemFree(info.block);
  CPluginManager songless;
  // Preset to rubbish so that the zero and the null below must have been written by the call.
  info = {5, reinterpret_cast<MPAUDIOPORTBLOCK*>(this)};
  EXPECT_EQ(songless.AudioHost()->GetAudioPortInfo(&info), S_OK);
  EXPECT_EQ(info.one, 0u);
  EXPECT_EQ(info.block, nullptr);
}

TEST_F(ClientServices, SiteRequestsPlayNotesTransposedAndFoldedIntoRange) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Player", 0, 0);
  Registry();
  ASSERT_TRUE(m_doc->CreateDefaultSong());
  // Direct sends reach the collector while an engine is attached.
  zep::transport::testing::FakeEngineCore engine;
  m_doc->SetEngine(&engine);
  struct Detach {
    // Declared after the engine and therefore destroyed before it, so the document lets go of the
    // fake while it still exists, even when a failed assertion leaves the test early.
    CBrevanoDoc* doc;
    ~Detach() { doc->SetEngine(nullptr); }
  } detach{&*m_doc};
  const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  ASSERT_NE(pos, nullptr);
  IMPClientSite* site = Song().Instances().GetAt(pos)->Site();
  POSITION track = m_doc->Tracks().GetHeadPosition();
  // Steps past the head of the list, so the second track of the default song is the one used.
  SongList<CTrack>::GetNext(track);
  TrackData td;
  ASSERT_TRUE(m_doc->GetTrackData(track, &td));
  const struct {
    int note;
    int trackShift;
    int songShift;
    BOOL switchOn;
    int sent;
  } cases[] = {
      {120, 12, 0, TRUE, 120}, {5, -12, 0, TRUE, 5},   {60, 5, 2, TRUE, 67},
      {60, 5, 2, FALSE, 60},  {127, 0, 0, TRUE, 127}, {0, -1, 0, TRUE, 11},
  };
  for (const auto& c : cases) {
    td.transpose = c.trackShift;
    td.transposeOn = c.switchOn;
    // The track change is made inside an undo step of its own for each case.
    ASSERT_TRUE(m_doc->BeginUndo("t"));
    ASSERT_NE(m_doc->SetTrackData(track, &td, TRUE), nullptr);
    m_doc->EndUndo(TRUE);
    m_doc->SetTranspose(c.songShift);
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.port = 3;
    e.track = track;
    e.bytes[0] = static_cast<BYTE>(c.note);
    e.bytes[1] = 100;
    e.duration = 10;
    // Empties the collector, so the single event expected below can come only from this request.
    m_doc->TakeCollectedEvents();
    ASSERT_EQ(site->Request(&e, 1), S_OK);
    const auto sent = m_doc->TakeCollectedEvents();
    ASSERT_EQ(sent.size(), 1u);
    // The collector pairs each event with its port, here the 3 set above.
    EXPECT_EQ(sent[0].first, 3);
    EXPECT_EQ(sent[0].second.bytes[0], c.sent) << c.note << " " << c.trackShift << " " << c.songShift;
  }
  // Nothing asked, nothing done; a stale track is not read and the note goes untransposed.
  EXPECT_EQ(site->Request(nullptr, 0), S_OK);
  EXPECT_TRUE(m_doc->TakeCollectedEvents().empty());
  tagMPEVENT stale{};
  stale.kind = MPEVENT_NOTE;
  // An address that belongs to no track in the song. The request has to recognise this without
  // reading through it.
  stale.track = reinterpret_cast<POSITION>(&stale);
  stale.bytes[0] = 50;
  EXPECT_EQ(site->Request(&stale, 1), S_OK);
  EXPECT_EQ(m_doc->TakeCollectedEvents().at(0).second.bytes[0], 50);
  CPluginTable orphan;
  // A table that was set up without a song behind it refuses the same event that the song's site
  // accepted.
  EXPECT_EQ(orphan.Site()->Request(&stale, 1), E_FAIL);
}

}  // namespace
}  // namespace zep::host::test
