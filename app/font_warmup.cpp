#include "app/font_warmup.h"

#ifdef PL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace pl {

FontConfigWarmUp::FontConfigWarmUp() {
#ifdef PL_HAVE_FONTCONFIG
    // The library's default configuration is shared by the process and safe to make from any
    // thread: the toolkit's later call finds it made (or waits for nothing but its own copy).
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() {
    Wait();
}

void FontConfigWarmUp::Wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace pl
