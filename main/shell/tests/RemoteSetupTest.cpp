// The remote-control set-ups against the profile: defaults of a remote never saved, the K4D port
// lists, loading that writes nothing (names of absent ports survive), storing that writes its
// kind and clears an earlier longer K4D set-up, the MIDI remote's input port by name, and the
// surface's own on/off key.
#include <gtest/gtest.h>

#include <cstring>

#include "main/shell/RemoteSetup.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/PortMap.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

class RemoteSetupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name : {"In A", "In B"}) AddPort(&m_inputs, name);
    for (const char* name : {"Out A", "Out B"}) AddPort(&m_outputs, name);
  }
  static void AddPort(CMidiPortMap* map, const char* name) {
    MidiPortData d;
    InitMidiPortData(d);
    d.name = name;
    map->AddPort(new CMidiPort(d));
  }
  static int Int(const RemoteSetup& s, int offset) {
    int v;
    std::memcpy(&v, s.data + offset, sizeof v);
    return v;
  }
  static WORD Key(const RemoteSetup& s, int i) {
    WORD v;
    std::memcpy(&v, s.data + 12 + 2 * i, sizeof v);
    return v;
  }
  CMidiPortMap m_inputs, m_outputs;
  CRemoteSetups m_setups;
};

TEST_F(RemoteSetupTest, ARemoteNeverSavedIsOffWithTheDefaultKeys) {
  m_setups.Load(App(), &m_inputs, &m_outputs);
  EXPECT_EQ(m_setups.Mode(), REMOTE_MIDI);
  RemoteSetup s;
  ASSERT_TRUE(m_setups.Get(&s, REMOTE_NONE));
  ASSERT_EQ(s.kind, REMOTE_MIDI);
  ASSERT_EQ(s.length, kRemoteMidiLength);
  EXPECT_EQ(Int(s, 0), 0);
  EXPECT_EQ(Int(s, 4), -1);
  const WORD keys[12] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7F72, 0x7F73, 0x7F77, 0x7F76, 0x7F75, 0x7F74, 0x7FFF, 0x7FFF, 0x7FFF};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Key(s, i), keys[i]) << i;
  ASSERT_TRUE(m_setups.Get(&s, REMOTE_K4D));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Int(s, 4 * i), -1) << i;
}

TEST_F(RemoteSetupTest, LoadingWritesNothingSoAbsentPortsKeepTheirNames) {
  App().WriteProfileInt("Remote", "Remote Mode", REMOTE_K4D);
  App().WriteProfileString("Remote\\K4D", "In Driver0", "In B");
  App().WriteProfileString("Remote\\K4D", "Out Driver0", "Gone Out");
  App().WriteProfileString("Remote\\K4D", "In Driver1", "Gone In");
  App().WriteProfileString("Remote\\K4D", "MIDI", "{4410C721-BBD7-11D4-A569-00B0D02DD1E5}");
  App().WriteProfileInt("Remote", "Enable", 1);
  App().WriteProfileString("Remote", "Driver", "Unplugged");
  m_setups.Load(App(), &m_inputs, &m_outputs);
  EXPECT_EQ(m_setups.Mode(), REMOTE_K4D);
  RemoteSetup s;
  ASSERT_TRUE(m_setups.Get(&s, REMOTE_NONE));
  EXPECT_EQ(s.kind, REMOTE_K4D);
  EXPECT_EQ(Int(s, 0), FindPortByName(&m_inputs, "In B"));
  EXPECT_EQ(Int(s, 16), -1);
  EXPECT_EQ(Int(s, 4), -1);
  EXPECT_EQ(Int(s, 8), -1);  // after the first empty name: none
  GUID id;
  std::memcpy(&id, s.data + 40, sizeof id);
  EXPECT_EQ(GuidToText(id), "{4410C721-BBD7-11D4-A569-00B0D02DD1E5}");
  // Nothing was rewritten: the names of the ports that are not there now are still there.
  EXPECT_STREQ(App().GetProfileString("Remote\\K4D", "Out Driver0", ""), "Gone Out");
  EXPECT_STREQ(App().GetProfileString("Remote\\K4D", "In Driver1", ""), "Gone In");
  EXPECT_STREQ(App().GetProfileString("Remote", "Driver", ""), "Unplugged");
  EXPECT_EQ(App().GetProfileInt("Remote", "Remote Mode", 0), UINT(REMOTE_K4D));
}

