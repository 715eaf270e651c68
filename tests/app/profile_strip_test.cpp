// The profile strip of the main window: select, add, delete, rename, reset, apply, import, export.
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "app/startup_files.h"
#include "tests/app/main_window_fixture.h"

namespace pl {
namespace {

// Drives the main window through its named controls and compares what the controls show, what the
// store holds in memory and what reaches the files. Most tests begin with With; those about
// start-up and file loading build the window or read the files themselves, because they need to
// control the steps before it opens.
class ProfileStripTest : public MainWindowTest {
  protected:
    // n profiles in the store and the combo, named as given; `current` selected.
    void With(std::vector<QString> names, int current) {
        Start();
        // This loop can add profiles but not remove them, so the store must not start with more
        // than the test asks for. A fresh data folder gives one.
        while (store().profileList.size() < names.size())
            Click("btn_add_profile");
        for (size_t i = 0; i < names.size(); ++i) {
            // Rename works on the selected profile and takes its text from the edit field, so
            // selecting comes first and typing second.
            wnd->profiles().Select(static_cast<int>(i));
            C("edit_profile_name").SetText(names[i]);
            wnd->profiles().Rename();
        }
        wnd->profiles().Select(current);
        // The counter is cleared and the callback added last, so the adds, selections and renames
        // of the set-up are not counted.
        refreshes = 0;
        wnd->profiles().AddPageRefresh([this] { ++refreshes; });
    }
    std::vector<QString> ComboItems() {
        std::vector<QString> out;
        for (int i = 0; i < C("profile_combo").GetCount(); ++i)
            out.push_back(C("profile_combo").ItemText(i));
        return out;
    }
    // Sends the notification for the name field losing focus, which makes the window take over the
    // typed name. No real keyboard focus is needed.
    void KillFocusOnName() {
        ui::TNotify n;
        n.type = QString::fromLatin1(ui::notify::kKillFocus);
        n.sender = QStringLiteral("edit_profile_name");
        wnd->Notify(n);
    }
    // Writes one zeroed record with the given name and a report rate of 2, and returns its full
    // path. Another size cuts the record or pads it with zero bytes, which gives import files of
    // the wrong length.
    std::string WriteRecord(const std::string& file, const QString& name, size_t size = sizeof(ProfileData)) {
        ProfileData p;
        std::memset(&p, 0, sizeof p);
        WriteName(p.profileName, name.toStdU16String());
        p.reportRate = 2;
        std::string bytes(reinterpret_cast<const char*>(&p), sizeof p);
        bytes.resize(size, '\0');
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller reads it.
        std::ofstream(dir.file(file), std::ios::binary) << bytes;
        return dir.file(file);
    }
    // Page refreshes since With returned.
    int refreshes = 0;
};

TEST_F(ProfileStripTest, AddNamesFromTheLanguageAndSaves) {
    With({QStringLiteral("Home")}, 0);
    Click("btn_add_profile");
    // The expected name is built from the loaded language, so the test holds whatever word that
    // language uses.
    const QString base = ui::GetText(u"profile_text");
    EXPECT_EQ(ComboItems(), (std::vector<QString>{QStringLiteral("Home"), base + QStringLiteral("2")}));
    EXPECT_EQ(store().appState.currentIndex, 1);
    EXPECT_EQ(C("edit_profile_name").GetText(), base + QStringLiteral("2"));
    EXPECT_EQ(refreshes, 1);
    // Adding saves at once, without an apply: the file already holds both records.
    EXPECT_EQ(Profiles().size(), 2 * sizeof(ProfileData));
    // The new record is the template apart from its name.
    ProfileData expected = store().defaultTemplate;
    WriteName(expected.profileName, (base + QStringLiteral("2")).toStdU16String());
    EXPECT_EQ(std::memcmp(store().currentProfile, &expected, sizeof expected), 0);
}

TEST_F(ProfileStripTest, DeleteSelectsTheNeighbour) {
    struct Case {
        std::vector<QString> names;
        int current;
        // Answers for the question boxes: 1 confirms, 0 declines. An empty list means that no
        // question may appear, which the count of seen boxes checks later.
        std::vector<int> answers;
        std::vector<QString> left;
        int index;
    } cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         2,
         {1},
         {QStringLiteral("A"), QStringLiteral("B")},
         1},
        {{QStringLiteral("A"), QStringLiteral("B")}, 0, {1}, {QStringLiteral("B")}, 0},
        {{QStringLiteral("A"), QStringLiteral("B")},
         1,
         {0},
         {QStringLiteral("A"), QStringLiteral("B")},
         1},                                                      // declined
        {{QStringLiteral("A")}, 0, {}, {QStringLiteral("A")}, 0}, // the last profile stays, no question
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.names.size());
        // Boxes seen in the previous row would otherwise be counted again in this one.
        boxes.Clear();
        With(k.names, k.current);
        boxes.Answer(k.answers);
        Click("btn_delete_profile");
        EXPECT_EQ(ComboItems(), k.left);
        EXPECT_EQ(store().appState.currentIndex, k.index);
        EXPECT_EQ(Name(*store().currentProfile), k.left[k.index]);
        EXPECT_EQ(C("edit_profile_name").GetText(), k.left[k.index]);
        EXPECT_EQ(boxes.Seen().size(), k.answers.size());
        const bool deleted = k.left.size() < k.names.size();
        EXPECT_EQ(refreshes, deleted ? 1 : 0); // shown even when the index stayed the same
        EXPECT_EQ(Profiles().size(), k.left.size() * sizeof(ProfileData));
        // The cover laid over the window during a question must be gone again, whatever the answer
        // was.
        EXPECT_FALSE(C("disable_window_ver").IsVisible());
        // The window goes first, then its files. Without clearing them the next row would start
        // with the profiles left here, and With can't remove any. The framework calls TearDown
        // once more after the test body.
        TearDown();
        dir.ClearData();
    }
}

