#pragma once
// Shared by the toolkit's own sources; not for pages.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <cstdint>

class QWidget;

namespace pl::ui::detail {

// Raises a notification of w to the window that holds it (nothing when w has no name, is not
// inside a window, or notifications are suppressed).
void Raise(QWidget* w, const char* type, uintptr_t wparam = 0, intptr_t lparam = 0);

// While one of these lives, Raise does nothing (operations from code with notify = false).
struct SuppressNotify {
    SuppressNotify();
    ~SuppressNotify();
};

// The window is closing: its focused control (or the one that kept the focus while another
// window was active) reports killfocus now, while its notifications still reach the window.
void ReleaseFocus(QWidget* window);

// Text lookup rules shared by the loader and the facade.
bool TakesLookup(const QWidget* w); // the kind shows keys (labels, buttons, ...)
bool LookupOn(const QWidget* w);    // kind and not switched off
void ShowKeyText(QWidget* w, const QString& key);
void RawSetText(QWidget* w, const QString& text);
QString RawText(const QWidget* w);
void RefreshAllTexts();

// Background image painting (installed on demand by Control::SetBkImage).
void InstallBkImage(QWidget* w, const QString& image);

// "res='skins/lock.png' dest='l,t,r,b'" (or a plain file name) read into the image, loaded from
// the res directory, and its rectangle inside the control (invalid: fill the control). Images
// are loaded once per process (list rows share them).
struct BkImage {
    QPixmap pixmap;
    QRect dest;
};
BkImage ResolveBkImage(const QString& image);

} // namespace pl::ui::detail
