// Selection and the current track; port maps, their stored form and the song's port lookups;
// attachment objects.
#include <thread>

#include "interfaces/MPGuids.h"
#include "interfaces/PlugScan.h"
#include "platform/com/Com.h"
#include "main/song/Attachments.h"
#include "main/song/PortMap.h"
#include "SongTestUtil.h"

using namespace songtest;

namespace {

// Gives the tests a source block on track 10 with a note and a control event, and a link block to
// it on track 11. The notifications from building them are cleared, so a test sees only its own.
class SelectTest : public SongTest {
 public:
  void SetUp() override {
    SongTest::SetUp();
    src = AddBlock(10, 0, 960);
    AddEvent(10, src, Note(0, 60, 10));
    AddEvent(10, src, Control(5, 7, 100));
    link = AddBlock(11, 0, 960, BLOCK_LINK, Track(10), src);
    frame.Clear();
  }
  POSITION src = nullptr, link = nullptr;
};

TEST_F(SelectTest, BlocksByMask) {
  // With the top bit set a value selects; without it, it deselects. Bit 2 picks the normal block
  // and bit 4 the link block. The steps build on each other: after everything is deselected, 4
  // adds one block, 2 adds the other, and the plain 4 takes the link block out again.
  const struct { DWORD value; int count; } steps[] = {
      {0x80000006, 2}, {6, 0}, {0x80000004, 1}, {0x80000002, 2}, {4, 1}};
  for (const auto& s : steps) {
    EXPECT_EQ(doc.Select(2, 0, s.value, nullptr), S_OK);
    EXPECT_EQ(doc.GetSelectedBlockCount(), s.count) << std::hex << s.value;
  }
  // The conductor's block is left out when blocks are selected across the whole song, although it
  // is a normal block too.
  EXPECT_FALSE(doc.IsBlockSelected(ConductorBlock()));
  auto n = frame.TakeNotifications();
  // One notification for each of the five calls, whether it selected or deselected.
  ASSERT_EQ(n.size(), 5u);
  EXPECT_TRUE(n[0].kind == MPNOTIFY_SELECT);
  EXPECT_EQ(n[0].code, 0x80000006u);
  EXPECT_EQ(n[0].level, 2u);
}

TEST_F(SelectTest, ConductorTrackCannotBeSelected) {
  doc.SetCurrentTrack(Track(10));
  MPOBJECTID ids{Track(0), nullptr, nullptr};
  EXPECT_EQ(doc.Select(1, 0, 0x80000000, &ids), MP_E_CONDUCTOR);
  EXPECT_EQ(doc.GetCurrentTrack(), Track(10));
  MPOBJECTID cb{Track(0), ConductorBlock(), nullptr};
  EXPECT_EQ(doc.Select(2, 0, 0x80000002, &cb), MP_E_CONDUCTOR);
  // Without the top bit the call only deselects, and that is allowed on the conductor's block.
  EXPECT_EQ(doc.Select(2, 0, 2, &cb), S_OK);
  EXPECT_EQ(doc.Select(1, 0, 0x80000000, nullptr), MP_E_CONDUCTOR);
  EXPECT_EQ(doc.Select(4, 0, 0, nullptr), E_NOTIMPL);
  // The ids name a track but no block, while the call asks for the events in a block, so the
  // arguments are refused.
  MPOBJECTID half{Track(10), nullptr, nullptr};
  EXPECT_EQ(doc.Select(2, 1, 0x80000040, &half), E_INVALIDARG);
}

TEST_F(SelectTest, SelectingTwiceKeepsOneEntryAndMovesFollow) {
  MPOBJECTID ids{Track(10), src, nullptr};
  doc.Select(2, 0, 0x80000002, &ids);
  doc.Select(2, 0, 0x80000002, &ids);
  EXPECT_EQ(doc.GetSelectedBlockCount(), 1);
  // The block holds a note and a control event, but this mask takes only the note.
  doc.Select(2, 1, 0x80000040, &ids);
  EXPECT_EQ(doc.GetSelectedEventCount(), 1);
  {
    CSongDocEdit e(&doc, 1, "Move");
    // The selection entries record the track as well as the block. The move has to update them, or
    // the walks below would still report track 10.
    ASSERT_TRUE(doc.MoveBlock(Track(10), src, Track(14), 960));
  }
  EXPECT_TRUE(doc.IsBlockSelected(src));
  // The walk moves the position on by itself and leaves null after the last entry, which also
  // confirms that selecting twice made one entry.
  POSITION pos = doc.GetFirstSelectedBlockPosition(), t = nullptr, b = nullptr;
  doc.GetNextSelectedBlock(&pos, &t, &b);
  EXPECT_EQ(t, Track(14));
  EXPECT_EQ(pos, nullptr);
  POSITION ep = doc.GetFirstSelectedEventPosition(), et = nullptr, eb = nullptr, ee = nullptr;
  doc.GetNextSelectedEvent(&ep, &et, &eb, &ee);
  EXPECT_EQ(et, Track(14));
}

// An event is selected only under the track and block that hold it.
TEST_F(SelectTest, OneEventMustBelongToTheGivenBlock) {
  POSITION other = AddBlock(12, 0, 3840);
  POSITION ev = AddEvent(12, other, Note(10, 60, 5));
  ASSERT_NE(ev, nullptr);
  // This event is stored in the source block, but the link block shows it too, so it may be
  // selected under either of them.
  POSITION srcEvent = doc.GetFirstEventPosition(Track(10), src);
  const struct {
    const char* what;
    MPOBJECTID ids;
    HRESULT want;
  } cases[] = {
      {"event of another block", {Track(10), src, ev}, E_FAIL},
      {"block of another track", {Track(11), other, ev}, E_FAIL},
      {"link block whose source lacks it", {Track(11), link, ev}, E_FAIL},
      {"its own block", {Track(12), other, ev}, S_OK},
      {"the source's event under its link block", {Track(11), link, srcEvent}, S_OK},
  };
  for (const auto& c : cases) {
    // Starts each case from an empty selection, so the count is 1 or 0 by that case alone.
    doc.ClearEventSelection();
    EXPECT_EQ(doc.Select(3, 0, 0x80000000, &c.ids), c.want) << c.what;
    EXPECT_EQ(doc.GetSelectedEventCount(), c.want == S_OK ? 1 : 0) << c.what;
  }
}

TEST_F(SelectTest, EventsOfLinkBlocksAndOfTheWholeSong) {
  MPOBJECTID ids{Track(11), link, nullptr};
  // One of the source's two events fits this mask. The event is found through the link, since the
  // link block holds none itself.
  EXPECT_EQ(doc.Select(2, 1, 0x80000100, &ids), S_OK);
  EXPECT_EQ(doc.GetSelectedEventCount(), 1);
  POSITION ep = doc.GetFirstSelectedEventPosition(), et = nullptr, eb = nullptr, ee = nullptr;
  doc.GetNextSelectedEvent(&ep, &et, &eb, &ee);
  EXPECT_EQ(eb, link);  // entered under the link block
  doc.ClearEventSelection();
  AddEvent(0, ConductorBlock(), Note(0, 1, 1));
  // The source's note counts once, although the link block on track 11 shows it as well.
  EXPECT_EQ(doc.Select(3, 0, 0x80000040, nullptr), S_OK);
  EXPECT_EQ(doc.GetSelectedEventCount(), 2);  // the conductor track's note included
  {
    CSongDocEdit e(&doc, 1, "Delete");
    // Track 10 holds the source of a link block, so deleting it asks first.
    app.QueueAnswer(IDYES);
    doc.DeleteTrack(Track(10));
  }
  // The whole event selection is emptied, not just the entries of the deleted track: the
  // conductor's note was selected too and its track is still there.
  EXPECT_EQ(doc.GetSelectedEventCount(), 0);
}

MidiPortData Port(const char* name, DWORD type, DWORD present, DWORD open, DWORD device = 0) {
  MidiPortData d;
  d.name = name;
  d.type = type;
  d.present = present;
  d.open = open;
  d.device = device;
  return d;
}

TEST(PortMap, UsablePortsAndKeys) {
  CMidiPortMap map;
  map.AddPort(new CMidiPort(Port("A", 1, 1, 1)));
  map.AddPort(new CMidiPort(Port("B", 1, 1, 0)));
  map.AddPort(new CMidiPort(Port("Piano", 2, 1, 1)));
  map.AddPort(new CMidiPort(Port("D", 1, 0, 0)));
  // A port is usable when it is both present and open, and the argument is a mask of types. With 3
  // that leaves A and Piano; with 1 only A.
  EXPECT_EQ(map.CountUsablePorts(3), 2);
  EXPECT_EQ(map.CountUsablePorts(1), 1);
  // Indices count the usable ports from 0, while keys count from 1 over all ports. Index 1 is
  // therefore Piano with key 3, and index 2 is past the end and answers 0, which is no key.
  EXPECT_EQ(map.GetUsablePortKey(1, 3), 3);
  EXPECT_EQ(map.GetUsablePortKey(2, 3), 0);
  int n = -1;
  EXPECT_EQ(map.GetUsablePortIndex(3, 3, &n), 1);
  EXPECT_EQ(n, 1);
  // Key 2 exists, but its port is not open, so it has no index among the usable ones.
  EXPECT_EQ(map.GetUsablePortIndex(2, 3, &n), 0);
  // A device port of a known name takes its key back.
  EXPECT_EQ(map.AddPort(new CMidiPort(Port("B", 1, 1, 1))), 2);
  // The lowest free key is offered, so removing port 1 makes 1 available again while 2 to 4 stay
  // taken.
  map.RemovePort(1, TRUE);
  EXPECT_EQ(map.FirstFreeKey(), 1);
  CMidiPort p;
  DWORD v[4] = {1, 2, 3, 4};
  // Channels run from 0 to 15; 16 is refused for writing and for reading.
  EXPECT_EQ(p.SetChannelData(16, v), 0);
  EXPECT_EQ(p.GetChannelData(16, v), 0);
  EXPECT_EQ(p.SetChannelData(15, v), 1);
}

TEST(PortMap, InstrumentNames) {
  CMidiPortMap map;
  for (int i = 0; i < 3; ++i) {
    MidiPortData d = Port("Piano", 2, 1, 1);
    // Asked for before the port is added, so that it depends only on the instruments already in
    // the map. The name is compared without regard to case. The first instrument shows no number,
    // and the next ones show 2 and 3.
    d.subIndex = map.NextInstrumentSubIndex("PIANO");
    map.AddPort(new CMidiPort(d));
  }
  std::vector<std::string> names;
  for (const auto& kv : map.Ports()) names.push_back(FormatPortDisplayName(kv.second->m_data));
  EXPECT_EQ(names, (std::vector<std::string>{"Piano", "Piano 2", "Piano 3"}));
}

TEST(PortMap, StoredFormTrimsUnusablePortsAndReloads) {
  CMidiPortMap map;
  const GUID id = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (int i = 1; i <= 5; ++i) {
    // Ports 1 to 3 are present and open, 4 and 5 are neither.
    MidiPortData d = Port(i == 1 ? "M" : "x", 1, i <= 3, i <= 3, 0);
    d.name += char('0' + i);
    d.portId = id;
    map.AddPort(new CMidiPort(d));
  }
  // Storing also changes the map: the two unusable ports are removed from it, which the count
  // after this line shows.
  const std::vector<BYTE> b = Stored(map);
  EXPECT_EQ(map.GetCount(), 3);
  const std::string guid = "{12345678-9ABC-DEF0-0102-030405060708}";
  std::vector<BYTE> first = {3, 0, 1, 0, 0xFF, 0xFF, 1, 0, 9, 0};
  for (char c : std::string("CMidiPort")) first.push_back(BYTE(c));
  for (BYTE x : std::initializer_list<BYTE>{1, 0, 0, 0, 2, 'M', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 38}) first.push_back(x);
  for (char c : guid) first.push_back(BYTE(c));
  first.push_back(2);
  first.push_back(0);
  first.push_back(0x01);
  first.push_back(0x80);
  // Checked first, because the comparison below reads that many bytes and would run past the end
  // of a shorter result.
  ASSERT_GE(b.size(), first.size());
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + static_cast<long>(first.size())), first);

  CMidiPortMap back;
  ASSERT_TRUE(Reload(b, back));
  ASSERT_EQ(back.GetCount(), 3);
  // Presence is not taken over from the stored form. A loaded port counts as absent until the
  // devices are looked up again, but it keeps its identifier.
  EXPECT_EQ(back.Lookup(1)->m_data.present, 0u);
  EXPECT_TRUE(back.Lookup(1)->m_data.portId == id);

  CMidiPortMap one;
  MidiPortData z = Port("Z", 1, 1, 1);
  z.portId = id;
  one.AddPort(new CMidiPort(z));
  std::vector<BYTE> bytes = Stored(one);
  bytes[bytes.size() - 2] = 'Q';  // not a valid identifier text any more
  CMidiPortMap b2;
  // A damaged identifier does not make the load fail; the port is kept and its identifier becomes
  // null.
  ASSERT_TRUE(Reload(bytes, b2));
  EXPECT_TRUE(b2.Lookup(1)->m_data.portId == GUID_NULL);
}

