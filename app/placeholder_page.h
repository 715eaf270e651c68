#pragma once
// A page of the main window that is not built yet: it holds its place in the skin and is
// registered under its virtual-window name, so its controls' notifications already reach it.
#include "ui/page.h"

namespace pl {

class CPlaceholderPage : public ui::Page {
  public:
    explicit CPlaceholderPage(QString name) : ui::Page(std::move(name)) {}
};

} // namespace pl
