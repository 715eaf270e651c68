/*
 * Wraps applying the pointer settings and uploading the profile as two callables for the worker.
 */
#include "settings/upload_steps.h"

#include "config/config.h"
#include "device/connection.h"
#include "settings/pointer_apply.h"
#include "settings/settings_upload.h"

namespace pl {

UploadSteps MakeUploadSteps(DeviceConnection& connection, const Config& config, IPointerSettings& system) {
    // The connection and system must outlive these steps; config is copied.
    UploadSteps steps;
    steps.applyPointerSettings = [&system](const ProfileData& now, const ProfileData& applied) {
        ApplyPointerSettings(now, applied, system);
    };
    steps.uploadProfile = [&connection, config](const ProfileData& p) {
        // Looked up on each run; having no channel counts as one refusal, not success.
        ReportChannel* channel = connection.channel();
        return channel ? UploadProfile(*channel, p, config) : 1;
    };
    return steps;
}

} // namespace pl
