// Layouts of the effect records that cross deliverables and stored files.
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/EffectPages.h"
#include "interfaces/EffectParams.h"

TEST(EffectLayout, ParameterBlockIsSeventeenInt32) {
  EXPECT_EQ(sizeof(EffectParamBlock), 68u);
  EXPECT_EQ(offsetof(EffectParamBlock, values), 0u);
  EXPECT_EQ(sizeof(EffectParamBlock::values[0]), 4u);
  EXPECT_EQ(kEffectStateBytes, sizeof(EffectParamBlock));
}

TEST(EffectLayout, PageListHoldsAPointerSizedArray) {
  EXPECT_EQ(offsetof(CAUUID, cElems), 0u);
  EXPECT_EQ(offsetof(CAUUID, pElems), sizeof(void*));
  EXPECT_EQ(sizeof(CAUUID), 2 * sizeof(void*));
}

TEST(EffectLayout, NotificationsAndHandshake) {
  EXPECT_EQ(WM_FX_DMO_PARAM, 1034u);
  EXPECT_EQ(WM_FX_BLOCK_VALUE, 1035u);
  // Hosts and effects built apart must agree on the rule: pin a few answers.
  static_assert(FxHandshakeAnswer(0) == FxHandshakeAnswer(0));
  EXPECT_NE(FxHandshakeAnswer(1), FxHandshakeAnswer(2));
  EXPECT_EQ(FxHandshakeAnswer(0x12345678u), FxHandshakeAnswer(0x12345678u));
  const DWORD x = 0x12345678u ^ 0x56454C54u;
  EXPECT_EQ(FxHandshakeAnswer(0x12345678u), ((x << 13) | (x >> 19)) * 0x9E3779B1u + 0x5A17C3E5u);
}