TEST_F(ProfileStripTest, Rename) {
    With({QStringLiteral("Home"), QStringLiteral("Work")}, 1);
    struct Case {
        QString typed;
        // What the edit field shows and what the record stores are listed apart, since they can
        // differ: a refused name is put back to Work, while a change of case stays in the field
        // but isn't stored.
        QString shown;
        QString stored;
    } cases[] = {
        {QStringLiteral("HOME"), QStringLiteral("Work"), QStringLiteral("Work")}, // another profile's name
        {QStringLiteral("work"), QStringLiteral("work"), QStringLiteral("Work")}, // case only: not stored
        {QStringLiteral(""), QStringLiteral("Work"), QStringLiteral("Work")},
        {QStringLiteral("Games"), QStringLiteral("Games"), QStringLiteral("Games")},
    };
    // The rows share one window and build on each other. Games comes last because it replaces the
    // stored name that the rows above expect to be Work.
    for (const Case& k : cases) {
        C("edit_profile_name").SetText(k.typed);
        KillFocusOnName();
        EXPECT_EQ(C("edit_profile_name").GetText(), k.shown) << k.typed.toStdString();
        EXPECT_EQ(Name(*store().currentProfile), k.stored);
        EXPECT_EQ(ComboItems()[1], k.stored);
    }
    // Stored in profile.bin.
    std::string bytes = Profiles();
    ProfileData second;
    // Records lie one after another without a header, so the second starts at one record size.
    std::memcpy(&second, bytes.data() + sizeof(ProfileData), sizeof second);
    EXPECT_EQ(Name(second), QStringLiteral("Games"));
}

