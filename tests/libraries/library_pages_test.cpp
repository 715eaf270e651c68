// The macro page and the gun page as the user meets them: the real main window (offscreen, no
// mouse), its skins, the name dialog, the message box, the popup menus and scripted file
// dialogs. Every case runs for both record kinds.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>

#include "guns/gun_page.h"
#include "macros/library_page.h"
#include "macros/macro_page.h"
#include "storage/names.h"
#include "tests/app/main_window_fixture.h"
#include "ui/toolkit.h"

namespace pl {
namespace {

template <class Record> struct KindOf;
template <> struct KindOf<MacroData> {
    static MacroList& List(RecordStore& s) { return s.macroList; }
    static const char* File() { return "Data/macro.bin"; }
    static const char* Tab() { return "macro_btn"; }
    static const char* Shot() { return "macro_page"; }
    static const char* Page() { return "MacroPage"; }
};
template <> struct KindOf<GunData> {
    static GunList& List(RecordStore& s) { return s.gunList; }
    static const char* File() { return "Data/gun.bin"; }
    static const char* Tab() { return "gun_btn"; }
    static const char* Shot() { return "gun_page"; }
    static const char* Page() { return "GunPage"; }
};

QString N(const NameField& f) {
    return QString::fromStdU16String(ReadName(f));
}

void Focus(QWidget* w) {
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void SaveShot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(PL_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

// Acts on the name dialog while it is open and no message box is over it: each step types a
// text into its field (nullopt: leaves it) and clicks a button. Also notes whether the main
// window's cover was shown while the dialog was open.
class NameDialogDriver : public QObject {
  public:
    struct Step {
        std::optional<QString> text;
        const char* button = "ok_btn";
        std::function<void(QWidget*)> look; // runs on the dialog before the step
    };
    NameDialogDriver(test::BoxWatcher& boxes, std::function<bool()> covered)
        : boxes_(boxes), covered_(std::move(covered)) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    void Then(Step s) { steps_.push_back(std::move(s)); }
    bool Done() const { return steps_.empty(); }
    bool coveredWhileOpen = false;
    QString shownText; // the field's text when the dialog first appeared
    QString titleKey;

  private:
    void Poll() {
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("EditMacroName") && w->isVisible())
                dialog = w;
        if (!dialog || boxes_.OpenCount() > 0 || steps_.empty() || dialog == acted_)
            return;
        if (!seen_) {
            seen_ = true;
            shownText = dialog->findChild<QLineEdit*>(QStringLiteral("edit_name"))->text();
            titleKey = ui::Control(dialog->findChild<QWidget*>(QStringLiteral("label_title"))).GetText();
        }
        coveredWhileOpen = coveredWhileOpen || covered_();
        Step s = std::move(steps_.front());
        steps_.pop_front();
        if (s.look)
            s.look(dialog);
        if (s.text)
            dialog->findChild<QLineEdit*>(QStringLiteral("edit_name"))->setText(*s.text);
        QPointer<QPushButton> b = dialog->findChild<QPushButton*>(QString::fromLatin1(s.button));
        // A refused name keeps this dialog: act on it again only after its message box.
        acted_ = nullptr;
        QTimer::singleShot(0, this, [b] {
            if (b)
                b->click();
        });
    }
    test::BoxWatcher& boxes_;
    std::function<bool()> covered_;
    std::deque<Step> steps_;
    QTimer timer_;
    QWidget* acted_ = nullptr;
    bool seen_ = false;
};

template <class Record> class LibraryPagesTest : public MainWindowTest {
  protected:
    using K = KindOf<Record>;
    using Names = RecordKind<Record>;
    const LibraryNames& names = Names::Names();

    void SetUp() override {
        MainWindowTest::SetUp();
        // The library before the start: two folders, one locked item, and an orphan record.
        RecordStore seed(dir.path());
        auto& list = K::List(seed);
        auto add = [&](Record r, bool locked = false) {
            r.locked = locked ? 1 : 0;
            list.push_back(std::make_unique<Record>(r));
        };
        add(Names::NewMarker(u"Shooters"));
        add(Names::NewItem(u"Shooters", u"Burst"));
        add(Names::NewItem(u"Shooters", u"Spray"), true);
        add(Names::NewMarker(u"Utility"));
        add(Names::NewItem(u"Utility", u"Copy"));
        add(Names::NewItem(u"Shooters", u"Tap"));
        if constexpr (std::is_same_v<Record, MacroData>)
            ASSERT_TRUE(seed.SaveMacros());
        else
            ASSERT_TRUE(seed.SaveGuns());
        Start(false);
        ASSERT_TRUE(WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); }));
        boxes.Clear();
        Click(K::Tab());
        test::Pump(20);
    }

