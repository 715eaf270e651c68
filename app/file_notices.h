#pragma once
// What the user is told about the record files: once at start for each file that exists but
// could not be read (nothing will be written to it), and when a save on the saver thread fails
// (once per file until a save of it succeeds again).
#include <cstdint>

#include "storage/record_store.h"

struct PlWindowHandle;

namespace pl {

class CMainWnd;

// Posted by the saver thread: wparam the DataFile, lparam 1 when it was written.
constexpr unsigned kMsgSaveResult = 0x0400 + 0x280;

class FileNotices {
  public:
    explicit FileNotices(CMainWnd& wnd) : wnd_(wnd) {}

    // Sends the store's save results to the window as kMsgSaveResult.
    static void Attach(RecordStore& store, const PlWindowHandle* handle);
    // Tells about the files that could not be read at start (each once).
    void TellUnreadable(const RecordStore& store);
    // The window's handling of kMsgSaveResult.
    void OnSaveResult(uintptr_t file, intptr_t ok);

    static const char* UnreadableTextKey(DataFile file);
    static const char* SaveFailedTextKey(DataFile file);

  private:
    void Tell(const char* textKey);

    CMainWnd& wnd_;
    bool failing_[kDataFileCount] = {};
    bool unreadableTold_ = false;
};

} // namespace pl
