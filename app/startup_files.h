#pragma once
// Reads, on a thread of its own, what the main window needs from disk before its window is made:
// the configuration (with Default.pbin right after its "BUTTON" keys), the language file and
// the record files, in the window's own order. The program starts it first thing, so that the
// reading overlaps the making of the application object; the window then takes the result.
#include <memory>
#include <string>
#include <thread>

#include "config/config.h"
#include "storage/record_store.h"
#include "ui/language.h"

namespace pl {

struct StartupFilesResult {
    Config config;
    std::unique_ptr<RecordStore> store; // lists loaded, current profile chosen
    ui::Language language;
    bool languageLoaded = false; // false: the file could not be read (the texts stay as they are)
};

// The reading itself, on the calling thread.
StartupFilesResult ReadStartupFiles(const std::string& exeDirectory);

class StartupFiles {
  public:
    explicit StartupFiles(const std::string& exeDirectory); // starts reading
    ~StartupFiles();                                        // waits for the reading
    StartupFiles(const StartupFiles&) = delete;
    StartupFiles& operator=(const StartupFiles&) = delete;

    // Waits for the reading and hands its result over (once).
    StartupFilesResult Take();

  private:
    StartupFilesResult result_;
    std::thread thread_;
};

} // namespace pl
