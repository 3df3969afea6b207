// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/instanceserver.h"

#include "app/handoff.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace {
// A second launch sends one short list of paths; anything far beyond that is not ours.
constexpr qsizetype max_message_bytes = qsizetype(16) * 1024 * 1024;
} // namespace

InstanceServer::InstanceServer(QObject *parent)
    : QObject(parent)
{
    // Only the same user may hand this instance files to open.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &name)
{
    QLocalServer::removeServer(name);
    return _server.listen(name);
}

void InstanceServer::set_handler(Handler handler)
{
    _handler = std::move(handler);
    connect(&_server,
            &QLocalServer::newConnection,
            this,
            &InstanceServer::on_new_connection,
            Qt::UniqueConnection);
    while (_server.hasPendingConnections())
        on_new_connection();
}

qsizetype InstanceServer::pending_bytes() const
{
    qsizetype bytes = 0;
    for (const QByteArray &message : _pending)
        bytes += message.size();
    return bytes;
}

void InstanceServer::on_new_connection()
{
    QLocalSocket *socket = _server.nextPendingConnection();
    if (!socket)
        return;
    _pending.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { on_disconnected(socket); });
    // Parented to the socket, so the timer goes when the connection does.
    QTimer::singleShot(_stall_timeout_ms, socket, [this, socket] { _drop(socket); });
    if (socket->bytesAvailable() > 0)
        on_ready_read(socket);
    if (socket->state() != QLocalSocket::ConnectedState)
        on_disconnected(socket);
}

void InstanceServer::on_ready_read(QLocalSocket *socket)
{
    auto it = _pending.find(socket);
    if (it == _pending.end())
        return;
    it->append(socket->readAll());
    if (it->size() > max_message_bytes)
        _drop(socket);
}

void InstanceServer::_drop(QLocalSocket *socket)
{
    if (_pending.remove(socket) == 0)
        return;
    // Aborting emits disconnected(), which finds nothing pending any more and so handles nothing.
    socket->abort();
    socket->deleteLater();
    emit connection_finished();
}

void InstanceServer::on_disconnected(QLocalSocket *socket)
{
    auto it = _pending.find(socket);
    if (it == _pending.end())
        return;
    QByteArray message = std::move(*it);
    message.append(socket->readAll());
    _pending.erase(it);
    socket->deleteLater();
    const auto paths = handoff::decode(message);
    if (paths && _handler)
        _handler(*paths);
    emit connection_finished();
}

bool InstanceServer::forward(const QString &name, const QStringList &paths)
{
    if (QFileInfo::exists(name) && !handoff::socket_is_ours(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(500))
        return false;
    // Checked again once connected: the file may have been swapped since.
    if (!handoff::socket_is_ours(name)) {
        socket.abort();
        return false;
    }
    if (!paths.isEmpty()) {
        socket.write(handoff::encode(paths));
        socket.flush();
        socket.waitForBytesWritten(2000);
    }
    socket.disconnectFromServer();
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(1000);
    return true;
}