TEST_F(ProfileStripTest, ResetKeepsTheNameAndUploads) {
    With({QStringLiteral("Mine")}, 0);
    store().currentProfile->reportRate = 3;
    // Just one answer is queued. The first click uses it and is declined; the second finds none
    // waiting and goes ahead.
    boxes.Answer({0});
    Click("btn_reset_profile");
    EXPECT_EQ(store().currentProfile->reportRate, 3); // declined
    EXPECT_FALSE(Busy());
    Click("btn_reset_profile");
    // Checked before any waiting, while the upload started by the click is still under way.
    EXPECT_TRUE(Busy());
    EXPECT_EQ(store().currentProfile->reportRate, store().defaultTemplate.reportRate);
    EXPECT_EQ(Name(*store().currentProfile), QStringLiteral("Mine"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(WaitIdle());
    // Both clicks asked, including the declined one.
    EXPECT_EQ(
        (std::vector<QString>{QStringLiteral("reset_profile_text"), QStringLiteral("reset_profile_text")}),
        boxes.Seen());
}

TEST_F(ProfileStripTest, ApplyUploadsSavesAndHidesTheBusyIndicator) {
    With({QStringLiteral("A"), QStringLiteral("B")}, 1);
    store().currentProfile->reportRate = 2; // 2 ms
    store().currentProfile->dpiStage = 4;
    // The pointer speed goes to the system when it differs from the applied copy, so it is made
    // different by one.
    store().currentProfile->pointerSpeed = store().appliedCopy.pointerSpeed + 1;
    Click("btn_apply");
    EXPECT_TRUE(Busy());
    ASSERT_TRUE(WaitIdle());
    const auto state = MouseState();
    EXPECT_EQ(state["reportInterval"], 2);
    // The record counts stages from 0 and the mouse reports them from 1, so a stored 4 comes back
    // as 5.
    EXPECT_EQ(state["dpiStage"], 5);
    EXPECT_TRUE(state["confirmationSeen"].get<bool>());
    AppState saved;
    const std::string dataBin = Saved("Data/Data.bin");
    // Data.bin is the raw AppState. The size is asserted first so that the copy below doesn't read
    // past the end of a short file.
    ASSERT_EQ(dataBin.size(), sizeof saved);
    std::memcpy(&saved, dataBin.data(), sizeof saved);
    EXPECT_EQ(saved.currentIndex, 1);
    EXPECT_EQ(Profiles().size(), 2 * sizeof(ProfileData));
    // After the upload the applied copy equals the current record, which is what the next apply
    // compares against.
    EXPECT_EQ(std::memcmp(&store().appliedCopy, store().currentProfile, sizeof(ProfileData)), 0);
    // The changed pointer speed went to the system.
    EXPECT_NE(std::find_if(pointer.calls.begin(), pointer.calls.end(),
                           [](const std::string& c) { return c.rfind("speed", 0) == 0; }),
              pointer.calls.end());
}

// Quitting while an upload runs: the window's destruction waits for the worker, and the saves of
// the finished upload (Data.bin and profile.bin) still happen; they used to die with the
// window's "done" message, leaving the files behind what the mouse holds.
TEST_F(ProfileStripTest, QuittingDuringAnUploadStillSavesBothFiles) {
    With({QStringLiteral("A"), QStringLiteral("B")}, 0);
    // An upload still running from the set-up has to end first, so that the window is destroyed
    // during the one started by the click below.
    ASSERT_TRUE(WaitIdle());
    // Moving from 0 to 1 gives Data.bin a new index to save, so an old file can't pass for the new
    // one.
    wnd->profiles().Select(1);
    store().currentProfile->dpiStage = 3;
    store().currentProfile->reportRate = 2;
    Click("btn_apply");
    wnd.reset(); // before the window could handle the worker's message
    const std::string profiles = Profiles();
    ASSERT_EQ(profiles.size(), 2 * sizeof(ProfileData));
    ProfileData saved;
    std::memcpy(&saved, profiles.data() + sizeof(ProfileData), sizeof saved);
    EXPECT_EQ(saved.dpiStage, 3);
    const std::string dataBin = Saved("Data/Data.bin");
    ASSERT_EQ(dataBin.size(), sizeof(AppState));
    AppState state;
    std::memcpy(&state, dataBin.data(), sizeof state);
    EXPECT_EQ(state.currentIndex, 1);
    // The mouse holds the same.
    EXPECT_EQ(MouseState()["dpiStage"], 4);
    EXPECT_EQ(MouseState()["reportInterval"], 2);
}

// A profile.bin that exists but cannot be read is told once at start and not replaced.
TEST_F(ProfileStripTest, UnreadableProfileFileIsToldOnceAndKept) {
    std::filesystem::create_directories(dir.file("Data"));
    // A named pipe exists at the path but isn't a regular file. Mode bits alone would not do,
    // since they don't stop a root user from reading.
    ASSERT_EQ(::mkfifo(dir.file("Data/profile.bin").c_str(), 0600), 0);
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Seen().empty(); }));
    EXPECT_EQ(boxes.Seen(), std::vector<QString>{QStringLiteral("profile_file_unreadable_text")});
    // Applying and adding both normally save profile.bin, so these two steps would replace the
    // pipe if the window forgot that the file was unreadable.
    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    Click("btn_add_profile");
    wnd.reset();
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("Data/profile.bin")));
}

