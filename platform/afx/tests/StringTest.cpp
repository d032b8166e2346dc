#include <gtest/gtest.h>

#include "platform/afx/String.h"

namespace {
TEST(CStringBasics, Placeholder) { EXPECT_EQ(CString("ab") + "c", "abc"); }
}  // namespace