TEST_F(RemoteSetupTest, StoringWritesItsKindAndMakesItTheMode) {
  App().WriteProfileString("Remote\\K4D", "In Driver3", "In A");  // of an earlier, longer set-up
  BYTE k4d[kRemoteK4DLength] = {};
  const int ports[8] = {FindPortByName(&m_inputs, "In A"), -1, -1, -1, FindPortByName(&m_outputs, "Out B"), -1, -1, -1};
  std::memcpy(k4d, ports, sizeof ports);
  const int index = 3;
  std::memcpy(k4d + 32, &index, sizeof index);
  ASSERT_TRUE(m_setups.Set(App(), {REMOTE_K4D, kRemoteK4DLength, k4d}, &m_inputs, &m_outputs));
  EXPECT_EQ(m_setups.Mode(), REMOTE_K4D);
  EXPECT_STREQ(App().GetProfileString("Remote\\K4D", "In Driver0", "?"), "In A");
  EXPECT_STREQ(App().GetProfileString("Remote\\K4D", "Out Driver0", "?"), "Out B");
  EXPECT_STREQ(App().GetProfileString("Remote\\K4D", "In Driver3", "?"), "");
  EXPECT_EQ(App().GetProfileInt("Remote\\K4D", "Main Index", 0), 3u);
  EXPECT_EQ(App().GetProfileInt("Remote", "Remote Mode", 0), UINT(REMOTE_K4D));
  k4d[32] = 9;  // the stored set-up is a copy
  RemoteSetup s;
  ASSERT_TRUE(m_setups.Get(&s, REMOTE_K4D));
  EXPECT_EQ(Int(s, 32), 3);
  // A block shorter than its kind is refused and writes nothing.
  EXPECT_FALSE(m_setups.Set(App(), {REMOTE_MIDI, 12, k4d}, &m_inputs, &m_outputs));
  EXPECT_EQ(m_setups.Mode(), REMOTE_K4D);
  EXPECT_EQ(App().GetProfileInt("Remote", "Enable", 77), 77u);
}

TEST_F(RemoteSetupTest, TheMidiRemoteListensOnAnInputPortByName) {
  // "Out A" is only an output: the remote's port is an input, so it names none.
  for (const char* name : {"In B", "Out A"}) {
    App().WriteProfileString("Remote", "Driver", name);
    m_setups.Load(App(), &m_inputs, &m_outputs);
    RemoteSetup s;
    ASSERT_TRUE(m_setups.Get(&s, REMOTE_MIDI));
    EXPECT_EQ(Int(s, 4), FindPortByName(&m_inputs, name)) << name;
  }
  BYTE midi[kRemoteMidiLength] = {};
  const int port = FindPortByName(&m_inputs, "In A");
  std::memcpy(midi + 4, &port, sizeof port);
  ASSERT_TRUE(m_setups.Set(App(), {REMOTE_MIDI, kRemoteMidiLength, midi}, &m_inputs, &m_outputs));
  EXPECT_STREQ(App().GetProfileString("Remote", "Driver", "?"), "In A");
}

TEST_F(RemoteSetupTest, TheSurfacesOwnKeySwitchesTheMidiRemote) {
  App().LoadRemoteSetups();
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  RemoteSetup s;
  ASSERT_TRUE(App().GetRemoteSetup(&s, REMOTE_NONE));
  ASSERT_EQ(s.kind, REMOTE_MIDI);
  EXPECT_EQ(Int(s, 0), 0);
  f->SendMessage(WM_REMOTE_COMMAND, 1, 1);
  EXPECT_EQ(Int(s, 0), 1);
  f->SendMessage(WM_REMOTE_COMMAND, 1, 1);
  EXPECT_EQ(Int(s, 0), 0);
}

}  // namespace