    ui::Control P(const char* name) { return C(name); }
    ui::Control Combo() { return C(names.combo); }
    ui::Control List() { return C(names.list); }
    auto& Records() { return K::List(store()); }
    std::vector<QString> Rows() {
        std::vector<QString> out;
        for (int i = 0; i < List().GetCount(); ++i)
            out.push_back(List().ItemText(i));
        return out;
    }
    std::vector<QString> Folders() {
        std::vector<QString> out;
        for (int i = 0; i < Combo().GetCount(); ++i)
            out.push_back(Combo().ItemText(i));
        return out;
    }
    bool Covered() { return C("disable_window_ver").IsVisible(); }
    // The record file as stored (once the saves requested so far are written), record by record.
    std::vector<Record> Stored() {
        store().WaitForSaves();
        return FileRecords(dir.file(K::File()));
    }
    static std::vector<Record> FileRecords(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<Record> out;
        Record r;
        while (in.read(reinterpret_cast<char*>(&r), sizeof r))
            out.push_back(r);
        return out;
    }
    // Clicks a button and waits until the name dialog steps ran and the dialog is gone.
    void WithNameDialog(const char* button, NameDialogDriver& driver) {
        auto* b = C(button).template as<QPushButton>();
        ASSERT_NE(b, nullptr) << button;
        QTimer::singleShot(0, b, [b] { b->click(); });
        ASSERT_TRUE(WaitUntil([&] { return driver.Done() && !DialogOpen(); })) << button;
    }
    void MenuWithNameDialog(const char* item, NameDialogDriver& driver) {
        QTimer::singleShot(0, wnd->GetWidget(),
                           [this, item] { wnd->DispatchMenuCommand(QString::fromLatin1(item).toUpper()); });
        ASSERT_TRUE(WaitUntil([&] { return driver.Done() && !DialogOpen(); })) << item;
    }
    static bool DialogOpen() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("EditMacroName") && w->isVisible())
                return true;
        return false;
    }
    LibraryPage<Record>* Page() {
        return static_cast<LibraryPage<Record>*>(wnd->page(QString::fromLatin1(K::Page())));
    }
    std::string Temp(const char* name) { return dir.file(name); }
};

using Kinds = ::testing::Types<MacroData, GunData>;
TYPED_TEST_SUITE(LibraryPagesTest, Kinds);

TYPED_TEST(LibraryPagesTest, ShowsFoldersItemsAndTheLockOfLockedItems) {
    EXPECT_EQ(this->Folders(), (std::vector<QString>{"Shooters", "Utility"}));
    EXPECT_EQ(this->Combo().GetCurSel(), 0);
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Burst", "Spray", "Tap"}));
    EXPECT_EQ(this->List().GetCurSel(), -1);
    EXPECT_EQ(this->List().ItemBkImage(1), QString::fromLatin1(kLockImage));
    EXPECT_TRUE(this->List().ItemBkImage(0).isEmpty());
    EXPECT_TRUE(this->List().ItemBkImage(2).isEmpty());

    // The user picks a row: the name edit shows it; the locked one shows no name.
    this->List().SelectItem(0);
    EXPECT_EQ(this->C(this->names.itemNameEdit).GetText(), QStringLiteral("Burst"));
    EXPECT_EQ(this->Page()->GetLibrary().SelectedItem(), 1);
    this->List().SelectItem(1);
    EXPECT_TRUE(this->C(this->names.itemNameEdit).GetText().isEmpty());
    EXPECT_EQ(this->Page()->GetLibrary().SelectedItem(), 2) << "a locked item is still the current one";
    SaveShot(this->wnd->GetWidget(), QString::fromLatin1(TestFixture::K::Shot()));

    auto* combo = this->Combo().template as<QComboBox>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1); // as the user's choice
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Copy"}));
    EXPECT_TRUE(this->C(this->names.itemNameEdit).GetText().isEmpty()) << "a folder change clears the editor";
    EXPECT_EQ(this->Page()->GetLibrary().Current(), nullptr);
}

