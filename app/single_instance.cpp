#include "app/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace pl {
namespace {
constexpr char kWake[] = "wake\n";
constexpr char kAck[] = "ok\n";
constexpr int kTimeoutMs = 2000;

// The other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return fd >= 0 && ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::getuid();
}

bool AskRunningInstance(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // A socket of that name served by someone else is not our instance: tell it nothing.
    if (!PeerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(kWake);
    socket.flush();
    socket.waitForBytesWritten(kTimeoutMs);
    // The running instance acknowledges once it has taken the request.
    socket.waitForReadyRead(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}
} // namespace

SingleInstance::SingleInstance(std::function<void()> onWake, QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultServerName() {
    const QString leaf = QStringLiteral("pointlark-%1").arg(::getuid());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(leaf + QStringLiteral(".sock"));
    return leaf;
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AskRunningInstance(name))
            return Outcome::OtherRunning;
        // Nobody answers: whatever socket is there was left by a crash.
        QLocalServer::removeServer(name);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (server_->listen(name)) {
            connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
            return Outcome::First;
        }
        delete server_;
        server_ = nullptr;
        // Another start may have won the race between our connect and listen: ask again.
    }
    return Outcome::Failed;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->disconnectFromServer();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything else is dropped with the connection.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64);
                if (line == kWake) {
                    socket->write(kAck);
                    socket->flush();
                    if (onWake_)
                        onWake_();
                } else {
                    socket->disconnectFromServer();
                    return;
                }
            }
            if (socket->bytesAvailable() > 64)
                socket->disconnectFromServer();
        });
    }
}

} // namespace pl
