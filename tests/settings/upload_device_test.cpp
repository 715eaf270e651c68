// pointlarkctl upload through the real device module to a spawned virtual mouse: afterwards the
// mouse holds exactly what the profile encodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "guns/gun_record.h"
#include "macros/macro_record.h"
#include "platform/pointer_settings_desktop.h"
#include "settings/button_table.h"
#include "settings/sensor_tables.h"
#include "settings/settings_upload.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "upload_fixture.h"

using namespace pl;
using nlohmann::json;

namespace {

// The text ends with the BUTTON heading so that a test can append slot lines directly. The
// distance values rise by 2 from 3, which lets the test compute the expected lift-off code as 3 +
// 2 * level.
constexpr const char* kIni =
    "[Default]\nVID=1209\nPID=0001\nSensor=3370\nDistance=1\nDistance_Value=3,5,7,9,11,13,15,17\n"
    "Password=Qw3#rt\nVer_H=1\nVer_L=2\n[BUTTON]\n";

// Writes bytes the way the mouse reports them in its state, two lower-case digits each with single
// spaces between. The buffer just holds a space, two digits and the terminator.
std::string Hex(const uint8_t* p, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : " %02x", p[i]);
        out += buf;
    }
    return out;
}

// The low byte is red and comes first: 0x00332211 gives "112233".
std::string Rgb(uint32_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

// A profile with three macros (one with long pauses) and three guns (one of 30 bullets).
ProfileData RichProfile(std::mt19937& rng, const MacroList& macros, const GunList& guns) {
    // The values come from the caller's seeded generator, so a run can be repeated. Adding,
    // removing or reordering a draw changes all later values and the following rounds too.
    ProfileData p = test::NewProfile(3370);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    p.reportRate = pick(0, 3);
    p.dpiStage = pick(0, 7);
    p.dpiStageCount = static_cast<uint8_t>(pick(1, 8));
    for (int i = 0; i < 8; ++i) {
        // The range reaches past 200 so that levels which set bits in the high-range mask can turn
        // up.
        p.dpiLevel[i] = pick(1, 290);
        p.dpiColor[i] = static_cast<uint32_t>(rng() & 0xFFFFFF);
        p.cycleColor[i] = static_cast<uint32_t>(rng() & 0xFFFFFF);
    }
    p.lightMode = pick(0, 11);
    p.lightBrightness = pick(0, 255);
    p.lightSpeed = pick(0, 4);
    p.lightLength = pick(0, 4);
    p.lightColorMode = pick(0, 2);
    p.lightColor = static_cast<uint32_t>(rng() & 0xFFFFFF);
    p.liftOffLevel = pick(0, 7);
    p.liftOffSwitch = pick(0, 1);
    p.keyResponse = static_cast<uint8_t>(pick(1, 16));
    // This shortcut is fixed, not random, because the test compares slot 1 with the literal bytes
    // 00 05 1d 00.
    p.buttons[1].actionCode = 21;
    p.buttons[1].shortcutModifiers = 5;
    p.buttons[1].shortcutKey = 0x1D;
    p.buttons[2].actionCode = 10;
    p.buttons[2].fireTime = 9;
    p.buttons[2].fireDelay = 40;
    // Macros go to slots 3, 11 and 19, guns to 4, 13 and 22. They stay clear of each other, of
    // slots 1 and 2 above and of slot 7, which the configuration sets. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(AssignMacroToSlot(p.buttons[3 + 8 * i], macros, i, i));
        EXPECT_TRUE(
            AssignGunToSlot(p.buttons[4 + 9 * i], guns, i, 0, static_cast<int32_t>(rng() & 0xFFFFFF)));
    }
    return p;
}

MacroList Macros() {
    MacroList list;
    for (int m = 0; m < 3; ++m) {
        auto r = std::make_unique<MacroData>(NewMacroRecord(u"F", u"M"));
        r->loopCount = static_cast<uint16_t>(m + 2);
        r->actionCount = 40; // more than a block holds: the upload cuts it
        for (int i = 0; i < 40; ++i) {
            MacroAction& a = r->actions[i];
            // The kinds cycle through 0, 1 and 2. Kind 0 gets a fixed code and a movement with
            // negative x, so signed values are encoded as well.
            a.kind = static_cast<uint8_t>(i % 3);
            a.code = a.kind == 0 ? 246 : static_cast<uint8_t>(4 + i);
            // Macro 1 pauses from 1300 up to 2743, the other two from 10 up to 400.
            a.delay = static_cast<uint16_t>(m == 1 ? 1300 + 37 * i : 10 + 10 * i);
            if (a.kind == 0) {
                a.x = -i;
                a.y = i;
            }
        }
        list.push_back(std::move(r));
    }
    return list;
}

