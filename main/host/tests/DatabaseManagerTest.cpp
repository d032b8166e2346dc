// The data-entry database a song connects when it is made: the first registered class that can
// be created, connected through the song's plug-in host and taken apart when the song goes.
#include <cstring>

#include "interfaces/Database.h"
#include "main/host/tests/HostFixture.h"

namespace zep::host::test {
namespace {

class DatabaseManager : public HostTest {
 protected:
  void Register(const CLSID& clsid) {
    ASSERT_EQ(zep::com::RegisterServer(clsid, "Test database", "Both", ModulePath().c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, clsid, nullptr), S_OK);
  }
  void TearDown() override {
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
    HostTest::TearDown();
  }
};

TEST_F(DatabaseManager, ASongConnectsTheRegisteredDatabaseAndTakesItApartWhenItGoes) {
  Register(CLSID_TestDatabase);
  auto* song = new CBrevanoDoc;
  ASSERT_NE(song->GetDatabaseManager(), nullptr);
  EXPECT_EQ(m_control->databaseHost, song->GetMasterPluginManager()->HostUnknown());
  ClearLog();
  delete song;
  EXPECT_EQ(Log(), "disconnect-database release-database ");
  EXPECT_EQ(m_control->live, 0);
}

TEST_F(DatabaseManager, AConnectionRefusedLeavesNoDatabaseAndTriesNoOther) {
  Register(CLSID_TestDatabase);
  Register(CLSID_TestDatabase2);
  m_control->databaseConnect = E_FAIL;
  ClearLog();
  {
    CBrevanoDoc song;
    EXPECT_EQ(song.GetDatabaseManager(), nullptr);
  }
  // One class was asked, whichever the registry listed first, and let go.
  const std::string log = Log();
  EXPECT_EQ(log.find("connect-database"), log.rfind("connect-database")) << log;
  EXPECT_EQ(log.find("disconnect-database"), std::string::npos) << log;
  EXPECT_EQ(m_control->live, 0);
}

TEST_F(DatabaseManager, WithoutARegisteredDatabaseASongHasNone) {
  CBrevanoDoc song;
  EXPECT_EQ(song.GetDatabaseManager(), nullptr);
}

}  // namespace
}  // namespace zep::host::test
