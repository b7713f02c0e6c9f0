#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// A real InspIRCd 3 on 127.0.0.1 with the IRCv3 modules of its package, started by a test and
// ended with it.
//
// The configuration is written into a temporary folder; the server runs in the foreground
// (--nofork --nopid) on a free loopback port, resolves no host names and looks up no idents,
// and start() returns once the port accepts connections. InspIRCd leaves a core file when it
// is terminated, so it runs without core files and is ended with SIGKILL.
class InspircdServer
{
public:
    struct Options
    {
        QByteArray serverName = "irc.kivo.test";
        QByteArray operName = "root"; // an operator who may use CHGHOST
        QByteArray operPassword = "rootpw";
        QByteArray extraConfig; // further tags, appended to the configuration
    };

    InspircdServer();
    ~InspircdServer();
    InspircdServer(const InspircdServer &) = delete;
    InspircdServer &operator=(const InspircdServer &) = delete;

    bool start(const Options &options);
    bool start() { return start(Options{}); }
    void stop(); // SIGKILL
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QByteArray serverName() const { return m_options.serverName; }
    QString errorString() const { return m_error; }
    QByteArray output() const;

    static bool isAvailable();

private:
    bool writeConfig();

    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kivo::test
