/*
 * Writes a profile to the mouse as a fixed series of reports and data frames. Each setting has a
 * function that encodes its fields and sends them through the ReportChannel; the tables are
 * announced by a report and follow as a frame. UploadProfile() calls these in order, goes on after
 * a failure, and counts refusals from the channel's own counter.
 */
#include "settings/settings_upload.h"

#include "device/link_constants.h"
#include "settings/button_table.h"
#include "settings/sensor_tables.h"
#include "storage/profile_record.h"

namespace pl {

namespace {
// Fields of foreign records may hold any value: sums are formed in 64 bits, then cut to a byte.
uint8_t Low8(int64_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// The first byte selects the command; arguments left out, and the eighth byte, are zero.
FeatureReport Report(uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0,
                     uint8_t b5 = 0, uint8_t b6 = 0) {
    return FeatureReport{b0, b1, b2, b3, b4, b5, b6, 0};
}

// Colours are 0x00BBGGRR: red, green, blue are bytes 0, 1, 2.
void PutRgb(Frame& f, int at, uint32_t colour) {
    f[at] = static_cast<uint8_t>(colour & 0xFF);
    f[at + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    f[at + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

int SendColourTable(ReportChannel& rc, uint8_t table, const uint32_t colours[8]) {
    // The third byte matches the data that follows: 0x18 is 24, three bytes for each of eight
    // colours.
    rc.SendReport(Report(0x10, table, 0x18)); // waits 20 ms whatever the result
    Frame f{};
    for (int i = 0; i < 8; ++i)
        PutRgb(f, 3 * i, colours[i]);
    return rc.SendFrame(f, FrameKind::ColourTable);
}
} // namespace

LinkKey LinkKeyOf(const Config& cfg) {
    LinkKey k;
    k.enabled = cfg.linkKeyEnabled;
    for (int i = 0; i < 6; ++i)
        k.key[i] = cfg.LinkKey[i];
    return k;
}

// Reads the current block, changes it and writes it back, because byte 3 holds other bits that
// must survive. Just bit 3 follows the switch: 0x52 becomes 0x5A when on and stays 0x52 when off.
// After a failed read byte 3 starts from zero.
int SendLiftOffSwitch(ReportChannel& rc, const ProfileData& p) {
    rc.SendReport(Report(0x83));
    // A failed read leaves the request in the block, which is then used as the answer.
    FeatureReport block{0x8B, 0, 0, 0, 0, 0, 0, 0x74};
    rc.ReadReport(block);
    block[0] = 0x03;
    block[3] = p.liftOffSwitch == 1 ? static_cast<uint8_t>((block[3] & 0xF7) | 0x08)
                                    : static_cast<uint8_t>(block[3] & 0xF7);
    block[4] = 0x40;
    return rc.SendReport(block);
}

int SendButtonMode(ReportChannel& rc, const ProfileData& p) {
    return rc.SendReport(Report(0x02, Low8(int64_t{p.buttonMode} + 1)));
}

// The interval halves with each rate index, so a higher index polls more often. An index outside
// 0..3 is treated like 2.
uint8_t PollingIntervalOf(int reportRate) {
    switch (reportRate) {
    case 0:
        return 8;
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 2;
    }
}

int SendReportRate(ReportChannel& rc, const ProfileData& p) {
    return rc.SendReport(Report(0x01, PollingIntervalOf(p.reportRate)));
}

// Stages count from 0 in the profile and from 1 in the report: stage 2 is sent as 3.
int SendDpiStage(ReportChannel& rc, const ProfileData& p) {
    return rc.SendReport(Report(0x0B, Low8(int64_t{p.dpiStage} + 1)));
}

int SendLightColor(ReportChannel& rc, const ProfileData& p) {
    const uint32_t c = p.lightColor;
    return rc.SendReport(Report(0x0C, Low8(c), Low8(c >> 8), Low8(c >> 16)));
}

// The meaning of bytes 2 and 3 depends on the light mode, so each case picks its own pair of
// fields. Speed and length are sent inverted in some modes: with 4 - f a speed of 1 becomes 3.
// Modes without a case send zeros.
FeatureReport LightEffectReport(const ProfileData& p) {
    const int64_t s = p.lightBrightness, f = p.lightSpeed, l = p.lightLength;
    // Colour mode 1 goes out as 2; other values are unchanged.
    const int64_t c = p.lightColorMode == 1 ? 2 : p.lightColorMode;
    int64_t b2 = 0, b3 = 0;
    switch (p.lightMode) {
    case 1:
    case 5:
    case 11:
        b2 = s;
        b3 = c;
        break;
    case 2:
        b2 = f;
        b3 = c;
        break;
    case 3:
    case 4:
        b2 = f;
        b3 = s;
        break;
    case 6:
    case 7:
        b2 = 4 - l;
        b3 = c;
        break;
    case 8:
        b2 = s;
        b3 = c != 0 ? 1 : 0;
        break;
    case 9:
        b2 = s;
        // Two values share the byte, the inverted speed in the upper half: speed 1 and colour 2
        // give 0x32. Cutting to a byte before the shift keeps a negative difference from being
        // shifted.
        b3 = c | (Low8(4 - f) << 4);
        break;
    case 10:
        b2 = s;
        b3 = 4 - f;
        break;
    default:
        break;
    }
    return Report(0x0D, Low8(p.lightMode), Low8(b2), Low8(b3));
}

int SendLightEffect(ReportChannel& rc, const ProfileData& p) {
    return rc.SendReport(LightEffectReport(p));
}

int SendCycleColors(ReportChannel& rc, const ProfileData& p) {
    return SendColourTable(rc, 0x00, p.cycleColor);
}

int SendDpiColors(ReportChannel& rc, const ProfileData& p) {
    return SendColourTable(rc, 0x01, p.dpiColor);
}

int SendDpiTable(ReportChannel& rc, const ProfileData& p, const Config& cfg) {
    rc.SendReport(Report(0x11, p.dpiStageCount, 0x08)); // waits 20 ms whatever the result
    Frame f{};
    // All eight codes are sent, also those beyond dpiStageCount, which the report before has
    // announced.
    const std::array<uint8_t, 8> codes = BuildDpiCodes(cfg.SensorId, p);
    for (int i = 0; i < 8; ++i)
        f[i] = codes[i];
    return rc.SendFrame(f, FrameKind::DpiTable);
}

// Levels outside 0..7 have no entry in distanceValues and give 0.
uint8_t LiftOffCode(const ProfileData& p, const Config& cfg) {
    return (p.liftOffLevel >= 0 && p.liftOffLevel <= 7) ? cfg.distanceValues[p.liftOffLevel] : 0;
}

int SendLiftOffAndResponse(ReportChannel& rc, const ProfileData& p, const Config& cfg) {
    // Without the distance feature nothing is sent, key response included, as it travels in the
    // same report. The wait keeps the pace of a normal report.
    if (cfg.distanceFeature == 0) {
        rc.Wait(20);
        return 0;
    }
    return rc.SendReport(Report(0x04, LiftOffCode(p, cfg), p.keyResponse));
}

int SendConfirm(ReportChannel& rc) {
    return rc.SendReport(
        Report(0x08, link::kConfirmPattern[0], link::kConfirmPattern[1], link::kConfirmPattern[2]));
}

int SendHighRangeMask(ReportChannel& rc, const ProfileData& p, const Config& cfg) {
    if (cfg.distanceFeature == 0) {
        rc.Wait(20);
        return 0;
    }
    return rc.SendReport(Report(0x07, 0, HighRangeMask(cfg.SensorId, p.dpiLevel)));
}

// Returns how many sends were refused during this upload; 0 means none.
int UploadProfile(ReportChannel& rc, const ProfileData& p, const Config& cfg) {
    // The counter runs on across uploads, so the difference is what belongs to this one.
    const int refusedBefore = rc.Refused();
    SendLiftOffSwitch(rc, p);
    SendButtonMode(rc, p);
    SendReportRate(rc, p);
    SendDpiStage(rc, p);
    SendLightColor(rc, p);
    SendLightEffect(rc, p);
    SendCycleColors(rc, p);
    SendDpiColors(rc, p);
    SendDpiTable(rc, p, cfg);
    SendButtonTable(rc, p, cfg);
    SendLiftOffAndResponse(rc, p, cfg);
    SendConfirm(rc);
    // Sent last, after the confirm report. For these sensors the DPI codes alone do not tell the
    // two ranges apart.
    if (HasHighRangeReport(cfg.SensorId))
        SendHighRangeMask(rc, p, cfg);
    return rc.Refused() - refusedBefore;
}

} // namespace pl
