/*
 * Each setter appends one line to the shared calls vector, numbers in decimal and in parameter
 * order, so a test can compare both the values and the sequence of calls.
 */
#include "platform/pointer_settings.h"

namespace pl {

void RecordingPointerSettings::SetDoubleClickTime(int ms) {
    calls.push_back("double_click " + std::to_string(ms));
}

void RecordingPointerSettings::SetMouseAcceleration(int t1, int t2, int accel) {
    calls.push_back("mouse " + std::to_string(t1) + " " + std::to_string(t2) + " " + std::to_string(accel));
}

void RecordingPointerSettings::SetMouseSpeed(int speed) {
    calls.push_back("speed " + std::to_string(speed));
}

void RecordingPointerSettings::SetWheelScrollLines(int lines) {
    calls.push_back("wheel " + std::to_string(lines));
}

} // namespace pl
