// The editor's field rules and working-copy edits.
#include <gtest/gtest.h>

#include "macros/macro_editing.h"

namespace pl {
namespace {

// Text is read as a leading integer: spaces before it are skipped, anything after it is ignored,
// and no digits give 0. The limits are 10 to 65535 for the delay, 1 to 255 for the loop count and
// -127 to 127 for an offset.
TEST(MacroFields, NumbersAreLimitedToTheRecord) {
    struct Case {
        const char* text;
        int delay, loop, offset;
    } cases[] = {
        {"5", 10, 5, 5},      {"300", 300, 255, 127}, {"0", 10, 1, 0},
        {"-5", 10, 1, -5},    {"abc", 10, 1, 0},      {"70000", 65535, 255, 127},
        {" 42x", 42, 42, 42}, {"-200", 10, 1, -127},  {"99999999999999999999999", 65535, 255, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const long long v = FieldInteger(c.text);
        EXPECT_EQ(ClampDelay(v), c.delay);
        EXPECT_EQ(ClampLoopCount(v), c.loop);
        EXPECT_EQ(ClampMoveOffset(v), c.offset);
    }
}

// Characters that do not belong are dropped first and the rest is limited, so 1 2 becomes 12. Text
// with nothing usable gives an empty field, not 0.
TEST(MacroFields, MoveFieldsKeepDigitsAndMinusWithinLimits) {
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"12a3", "123"}, {"200", "127"}, {"-300", "-127"}, {"-4", "-4"}, {"1 2", "12"}, {"x", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FilterMoveFieldText(c.typed), c.kept) << c.typed;
}

// Index -1 appends. Inserting at count is allowed too, while Remove and Swap need an index below
// count.
TEST(MacroWorkingCopy, InsertRemoveSwapStayInsideTheRecord) {
    MacroWorkingCopy copy;
    for (int i = 0; i < kMaxMacroActions; ++i)
        ASSERT_TRUE(copy.Insert(-1, MakeKeyAction(uint8_t(i), true, 10)));
    EXPECT_FALSE(copy.Insert(0, MakeMoveAction(1, 1)));
    EXPECT_EQ(copy.count, 40);
    EXPECT_TRUE(copy.Remove(0));
    EXPECT_EQ(copy.actions[0].code, 1);
    // One action is gone, so the last valid index is 38.
    EXPECT_FALSE(copy.Remove(39));
    EXPECT_TRUE(copy.Insert(39, MakeMoveAction(-300, 300)));
    EXPECT_EQ(copy.actions[39].x, -127);
    EXPECT_EQ(copy.actions[39].y, 127);
    EXPECT_TRUE(copy.Swap(38, 39));
    EXPECT_EQ(copy.actions[38].code, 246);
    EXPECT_FALSE(copy.Swap(39, 40));
    EXPECT_FALSE(copy.Insert(41, MakeMoveAction(0, 0)));
}

// StoreInto reports a refusal by returning false and leaves the record as it was.
TEST(MacroWorkingCopy, LockedRecordsAndMarkersAreNeverWritten) {
    MacroData record{};
    record.loopCount = 3;
    record.actionCount = 200; // foreign count: read as 40
    MacroWorkingCopy copy;
    copy.LoadFrom(record);
    EXPECT_EQ(copy.count, 40);
    copy.count = 1;
    copy.loop = 9;
    record.locked = 1;
    EXPECT_FALSE(copy.StoreInto(record));
    EXPECT_EQ(record.loopCount, 3);
    record.locked = 0;
    record.isFolder = 1;
    EXPECT_FALSE(copy.StoreInto(record));
    record.isFolder = 0;
    EXPECT_TRUE(copy.StoreInto(record));
    EXPECT_EQ(record.actionCount, 1);
    EXPECT_EQ(record.loopCount, 9);
}

} // namespace
} // namespace pl
