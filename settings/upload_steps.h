#pragma once
// The steps the upload worker runs for a real upload: the pointer settings and the profile upload
// of this folder, bound to the device connection. The worker itself (device/) knows only the
// UploadSteps it is given.
#include "device/upload_worker.h"

namespace pl {

class DeviceConnection;
class IPointerSettings;
struct Config;

// The pointer settings through `system`, the profile through the connection's serialised channel.
UploadSteps MakeUploadSteps(DeviceConnection& connection, const Config& config, IPointerSettings& system);

} // namespace pl
