/*
 * Builds the macro tab by handing the shared library page its names, its layout file and the
 * store's macro and profile lists.
 */
#include "macros/macro_page.h"

#include "macros/library_page_impl.h"
#include "storage/record_store.h"

namespace pl {

template class LibraryPage<MacroData>;

CMacroPage::CMacroPage(LibraryHost host)
    : LibraryPage<MacroData>(QStringLiteral("MacroPage"), QStringLiteral("macro_page"), QStringLiteral("macropage.xml"),
                             host, host.store->macroList, host.store->profileList) {}

} // namespace pl