// Gives the application two output ports, with keys 1 and 2, and one input port, with key 1,
// before UpdatePortMaps brings them into the song's own maps.
class SongPortTest : public SongTest {
 public:
  void SetUp() override {
    SongTest::SetUp();
    CMidiPortMap* out = app.GetMidiPortMap(true);
    out->AddPort(new CMidiPort(Port("Synth", 1, 1, 1, 4)));
    out->AddPort(new CMidiPort(Port("Piano", 2, 1, 1)));
    CMidiPortMap* in = app.GetMidiPortMap(false);
    in->AddPort(new CMidiPort(Port("Keys", 1, 1, 1, 7)));
    doc.UpdatePortMaps();
  }
};

TEST_F(SongPortTest, AppPortsMapByNameAndType) {
  CMidiPortMap* songOut = doc.GetOutputPortMap();
  // A song port differing only in case, and a type-2 port of the same name.
  songOut->DeleteAll();
  songOut->AddPort(new CMidiPort(Port("synth", 2, 1, 1)));
  songOut->AddPort(new CMidiPort(Port("SYNTH", 1, 1, 1)));
  // The application's port 1 is "Synth" of type 1. Key 1 in the song has the right name but type
  // 2, so the match is key 2, found without regard to case.
  EXPECT_EQ(doc.MapAppOutputPort(1), 2);
  // A key the application does not have maps to 0.
  EXPECT_EQ(doc.MapAppOutputPort(9), 0);
  EXPECT_EQ(doc.MapAppInputPort(1), 1);
}