TYPED_TEST(LibraryPagesTest, AddFolderAndItemThroughTheNameDialog) {
    NameDialogDriver d(this->boxes, [this] { return this->Covered(); });
    const QString dirText = QString::fromLatin1(kSameFolderText);
    // A folder named like another in another letter case is refused and the dialog stays open.
    d.Then({QStringLiteral("shooters")});
    d.Then({QStringLiteral("Pistols"), "ok_btn", [](QWidget* dialog) {
                SaveShot(dialog,
                         QString::fromLatin1(TestFixture::K::Shot()) + QStringLiteral("_name_dialog"));
            }});
    this->WithNameDialog(this->names.addFolderButton, d);
    EXPECT_TRUE(d.coveredWhileOpen);
    EXPECT_FALSE(this->Covered());
    EXPECT_EQ(d.titleKey, QString::fromLatin1(this->names.dialogTitleKeys[0]));
    EXPECT_EQ(this->boxes.Seen(), (std::vector<QString>{dirText}));
    EXPECT_EQ(this->Folders(), (std::vector<QString>{"Shooters", "Utility", "Pistols"}));
    EXPECT_EQ(this->Combo().GetCurSel(), 2);
    EXPECT_TRUE(this->Rows().empty());
    auto stored = this->Stored();
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(N(stored.back().folder), QStringLiteral("Pistols"));
    EXPECT_EQ(stored.back().isFolder, 1);

    // OK on the empty field of an add is a cancel (the name did not change).
    this->boxes.Clear();
    NameDialogDriver empty(this->boxes, [this] { return this->Covered(); });
    empty.Then({QString()});
    this->WithNameDialog(this->names.addItemButton, empty);
    EXPECT_TRUE(this->boxes.Seen().empty());
    EXPECT_EQ(this->Stored().size(), 7u);

    // An item named like one of another folder is accepted; a duplicate in this folder is not.
    NameDialogDriver item(this->boxes, [this] { return this->Covered(); });
    item.Then({QStringLiteral("Burst")});
    this->WithNameDialog(this->names.addItemButton, item);
    NameDialogDriver dup(this->boxes, [this] { return this->Covered(); });
    dup.Then({QStringLiteral("BURST")});
    dup.Then({QStringLiteral("Second")});
    this->WithNameDialog(this->names.addItemButton, dup);
    EXPECT_EQ(this->boxes.Seen(), (std::vector<QString>{QString::fromLatin1(kSameItemText)}));
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Burst", "Second"}));
    EXPECT_EQ(this->List().GetCurSel(), 1) << "the new item is selected";
    EXPECT_EQ(this->C(this->names.itemNameEdit).GetText(), QStringLiteral("Second"));
    stored = this->Stored();
    ASSERT_EQ(stored.size(), 9u);
    EXPECT_EQ(N(stored[8].folder), QStringLiteral("Pistols"));
    EXPECT_EQ(N(stored[8].name), QStringLiteral("Second"));
    EXPECT_EQ(stored[8].isFolder, 0);
}

