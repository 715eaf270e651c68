/*
 * Turns hook events into key actions in the shared working copy, filling in each pause only when
 * the next event arrives. A click on the record button chooses between starting over and inserting
 * behind the selected action. Start then takes a time reference, which each recorded event renews.
 * Stop removes the hooks and has the host commit the copy. Outside a recording, an event changes
 * the selected action's code instead.
 */
#include "macros/macro_recorder.h"

#include <chrono>

namespace pl {

namespace {

constexpr uintptr_t kWheel = 0x20A;
constexpr uint8_t kLeft = 240, kRight = 241, kMiddle = 242, kBack = 243, kForward = 244;

} // namespace

int64_t MonotonicRecordingClock::CounterFrequency() const {
    return withCounter_ ? 1'000'000'000 : 0;
}

int64_t MonotonicRecordingClock::CounterValue() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t MonotonicRecordingClock::TickCount() const {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

MacroRecorder::MacroRecorder(MacroWorkingCopy& copy, IRecorderHost& host, IRecorderHooks& hooks,
                             const IRecordingClock& clock, std::function<uint8_t(int)> translateKey)
    : copy_(copy), host_(host), hooks_(hooks), clock_(clock), translateKey_(std::move(translateKey)) {
    const int64_t f = clock_.CounterFrequency();
    frequency_ = f > 0 ? f : 0;
}

void MacroRecorder::SetDelayMode(int mode) {
    if (mode >= 0 && mode <= 2)
        delayMode_ = mode;
}

void MacroRecorder::SetInsertState(bool insertMode, int insertStart) {
    insertMode_ = insertMode;
    // Start and position begin equal, which OnEvent reads as nothing inserted yet; from then on
    // only the position moves.
    insertStart_ = insertPosition_ = insertStart;
}

void MacroRecorder::ClearInsertState() {
    SetInsertState(false, -1);
}

void MacroRecorder::OnRecordClicked() {
    if (!host_.HasRecord() || host_.RecordLocked() || copy_.count >= kMaxMacroActions) {
        if (recording_)
            Stop();
        host_.ShowRecording(false);
        return;
    }
    if (recording_) {
        Stop();
        return;
    }
    if (!hooks_.Available()) {
        // Nothing of the module is called: without it no event would ever arrive.
        host_.ShowRecording(false);
        host_.TellHooksUnavailable();
        return;
    }
    const int s = host_.SelectedAction();
    // Without a valid selection the recording replaces the macro: the copy is emptied and position
    // -1 means append. With action 2 selected, recording inserts from position 3.
    if (s < 0 || s >= copy_.count) {
        for (auto& a : copy_.actions)
            a = MacroAction{};
        copy_.count = 0;
        ClearInsertState();
    } else {
        SetInsertState(true, s + 1);
    }
    Start();
}

void MacroRecorder::Start() {
    recording_ = true;
    timingStarted_ = true;
    host_.ShowRecording(true);
    // The field is reduced to 16 bits by wrapping, not by clamping: 70000 becomes 4464 and -1
    // becomes 65535.
    defaultDelay_ =
        static_cast<uint16_t>(static_cast<unsigned long long>(host_.DefaultDelayField()) % 65536u);
    hooks_.InstallKeyboard();
    hooks_.InstallMouse();
    hooks_.EnableKeyboard(true);
    TakeReference();
}

void MacroRecorder::Stop() {
    lastTick_ = 0;
    // Cleared before the host is called, so a StopIfRecording reached from within Commit finds
    // nothing to stop.
    recording_ = false;
    host_.ShowRecording(false);
    hooks_.RemoveKeyboard();
    hooks_.RemoveMouse();
    hooks_.EnableMouse(false);
    hooks_.EnableKeyboard(false);
    timingStarted_ = false;
    host_.Commit();
}

void MacroRecorder::StopIfRecording() {
    if (recording_)
        Stop();
}

void MacroRecorder::OnPointerOverRecordButton(bool entered) {
    // Start enables only the keyboard. Mouse events begin when the pointer leaves the button and
    // pause when it returns, which keeps clicks on the button itself out of the macro.
    if (recording_ && hooks_.Available())
        hooks_.EnableMouse(!entered);
}

void MacroRecorder::TakeReference() {
    if (frequency_ > 0)
        lastCounter_ = clock_.CounterValue();
    else
        lastTick_ = clock_.TickCount();
}

int MacroRecorder::MeasuredDelay() {
    unsigned long long ms;
    if (frequency_ > 0) {
        const int64_t now = clock_.CounterValue();
        const int64_t elapsed = now > lastCounter_ ? now - lastCounter_ : 0;
        // 128 bits: counts times a million overflow 64 bits after a pause of a few hours.
        const unsigned __int128 us =
            static_cast<unsigned __int128>(elapsed) * 1'000'000u / static_cast<unsigned __int128>(frequency_);
        // Adding 500 rounds to the nearest millisecond: 1499 us gives 1 and 1500 us gives 2.
        const unsigned __int128 rounded = (us + 500) / 1000;
        ms = rounded >= kMaxActionDelay ? kMaxActionDelay : static_cast<unsigned long long>(rounded);
    } else {
        // Unsigned 32-bit subtraction survives one wrap of the tick count: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        ms = static_cast<uint32_t>(clock_.TickCount() - lastTick_);
    }
    return ms >= kMaxActionDelay ? kMaxActionDelay : static_cast<int>(ms);
}

void MacroRecorder::OnEvent(uintptr_t w, intptr_t l) {
    // An event equal to the one before it is dropped, so a held key that repeats its down event is
    // recorded once. The release differs in l and passes.
    if (w == previousW_ && l == previousL_)
        return;
    previousW_ = w;
    previousL_ = l;
    if (w == kWheel)
        return;

    uint8_t code = 0;
    bool down = false;
    switch (w) {
    case 0x201:
        code = kLeft;
        down = true;
        break;
    case 0x202:
        code = kLeft;
        break;
    case 0x204:
        code = kRight;
        down = true;
        break;
    case 0x205:
        code = kRight;
        break;
    case 0x207:
        code = kMiddle;
        down = true;
        break;
    case 0x208:
        code = kMiddle;
        break;
    default:
        // Here l is the extra-button number and w tells press from release: 0x20B with l 2 is
        // kForward pressed. For keys, w is the virtual key and l is 0 on press.
        if ((w == 0x20B || w == 0x20C) && (l == 1 || l == 2)) {
            code = l == 2 ? kForward : kBack;
            down = w == 0x20B;
        } else {
            code = translateKey_ ? translateKey_(static_cast<int>(w)) : 0;
            down = l == 0;
        }
    }

    // Key capture writes only the code; the action's delay stays as it was.
    if (!recording_) {
        const int s = host_.SelectedAction();
        if (s >= 0 && s < copy_.count) {
            copy_.actions[s].code = code;
            host_.ShowCapturedKey(s, code);
            host_.Commit();
        }
        return;
    }

    // Mode 0 keeps this minimum, mode 1 takes the default read at Start and mode 2 the measured
    // time.
    int b = kMinActionDelay;
    if (timingStarted_) {
        if (delayMode_ == 2)
            b = MeasuredDelay();
        else if (delayMode_ == 1)
            b = defaultDelay_;
        const auto delay = static_cast<uint16_t>(b);
        // The pause belongs to the action recorded before this event: the last one when appending,
        // the one before the position once inserting is under way. With start 3, the second event
        // finds position 4 and writes to action 3.
        if (insertPosition_ == -1) {
            if (copy_.count >= 1 && copy_.count <= kMaxMacroActions)
                copy_.actions[copy_.count - 1].delay = delay;
        } else if (insertPosition_ == insertStart_) {
            if (insertPosition_ >= 0 && insertPosition_ < kMaxMacroActions)
                copy_.actions[insertPosition_].delay = delay;
        } else if (insertPosition_ >= 1 && insertPosition_ <= kMaxMacroActions) {
            copy_.actions[insertPosition_ - 1].delay = delay;
        }
    }

    if (copy_.count < kMaxMacroActions) {
        const int p = insertPosition_ == -1 ? copy_.count : insertPosition_;
        if (copy_.Insert(p, MakeKeyAction(code, down, b))) {
            // The last action of a recording keeps this minimum, as no later event replaces it.
            copy_.actions[p].delay = kMinActionDelay; // measured by the next event
            if (insertPosition_ != -1)
                ++insertPosition_;
        }
    }
    TakeReference();
    timingStarted_ = true;
    // The event that fills the copy is already in it, so the commit inside Stop includes it.
    if (copy_.count >= kMaxMacroActions)
        Stop();
    host_.RefreshList(insertMode_, insertPosition_);
}

} // namespace pl
