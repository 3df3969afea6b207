// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <functional>

class QLocalSocket;

// The running instance's end of the hand-off: accepts second launches (same user only) and
// hands each complete message to the handler.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList &paths)>;

    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    // Removes a stale server of the same name and listens; false when listening failed.
    bool listen(const QString &name);
    // From here on messages are handed over. Connections that arrived earlier (during the
    // splash) wait in the server's queue and are served now instead of being dropped.
    void set_handler(Handler handler);

    QLocalServer *server() { return &_server; }

    // What senders that are still connected have sent so far.
    qsizetype pending_bytes() const;

    // A sender still connected after this long is stuck or not ours: its connection is dropped
    // and nothing it sent is handled. A real second launch is done within 3.5 s.
    void set_stall_timeout(int ms) { _stall_timeout_ms = ms; }

    // Client side: when a running instance answers within 500 ms, sends it `paths` and returns
    // true; this process should then end. A socket that another user owns is never used.
    static bool forward(const QString &name, const QStringList &paths);

signals:
    // A connection has ended: its message was handled, found unusable, or dropped.
    void connection_finished();

private:
    void on_new_connection();
    void on_ready_read(QLocalSocket *socket);
    void on_disconnected(QLocalSocket *socket);
    void _drop(QLocalSocket *socket);

    QLocalServer _server;
    Handler _handler;
    // A message is complete only when its sender disconnects: a path split across two reads
    // must not become two wrong paths.
    QHash<QLocalSocket *, QByteArray> _pending;
    int _stall_timeout_ms = 10000;
};
