// Layouts of the score-data records: the packed offsets, with every handle and string one
// pointer wide (so each shifts what follows it by the pointer's extra bytes).
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/MPTypes.h"
#include "interfaces/ScoreData.h"

namespace {
// X is 0 with 4-byte pointers and 4 with 8-byte ones. An expected offset is thus the 32-bit offset
// plus one X for each pointer that lies before the field.
constexpr size_t X = sizeof(void*) - 4;  // extra bytes of one pointer over 32 bits
}

// The same numbers hold for both pointer sizes.
TEST(ScoreDataLayout, NoteDataAndGraceDataHaveNoPointers) {
  EXPECT_EQ(sizeof(NOTEDATA), 34u);
  EXPECT_EQ(offsetof(NOTEDATA, requestFlags), 1u);
  EXPECT_EQ(offsetof(NOTEDATA, timeDelta), 9u);
  EXPECT_EQ(offsetof(NOTEDATA, note), 17u);
  EXPECT_EQ(offsetof(NOTEDATA, voice), 23u);
  EXPECT_EQ(offsetof(NOTEDATA, secondDelta), 29u);
  EXPECT_EQ(offsetof(NOTEDATA, respell), 33u);
  EXPECT_EQ(sizeof(GRACEDATA), 28u);
  EXPECT_EQ(offsetof(GRACEDATA, time), 5u);
  EXPECT_EQ(offsetof(GRACEDATA, channel), 15u);
  EXPECT_EQ(offsetof(GRACEDATA, recorded), 22u);
}

TEST(ScoreDataLayout, StaffInfoRecordCarriesPointerSizedNames) {
  EXPECT_EQ(offsetof(STAFFINFORECORD, trackState), 4u);
  EXPECT_EQ(offsetof(STAFFINFORECORD, stringMap), 9u);
  EXPECT_EQ(offsetof(STAFFINFORECORD, tuning), 16u);
  EXPECT_EQ(offsetof(STAFFINFORECORD, staffValue2), 27u);
  EXPECT_EQ(offsetof(STAFFINFORECORD, percNames), 31u);
  // The 128 names start at 31. With 4-byte pointers they end at 31 + 512 = 543, with 8-byte ones
  // at 31 + 1024 = 1055, which is 543 + 128 * 4.
  EXPECT_EQ(offsetof(STAFFINFORECORD, percGroup), 543u + 128 * X);
  EXPECT_EQ(offsetof(STAFFINFORECORD, groupByte1), 799u + 128 * X);
  EXPECT_EQ(offsetof(STAFFINFORECORD, groupValue), 877u + 128 * X);
  EXPECT_EQ(offsetof(STAFFINFORECORD, instrumentType), 981u + 128 * X);
  // The size counts 129 pointers where instrumentType counts 128, so one more pointer lies behind
  // the start of that field. With 8-byte pointers the record has 988 + 516 = 1504 bytes.
  EXPECT_EQ(sizeof(STAFFINFORECORD), 988u + 129 * X);
}

TEST(ScoreDataLayout, ItemAndMarkRecordsCarryAPointerSizedBlockHandle) {
  EXPECT_EQ(offsetof(SCOREITEMRECORD, block), 4u);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, objectClass), 8u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, channel), 13u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, accidental), 27u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, noteByte11), 40u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, code6), 43u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, lines), 45u + X);
  // An element inside the array checks its stride: 66 - 45 = 21 is four elements of 5 bytes plus
  // 1. Five such elements take 25 bytes and lead to voice at 70.
  EXPECT_EQ(offsetof(SCOREITEMRECORD, lines[4].number), 66u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, voice), 70u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, attachWord12), 76u + X);
  EXPECT_EQ(offsetof(SCOREITEMRECORD, recorded), 89u + X);
  EXPECT_EQ(sizeof(SCOREITEMRECORD), 93u + X);

  EXPECT_EQ(offsetof(SCOREMARKRECORD, kind), 8u + X);
  EXPECT_EQ(offsetof(SCOREMARKRECORD, time), 11u + X);
  EXPECT_EQ(offsetof(SCOREMARKRECORD, text), 19u + X);
  // The second X comes in here, since text is itself one pointer wide: 19 + X plus 4 + X gives 23
  // + 2 * X.
  EXPECT_EQ(offsetof(SCOREMARKRECORD, extra), 23u + 2 * X);
  EXPECT_EQ(offsetof(SCOREMARKRECORD, markWord), 84u + 2 * X);
  EXPECT_EQ(offsetof(SCOREMARKRECORD, display0), 97u + 2 * X);
  EXPECT_EQ(sizeof(SCOREMARKRECORD), 98u + 2 * X);
}

TEST(ScoreDataLayout, EventRecordsKeepTheNotificationShape) {
  // Size and shared fields are compared with tagMPNOTIFY itself rather than with numbers, so the
  // two records can change only together.
  EXPECT_EQ(sizeof(ScoreEventRecord), sizeof(tagMPNOTIFY));
  EXPECT_EQ(offsetof(ScoreEventRecord, listFlag), offsetof(tagMPNOTIFY, value));
  EXPECT_EQ(offsetof(ScoreEventRecord, listFlag), 40u);
  EXPECT_EQ(offsetof(ScoreEventRecord, track), offsetof(tagMPNOTIFY, first.track));
  EXPECT_EQ(offsetof(ScoreEventRecord, art), offsetof(tagMPNOTIFY, first.event));
  EXPECT_EQ(offsetof(ScoreEventRecord, newArt), offsetof(tagMPNOTIFY, second.event));
  EXPECT_EQ(offsetof(ScoreEventRecord2, from), 16u);
  // The art handle comes two pointers into from, at 24 or 32.
  EXPECT_EQ(offsetof(ScoreEventRecord2, from.art), 16u + 2 * sizeof(void*));
  // With 4-byte pointers listFlag is at 52. With 8-byte ones it is measured from the end of the
  // record, as the four bytes before the last four.
  EXPECT_EQ(offsetof(ScoreEventRecord2, to.listFlag) + 4, sizeof(void*) == 4 ? 56u : sizeof(ScoreEventRecord2) - 4);
}
