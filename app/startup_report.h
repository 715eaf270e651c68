#pragma once
// With POINTLARK_REPORT_SHOWN=1 in the environment, writes "shown <ms since process start>"
// to standard error when the widget is first shown and not minimised (start-up measurements).
class QWidget;

namespace pl {
void ReportFirstShow(QWidget* widget);
// Milliseconds since this process started (from the kernel's start time of the process).
long MsSinceProcessStart();
} // namespace pl
