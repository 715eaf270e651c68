#pragma once
// One running copy per user: the first start listens on a local socket with a fixed name; a
// later start connects, asks the first to come up (it then sees message 1037) and ends.
#include <QtCore/QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/instance_socket.h"

class QSocketNotifier;

namespace pl {

class SingleInstance : public QObject {
  public:
    // onWake runs on this thread each time a later start asks the running one to come up.
    explicit SingleInstance(std::function<void()> onWake, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user: in XDG_RUNTIME_DIR when there is one (a directory only the user
    // can enter), otherwise /tmp/pointlark-<uid>.
    static std::string DefaultServerName() { return InstanceSocket::DefaultPath(); }

    enum class Outcome {
        First,        // listening: this process is the running instance
        OtherRunning, // another instance answered and was asked to come up
        Failed,       // could not listen and nobody answered (treated as first by the caller)
    };
    // Tries to reach a running instance; when none answers, removes a socket left behind by a
    // crashed one and listens. Needs no application object: a second start ends before one is made.
    Outcome Acquire(const std::string& serverName = DefaultServerName());
    // Watches the listening socket in this thread's event loop (the application must exist).
    // Requests that arrived before are taken then.
    void Watch();
    // Stops watching (before the application goes); the socket stays until this object goes.
    void StopWatching();

  private:
    void OnConnection();
    void OnReadable(int fd);
    void Unwatch(int fd);

    std::function<void()> onWake_;
    InstanceSocket socket_;
    QSocketNotifier* listener_ = nullptr;
    std::map<int, QSocketNotifier*> connections_;
};

} // namespace pl
