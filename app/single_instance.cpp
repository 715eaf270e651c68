/*
 * Connects an InstanceSocket to the Qt event loop. Acquire settles which process is first; Watch
 * then puts a notifier on the listening descriptor, and each accepted connection gets its own in
 * connections_. A wake request read from one of them runs onWake_. Watch does nothing before a
 * successful Acquire.
 */
#include "app/single_instance.h"

#include <QtCore/QSocketNotifier>

namespace pl {

SingleInstance::SingleInstance(std::function<void()> onWake, QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {}

SingleInstance::~SingleInstance() {
    // The notifiers go before the socket closes their descriptors.
    StopWatching();
}

void SingleInstance::StopWatching() {
    for (auto& [fd, notifier] : connections_)
        delete notifier;
    connections_.clear();
    delete listener_;
    listener_ = nullptr;
}

SingleInstance::Outcome SingleInstance::Acquire(const std::string& name) {
    switch (socket_.Acquire(name)) {
    case InstanceSocket::Outcome::OtherRunning:
        return Outcome::OtherRunning;
    case InstanceSocket::Outcome::Failed:
        return Outcome::Failed;
    case InstanceSocket::Outcome::First:
        break;
    }
    return Outcome::First;
}

void SingleInstance::Watch() {
    if (listener_ || socket_.ListenFd() < 0)
        return;
    listener_ = new QSocketNotifier(socket_.ListenFd(), QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::OnConnection);
}

void SingleInstance::OnConnection() {
    for (const int fd : socket_.AcceptConnections()) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connections_[fd] = notifier;
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { OnReadable(fd); });
    }
}

void SingleInstance::OnReadable(int fd) {
    const InstanceSocket::ReadResult r = socket_.ReadConnection(fd);
    // One read can report both flags. The closed connection leaves the map before the callback,
    // which may take long.
    if (r.closed)
        Unwatch(fd);
    if (r.wake && onWake_)
        onWake_();
}

void SingleInstance::Unwatch(int fd) {
    auto it = connections_.find(fd);
    if (it == connections_.end())
        return;
    // Called from the notifier's own signal: disable it now, delete it once the signal is done.
    it->second->setEnabled(false);
    it->second->deleteLater();
    // Frees the key at once, because the system reuses descriptor numbers: a later connection may
    // again be 7.
    connections_.erase(it);
}

} // namespace pl
