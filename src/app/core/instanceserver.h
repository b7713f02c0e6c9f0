#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace kivo {

// The bytes of the hand-over: each argument as its UTF-8 bytes up to a first zero byte, then a
// zero byte. The receiver keeps the first maxBytes bytes of an argument and drops the rest up
// to its zero byte.
class InstanceArgumentFraming
{
public:
    static constexpr int maxBytes = 256;

    // What the sender writes for one argument.
    static QByteArray Encode(const QString &argument);
    // Takes received bytes; returns the arguments they complete, in order.
    QList<QByteArray> Feed(QByteArrayView bytes);
    // Bytes of an argument not yet ended (at most maxBytes).
    qsizetype Pending() const { return m_partial.size(); }

private:
    QByteArray m_partial;
};

// The running instance's end of the hand-over: later starts of the same user and data folder
// connect to the instance socket and send their command-line arguments, each as its bytes and
// a terminating zero byte. Each argument is cut to its first maxArgumentBytes bytes, decoded
// as UTF-8 and run (RunCommand, the console interpreter) exactly as if typed in the console;
// then one acknowledgement byte tells the sender it has run. Arguments run one at a time in
// the order they arrived, also while a command waits in a dialog of its own.
// User-interface thread only.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxArgumentBytes = InstanceArgumentFraming::maxBytes;
    static constexpr char acknowledgement = '\n';

    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    std::function<void(const QString &commandLine)> RunCommand;

    // Listens on `name`. A socket file left behind by an instance that is gone is replaced;
    // false when a live instance already listens there (this one then receives nothing) or
    // the socket cannot be made.
    bool Listen(const QString &name);
    bool IsListening() const;
    QString Name() const { return m_name; }

    // The text of one received argument: its first maxArgumentBytes bytes, without a UTF-8
    // sequence cut in half at the end.
    static QString DecodeArgument(const QByteArray &bytes);

private:
    struct Connection;
    void accept();
    void read(Connection &connection);
    void runPending();
    void drop(QLocalSocket *socket);

    std::unique_ptr<QLocalServer> m_server;
    QString m_name;
    std::deque<std::unique_ptr<Connection>> m_connections;
    bool m_running = false;
};

} // namespace kivo