GunList Guns() {
    GunList list;
    const int counts[3] = {30, 16, 4};
    for (int g = 0; g < 3; ++g) {
        auto r = std::make_unique<GunData>(NewGunRecord(u"F", u"G"));
        r->bulletCount = static_cast<uint8_t>(counts[g]);
        // All 30 bullets are filled whatever the count says, so the record with a count of 4 still
        // holds 26 filled entries behind it.
        for (int i = 0; i < 30; ++i)
            r->bullets[i] = GunBullet{(i % 3) - 1, i % 5, 0, static_cast<uint16_t>(10 + 10 * i)};
        list.push_back(std::move(r));
    }
    return list;
}

} // namespace

// Each round uploads a new random profile to a freshly started mouse and compares the mouse's
// state with values computed here. Table, blocks and DPI codes are expected from the program's own
// encoders, so those checks cover the transport; the literal slot bytes and the lift-off formula
// do not depend on them.
TEST(UploadToVirtualMouse, MouseHoldsWhatTheProfileEncodes) {
    test::TempDir dir;
    std::string ini = kIni;
    // A last field of 1 takes the slot from the profile, 0 sends the four bytes given here. Key 8
    // is slot 7, since the file counts from 1.
    for (int i = 1; i <= 32; ++i)
        ini += std::to_string(i) + (i == 8 ? "=01,02,03,04,00\n" : "=00,00,00,00,01\n");
    const std::string iniPath = dir.Write("Data.ini", ini);
    const Config cfg = ReadConfiguration(iniPath);
    ASSERT_TRUE(cfg.linkKeyEnabled);

    const MacroList macros = Macros();
    const GunList guns = Guns();
    std::mt19937 rng(4711);
    for (int round = 0; round < 3; ++round) {
        const ProfileData p = RichProfile(rng, macros, guns);
        const std::string pbin = dir.file("p" + std::to_string(round) + ".pbin");
        {
            // The inner block closes the stream, so the record is completely written before the
            // upload program reads it.
            std::ofstream out(pbin, std::ios::binary);
            out.write(reinterpret_cast<const char*>(&p), sizeof p);
        }
        test::VirtualMouseProcess mouse;
        ASSERT_TRUE(mouse.Start({dir.file("mouse.sock"), iniPath, "", ""})) << mouse.error();
        // The factory register bytes must be read before the upload, which overwrites them.
        const json before = json::parse(mouse.State());
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
        ASSERT_EQ(
            RunProgram({test::BinDirectory() + "/pointlarkctl", "upload", "--pbin", pbin, "--ini", iniPath}),
            0);
        const json s = json::parse(mouse.State());

        EXPECT_EQ(s["rejected"], 0);
        // Register 3: the factory bytes with the lift-off bit and byte 4 rewritten.
        std::string reg = before["register3"];
        // The %x conversion writes an unsigned int, so the values are parsed wide and narrowed to
        // bytes afterwards.
        unsigned r[6];
        ASSERT_EQ(std::sscanf(reg.c_str(), "%x %x %x %x %x %x", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]), 6);
        uint8_t expectedReg[6];
        for (int i = 0; i < 6; ++i)
            expectedReg[i] = static_cast<uint8_t>(r[i]);
        // The state leaves out the command byte, so index 2 here is byte 3 of report 03. A factory
        // byte of ff becomes f7 with the switch off and stays ff with it on.
        expectedReg[2] = static_cast<uint8_t>((expectedReg[2] & 0xF7) | (p.liftOffSwitch == 1 ? 0x08 : 0));
        expectedReg[3] = 0x40;
        EXPECT_EQ(s["register3"], Hex(expectedReg, 6));
        EXPECT_EQ(s["buttonMode"], p.buttonMode + 1);
        EXPECT_EQ(s["reportInterval"], PollingIntervalOf(p.reportRate));
        EXPECT_EQ(s["dpiStage"], p.dpiStage + 1);
        EXPECT_EQ(s["dpiStageCount"], p.dpiStageCount);
        const auto codes = BuildDpiCodes(3370, p);
        EXPECT_EQ(s["dpiCodes"], json(codes));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s["dpiColors"][i], Rgb(p.dpiColor[i]));
            EXPECT_EQ(s["cycleColors"][i], Rgb(p.cycleColor[i]));
        }
        EXPECT_EQ(s["singleColor"], Rgb(p.lightColor));
        // Skips the command byte and compares the mode and its two parameters.
        EXPECT_EQ(s["lightEffect"], Hex(LightEffectReport(p).data() + 1, 3));
        EXPECT_EQ(s["liftOffCode"], 3 + 2 * p.liftOffLevel);
        EXPECT_EQ(s["keyResponse"], p.keyResponse);
        EXPECT_EQ(s["confirmationSeen"], true);
        EXPECT_EQ(s["highRangeMask"], HighRangeMask(3370, p.dpiLevel));

        const ButtonTableImage img = EncodeButtonTable(p, cfg);
        // The table has four bytes per slot, so slot 7 starts at offset 28.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(s["buttonTable"][i], Hex(img.table.data() + 4 * i, 4)) << i;
        EXPECT_EQ(s["buttonTable"][7], "01 02 03 04");
        EXPECT_EQ(s["buttonTable"][1], "00 05 1d 00");
        // Three macros take one block each, numbers 1 to 3, and three guns take two each, numbers
        // 5 to 10. Number 4 stays unused, which makes nine.
        ASSERT_EQ(s["blocks"].size(), 9u);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(s["blocks"][std::to_string(m + 1)], Hex(img.macroBlocks[m].data(), 128)) << m;
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(s["blocks"][std::to_string(2 * g + 5)], Hex(img.gunBlocks[g].first.data(), 128)) << g;
            EXPECT_EQ(s["blocks"][std::to_string(2 * g + 6)], Hex(img.gunBlocks[g].second.data(), 128)) << g;
        }
        EXPECT_EQ(s["gunColors"], Hex(img.gunColors.data(), 12));
        EXPECT_EQ(mouse.Stop(), 0);
    }
}

