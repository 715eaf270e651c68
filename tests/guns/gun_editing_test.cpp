/*
 * Pins down the rules for editing a gun's bullets with no window involved: text to number, limits,
 * control names, offsets summed into points, and the edit state behind the editor. Text passes
 * through the parser, then the clamp, and a button name yields the field and delta that the step
 * function applies. The edit state is loaded with a pointer to a record, takes changes into its
 * own copy and touches the record on write-back. Rows count from 1 while the record's array counts
 * from 0, so row 3 is checked in bullets[2].
 */
#include "guns/gun_editing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "guns/gun_record.h"

namespace pl {
namespace {

// Parsing skips leading spaces, takes one optional sign and stops at the first character that is
// no digit, so "1 2" gives 1. Text without digits gives 0, and a number too large for int
// saturates at INT_MAX or INT_MIN instead of wrapping.
TEST(GunEditingTest, TextValueReadsLeadingInteger) {
    const struct {
        std::u16string_view text;
        int value;
    } cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"-", 0},
        {u"12", 12},
        {u"  -5", -5},
        {u"+7", 7},
        {u"12ab", 12},
        {u"-0", 0},
        {u"1 2", 1},
        {u"99999999999", INT_MAX},
        {u"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BulletTextValue(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

// X and Y are held to -127..127 and Delay to 10..1270. The input type is wider than int, so a sum
// that has left int's range can still be clamped correctly.
TEST(GunEditingTest, FieldLimits) {
    const struct {
        BulletField field;
        long long in;
        int out;
    } cases[] = {
        {BulletField::X, 200, 127},       {BulletField::X, -200, -127}, {BulletField::X, 127, 127},
        {BulletField::Y, -127, -127},     {BulletField::Y, 0, 0},       {BulletField::Delay, 5, 10},
        {BulletField::Delay, 0, 10},      {BulletField::Delay, 10, 10}, {BulletField::Delay, 1271, 1270},
        {BulletField::Delay, 1270, 1270}, {BulletField::Delay, -5, 10}, {BulletField::X, INT_MIN, -127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampBulletValue(c.field, c.in), c.out) << c.in;
}

// A result means the text must be replaced at once; an empty optional means it may stay. A lone
// "-" and empty text have to stay, or a negative number could not be typed and a field could not
// be cleared.
TEST(GunEditingTest, TypedOffsetIsLimitedAtOnce) {
    EXPECT_EQ(LimitTypedOffset(u"200"), 127);
    EXPECT_EQ(LimitTypedOffset(u"128"), 127);
    EXPECT_EQ(LimitTypedOffset(u"-128"), -127);
    EXPECT_EQ(LimitTypedOffset(u"-99999999999"), -127);
    for (std::u16string_view keep : {u"127", u"-127", u"-", u"", u"12", u"x"})
        EXPECT_FALSE(LimitTypedOffset(keep).has_value());
}

// The six buttons' directions, and a step past a limit leaving the value at the limit.
TEST(GunEditingTest, StepButtons) {
    // For X the names run the other way: "down" adds 1 and "up" subtracts 1, while for Y and Delay
    // "up" adds. The step comes before the clamp, so a delay of 5 becomes 6 and then 10, and 300
    // becomes 301 and then 127. With 2147483647 the addition must not be done in int, where it
    // would overflow.
    const struct {
        std::u16string_view button;
        std::u16string_view text;
        int value;
    } cases[] = {
        {u"zidan_x_down_btn_1", u"4", 5},         {u"zidan_x_up_btn_1", u"4", 3},
        {u"zidan_y_up_btn_2", u"4", 5},           {u"zidan_y_down_btn_2", u"4", 3},
        {u"zidan_delay_up_btn_30", u"100", 101},  {u"zidan_delay_down_btn_30", u"100", 99},
        {u"zidan_x_down_btn_1", u"127", 127},     {u"zidan_x_up_btn_1", u"-127", -127},
        {u"zidan_y_up_btn_3", u"127", 127},       {u"zidan_y_down_btn_3", u"-127", -127},
        {u"zidan_delay_up_btn_4", u"1270", 1270}, {u"zidan_delay_down_btn_4", u"10", 10},
        {u"zidan_delay_down_btn_4", u"1", 10},    {u"zidan_delay_up_btn_4", u"5", 10},
        {u"zidan_x_down_btn_5", u"300", 127},     {u"zidan_x_down_btn_5", u"2147483647", 127},
        {u"zidan_x_up_btn_5", u"abc", -1},
    };
    for (const auto& c : cases) {
        const auto step = ParseStepButtonName(c.button);
        ASSERT_TRUE(step.has_value()) << std::string(c.button.begin(), c.button.end());
        EXPECT_EQ(SteppedValue(step->field, c.text, step->delta), c.value)
            << std::string(c.button.begin(), c.button.end());
    }
}

TEST(GunEditingTest, ControlNamesRoundTrip) {
    for (BulletField f : {BulletField::X, BulletField::Y, BulletField::Delay}) {
        // These rows cover both ends of the range and the change from one digit to two.
        for (int row : {1, 9, 10, 30}) {
            const auto edit = ParseBulletEditName(BulletEditControlName(f, row));
            ASSERT_TRUE(edit.has_value());
            EXPECT_EQ(edit->field, f);
            EXPECT_EQ(edit->row, row);
            for (bool up : {true, false}) {
                const auto step = ParseStepButtonName(StepButtonControlName(f, up, row));
                ASSERT_TRUE(step.has_value());
                EXPECT_EQ(step->field, f);
                EXPECT_EQ(step->row, row);
            }
        }
    }
    EXPECT_EQ(BulletEditControlName(BulletField::Delay, 12), u"edit_zidan_delay_12");
    EXPECT_EQ(StepButtonControlName(BulletField::X, false, 3), u"zidan_x_down_btn_3");
    EXPECT_EQ(BulletRowControlName(30), u"ver_zidan_num_30");
    // Row numbers outside 1..30, leading zeros, missing digits and trailing letters are refused,
    // as are names of other controls. A parser that accepted them would send a foreign control's
    // notification to a bullet.
    for (std::u16string_view bad :
         {u"edit_zidan_x_0", u"edit_zidan_x_31", u"edit_zidan_x_01", u"edit_zidan_x_", u"edit_zidan_x_1a",
          u"edit_zidan_z_1", u"edit_gun_name", u"zidan_combo"})
        EXPECT_FALSE(ParseBulletEditName(bad).has_value()) << std::string(bad.begin(), bad.end());
    for (std::u16string_view bad :
         {u"zidan_x_left_btn_1", u"zidan_y_up_btn_31", u"zidan_delay_up_btn_", u"btn_add_gun"})
        EXPECT_FALSE(ParseStepButtonName(bad).has_value()) << std::string(bad.begin(), bad.end());
}

// Sets the count to the number of bullets listed, so a list must fit the record's 30 entries; the
// copy loop has no check of its own.
GunData GunWith(std::initializer_list<GunBullet> bullets) {
    GunData g = NewGunRecord(u"F", u"G");
    g.bulletCount = static_cast<uint8_t>(bullets.size());
    int i = 0;
    for (const GunBullet& b : bullets)
        g.bullets[i++] = b;
    return g;
}

TEST(GunEditingTest, PatternIsCumulative) {
    const GunData g = GunWith({{2, 5, 0, 10}, {-1, 7, 0, 10}, {-4, 0, 0, 10}, {3, -2, 0, 10}});
    // Each point is the sum of the offsets up to it: (2,5), then 2-1 and 5+7 give (1,12), then 1-4
    // gives (-3,12), then -3+3 and 12-2 give (0,10).
    EXPECT_EQ(PatternPoints(g.bullets, g.bulletCount),
              (std::vector<PatternPoint>{{2, 5}, {1, 12}, {-3, 12}, {0, 10}}));
    EXPECT_TRUE(PatternPoints(g.bullets, 0).empty());
    EXPECT_EQ(PatternPoints(g.bullets, 200).size(), 30u); // never past the 30 bullets
}

TEST(GunEditingTest, LoadShowsNearestValidGunAndKeepsRecordUntilEdited) {
    GunData g = GunWith({{300, -300, 0, 5}, {1, 2, 0, 4000}});
    // Replaces the count of 2 set by the helper with one above the array's size, so that loading
    // has to limit the count as well as the values.
    g.bulletCount = 40;
    g.bullets[29] = {-200, 200, 0, 0};
    const GunData stored = g;

    GunEditState s;
    s.Load(&g);
    EXPECT_TRUE(s.Editable());
    EXPECT_EQ(s.BulletCount(), 30);
    EXPECT_EQ(s.Value(1, BulletField::X), 127);
    EXPECT_EQ(s.Value(1, BulletField::Y), -127);
    EXPECT_EQ(s.Value(1, BulletField::Delay), 10);
    EXPECT_EQ(s.Value(2, BulletField::Delay), 1270);
    EXPECT_EQ(s.Value(30, BulletField::X), -127);
    EXPECT_EQ(s.Pattern().size(), 30u);
    EXPECT_EQ(std::memcmp(&g, &stored, sizeof g), 0); // loading writes nothing

    int v = 0;
    ASSERT_TRUE(s.SetValue(2, BulletField::Y, 9, &v));
    EXPECT_EQ(v, 9);
    EXPECT_EQ(std::memcmp(&g, &stored, sizeof g), 0); // nothing until the write-back
    // Write-back stores the whole limited copy, not just the edited value: the count drops from 40
    // to 30, and bullets nobody touched take their limited values too, such as x 300 becoming 127.
    ASSERT_TRUE(s.WriteBack());
    EXPECT_EQ(g.bulletCount, 30);
    EXPECT_EQ(g.bullets[0].x, 127);
    EXPECT_EQ(g.bullets[0].delay, 10);
    EXPECT_EQ(g.bullets[1].y, 9);
    EXPECT_EQ(g.bullets[29].y, 127);
    EXPECT_EQ(std::memcmp(g.name, stored.name, sizeof g.name), 0);
}

TEST(GunEditingTest, SetValueAndCountHoldToLimits) {
    GunData g = NewGunRecord(u"F", u"G");
    GunEditState s;
    s.Load(&g);
    int v = 0;
    // The last argument receives the value really kept, which lets a caller show 127 after asking
    // for 200.
    ASSERT_TRUE(s.SetValue(3, BulletField::Y, 200, &v));
    EXPECT_EQ(v, 127);
    ASSERT_TRUE(s.SetValue(4, BulletField::Delay, 5, &v));
    EXPECT_EQ(v, 10);
    // Values are pulled to the nearest limit, but a row or count out of range is refused with
    // false and changes nothing.
    EXPECT_FALSE(s.SetValue(0, BulletField::X, 1));
    EXPECT_FALSE(s.SetValue(31, BulletField::X, 1));
    EXPECT_FALSE(s.SetBulletCount(0));
    EXPECT_FALSE(s.SetBulletCount(31));
    ASSERT_TRUE(s.SetBulletCount(20));
    ASSERT_TRUE(s.WriteBack());
    EXPECT_EQ(g.bulletCount, 20);
    EXPECT_EQ(g.bullets[2].y, 127);
    EXPECT_EQ(g.bullets[3].delay, 10);
}

TEST(GunEditingTest, LockedOrMissingRecordIsNeverChanged) {
    GunData g = GunWith({{4, 4, 0, 50}});
    g.locked = 1;
    const GunData stored = g;
    GunEditState s;
    s.Load(&g);
    EXPECT_TRUE(s.HasRecord());
    EXPECT_TRUE(s.IsLocked());
    EXPECT_FALSE(s.Editable());
    EXPECT_EQ(s.BulletCount(), 0);
    EXPECT_EQ(s.Value(1, BulletField::X), 0); // its bullets are not shown
    // A locked gun answers with the fields' empty values: 0 for an offset, and 10 for a delay
    // because 0 is below its minimum.
    EXPECT_EQ(s.Value(1, BulletField::Delay), 10);
    EXPECT_FALSE(s.SetValue(1, BulletField::X, 9));
    EXPECT_FALSE(s.SetBulletCount(5));
    EXPECT_FALSE(s.WriteBack());
    EXPECT_EQ(std::memcmp(&g, &stored, sizeof g), 0);

    // Loading null drops the earlier record, after which edits and write-back fail as they do for
    // a locked one.
    s.Load(nullptr);
    EXPECT_FALSE(s.HasRecord());
    EXPECT_FALSE(s.SetValue(1, BulletField::X, 9));
    EXPECT_FALSE(s.WriteBack());
}

} // namespace
} // namespace pl