TEST_F(ProfileStripTest, IgnoredUploadRequestKeepsTheIndicator) {
    With({QStringLiteral("A")}, 0);
    // The indicator is switched on by hand, so a worker that wrongly reported the ignored request
    // as done would hide it.
    C("ring_ver").SetVisible(true);
    // The worker gets its own copy of the record and doesn't share the one in the store.
    wnd->worker().PostThreadMessage(kMsgUploadRequest, 1, 0,
                                    std::make_unique<ProfileData>(*store().currentProfile));
    // The test expects nothing to happen, so there is no event to wait for and a fixed time has to
    // pass instead.
    test::Pump(300);
    EXPECT_TRUE(Busy());
    EXPECT_EQ(MouseState()["confirmationSeen"], false);
}

TEST_F(ProfileStripTest, FilesReadBeforeTheWindowAreShownAndNotReadAgain) {
    // As the program starts: the files are read first (by the window itself, or on a thread and
    // handed over), then the window is made from them.
    std::string bytes;
    // Each record goes through a scratch file and its bytes are appended, which gives a
    // profile.bin of three records named A, B and C.
    for (const char* name : {"A", "B", "C"}) {
        WriteRecord("Data/one.pbin", QString::fromLatin1(name));
        bytes += Saved("Data/one.pbin");
    }
    std::ofstream(dir.file("Data/profile.bin"), std::ios::binary) << bytes;
    AppState state{};
    state.currentIndex = 2;
    std::ofstream(dir.file("Data/Data.bin"), std::ios::binary)
        << std::string(reinterpret_cast<const char*>(&state), sizeof state);
    // Nothing is created at this socket path, so the window opens without a virtual mouse. Start
    // isn't used here, so the environment and toolkit are set up by hand before the window is
    // made.
    setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("none.sock").c_str(), 1);
    ui::InitToolkit({QString::fromStdString(dir.file("res")), true});

    for (const bool onThread : {false, true}) {
        SCOPED_TRACE(onThread ? "read on a thread" : "read by the window");
        // The language is shared by the whole process. Without this the second pass would still
        // find the texts loaded by the first and couldn't show that UseFiles installs them.
        ui::CurrentLanguage() = ui::Language(); // as at the program's start
        CMainWnd::Options o;
        o.exeDirectory = dir.path();
        o.pointer = &pointer;
        o.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(o);
        if (onThread) {
            StartupFiles files(dir.path());
            wnd->UseFiles(files.Take());
            wnd->PreloadIcon();
        } else {
            wnd->LoadFiles();
        }
        ASSERT_EQ(store().profileList.size(), 3u);
        EXPECT_NE(wnd->config().SensorId, -1); // Data.ini was read
        EXPECT_EQ(ui::GetText(u"apply_text"), QStringLiteral("Apply"));
        // A change in memory between the two steps survives: the window does not read again.
        WriteName(store().profileList[0]->profileName, u"Edited");
        // Both ways of loading are tried again. Either one would bring back A as the first name if
        // it replaced the store.
        wnd->LoadFiles();
        StartupFiles again(dir.path());
        wnd->UseFiles(again.Take());
        ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
        EXPECT_EQ(ComboItems(),
                  (std::vector<QString>{QStringLiteral("Edited"), QStringLiteral("B"), QStringLiteral("C")}));
        // The index 2 from Data.bin selects C.
        EXPECT_EQ(C("profile_combo").GetCurSel(), 2);
        EXPECT_EQ(C("edit_profile_name").GetText(), QStringLiteral("C"));
        // Texts come from the language, loaded before the controls were made.
        EXPECT_EQ(wnd->GetWidget()->windowTitle(), ui::GetText(u"mouse_name_text"));
        auto* apply = C("btn_apply").as<QPushButton>();
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(C("btn_apply").GetText(), QStringLiteral("apply_text")); // the key is kept
        EXPECT_EQ(apply->text(), QStringLiteral("Apply"));
        EXPECT_FALSE(wnd->GetWidget()->windowIcon().isNull());
        auto* logo = C("logo_btn").as<QPushButton>();
        ASSERT_NE(logo, nullptr);
        EXPECT_FALSE(logo->icon().isNull());
        wnd.reset();
    }
}