TYPED_TEST(LibraryPagesTest, RenameThroughTheMenusRefusesEmptyAndTakesUnchangedAsCancel) {
    this->List().SelectItem(0);
    const auto before = this->Stored();
    NameDialogDriver d(this->boxes, [this] { return this->Covered(); });
    d.Then({QString()});               // empty: refused, stays open
    d.Then({QStringLiteral("burst")}); // the same name in another case: cancel
    this->MenuWithNameDialog(this->names.renameItemItem, d);
    EXPECT_EQ(d.shownText, QStringLiteral("Burst"));
    EXPECT_EQ(this->boxes.Seen(), (std::vector<QString>{QString::fromLatin1(kNoNameText)}));
    EXPECT_EQ(this->Rows()[0], QStringLiteral("Burst"));
    EXPECT_EQ(std::memcmp(before.data(), this->Stored().data(), before.size() * sizeof(TypeParam)), 0);

    // Renaming the folder rewrites its marker and every item of it, in the list and the file.
    NameDialogDriver f(this->boxes, [this] { return this->Covered(); });
    f.Then({QStringLiteral("Sprays")});
    this->MenuWithNameDialog(this->names.renameFolderItem, f);
    EXPECT_EQ(this->Folders(), (std::vector<QString>{"Sprays", "Utility"}));
    int inFolder = 0;
    for (const auto& r : this->Stored()) {
        EXPECT_NE(N(r.folder), QStringLiteral("Shooters"));
        inFolder += N(r.folder) == QStringLiteral("Sprays");
    }
    EXPECT_EQ(inFolder, 4);

    // Leaving the name edit with another name proposes it in the dialog.
    NameDialogDriver typed(this->boxes, [this] { return this->Covered(); });
    typed.Then({std::nullopt});
    auto* edit = this->C(this->names.itemNameEdit).template as<QLineEdit>();
    ASSERT_NE(edit, nullptr);
    Focus(edit);
    edit->setText(QStringLiteral("Burst fire"));
    QTimer::singleShot(0, this->wnd->GetWidget(), [this] { Focus(this->List().widget()); });
    ASSERT_TRUE(WaitUntil([&] { return typed.Done() && !this->DialogOpen(); }));
    EXPECT_EQ(typed.shownText, QStringLiteral("Burst fire"));
    EXPECT_EQ(this->Rows()[0], QStringLiteral("Burst fire"));
    EXPECT_EQ(N(this->Stored()[1].name), QStringLiteral("Burst fire"));

    // Enter in the name edit does the same.
    NameDialogDriver entered(this->boxes, [this] { return this->Covered(); });
    entered.Then({std::nullopt});
    Focus(edit);
    edit->setText(QStringLiteral("Burst two"));
    QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    ASSERT_TRUE(WaitUntil([&] { return entered.Done() && !this->DialogOpen(); }));
    EXPECT_EQ(entered.shownText, QStringLiteral("Burst two"));
    EXPECT_EQ(this->Rows()[0], QStringLiteral("Burst two"));
}

// A locked item shows no name or contents but is renamed like any other, and stays locked.
TYPED_TEST(LibraryPagesTest, LockedItemIsRenamedThroughTheMenu) {
    this->List().SelectItem(1);
    NameDialogDriver d(this->boxes, [this] { return this->Covered(); });
    d.Then({QStringLiteral("Spray two")});
    this->MenuWithNameDialog(this->names.renameItemItem, d);
    EXPECT_EQ(d.shownText, QStringLiteral("Spray"));
    EXPECT_TRUE(this->boxes.Seen().empty());
    EXPECT_EQ(this->Rows()[1], QStringLiteral("Spray two"));
    EXPECT_EQ(this->List().ItemBkImage(1), QString::fromLatin1(kLockImage));
    const auto stored = this->Stored();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(N(stored[2].name), QStringLiteral("Spray two"));
    EXPECT_EQ(stored[2].locked, 1);
}

TYPED_TEST(LibraryPagesTest, DeleteAsksAndOnlyAConfirmationDeletes) {
    this->List().SelectItem(0);
    this->boxes.Answer({0});
    this->Click(this->names.deleteItemButton);
    ASSERT_TRUE(WaitUntil([&] { return this->boxes.Seen().size() == 1 && this->boxes.OpenCount() == 0; }));
    EXPECT_EQ(this->boxes.Seen()[0], QString::fromLatin1(this->names.deleteItemText));
    EXPECT_EQ(this->Rows().size(), 3u);
    EXPECT_EQ(this->Stored().size(), 6u);

    bool covered = false;
    this->boxes.WhileNextOpen([&] { covered = this->Covered(); });
    this->boxes.Answer({1});
    this->Click(this->names.deleteItemButton);
    ASSERT_TRUE(WaitUntil([&] { return this->Rows().size() == 2; }));
    EXPECT_TRUE(covered) << "the cover is shown while the box is open";
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Spray", "Tap"}));
    EXPECT_EQ(this->List().GetCurSel(), 0) << "the neighbour is selected";
    EXPECT_EQ(this->Page()->GetLibrary().SelectedItem(), 1);
    EXPECT_EQ(this->Stored().size(), 5u);
    EXPECT_FALSE(this->Covered());

    // Deleting the folder takes its marker and items; the next folder is shown.
    this->boxes.Clear();
    this->boxes.Answer({1});
    this->Click(this->names.deleteFolderButton);
    ASSERT_TRUE(WaitUntil([&] { return this->Folders().size() == 1; }));
    EXPECT_EQ(this->boxes.Seen(), (std::vector<QString>{QString::fromLatin1(this->names.deleteFolderText)}));
    EXPECT_EQ(this->Folders(), (std::vector<QString>{"Utility"}));
    EXPECT_EQ(this->Combo().GetCurSel(), 0);
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Copy"}));
    EXPECT_EQ(this->Stored().size(), 2u);

    // Deleting the only item empties the list and leaves no current record.
    this->List().SelectItem(0);
    EXPECT_EQ(this->C(this->names.itemNameEdit).GetText(), QStringLiteral("Copy"));
    this->Click(this->names.deleteItemButton);
    ASSERT_TRUE(WaitUntil([&] { return this->Rows().empty(); }));
    EXPECT_EQ(this->Page()->GetLibrary().Current(), nullptr);
    EXPECT_EQ(this->List().GetCurSel(), -1);
    EXPECT_TRUE(this->C(this->names.itemNameEdit).GetText().isEmpty());
    EXPECT_EQ(this->Stored().size(), 1u);
}

