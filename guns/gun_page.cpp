#include "guns/gun_page.h"

#include "guns/gun_page_editor.h"
#include "macros/library_page_impl.h"
#include "storage/record_store.h"

namespace pl {

template class LibraryPage<GunData>;

CGunPage::CGunPage(LibraryHost host)
    : LibraryPage<GunData>(QStringLiteral("GunPage"), QStringLiteral("gun_page"), QStringLiteral("gunpage.xml"), host,
                           host.store->gunList, host.store->profileList) {
    AttachGunEditor(*this); // the editor half: bullets, bullet count and the pattern picture
}

} // namespace pl