TEST_F(SongPortTest, DeviceChangesRebuildTheDeviceMaps) {
  EXPECT_EQ(doc.GetInputPortOfDevice(7), 1);
  DWORD dev = 0;
  EXPECT_TRUE(doc.GetOutputDeviceOfPort(1, &dev));
  EXPECT_EQ(dev, 4u);
  app.GetMidiPortMap(false)->Lookup(1)->m_data.present = 0;
  frame.Clear();
  // Device look-ups read the song's own tables, so a change in the application's map shows only
  // after this call.
  doc.UpdatePortMaps();
  EXPECT_EQ(doc.GetInputPortOfDevice(7), 0);
  auto n = frame.TakeNotifications();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_TRUE(n[0].kind == MPNOTIFY_PORTS);
  // The device keeps its key while absent and gets it back when it returns.
  app.GetMidiPortMap(false)->DeleteAll();
  doc.UpdatePortMaps();
  EXPECT_NE(doc.GetInputPortMap()->Lookup(1), nullptr);
  app.GetMidiPortMap(false)->AddPort(new CMidiPort(Port("Keys", 1, 1, 1, 7)));
  doc.UpdatePortMaps();
  EXPECT_EQ(doc.GetInputPortOfDevice(7), 1);
}

// A scanner with one DMO and one VST instrument; strings in task memory as the real one.
struct FakeScan : IPlugScan {
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the stack of a test, so its reference count is fixed and Release never
  // deletes it.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP AddVstFolder(LPCWSTR, LONG) override { return E_FAIL; }
  STDMETHODIMP Scan() override { return S_OK; }
  STDMETHODIMP GetCount(LONG, LONG* n) override { *n = 1; return S_OK; }
  STDMETHODIMP GetPlugInfo(LONG kind, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) override {
    // Index 0 is the one plug-in of each of the two kinds; other indices and kinds fail.
    if (index != 0 || (kind != PLUGSCAN_DMO && kind != PLUGSCAN_VST_INSTRUMENT)) return E_FAIL;
    info->kind = kind;
    if (kind == PLUGSCAN_DMO) {
      info->clsid = {0xAABBCCDD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    } else {
      info->vst.uniqueId = 0x4D594949;
      // Given only when the caller asks for the path. It is task memory, so it passes to whoever
      // receives the info, who must free it.
      if (fields & PLUGINFO_PATH) info->vst.path = static_cast<WCHAR*>(CoTaskMemAlloc(8));
    }
    return S_OK;
  }
  STDMETHODIMP GetVstFolder(LONG, LPWSTR*) override { return E_FAIL; }
};

TEST_F(SongPortTest, ChannelDataForAllChannelsNotifiesOnce) {
  const DWORD v[4] = {9, 8, 7, 6};
  frame.Clear();
  // Without a scanner the call fails before it changes or announces anything.
  EXPECT_EQ(doc.SetPortChannelData(2, -1, v), E_FAIL);  // no scanner
  EXPECT_TRUE(frame.TakeNotifications().empty());
  FakeScan scan;
  app.m_plugScan = &scan;
  // Channel -1 stands for all 16 channels, written in one go with one notification and not
  // sixteen.
  EXPECT_EQ(doc.SetPortChannelData(2, -1, v), S_OK);
  EXPECT_EQ(frame.TakeNotifications().size(), 1u);
  DWORD out[4];
  for (unsigned c = 0; c < 16; ++c) {
    doc.GetOutputPortMap()->Lookup(2)->GetChannelData(c, out);
    EXPECT_EQ(out[3], 6u);
  }
  EXPECT_EQ(doc.SetPortChannelData(77, 0, v), E_INVALIDARG);
  // 16 channels with 4 values each. The port has no plug-in identifier yet, so it is bound to the
  // soft synth under key 0, whose values replace the 9 set above.
  std::vector<DWORD> synth(64, 5);
  app.m_softSynths[0] = synth;
  doc.BindInstrumentPorts();
  doc.GetOutputPortMap()->Lookup(2)->GetChannelData(3, out);
  EXPECT_EQ(out[0], 5u);
  // The scanner is a local object, so the pointer to it is taken back before it goes out of scope.
  app.m_plugScan = nullptr;
}

TEST_F(SongPortTest, PortPluginFromTheScanner) {
  EXPECT_EQ(doc.SetPortPlugin(2, PLUGSCAN_VST_INSTRUMENT, 0), E_FAIL);  // no scanner
  FakeScan scan;
  app.m_plugScan = &scan;
  EXPECT_EQ(doc.SetPortPlugin(99, PLUGSCAN_VST_INSTRUMENT, 0), E_INVALIDARG);
  // The scanner answers E_FAIL for index 5; the caller sees that as an invalid argument.
  EXPECT_EQ(doc.SetPortPlugin(2, PLUGSCAN_VST_INSTRUMENT, 5), E_INVALIDARG);
  std::vector<DWORD> synth(64, 11);
  // Entered under the unique number the scanner reports for its VST instrument, since that is how
  // the port finds its settings.
  app.m_softSynths[0x4D594949] = synth;
  ASSERT_EQ(doc.SetPortPlugin(2, PLUGSCAN_VST_INSTRUMENT, 0), S_OK);
  // A reference into the port itself. The second SetPortPlugin changes the same port in place, so
  // the reference stays valid and shows the new values.
  const MidiPortData& d = doc.GetOutputPortMap()->Lookup(2)->m_data;
  EXPECT_EQ(d.pluginKind, 4u);
  // A VST instrument is identified by its 32-bit number in Data1; a DMO, checked below, by its
  // whole class identifier.
  EXPECT_EQ(d.pluginId.Data1, 0x4D594949u);
  EXPECT_EQ(d.channels[15][3], 11u);  // the soft synth's channel settings were bound
  ASSERT_EQ(doc.SetPortPlugin(2, PLUGSCAN_DMO, 0), S_OK);
  EXPECT_EQ(d.pluginId.Data1, 0xAABBCCDDu);
  EXPECT_EQ(d.pluginId.Data4[7], 10);
  app.m_plugScan = nullptr;
}

TEST(Attachments, InterfacesCountsAndRoundTrip) {
  TrackData d;
  d.secondString = "extra";
  d.paramKinds = 0x100;
  d.partValues[7] = 9;
  IMPInfoAttachment* info = CreateInfoAttachment(d);
  ASSERT_NE(info, nullptr);
  // Starts as a non-null value, so the check below can tell that the failed query set it to null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(info->QueryInterface(IID_IMPScoreAttachment, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  TrackData back;
  ASSERT_TRUE(TakeInfoAttachment(info, &back));  // releases the last reference
  EXPECT_EQ(back.secondString, "extra");
  EXPECT_EQ(back.paramKinds, 0x100u);
  EXPECT_EQ(back.partValues[7], 9);
  IMPValueAttachment* colour = CreateValueAttachment(0x123456);
  // 2 and then 1 show that the object was made with exactly one reference, which
  // TakeValueAttachment then uses up.
  EXPECT_EQ(colour->AddRef(), 2u);
  EXPECT_EQ(colour->Release(), 1u);
  DWORD c = 0;
  ASSERT_TRUE(TakeValueAttachment(colour, &c));
  EXPECT_EQ(c, 0x123456u);
  ScoreBytes s{7, {1, 2, 3, 4, 5}, {}, 8, 9, 10};
  ScoreBytes sb{};
  ASSERT_TRUE(TakeScoreAttachment(CreateScoreAttachment(s), &sb));
  EXPECT_EQ(sb.word0, 7);
  EXPECT_EQ(sb.bytes[4], 5);
  EXPECT_EQ(sb.word3, 10);
  // An object that is not the class asked for is released all the same.
  ScoreBytes none{};
  EXPECT_FALSE(TakeScoreAttachment(CreateValueAttachment(1), &none));
}

// The block of a dropped attachment may serve the next one made: each made object starts with
// its own data and one reference, however the one before it went (through more references, or
// dropped on another thread), and one made while another lives is an object of its own.
TEST(Attachments, EachMadeObjectHasItsOwnDataAndOneReference) {
  struct Case {
    const char* name;
    int extraRefs;      // references the dropped object took and gave back before its last
    bool otherThread;   // its last reference dropped on another thread
  };
  const Case cases[] = {{"dropped at once", 0, false}, {"dropped after more references", 3, false},
                        {"dropped on another thread", 1, true}};
  // Reads the number through the interface without giving up the reference, so an object can be
  // checked more than once.
  auto word0 = [](IMPScoreAttachment* a) {
    ScoreRecord r;
    EXPECT_EQ(a->Get(&r), S_OK);
    return r.bytes.word0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPScoreAttachment* dropped = CreateScoreAttachment(ScoreBytes{1, {}, {}, 11, 12, 13});
    ASSERT_NE(dropped, nullptr);
    for (int i = 0; i < c.extraRefs; ++i) dropped->AddRef();
    // Gives back only the extra references, so the object is still alive for its last Release
    // below.
    for (int i = 0; i < c.extraRefs; ++i) dropped->Release();
    // Joined at once, so the drop has finished before the next object is made.
    if (c.otherThread) std::thread([&] { EXPECT_EQ(dropped->Release(), 0u); }).join();
    else EXPECT_EQ(dropped->Release(), 0u);
    IMPScoreAttachment* next = CreateScoreAttachment(ScoreBytes{2, {}, {}, 21, 22, 23});
    // Made while next is still alive, so it cannot share its memory.
    IMPScoreAttachment* beside = CreateScoreAttachment(ScoreBytes{3, {}, {}, 31, 32, 33});
    ASSERT_NE(next, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(next, beside);
    EXPECT_EQ(word0(next), 2);
    EXPECT_EQ(word0(beside), 3);
    EXPECT_EQ(next->AddRef(), 2u);
    EXPECT_EQ(next->Release(), 1u);
    ScoreBytes back{};
    // Uses up the last reference to next, which must not be touched afterwards. The value 23 shows
    // that it kept its own data and not the 13 of the dropped object.
    ASSERT_TRUE(TakeScoreAttachment(next, &back));
    EXPECT_EQ(back.word3, 23);
    EXPECT_EQ(word0(beside), 3);  // untouched by the other's drop
    EXPECT_EQ(beside->Release(), 0u);
  }
}

}  // namespace