// The editor seam: an editor given to the page hears which record to show and gets the
// notifications of its own controls (here a button placed in the editor's container).
class RecordingEditor : public ILibraryEditor {
  public:
    void Init() override { ++inits; }
    void ShowRecord(int index) override { shown.push_back(index); }
    void RecordRenamed() override { ++renamed; }
    void Notify(ui::TNotify& msg) override {
        if (msg.type == QLatin1String(ui::notify::kClick))
            clicks.push_back(msg.sender);
    }
    int inits = 0, renamed = 0;
    std::vector<int> shown;
    std::vector<QString> clicks;
};

TYPED_TEST(LibraryPagesTest, TheEditorHearsSelectionsAndItsOwnControls) {
    auto owned = std::make_unique<RecordingEditor>();
    RecordingEditor* editor = owned.get();
    this->Page()->SetEditor(std::move(owned));
    EXPECT_EQ(editor->inits, 1);
    EXPECT_EQ(editor->shown, (std::vector<int>{-1}));
    this->List().SelectItem(2);
    this->Combo().SelectItem(1);
    this->List().SelectItem(0);
    EXPECT_EQ(editor->shown, (std::vector<int>{-1, 5, -1, 4}));

    const std::string box = std::is_same_v<TypeParam, MacroData> ? "macro_editor_box" : "gun_editor_box";
    QWidget* container = this->C(box.c_str()).widget();
    ASSERT_NE(container, nullptr);
    auto* probe = new QPushButton(container);
    probe->setObjectName(QStringLiteral("probe_btn"));
    ui::WireControls(probe);
    probe->click();
    this->Click(this->names.folderMenuButton);
    EXPECT_EQ(editor->clicks, (std::vector<QString>{"probe_btn"})) << "the library's own clicks stay with it";

    NameDialogDriver d(this->boxes, [this] { return this->Covered(); });
    d.Then({QStringLiteral("Clipboard")});
    this->MenuWithNameDialog(this->names.renameItemItem, d);
    EXPECT_EQ(editor->renamed, 1);
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Clipboard"}));
}

