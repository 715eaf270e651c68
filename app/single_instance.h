#pragma once
// One running copy per user: the first start listens on a local socket with a fixed name; a
// later start connects, asks the first to come up (it then sees message 1037) and ends.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace pl {

class SingleInstance : public QObject {
  public:
    // onWake runs on this thread each time a later start asks the running one to come up.
    explicit SingleInstance(std::function<void()> onWake, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user: in XDG_RUNTIME_DIR when there is one (a directory only the user
    // can enter), otherwise the name "pointlark-<uid>" in the system's temporary directory.
    static QString DefaultServerName();

    enum class Outcome {
        First,        // listening: this process is the running instance
        OtherRunning, // another instance answered and was asked to come up
        Failed,       // could not listen and nobody answered (treated as first by the caller)
    };
    // Tries to reach a running instance; when none answers, removes a socket left behind by a
    // crashed one and listens.
    Outcome Acquire(const QString& serverName = DefaultServerName());

  private:
    void OnConnection();
    std::function<void()> onWake_;
    QLocalServer* server_ = nullptr;
};

} // namespace pl
