#pragma once
// Start-up of the toolkit layer and skin loading.
#include <QtCore/QString>

class QWidget;
class QApplication;
class QImage;
class QPixmap;

namespace pl::ui {

struct ToolkitOptions {
    QString resDir;         // directory with the skins, images and theme (ExeDirectory + "res")
    bool applyTheme = true; // apply resDir/theme.qss to the application
};

// Call once after the QApplication exists: remembers the res directory, registers our widgets
// with the skin loader and applies the theme. Returns false when resDir does not exist
// (the program still runs, unstyled, and skins fail to load).
bool InitToolkit(const ToolkitOptions& options);
QString ResourceDir();                         // with no trailing slash
QString ResourcePath(const QString& relative); // resDir + "/" + relative

// Loads a Qt Designer skin file from the res directory (e.g. "msg.xml", "macrolistitem.xml"):
// texts of controls with lookup on are stored as keys and shown through the language, signals
// are wired to the notification pump. nullptr (and error) when the file is missing or invalid.
// A skin file is read once per process and kept in memory (rows load the same skin many times).
QWidget* LoadSkin(const QString& file, QWidget* parent = nullptr, QString* error = nullptr);
// Builds a skin's widgets ahead of its LoadSkin, while the program waits for something else (as
// start-up waits for its files): the next LoadSkin of that file takes them, moves them into its
// parent unless they were built there, and wires them (texts, notifications) then. Needs no
// language file; one copy per file. Returns the copy's root (nullptr when the skin cannot load).
QWidget* PrebuildSkin(const QString& file, QWidget* parent = nullptr);

// Loads an image file. Formats Qt reads itself (PNG, BMP, PPM, XPM, ...) are read by name
// first, without asking every image plugin whether it knows the content (which loads them all);
// any other file, or one whose content does not match its name, is read as QPixmap would.
bool LoadPixmap(const QString& path, QPixmap& out);
// The same into an image; safe on any thread once the application object exists.
bool LoadImageFile(const QString& path, QImage& out);

// Makes the controls under root notify (done by LoadSkin; needed only for widgets built in code).
void WireControls(QWidget* root);

} // namespace pl::ui
