// pointlarkctl macros ... and guns ...: the macro and recoil-pattern libraries from the command
// line, over the same library code as the program's pages. Writes go through the record store;
// they are refused while the program runs, since it would overwrite the files with its own
// lists at its next save.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "guns/gun_record.h"
#include "macros/library.h"
#include "platform/instance_socket.h"
#include "storage/file_io.h"
#include "storage/names.h"
#include "storage/paths.h"
#include "storage/record_store.h"
#include "tools/commands.h"

namespace pl::ctl {

namespace {

using Json = nlohmann::ordered_json;

// Throws instead of exiting, so it can also be used in Session's constructor: the members already
// built are destroyed and the command's callback goes no further.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "pointlarkctl: " << message << '\n';
    throw CLI::RuntimeError(1);
}

std::string U8(std::u16string_view s) {
    return Utf16ToUtf8(s);
}
std::string Quoted(std::u16string_view s) {
    return "\"" + U8(s) + "\"";
}

void Print(const Json& j) {
    std::cout << j.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// True when a program of this user answers on the single-instance socket. Only connects; it
// sends no request, so the program is not brought up.
bool ProgramRuns() {
    const std::string path = InstanceSocket::DefaultPath();
    sockaddr_un addr{};
    // The path must fit together with its terminating null: with the 108-byte sun_path of Linux,
    // 107 characters is the longest. Nothing can listen on a longer path, so the answer is no.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so a program that is busy and not accepting connections cannot hang the
    // command.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // Saved at once, since close() may overwrite errno.
    const int err = errno;
    close(fd);
    // A full backlog (EAGAIN) still means somebody listens.
    return rc == 0 || err == EAGAIN || err == EINPROGRESS;
}

struct Options {
    std::string data; // --data: the Data directory (default: Data beside the program)
};

// The record store of the chosen Data directory, with the one list loaded.
template <class Record> struct Session {
    using Kind = RecordKind<Record>;
    using List = typename Library<Record>::List;

    // The checks run from cheap to costly, and each ends the command by throwing: the --data
    // directory exists, no program is running if the command writes, the list file is readable.
    // Only then are records loaded. list and export pass writes as false and so work beside a
    // running program; import and the editing commands pass true.
    explicit Session(const Options& o, bool writes)
        : store(ExeDirectory(), o.data.empty() ? DataDirectory(ExeDirectory()) : o.data) {
        std::error_code ec;
        // An error while looking, such as a parent directory that may not be searched, also counts
        // as "no such directory", because the error_code overload returns false for it.
        if (!o.data.empty() && !std::filesystem::is_directory(o.data, ec))
            Fail("--data " + o.data + ": no such directory");
        if (writes && ProgramRuns())
            Fail("Pointlark is running: close it first (it would overwrite " + std::string(Kind::Names().cliName) +
                 " changes with its own lists at its next save). Nothing was changed.");
        const std::string file = ListFile();
        std::vector<uint8_t> bytes;
        int err = 0;
        // This read is only a probe and its bytes are dropped. The load calls below give no result
        // to check, so without it an unreadable file could pass for an empty library, and a later
        // save would replace it. A missing file is let through, so a new library can be started.
        if (!ReadWholeFile(store.FilePath(file), bytes, &err) && err != ENOENT)
            Fail("cannot read " + store.FilePath(file) + ": " + std::strerror(err));
        if constexpr (std::is_same_v<Record, MacroData>)
            store.LoadMacros();
        else
            store.LoadGuns();
        // lib was constructed in the member initialisers, before the store had read anything, so
        // it must load after the store's list is filled.
        lib.Load();
    }

    // Both names have the same type, so a plain conditional will do. Records() and SaveList() need
    // if constexpr because their branches use different members.
    static const char* ListFile() {
        return std::is_same_v<Record, MacroData> ? kMacroFileName : kGunFileName;
    }
    // lib's initialiser calls this while the Session is still being constructed, so it may touch
    // nothing but store.
    List& Records() {
        if constexpr (std::is_same_v<Record, MacroData>)
            return store.macroList;
        else
            return store.gunList;
    }
    bool SaveList() {
        if constexpr (std::is_same_v<Record, MacroData>)
            return store.SaveMacros();
        else
            return store.SaveGuns();
    }

    // profile.bin, for the button slots that follow removals; a missing file has no slots.
    void LoadProfiles() {
        std::vector<uint8_t> bytes;
        int err = 0;
        // Call this before the library operation, which can then update the slots in the loaded
        // profiles. Any error but a missing file stops the command while the lists are still
        // untouched.
        if (ReadWholeFile(store.FilePath(kProfileFileName), bytes, &err)) {
            store.profileList = RecordsFromBytes<ProfileData>(bytes.data(), bytes.size());
            // Finish saves profile.bin only when this is set, so a command never creates the file
            // where there was none.
            profilesLoaded = true;
        } else if (err != ENOENT) {
            Fail("cannot read " + store.FilePath(kProfileFileName) + ": " + std::strerror(err) +
                 ". Nothing was changed.");
        }
    }

    // The selection is how later calls know their folder: AddItem, RenameFolder, DeleteFolder and
    // ExportFolderFile are given no folder name.
    void SelectFolder(const std::string& name) {
        const int f = lib.FindFolder(Utf8ToUtf16(name));
        if (f < 0)
            Fail("no " + std::string(Kind::Names().cliName) + " folder named \"" + name + "\"");
        lib.SelectFolder(f);
    }
    // Rows are looked up in the selected folder, so SelectFolder must come first. The same item
    // name in another folder is not found.
    void SelectItem(const std::string& name) {
        const int row = lib.FindRow(Utf8ToUtf16(name));
        if (row < 0)
            Fail("folder " + Quoted(lib.SelectedFolderName()) + " holds no item named \"" + name + "\"");
        lib.SelectRow(row);
    }

    // Reports a refusal, or saves what the operation changed.
    void Finish(const LibraryChange& c, std::u16string_view name, const std::string& file = {}) {
        // The order matters. A refused change is reported before anything is written; then the
        // list is saved, and the profiles last. If the list cannot be saved, Fail throws and the
        // profiles stay as they were on disk, so no slot there follows a change that was never
        // stored.
        if (!c.ok())
            Fail(Describe(c.status, name, file));
        if (c.listChanged && !SaveList())
            Fail("cannot save " + store.FilePath(ListFile()));
        if (c.profilesChanged && profilesLoaded && !store.SaveProfiles())
            Fail("cannot save " + store.FilePath(kProfileFileName) + " (the button slots naming the removed records)");
    }

    // Turns a status into a message. name and file appear only in the cases that need them, so
    // callers may pass them empty. Messages about names and folders quote the current selection,
    // so call this before selecting anything else.
    std::string Describe(LibraryStatus s, std::u16string_view name, const std::string& file) const {
        const std::string kind = Kind::Names().cliName;
        const std::string size = std::to_string(sizeof(Record));
        switch (s) {
        // One status covers two cases, told apart by the name: an empty one, or one equal to the
        // old name apart from letter case. Renaming "Recoil" to "recoil" therefore ends here and
        // not in a save.
        case LibraryStatus::Unchanged:
            if (name.empty())
                return "the name is empty. Nothing was changed.";
            return "the new name " + Quoted(name) + " is the old one (letter case aside). Nothing was changed.";
        case LibraryStatus::EmptyName: return "the name is empty. Nothing was changed.";
        case LibraryStatus::DuplicateFolder:
            return "a folder named " + Quoted(name) + " already exists (or records name it). Nothing was changed.";
        case LibraryStatus::DuplicateItem:
            return "folder " + Quoted(lib.SelectedFolderName()) + " already holds " + Quoted(name) +
                   ". Nothing was changed.";
        case LibraryStatus::NameTooLong:
            return "the name is longer than " + std::to_string(kNameMaxChars) + " characters. Nothing was changed.";
        case LibraryStatus::NoSelection: return "nothing to work on. Nothing was changed.";
        case LibraryStatus::NoSuchFolder: return "no such folder.";
        case LibraryStatus::NoSuchItem: return "no such item.";
        case LibraryStatus::FileTooShort:
            return file + " is shorter than one record (" + size + " bytes). Nothing was imported.";
        case LibraryStatus::FileEmpty:
            return file + " holds no whole record (" + size + " bytes each). Nothing was imported.";
        case LibraryStatus::ReadFailed: return "cannot read " + file + ". Nothing was imported.";
        case LibraryStatus::WriteFailed: return "cannot write " + file + ".";
        // Callers ask only after ok() was false, so this case merely completes the switch; the
        // last line answers for any status without a text of its own.
        case LibraryStatus::Ok: break;
        }
        return kind + ": failed";
    }

    // store must stay declared above lib. Members are initialised in declaration order, and lib's
    // initialiser takes the list and profileList out of store.
    RecordStore store;
    Library<Record> lib{Records(), store.profileList};
    bool profilesLoaded = false;
};

// index is the zero-based position in the stored list. Folder markers are records too: they appear
// with isFolder true and take up an index, so the indexes of items in one folder need not start at
// 0.
template <class Record> void List(const Options& o) {
    Session<Record> s(o, false);
    Json out = Json::array();
    const auto& records = s.Records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = *records[i];
        out.push_back(Json{{"index", i},
                           {"folder", U8(ReadName(r.folder))},
                           {"name", U8(ReadName(r.name))},
                           {"isFolder", r.isFolder != 0},
                           {"locked", r.locked != 0},
                           {"count", RecordKind<Record>::Count(r)}});
    }
    Print(out);
}

template <class Record>
void Import(const Options& o, const std::string& file, const std::optional<std::string>& folder) {
    const LibraryNames& n = RecordKind<Record>::Names();
    // The extension alone decides between one item and a whole folder. It is checked before the
    // Session is made, so a wrong file type is reported without reading the library or looking for
    // a running program.
    const bool one = HasExtension(file, n.itemExtension), many = HasExtension(file, n.folderExtension);
    if (!one && !many)
        Fail(file + ": the file's extension must be ." + n.itemExtension + " or ." + n.folderExtension);
    Session<Record> s(o, true);
    // Without --folder the selection is cleared with -1, so a folder left selected by loading
    // cannot become the target unnoticed. The output then names the folder the records went to.
    if (folder)
        s.SelectFolder(*folder);
    else
        s.lib.SelectFolder(-1);
    const LibraryChange c = one ? s.lib.ImportItemFile(file) : s.lib.ImportFolderFile(file);
    // Comes before the printing, so the JSON appears only once the imported records are saved.
    s.Finish(c, {}, file);
    Json names = Json::array();
    for (const auto& name : c.names)
        names.push_back(U8(name));
    Print(Json{{"folder", U8(c.folder)}, {"names", names}});
}

// Opens the library for reading, so it is allowed while the program runs; the one file written is
// the output. For that reason it reports a refusal through Describe itself and does not go through
// Finish, which would save lists.
template <class Record>
void Export(const Options& o, const std::string& folder, const std::optional<std::string>& name, bool locked,
            const std::string& out) {
    Session<Record> s(o, false);
    s.SelectFolder(folder);
    LibraryChange c;
    if (name) {
        s.SelectItem(*name);
        c = s.lib.ExportItemFile(out, locked);
    } else {
        c = s.lib.ExportFolderFile(out, locked);
    }
    if (!c.ok())
        Fail(s.Describe(c.status, {}, out));
}

// Builds one command group for a record type. The group's name and the file extensions come from
// the type's Names(), so both libraries get the same commands, and a command added here appears in
// both.
template <class Record> void AddGroup(CLI::App& app, const char* title) {
    const LibraryNames& n = RecordKind<Record>::Names();
    // One Options object serves every command of the group; the callbacks hold copies of the
    // pointer, which keep it alive until parsing is over.
    auto opts = std::make_shared<Options>();
    CLI::App* group = app.add_subcommand(n.cliName, title);
    // Exactly one command must follow the group's name; the bare group is a usage error.
    group->require_subcommand(1);
    group->add_option("--data", opts->data, "The Data directory (default: Data beside the program)");
    // Captures the pointer by value, which stays valid because the parent app owns its
    // subcommands.
    const auto sub = [group](const char* name, const char* help) {
        CLI::App* c = group->add_subcommand(name, help);
        c->fallthrough(); // --data may follow the command too
        return c;
    };
    const std::string one = std::string(".") + n.itemExtension, many = std::string(".") + n.folderExtension;

    sub("list", "Print every record in list order as JSON")->callback([opts] { List<Record>(*opts); });

    auto file = std::make_shared<std::string>();
    // The optional stays empty unless --folder is given, and Import then takes its branch without
    // a folder.
    auto folder = std::make_shared<std::optional<std::string>>();
    // The joined help text is a temporary, but it lives to the end of the statement, and CLI11
    // keeps its own copy.
    CLI::App* imp = sub("import", ("Import one " + one + " or one " + many + " (by extension)").c_str());
    imp->add_option("FILE", *file, "The file to import")->required();
    imp->add_option("--folder", *folder, "Import into this folder (it must exist)");
    imp->callback([opts, file, folder] { Import<Record>(*opts, *file, *folder); });

    auto exFolder = std::make_shared<std::string>();
    // Whether --name was given chooses the form of the export: one item with it, the whole folder
    // without it.
    auto exName = std::make_shared<std::optional<std::string>>();
    auto exLocked = std::make_shared<bool>(false);
    auto exOut = std::make_shared<std::string>();
    CLI::App* ex = sub("export", ("Export one item (" + one + ") or a whole folder (" + many + ")").c_str());
    ex->add_option("--folder", *exFolder, "The folder")->required();
    ex->add_option("--name", *exName, "The item (without it: the whole folder)");
    ex->add_flag("--locked", *exLocked, "Write every exported record locked");
    ex->add_option("-o,--output", *exOut, "The file to write")->required();
    ex->callback([opts, exFolder, exName, exLocked, exOut] {
        Export<Record>(*opts, *exFolder, *exName, *exLocked, *exOut);
    });

    // Folder and item operations: a = first name, b = second name, f = --folder.
    struct Args {
        std::string a, b, f;
    };
    // All six editing commands share this one object. That works because the group accepts a
    // single command per run, so no two of them fill the same field.
    auto args = std::make_shared<Args>();
    CLI::App* addFolder = sub("add-folder", "Add an empty folder");
    addFolder->add_option("NAME", args->a)->required();
    addFolder->callback([opts, args] {
        // The Session is made inside the callback, so files are read and the running program is
        // looked for only when this command was chosen, not while the commands are registered.
        Session<Record> s(*opts, true);
        const std::u16string name = Utf8ToUtf16(args->a);
        s.Finish(s.lib.AddFolder(name), name);
    });
    CLI::App* add = sub("add", "Add a new item to a folder");
    add->add_option("--folder", args->f, "The folder")->required();
    add->add_option("NAME", args->a)->required();
    add->callback([opts, args] {
        Session<Record> s(*opts, true);
        // AddItem takes just the new name, so the folder must be selected first; an unknown folder
        // ends the command here.
        s.SelectFolder(args->f);
        const std::u16string name = Utf8ToUtf16(args->a);
        s.Finish(s.lib.AddItem(name), name);
    });
    CLI::App* renameFolder = sub("rename-folder", "Rename a folder (its marker and every item)");
    renameFolder->add_option("OLD", args->a)->required();
    renameFolder->add_option("NEW", args->b)->required();
    // Profiles are not loaded here, so profilesLoaded stays false and Finish leaves profile.bin
    // alone.
    renameFolder->callback([opts, args] {
        Session<Record> s(*opts, true);
        s.SelectFolder(args->a);
        const std::u16string name = Utf8ToUtf16(args->b);
        s.Finish(s.lib.RenameFolder(name), name);
    });
    CLI::App* rename = sub("rename", "Rename an item of a folder");
    rename->add_option("--folder", args->f, "The folder")->required();
    rename->add_option("OLD", args->a)->required();
    rename->add_option("NEW", args->b)->required();
    rename->callback([opts, args] {
        Session<Record> s(*opts, true);
        s.LoadProfiles(); // button slots keep the item's name in step
        s.SelectFolder(args->f);
        s.SelectItem(args->a);
        const std::u16string name = Utf8ToUtf16(args->b);
        // The item is the one SelectItem chose, so no row of its own is passed (-1). The new name
        // goes to Finish as well, for the messages about a duplicate or unchanged name.
        s.Finish(s.lib.RenameItem(name, -1), name);
    });
    CLI::App* deleteFolder = sub("delete-folder", "Delete a folder with every item in it");
    deleteFolder->add_option("NAME", args->a)->required();
    deleteFolder->callback([opts, args] {
        Session<Record> s(*opts, true);
        // Loaded before the deletion, so button slots that name any of the folder's items can be
        // updated and saved along with the list.
        s.LoadProfiles();
        s.SelectFolder(args->a);
        s.Finish(s.lib.DeleteFolder(-1), {});
    });
    CLI::App* del = sub("delete", "Delete an item of a folder");
    del->add_option("--folder", args->f, "The folder")->required();
    del->add_option("NAME", args->a)->required();
    del->callback([opts, args] {
        Session<Record> s(*opts, true);
        s.LoadProfiles();
        s.SelectFolder(args->f);
        s.SelectItem(args->a);
        // Deletes the selected row. The empty name is enough for Finish, as there is no new name
        // to quote in a refusal.
        s.Finish(s.lib.DeleteItem(-1), {});
    });
}

} // namespace

// The template argument settles everything that differs between the two groups: the list file, the
// store's load and save calls, the command name and the file extensions. The title is the one
// thing passed by hand.
void AddLibraryCommands(CLI::App& app) {
    AddGroup<MacroData>(app, "The macro library (Data/macro.bin): list, import, export, folders and macros");
    AddGroup<GunData>(app, "The recoil-pattern library (Data/gun.bin): list, import, export, folders and patterns");
}

} // namespace pl::ctl
