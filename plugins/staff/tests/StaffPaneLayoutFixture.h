// The staff pane's layout over the first MIDI track of a real song with the score data: one block
// of eight 4/4 measures from the start, the staff current with that block.
#pragma once

#include <memory>

#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffLayout.h"

namespace zep::staff::test {

class StaffPaneLayoutTest : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    ClearConductor();
    // The score data keeps marks of the tracks it has an entry for.
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, 0, 8 * m_bar);
    m_layout = std::make_unique<CStaffLayout>(m_staff);
    m_layout->SetShownTracks({m_midi});
    m_layout->m_curRow = 0;
    m_layout->m_curBlock = m_block;
    m_layout->RebuildTables();
  }
  void TearDown() override {
    m_layout.reset();
    ConnectedStaffTest::TearDown();
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffLayout> m_layout;
};

}  // namespace zep::staff::test
