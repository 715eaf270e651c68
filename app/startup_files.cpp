/*
 * Loads configuration, language and record lists, either directly or on the thread that
 * StartupFiles starts; result_ belongs to that thread until Take has joined it.
 */
#include "app/startup_files.h"

#include <QtCore/QString>
#include <utility>

namespace pl {

StartupFilesResult ReadStartupFiles(const std::string& exeDir) {
    std::string exeDirectory = exeDir;
    // The paths below are plain concatenations: "/opt/app" must become "/opt/app/" to give
    // "/opt/app/Data.ini".
    if (!exeDirectory.empty() && exeDirectory.back() != '/')
        exeDirectory += '/';
    StartupFilesResult r;
    r.store = std::make_unique<RecordStore>(exeDirectory);
    RecordStore& store = *r.store;
    r.config = ReadConfiguration(exeDirectory + "Data.ini", [&store] { store.LoadDefaultTemplate(); });
    r.languageLoaded = r.language.Load(QString::fromStdString(exeDirectory + "Language/lan.xml"));
    store.LoadState();
    // Needs the sensor from the configuration and the loaded language, so both are read before.
    store.LoadProfiles(r.config.SensorId, r.language);
    store.LoadMacros();
    store.LoadGuns();
    // The saver's first copies of the lists are taken here, off the user-interface thread.
    store.StartSaver();
    return r;
}

StartupFiles::StartupFiles(const std::string& exeDirectory)
    : thread_([this, dir = exeDirectory] { result_ = ReadStartupFiles(dir); }) {}

StartupFiles::~StartupFiles() {
    if (thread_.joinable())
        thread_.join();
}

StartupFilesResult StartupFiles::Take() {
    if (thread_.joinable())
        thread_.join();
    return std::move(result_);
}

} // namespace pl
