#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// A real proxy from Debian on 127.0.0.1 and a free port, started by a test and stopped with
// it: microsocks (SOCKS 5, with or without a user), danted (SOCKS 4 and 5), tinyproxy (HTTP
// CONNECT to the ports it is told). Each reaches only loopback destinations.
class ProxyServer
{
public:
    enum Kind { Microsocks, Dante, Tinyproxy };
    struct Options
    {
        Kind kind = Microsocks;
        QByteArray user; // microsocks: ask for this user and password
        QByteArray password;
        QList<quint16> connectPorts; // tinyproxy: the ports CONNECT may reach
    };

    ProxyServer() = default;
    ~ProxyServer();
    ProxyServer(const ProxyServer &) = delete;
    ProxyServer &operator=(const ProxyServer &) = delete;

    // False (and errorString) when it does not come up.
    bool start(const Options &options);
    void stop();
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    QByteArray output() const;

    static bool isAvailable(Kind kind);
    static QString programName(Kind kind);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kivo::test
