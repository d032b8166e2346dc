// A line of the first MIDI track's staff on a real song with the module's fonts: one block of six
// 4/4 measures, its notes, the line built over a run of measures and laid out at 120 pixels a
// quarter.
#pragma once

#include <memory>
#include <vector>

#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffLine.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {

class StaffLineTest : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_font.SetupSize(0), 1);
    const StaffDisplaySize& size = kStaffDisplaySizes[0];
    ASSERT_TRUE(m_music.CreateFont(size.musicFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 4, 2, 2,
                                   VARIABLE_PITCH, "ZVmusic3"));
    m_block = AddBlock(m_midi, 0, 6 * 4 * m_q);
  }
  void TearDown() override {
    m_line.reset();
    m_music.DeleteObject();
    ConnectedStaffTest::TearDown();
  }
  void AddNotes(const std::vector<Note>& notes) { AddNotesTo(m_midi, m_block, notes); }
  void AddItem(const std::vector<Note>& notes, BYTE lineCode = 0) { AddItemTo(m_midi, m_block, notes, lineCode); }
  // Links the item's notes `indexes` on link `slot` with `code`, as the staff window's group
  // commands do.
  void Link(LONG art, const std::vector<int>& indexes, BYTE slot, BYTE code) {
    ASSERT_TRUE(m_staff->BeginEdit(u"link"));
    ASSERT_TRUE(m_staff->BeginScoreEdit());
    for (int i : indexes) EXPECT_TRUE(m_staff->AddScoreEditTarget(m_midi, m_block, nullptr, art, i, NOTEDATA{}));
    EXPECT_EQ(m_staff->ScoreData()->MakeGroup(slot, code), S_OK);
    EXPECT_TRUE(m_staff->EndScoreEdit());
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  bool BuildLine(int first, int last, int quantize = 5) {
    m_line = std::make_unique<CStaffLine>();
    StaffLineSpec spec;
    spec.doc = m_staff;
    spec.track = m_midi;
    spec.setting = &m_setting;
    spec.firstMeasure = first;
    spec.lastMeasure = last;
    spec.quantize = quantize;
    spec.tpq = m_q;
    const bool shown = m_line->Build(spec, &m_font);
    m_line->Layout(kLeft, 120.0 / m_q);
    return shown;
  }
  void Draw(Canvas& canvas, const StaffSelection* selection = nullptr, const StaffSelection* marks = nullptr) {
    m_line->Draw(&canvas.dc, &m_font, &m_music, kTop, kLeft, m_line->m_endX, selection, marks);
  }
  // The heads of the line in measure order.
  std::vector<CSymHead*> Heads() {
    std::vector<CSymHead*> heads;
    for (auto& bar : m_line->m_bars)
      if (bar.built)
        for (CSymHead* h : bar.built->Work()) heads.push_back(h);
    return heads;
  }

  static constexpr int kLeft = 10, kTop = -100;
  CStaffFont m_font;
  CFont m_music;
  CStaffSetting m_setting;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffLine> m_line;
};

}  // namespace zep::staff::test