TEST_F(ProfileStripTest, FirstStartOnTheThreadNamesTheDefaultProfileFromTheLanguage) {
    // With no data files the reading code has to make the first profile itself, and its name needs
    // the language to be loaded before that.
    dir.ClearData();
    const StartupFilesResult r = ReadStartupFiles(dir.path());
    ASSERT_TRUE(r.languageLoaded);
    ASSERT_EQ(r.store->profileList.size(), 1u);
    const QString name = Name(*r.store->profileList[0]);
    // Compared by its beginning, because more may follow the language's word in the name.
    EXPECT_TRUE(name.startsWith(r.language.Text(u"profile_text"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QLatin1Char('['))) << name.toStdString();
    EXPECT_EQ(Saved("Data/profile.bin").size(), sizeof(ProfileData)); // saved, as by the window
}

TEST_F(ProfileStripTest, MissingLogoDecodedAheadLeavesNoIcon) {
    // The file is removed before PreloadIcon runs, so the early decoding fails. The window must
    // still be created, with neither icon set.
    std::filesystem::remove(dir.file("logo.png"));
    setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("none.sock").c_str(), 1);
    ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
    CMainWnd::Options o;
    o.exeDirectory = dir.path();
    o.pointer = &pointer;
    o.quitOnDestroy = false;
    wnd = std::make_unique<CMainWnd>(o);
    wnd->PreloadIcon();
    ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
    EXPECT_TRUE(wnd->GetWidget()->windowIcon().isNull());
    EXPECT_TRUE(C("logo_btn").as<QPushButton>()->icon().isNull());
}

