/*
 * Looks up a notification's handler by its type string and runs it; binding a type again replaces
 * the earlier handler.
 */
#include "ui/notify.h"

namespace pl::ui {

void CNotifyPump::On(const QString& type, Handler handler) {
    map_[type] = std::move(handler);
}

bool CNotifyPump::LoopDispatch(TNotify& msg) {
    auto it = map_.find(msg.type);
    // An empty handler counts as none.
    if (it == map_.end() || !it->second)
        return false;
    it->second(msg);
    return true;
}

bool CNotifyPump::Handles(const QString& type) const {
    return map_.count(type) != 0;
}

} // namespace pl::ui
