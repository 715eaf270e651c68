/*
 * Exercises the plain functions that keep the profile list: choosing a free name, adding,
 * deleting, renaming, resetting and importing a record. No window or file is involved. A test
 * builds its list with ListOf, calls the function under test on it, then reads names back through
 * Names or ReadName and compares fields directly. The table tests rebuild the list for each row,
 * so a row never sees changes made by an earlier one.
 */
#include "storage/profile_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pl {
namespace {

// The record is zeroed before its name is written, so fields a test doesn't set hold 0 instead of
// leftover heap bytes.
ProfileList ListOf(std::vector<std::u16string> names) {
    ProfileList list;
    for (const auto& n : names) {
        auto p = std::make_unique<ProfileData>();
        std::memset(p.get(), 0, sizeof(ProfileData));
        WriteName(p->profileName, n);
        list.push_back(std::move(p));
    }
    return list;
}

std::vector<std::u16string> Names(const ProfileList& list) {
    std::vector<std::u16string> out;
    for (const auto& p : list)
        out.push_back(ReadName(p->profileName));
    return out;
}

TEST(ProfileNames, NewAndImported) {
    struct Case {
        std::vector<std::u16string> existing;
        std::u16string base;
        std::u16string expectNew;
    } cases[] = {
        {{u"Work"}, u"Profile", u"Profile2"},
        {{u"Profile2"}, u"Profile", u"Profile2_1"},
        {{u"Profile3", u"profile3_1"}, u"Profile", u"Profile3_2"}, // names compare without case
    };
    // The number tried first is the list size plus one: one profile gives Profile2. If that is
    // taken, a suffix is counted up. With two profiles the third row tries Profile3, then
    // Profile3_1, which profile3_1 blocks, and ends at Profile3_2.
    for (const auto& k : cases) {
        ProfileList list = ListOf(k.existing);
        EXPECT_EQ(NewProfileName(list, k.base), k.expectNew);
    }
    ProfileList list = ListOf({u"Work"});
    EXPECT_EQ(FreeProfileName(list, u"Work"), u"Work_1");
    list = ListOf({u"Work", u"Work_1"});
    // The result keeps the spelling that was asked for, hence work_2, although Work and Work_1
    // were matched without case.
    EXPECT_EQ(FreeProfileName(list, u"work"), u"work_2");
    EXPECT_EQ(FreeProfileName(list, u"Home"), u"Home");
}

TEST(ProfileNames, LongNamesKeepTheirSuffix) {
    const std::u16string longName(49, u'x');
    ProfileList list = ListOf({longName});
    const std::u16string free = FreeProfileName(list, longName);
    EXPECT_EQ(free.size(), 49u);
    // A name holds at most 49 units. The suffix needs two of them, so 47 of the original remain.
    EXPECT_EQ(free, std::u16string(47, u'x') + u"_1");
    // A surrogate pair at the cut is not split.
    std::u16string pair = std::u16string(46, u'y') + u"\U0001F600" + u"z"; // 49 units
    list = ListOf({pair});
    // Keeping 47 units would end on the first half of the pair, so the cut moves back to 46 and
    // the result has 48 units.
    EXPECT_EQ(FreeProfileName(list, pair), std::u16string(46, u'y') + u"_1");
    EXPECT_EQ(JoinName(u"abc", std::u16string(60, u'9')).size(), 49u);
}

TEST(ProfileManager, AddCopiesTheTemplate) {
    ProfileList list = ListOf({u"Profile1"});
    ProfileData tmpl;
    std::memset(&tmpl, 0, sizeof tmpl);
    tmpl.pointerSpeed = 9;
    WriteName(tmpl.profileName, u"Template");
    // The return value is the index of the new record.
    EXPECT_EQ(AddProfileRecord(list, tmpl, u"Profile"), 1);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Profile1", u"Profile2"}));
    EXPECT_EQ(list[1]->pointerSpeed, 9);
}

TEST(ProfileManager, DeleteSelection) {
    struct Case {
        // The expected value is the index to select afterwards, or -1 when nothing was deleted.
        int count, index, expect;
        std::vector<std::u16string> left;
    } cases[] = {
        {3, 2, 1, {u"a", u"b"}},                      // the last: the one before becomes current
        {2, 0, 0, {u"b"}},                            // same index, another profile
        {3, 1, 1, {u"a", u"c"}},  {1, 0, -1, {u"a"}}, // the only profile stays
        {2, 5, -1, {u"a", u"b"}},
    };
    for (const auto& k : cases) {
        std::vector<std::u16string> names{u"a", u"b", u"c"};
        names.resize(k.count);
        ProfileList list = ListOf(names);
        EXPECT_EQ(DeleteProfileRecord(list, k.index), k.expect);
        EXPECT_EQ(Names(list), k.left);
    }
}

TEST(ProfileManager, Rename) {
    struct Case {
        std::u16string requested;
        RenameOutcome outcome;
        std::u16string stored;
    } cases[] = {
        {u"WORK", RenameOutcome::Unchanged, u"Work"}, // case only: not stored
        {u"home", RenameOutcome::Refused, u"Work"},   // another profile has it
        {u"", RenameOutcome::Refused, u"Work"},
        {u"Games", RenameOutcome::Renamed, u"Games"},
        {std::u16string(60, u'g'), RenameOutcome::Renamed, std::u16string(49, u'g')},
    };
    for (const auto& k : cases) {
        ProfileList list = ListOf({u"Home", u"Work"});
        EXPECT_EQ(RenameProfileRecord(list, 1, k.requested), k.outcome);
        EXPECT_EQ(ReadName(list[1]->profileName), k.stored);
        EXPECT_EQ(ReadName(list[0]->profileName), u"Home");
    }
}

TEST(ProfileManager, ResetKeepsTheName) {
    ProfileList list = ListOf({u"Mine"});
    list[0]->pointerSpeed = 3;
    ProfileData tmpl;
    std::memset(&tmpl, 0, sizeof tmpl);
    tmpl.pointerSpeed = 10;
    WriteName(tmpl.profileName, u"Template");
    // The template carries a different name, so a reset that copied the whole record would show up
    // as Template.
    ResetProfileRecord(*list[0], tmpl);
    EXPECT_EQ(list[0]->pointerSpeed, 10);
    EXPECT_EQ(ReadName(list[0]->profileName), u"Mine");
}

TEST(ProfileManager, ImportChecksTheSizeAndMakesTheNameFree) {
    ProfileList list = ListOf({u"Work", u"Work_1"});
    ProfileData rec;
    std::memset(&rec, 0, sizeof rec);
    WriteName(rec.profileName, u"Work");
    rec.reportRate = 2;
    std::string bytes(reinterpret_cast<const char*>(&rec), sizeof rec);

    // The size must match exactly: one byte less, one byte more and no bytes are each refused, and
    // the list keeps its two records.
    EXPECT_EQ(ImportProfileRecord(list, bytes.substr(0, bytes.size() - 1)), ImportOutcome::WrongSize);
    EXPECT_EQ(ImportProfileRecord(list, bytes + "x"), ImportOutcome::WrongSize);
    EXPECT_EQ(ImportProfileRecord(list, ""), ImportOutcome::WrongSize);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(ImportProfileRecord(list, bytes), ImportOutcome::Added);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(ReadName(list[2]->profileName), u"Work_2");
    EXPECT_EQ(list[2]->reportRate, 2);
}

} // namespace
} // namespace pl
