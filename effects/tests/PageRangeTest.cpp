// Every page control's range against its effect's own tables: a page must never offer a value
// the DMO parameter or the block refuses (Apply would fail and leave the page dirty), nor a
// wider range that a host's checks let through to the block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/layout/PageLayout.h"
#include "effects/tests/AllEffects.h"
#include "effects/tests/AllPages.h"

namespace {

using zep::fx::EffectInfo;
using zep::fx::EffectPageLayout;

struct Row {
  int param;  // block index - 1
  UINT slider;
  int layoutLo, layoutHi;  // as the layout is written
  int lo, hi;              // as the page shows it
};

std::vector<Row> RowsOf(const EffectInfo& info, const EffectPageLayout& layout) {
  std::vector<Row> rows;
  for (int i = 0; i < layout.tableCount; ++i) {
    const auto& d = layout.tables[i];
    int lo = 0, hi = 0;
    zep::fx::PageControlRange(info, d, &lo, &hi);
    rows.push_back({d.param, d.slider, d.lo, d.hi, lo, hi});
  }
  for (int i = 0; i < layout.floatCount; ++i) {
    const auto& d = layout.floats[i];
    int lo = 0, hi = 0;
    zep::fx::PageControlRange(info, d, &lo, &hi);
    rows.push_back({d.param, d.slider, d.lo, d.hi, lo, hi});
  }
  return rows;
}

class EveryPage : public ::testing::TestWithParam<fxtest::EffectAndPage> {};

std::string Name(const ::testing::TestParamInfo<fxtest::EffectAndPage>& i) { return i.param.info->module; }

TEST_P(EveryPage, RangesLieWithinTheParameterTable) {
  const EffectInfo& info = *GetParam().info;
  for (const Row& r : RowsOf(info, *GetParam().page)) {
    const zep::dmo::ParamDescription* d = nullptr;
    for (uint32_t k = 0; k < info.paramCount; ++k)
      if (info.map[k].blockIndex == r.param + 1) d = &info.params[info.map[k].dmoIndex];
    ASSERT_NE(d, nullptr) << "slider " << r.slider << " shows a parameter without a DMO parameter";
    EXPECT_LE(r.lo, r.hi) << "slider " << r.slider;
    EXPECT_GE(r.layoutLo, static_cast<int>(d->minValue)) << "slider " << r.slider << " (" << d->label << ")";
    EXPECT_LE(r.layoutHi, static_cast<int>(d->maxValue)) << "slider " << r.slider << " (" << d->label << ")";
  }
}

TEST_P(EveryPage, EveryValueOfARangeIsTakenByTheBlockInEveryType) {
  const EffectInfo& info = *GetParam().info;
  std::unique_ptr<zep::fx::EffectDspBlock> dsp(info.createDsp());
  ASSERT_EQ(dsp->Reset(), 0);
  for (uint32_t p = 0; p < info.presetCount; ++p) {
    const auto& preset = info.presets[p];
    if (dsp->TakesType()) dsp->SetParam(255, (info.program << 8) | preset.values[0]);
    for (const Row& r : RowsOf(info, *GetParam().page)) {
      int lo = 0, hi = 0;
      if (!dsp->ParamRange(r.param, &lo, &hi)) continue;  // a row another type of the page uses
      EXPECT_GE(r.lo, lo) << "type " << preset.values[0] << " slider " << r.slider;
      EXPECT_LE(r.hi, hi) << "type " << preset.values[0] << " slider " << r.slider;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryPage, ::testing::ValuesIn(fxtest::AllPages()), Name);

}  // namespace
