/*
 * Measures how long the process took to get a widget in front of the user. When the environment
 * asks for it, ReportFirstShow puts an event filter on the widget. The filter checks the widget on
 * show, state-change and paint events, prints the age of the process once, then detaches itself.
 */
#include "app/startup_report.h"

#include <time.h>
#include <unistd.h>

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace pl {

long MsSinceProcessStart() {
    // Field 22 of /proc/self/stat: start time in clock ticks after boot.
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name before this bracket may itself hold spaces or brackets, so only the last
    // one is a sure mark. Two characters on, the text starts at field 3.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            start = std::stoull(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    // Both times count from boot: 5000 ticks at 100 per second are 50000 ms, so at 50120 ms the
    // result is 120.
    return static_cast<long>(nowMs - start * 1000.0 / ticks);
}

namespace {
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Shown means visible and not minimised (a minimised window is not in front of the user).
        auto* w = static_cast<QWidget*>(o);
        const auto t = e->type();
        if ((t == QEvent::Show || t == QEvent::WindowStateChange || t == QEvent::Paint) && w->isVisible() &&
            !w->isMinimized()) {
            std::fprintf(stderr, "shown %ld\n", MsSinceProcessStart());
            std::fflush(stderr);
            o->removeEventFilter(this);
            // Deferred, because this object's own method is still running.
            deleteLater();
        }
        return false;
    }
};
} // namespace

void ReportFirstShow(QWidget* widget) {
    if (!widget || qEnvironmentVariable("POINTLARK_REPORT_SHOWN") != QLatin1String("1"))
        return;
    widget->installEventFilter(new FirstPaint);
}

} // namespace pl