TYPED_TEST(LibraryPagesTest, ImportAndExportThroughTheFileDialogs) {
    const LibraryNames& n = this->names;
    const std::string one = this->Temp(std::string("Fire.").append(n.itemExtension).c_str());
    const std::string folderFile = this->Temp(std::string("Set.").append(n.folderExtension).c_str());
    this->List().SelectItem(0);

    // Export of the item with the lock: the file's record is locked, the library's is not.
    this->dialogs.AnswerNext(QString::fromStdString(one));
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.exportItemLockedItem));
    ASSERT_EQ(this->dialogs.Requests().size(), 1u);
    const ui::FileDialogRequest& req = this->dialogs.Requests()[0].request;
    EXPECT_TRUE(this->dialogs.Requests()[0].save);
    EXPECT_EQ(req.filter, QStringLiteral("%1 (*.%2 *.%3)")
                              .arg(QString::fromLatin1(n.filterText), QString::fromLatin1(n.itemExtension),
                                   QString::fromLatin1(n.itemExtension).toUpper()));
    EXPECT_EQ(req.defaultSuffix, QString::fromLatin1(n.itemExtension));
    EXPECT_EQ(QDir(req.startDir).canonicalPath(),
              QDir(QString::fromStdString(this->dir.file("Data"))).canonicalPath());
    auto exported = this->FileRecords(one);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].locked, 1);
    EXPECT_EQ(N(exported[0].name), QStringLiteral("Burst"));
    EXPECT_EQ(this->Records()[1]->locked, 0);

    // Imported twice into the folder: Fire and Fire_1, each with the lock image.
    for (int i = 0; i < 2; ++i) {
        this->dialogs.AnswerNext(QString::fromStdString(one));
        this->wnd->DispatchMenuCommand(QString::fromLatin1(n.importItemItem));
    }
    EXPECT_EQ(this->Rows(), (std::vector<QString>{"Burst", "Spray", "Tap", "Fire", "Fire_1"}));
    EXPECT_EQ(this->List().ItemBkImage(4), QString::fromLatin1(kLockImage));
    EXPECT_EQ(this->List().GetCurSel(), 4);
    EXPECT_FALSE(this->dialogs.Requests().back().save);
    EXPECT_EQ(this->Stored().size(), 8u);

    // The folder exported and imported again: a new folder named after the file, every record.
    this->dialogs.AnswerNext(QString::fromStdString(folderFile));
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.exportFolderItem));
    EXPECT_EQ(this->FileRecords(folderFile).size(), 6u) << "marker and five items";
    this->dialogs.AnswerNext(QString::fromStdString(folderFile));
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.importFolderItem));
    EXPECT_EQ(this->Folders(), (std::vector<QString>{"Shooters", "Utility", "Set"}));
    EXPECT_EQ(this->Combo().GetCurSel(), 2);
    EXPECT_EQ(this->Rows().size(), 5u);

    // A file too short to hold a record and a file that cannot be written are told.
    const std::string shortFile = this->Temp(std::string("short.").append(n.itemExtension).c_str());
    std::ofstream(shortFile, std::ios::binary) << "abc";
    const size_t records = this->Stored().size();
    this->boxes.Clear();
    this->dialogs.AnswerNext(QString::fromStdString(shortFile));
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.importItemItem));
    this->dialogs.AnswerNext(QString::fromStdString(this->Temp("no/such/dir/x.bin")));
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.exportFolderLockedItem));
    ASSERT_TRUE(WaitUntil([&] { return this->boxes.Seen().size() == 2 && this->boxes.OpenCount() == 0; }));
    EXPECT_EQ(this->boxes.Seen(), (std::vector<QString>{QString::fromLatin1(n.fileTooShortText),
                                                        QString::fromLatin1(kFileWriteErrorText)}));
    EXPECT_EQ(this->Stored().size(), records);

    // A cancelled file dialog changes nothing.
    this->wnd->DispatchMenuCommand(QString::fromLatin1(n.importFolderItem));
    EXPECT_EQ(this->Stored().size(), records);
}

TYPED_TEST(LibraryPagesTest, MenuButtonsOpenTheirMenusAndItemsReachTheOperations) {
    this->List().SelectItem(2);
    this->Click(this->names.itemMenuButton);
    ui::MenuWnd* menu = this->wnd->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsOpen());
    for (const char* item : {this->names.renameItemItem, this->names.importItemItem,
                             this->names.exportItemItem, this->names.exportItemLockedItem})
        EXPECT_TRUE(menu->HasItem(QString::fromLatin1(item))) << item;
    // Below the button's lower-left corner.
    QWidget* b = this->C(this->names.itemMenuButton).widget();
    EXPECT_EQ(menu->GetMenu()->pos().x(), b->mapToGlobal(QPoint(0, b->height())).x());

    // The chosen item travels as message 1027 to the window, which routes it to the page.
    const std::string out = this->Temp("tap.bin");
    this->dialogs.AnswerNext(QString::fromStdString(out));
    ASSERT_TRUE(menu->Trigger(QString::fromLatin1(this->names.exportItemItem)));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QString::fromStdString(out)); }));
    auto exported = this->FileRecords(out);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(N(exported[0].name), QStringLiteral("Tap"));
    EXPECT_EQ(exported[0].locked, 0);

    this->Click(this->names.folderMenuButton);
    menu = this->wnd->openMenu();
    ASSERT_NE(menu, nullptr);
    for (const char* item : {this->names.renameFolderItem, this->names.importFolderItem,
                             this->names.exportFolderItem, this->names.exportFolderLockedItem})
        EXPECT_TRUE(menu->HasItem(QString::fromLatin1(item))) << item;
}

} // namespace
} // namespace pl