TEST_F(ProfileStripTest, SelectionIsRememberedOnlyWhenApplied) {
    With({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 0);
    // Applying while A is selected puts index 0 into Data.bin.
    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    C("profile_combo").SelectItem(2); // as the user's choice: only shown
    EXPECT_EQ(C("edit_profile_name").GetText(), QStringLiteral("C"));
    EXPECT_EQ(refreshes, 1);
    // Closing and opening again reads the index from the file. It is 0 although C was shown last,
    // because that choice was never applied.
    wnd.reset();
    OpenWindow();
    EXPECT_EQ(store().appState.currentIndex, 0);
    EXPECT_EQ(C("edit_profile_name").GetText(), QStringLiteral("A"));
    EXPECT_EQ(C("profile_combo").GetCurSel(), 0);
}

TEST_F(ProfileStripTest, ImportMakesTheNameFreeAndRefusesOtherSizes) {
    With({QStringLiteral("Work")}, 0);
    const std::string good = WriteRecord("work.pbin", QStringLiteral("Work"));
    // Answers are used in order, one per import: the same good file twice, one byte short, one
    // byte long, a missing file, a folder and a cancelled dialog. That makes seven, the count of
    // the loop below, so a change here needs one there.
    dialogs.AnswerNext(QString::fromStdString(good));
    dialogs.AnswerNext(QString::fromStdString(good));
    dialogs.AnswerNext(
        QString::fromStdString(WriteRecord("short.pbin", QStringLiteral("S"), sizeof(ProfileData) - 1)));
    dialogs.AnswerNext(
        QString::fromStdString(WriteRecord("long.pbin", QStringLiteral("L"), sizeof(ProfileData) + 1)));
    dialogs.AnswerNext(QString::fromStdString(dir.file("missing.pbin")));
    dialogs.AnswerNext(QString::fromStdString(dir.file("Data"))); // a folder: cannot be read as a file
    dialogs.AnswerNext(std::nullopt);
    bool covered = false;
    // The cover is visible just while a box is open, so it has to be sampled from inside the first
    // one. Afterwards it is hidden again.
    boxes.WhileNextOpen([&] { covered = C("disable_window_ver").IsVisible(); });
    for (int i = 0; i < 7; ++i)
        wnd->DispatchMenuCommand(QStringLiteral("import_profile"));
    EXPECT_TRUE(covered);
    EXPECT_FALSE(C("disable_window_ver").IsVisible());
    // The two good imports become Work_1 and Work_2, as Work is taken by the existing profile and
    // Work_1 by the first import.
    EXPECT_EQ(ComboItems(), (std::vector<QString>{QStringLiteral("Work"), QStringLiteral("Work_1"),
                                                  QStringLiteral("Work_2")}));
    // The last good import stays selected; the refused files and the cancelled dialog don't move
    // the selection.
    EXPECT_EQ(store().appState.currentIndex, 2);
    EXPECT_EQ(store().currentProfile->reportRate, 2);
    // Two files of the wrong size and two that can't be read give four messages. Cancelling gives
    // none.
    EXPECT_EQ(boxes.Seen(), (std::vector<QString>{QStringLiteral("import_profile_size_text"),
                                                  QStringLiteral("import_profile_size_text"),
                                                  QStringLiteral("import_profile_unreadable_text"),
                                                  QStringLiteral("import_profile_unreadable_text")}));
    EXPECT_EQ(Profiles().size(), sizeof(ProfileData)); // an import is saved with the next save
    const auto& req = dialogs.Requests()[0].request;
    EXPECT_TRUE(req.filter.contains(QStringLiteral("*.pbin")));
    EXPECT_EQ(req.startDir, QString::fromStdString(dir.file("Data")));
}

TEST_F(ProfileStripTest, ExportWritesTheCurrentRecordAndReportsFailure) {
    With({QStringLiteral("Mine")}, 0);
    store().currentProfile->keyResponse = 77; // not applied: exported as it is in memory
    dialogs.AnswerNext(QString::fromStdString(dir.file("out.pbin")));
    // The parent folder doesn't exist, so the file can't be created and the second export has to
    // report it.
    dialogs.AnswerNext(QString::fromStdString(dir.file("no/such/dir/out.pbin")));
    wnd->DispatchMenuCommand(QStringLiteral("export_profile"));
    const std::string out = dir.ReadFile("out.pbin");
    ASSERT_EQ(out.size(), sizeof(ProfileData));
    EXPECT_EQ(std::memcmp(out.data(), store().currentProfile, sizeof(ProfileData)), 0);
    // A successful export shows no message.
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(dialogs.Requests()[0].request.defaultSuffix, QStringLiteral("pbin"));
    wnd->DispatchMenuCommand(QStringLiteral("export_profile"));
    EXPECT_EQ(boxes.Seen(), std::vector<QString>{QStringLiteral("export_profile_failed_text")});
}

TEST_F(ProfileStripTest, ProfileMenuOffersImportAndExport) {
    With({QStringLiteral("A")}, 0);
    Click("btn_menu_profile");
    ui::MenuWnd* menu = wnd->openMenu();
    ASSERT_TRUE(menu && menu->IsOpen());
    EXPECT_TRUE(menu->HasItem(QStringLiteral("import_profile")));
    ASSERT_TRUE(menu->Trigger(QStringLiteral("export_profile")));
    // The dialog may open after Trigger has returned, so its request is waited for.
    ASSERT_TRUE(WaitUntil([&] { return dialogs.Requests().size() == 1; }));
    // A save dialog tells the export apart from the import, which opens a file.
    EXPECT_TRUE(dialogs.Requests()[0].save);
}

} // namespace
} // namespace pl
