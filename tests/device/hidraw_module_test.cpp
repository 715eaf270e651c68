// The real module with its hidraw backend on a machine without the mouse: nothing is found, the
// monitor starts and stops, and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/device_library.h"
#include "tests/device/virtual_mouse_fixture.h"

using namespace pl;

TEST(HidrawModule, WithoutTheMouseEverythingFailsQuietly) {
    unsetenv("KESTRUN_VIRTUAL_MOUSE"); // the backend is chosen when the module loads
    DeviceLibrary lib;
    ASSERT_TRUE(lib.Load(test::BinDirectory() + "/libKestrun.so")) << lib.StatusDetail();
    // Ids no real device uses, so that a mouse on a developer's machine does not change the result.
    lib.Set_VIDPID(0xFFFE, 0xFFFD);
    test::MessageRecorder rec;
    lib.Open_DevMonitor(rec.handle(), 1325, 1326);
    EXPECT_EQ(lib.Open_FeatureDevice(), 0);
    EXPECT_EQ(lib.Open_ReportDevice(), 0);
    EXPECT_EQ(lib.Status(), DeviceStatus::Absent);
    uint8_t buf[32] = {};
    EXPECT_EQ(lib.SetFeature(buf, 8), 0);
    EXPECT_EQ(lib.GetFeature(buf, 8), 0);
    EXPECT_EQ(lib.WriteUSB(buf, 32), 0);
    EXPECT_EQ(lib.ReadUSB(buf, 32), 0);
    lib.Close_DevMonitor();
    lib.Close_FeatureDevice();
    lib.Close_ReportDevice();
    EXPECT_TRUE(rec.Take().empty());
}
