#pragma once
// The settings upload: the fixed sequence of reports and frames that writes a profile into the
// mouse. Every function encodes from the profile it is given; the caller hands over a stable
// copy so that an edit made meanwhile cannot mix into one upload.
#include "config/config.h"
#include "device/report_channel.h"

namespace pl {

struct ProfileData;

// Read-modify-write of device register 3 (lift-off switch). Also run on its own when the link
// opens. Returns the result of the rewrite.
int SendLiftOffSwitch(ReportChannel& rc, const ProfileData& p);

int SendButtonMode(ReportChannel& rc, const ProfileData& p);
int SendReportRate(ReportChannel& rc, const ProfileData& p);
int SendDpiStage(ReportChannel& rc, const ProfileData& p);
int SendLightColor(ReportChannel& rc, const ProfileData& p);
int SendLightEffect(ReportChannel& rc, const ProfileData& p);
int SendCycleColors(ReportChannel& rc, const ProfileData& p);
int SendDpiColors(ReportChannel& rc, const ProfileData& p);
int SendDpiTable(ReportChannel& rc, const ProfileData& p, const Config& cfg);
// Sent only when the device has the lift-off distance feature; the 20 ms wait happens always.
int SendLiftOffAndResponse(ReportChannel& rc, const ProfileData& p, const Config& cfg);
int SendConfirm(ReportChannel& rc);
// Only for the sensors with a high-range scale; the report needs the lift-off feature as well.
int SendHighRangeMask(ReportChannel& rc, const ProfileData& p, const Config& cfg);

// All thirteen steps in order, the button table included. Returns how many of its reports and
// frames the device refused (0: the mouse took all of them).
int UploadProfile(ReportChannel& rc, const ProfileData& p, const Config& cfg);

// Report contents, exposed for tests and tools.
uint8_t PollingIntervalOf(int reportRate);
FeatureReport LightEffectReport(const ProfileData& p);
uint8_t LiftOffCode(const ProfileData& p, const Config& cfg);

// The link key of a configuration, as the report channel takes it.
LinkKey LinkKeyOf(const Config& cfg);

} // namespace pl