// The socket path lies in a new directory where nothing listens, so the program must end with
// status 1.
TEST(UploadToVirtualMouse, NoMouseIsAClearFailure) {
    test::TempDir dir;
    const std::string iniPath = dir.Write("Data.ini", kIni);
    const ProfileData p = test::NewProfile(3370);
    const std::string pbin = dir.file("p.pbin");
    {
        std::ofstream out(pbin, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&p), sizeof p);
    }
    setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("nobody.sock").c_str(), 1);
    EXPECT_EQ(
        RunProgram({test::BinDirectory() + "/pointlarkctl", "upload", "--pbin", pbin, "--ini", iniPath}), 1);
}

// A mouse with another link key refuses every report: the upload says so and fails, instead of
// printing "uploaded" with exit status 0.
TEST(UploadToVirtualMouse, RefusedTransfersAreAnError) {
    test::TempDir dir;
    const std::string mouseIni = dir.Write("mouse.ini", kIni);
    std::string other = kIni;
    // The replacement has the same length, so the two configurations differ in the link key and
    // nothing else.
    other.replace(other.find("Qw3#rt"), 6, "Zz9!xy");
    const std::string iniPath = dir.Write("Data.ini", other);
    const ProfileData p = test::NewProfile(3370);
    const std::string pbin = dir.file("p.pbin");
    {
        std::ofstream out(pbin, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&p), sizeof p);
    }
    test::VirtualMouseProcess mouse;
    ASSERT_TRUE(mouse.Start({dir.file("mouse.sock"), mouseIni, "", ""})) << mouse.error();
    setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
    EXPECT_EQ(
        RunProgram({test::BinDirectory() + "/pointlarkctl", "upload", "--pbin", pbin, "--ini", iniPath}), 1);
    // Exit status 1 alone would also fit a mouse that was never reached. The counter shows that
    // reports arrived and were refused.
    EXPECT_GT(json::parse(mouse.State())["rejected"].get<int>(), 0);
    // With the mouse's own key everything is taken.
    EXPECT_EQ(
        RunProgram({test::BinDirectory() + "/pointlarkctl", "upload", "--pbin", pbin, "--ini", mouseIni}), 0);
    EXPECT_EQ(mouse.Stop(), 0);
}
