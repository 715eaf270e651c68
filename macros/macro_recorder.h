#pragma once
// The macro recorder: turns key and mouse-button events of the input hook module (messages
// 0x500 and 0x501) into actions of the editor's working copy, with the pauses between them.
// The same event handler captures a key into the selected action when no recording runs.
// Qt-free: the page supplies the host (its controls and the commit step), the hook calls and a
// clock; tests supply their own.
#include <cstdint>
#include <functional>

#include "macros/macro_editing.h"

namespace pl {

// The clocks a recording measures pauses with: a high-resolution counter (frequency 0 when
// there is none, and the tick count is used) and a millisecond tick count.
class IRecordingClock {
  public:
    virtual ~IRecordingClock() = default;
    virtual int64_t CounterFrequency() const = 0; // counts per second; 0: no counter
    virtual int64_t CounterValue() const = 0;
    virtual uint32_t TickCount() const = 0; // milliseconds, wrapping
};

// The monotonic clock: counter in nanoseconds, ticks in milliseconds. It always exists here;
// withCounter = false takes the tick-count path instead.
class MonotonicRecordingClock : public IRecordingClock {
  public:
    explicit MonotonicRecordingClock(bool withCounter = true) : withCounter_(withCounter) {}
    int64_t CounterFrequency() const override;
    int64_t CounterValue() const override;
    uint32_t TickCount() const override;

  private:
    bool withCounter_;
};

// The input hook module's calls a recording makes (installhook(main window) and so on).
class IRecorderHooks {
  public:
    virtual ~IRecorderHooks() = default;
    virtual bool Available() const = 0; // module loaded with every entry point
    virtual void InstallKeyboard() = 0;
    virtual void RemoveKeyboard() = 0;
    virtual void EnableKeyboard(bool on) = 0;
    virtual void InstallMouse() = 0;
    virtual void RemoveMouse() = 0;
    virtual void EnableMouse(bool on) = 0;
};

// What the recorder needs of the page.
class IRecorderHost {
  public:
    virtual ~IRecorderHost() = default;
    // The record open in the editor: none, locked or editable.
    virtual bool HasRecord() const = 0;
    virtual bool RecordLocked() const = 0;
    virtual int SelectedAction() const = 0; // -1: none
    // btn_record: text key "stop_recording_text" and checked while recording, else
    // "start_recording_text" and unchecked.
    virtual void ShowRecording(bool recording) = 0;
    // The integer of edit_default_delay's text.
    virtual long long DefaultDelayField() const = 0;
    // The editor's commit step: working copy into the record, save, buttons updated.
    virtual void Commit() = 0;
    // Refresh list; selects insertPosition - 1 (scrolled into view after 50 ms) in insert mode,
    // else the last action.
    virtual void RefreshList(bool insertMode, int insertPosition) = 0;
    // Key capture into the selected action: show the key and refresh that list item.
    virtual void ShowCapturedKey(int action, uint8_t code) = 0;
    // The hook module is missing: told once per session.
    virtual void TellHooksUnavailable() = 0;
};

class MacroRecorder {
  public:
    // translateKey: a virtual-key code as the key code of the current layout (0 when unknown).
    MacroRecorder(MacroWorkingCopy& copy, IRecorderHost& host, IRecorderHooks& hooks,
                  const IRecordingClock& clock, std::function<uint8_t(int virtualKey)> translateKey);

    bool Recording() const { return recording_; }
    int DelayMode() const { return delayMode_; }
    void SetDelayMode(int mode); // 0, 1 or 2; others ignored
    bool InsertMode() const { return insertMode_; }
    int InsertPosition() const { return insertPosition_; }
    // Move insertion shares the insert state with recording.
    void SetInsertState(bool insertMode, int insertStart);
    void ClearInsertState();

    // "checkclick" of btn_record.
    void OnRecordClicked();
    // Stops a running recording (committing into the record it started on); nothing otherwise.
    // The page calls it before its record or selection goes away.
    void StopIfRecording();
    // The pointer entering / leaving btn_record while recording.
    void OnPointerOverRecordButton(bool entered);
    // Messages 0x500 / 0x501 with their parameters.
    void OnEvent(uintptr_t wparam, intptr_t lparam);

  private:
    void Start();
    void Stop();
    int MeasuredDelay();
    void TakeReference();

    MacroWorkingCopy& copy_;
    IRecorderHost& host_;
    IRecorderHooks& hooks_;
    const IRecordingClock& clock_;
    std::function<uint8_t(int)> translateKey_;

    bool recording_ = false;
    bool timingStarted_ = false;
    int delayMode_ = 1;
    uint16_t defaultDelay_ = 10;
    int insertPosition_ = -1;
    int insertStart_ = -1;
    bool insertMode_ = false;
    int64_t frequency_ = 0;
    int64_t lastCounter_ = 0;
    uint32_t lastTick_ = 0;
    uintptr_t previousW_ = 0;
    intptr_t previousL_ = 0;
};

} // namespace pl
