// pointlark: the configuration program of the mouse.
#include <clocale>
#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "app/font_warmup.h"
#include "app/main_window.h"
#include "app/msg_window.h"
#include "app/single_instance.h"
#include "app/startup_files.h"
#include "app/startup_report.h"
#include "buttons/button_page.h"
#include "device/connection.h"
#include "platform/debug_output.h"
#include "storage/paths.h"
#include "ui/messages.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
    // One instance per user, decided before anything else is made: a second start only asks the
    // running one to come up and ends.
    pl::CMainWnd* wnd = nullptr;
    pl::SingleInstance instance([&wnd] {
        if (wnd)
            wnd->PostMessage(pl::ui::kMsgWakeUp, 0, 0);
    });
    const pl::SingleInstance::Outcome instanceOutcome = instance.Acquire();
    if (instanceOutcome == pl::SingleInstance::Outcome::OtherRunning)
        return 1;
    // Neither first nor second (no private place for the socket): said, not run twice silently.
    const bool alone = instanceOutcome == pl::SingleInstance::Outcome::First;
    if (!alone)
        std::fputs("pointlark: cannot take part in the one-instance rule (no private directory for its "
                   "socket); a second start will not find this one\n",
                   stderr);

    // What the application object sets anyway, set before the start-up threads run.
    std::setlocale(LC_ALL, "");
    // The font configuration and the files load meanwhile, each on a thread of its own.
    pl::FontConfigWarmUp fonts;
    const std::string exeDir = pl::ExeDirectory();
    pl::StartupFiles files(exeDir);

    QApplication app(argc, argv);
    // The window hides into the notification area and message boxes come and go while it is
    // hidden: the program ends only when the main window is destroyed.
    QApplication::setQuitOnLastWindowClosed(false);
    instance.Watch();

    // Any argument (Qt's own options are taken out by QApplication) keeps the window hidden.
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool keepHidden = !args.isEmpty();
    pl::DebugOutput("ilen = %d\r\n", static_cast<int>(args.join(QLatin1Char(' ')).size()));

    pl::ui::InitToolkit({QString::fromStdString(exeDir + "res"), true});
    pl::CButtonPage::DecodePictureEarly();

    pl::CMainWnd::Options options;
    options.exeDirectory = exeDir;
    pl::CMainWnd mainWnd(options);
    wnd = &mainWnd;
    mainWnd.PreloadIcon();
    // The first control waits for the fonts. While the files are still being read, the widgets
    // of the window and of the page shown first are made; they get their texts when the window
    // takes them, once the language is there.
    fonts.Wait();
    pl::CButtonPage::Prebuild(pl::ui::PrebuildSkin(mainWnd.GetSkinFile()));
    mainWnd.UseFiles(files.Take());
    if (!mainWnd.Create(nullptr, QString(), pl::ui::kWindowNormal)) {
        std::fprintf(stderr, "pointlark: the main skin %sres/main.xml cannot be loaded\n", exeDir.c_str());
        instance.StopWatching();
        return 0;
    }
    pl::ReportFirstShow(mainWnd.GetWidget());
    mainWnd.CenterWindow();
    mainWnd.ShowAtStart(keepHidden);
    if (!alone)
        QTimer::singleShot(0, &app, [&mainWnd] {
            pl::MsgBox(&mainWnd, QStringLiteral("warning_title_text"), QStringLiteral("single_instance_failed_text"));
        });
    const int code = app.exec();
    wnd = nullptr;
    instance.StopWatching(); // its notifiers go before the application
    return code;
}
