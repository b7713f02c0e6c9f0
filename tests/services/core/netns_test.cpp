// Tests that need a network namespace of their own (as root): ports below 1024 refused to an
// unprivileged user, a peer that is not on loopback, an address beyond loopback. Each test
// moves this process into a new namespace, so this program holds nothing else.
#include "services/core/firewallproxy.h"
#include "services/core/remoteconsole.h"

#include "settings/settings.h"
#include "support/wait.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using ::testing::HasSubstr;

bool canUseNamespaces(std::string &why)
{
    if (::geteuid() != 0) {
        why = "needs root: a network namespace of its own, with an address beside loopback";
        return false;
    }
    return true;
}

// This process in a new network namespace with loopback up and 10.77.0.1 on it.
bool enterNamespace()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    return std::system("ip link set lo up && ip addr add 10.77.0.1/32 dev lo") == 0;
}

TEST(NetworkNamespace, TheFirewallProxyRefusesAPeerThatIsNotOnLoopback)
{
    std::string why;
    if (!canUseNamespaces(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(enterNamespace());
    kivo::settings record;
    QStringList console;
    kivo::services::FirewallProxy proxy(record, [&](const QString &line) { console << line; });
    ASSERT_TRUE(proxy.Start(0));

    QTcpSocket outsider;
    ASSERT_TRUE(outsider.bind(QHostAddress(QStringLiteral("10.77.0.1"))));
    QByteArray received;
    QObject::connect(&outsider, &QTcpSocket::readyRead, [&] { received += outsider.readAll(); });
    outsider.connectToHost(QHostAddress::LocalHost, proxy.Port());
    KIVO_TRY_VERIFY(console.contains(
        QStringLiteral("[firewall]: refused a request from 10.77.0.1: not a program on this computer.")));
    KIVO_TRY_VERIFY(outsider.state() == QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(received.isEmpty());

    // A local program is served.
    QTcpSocket local;
    QObject::connect(&local, &QTcpSocket::readyRead, [&] { received += local.readAll(); });
    local.connectToHost(QHostAddress::LocalHost, proxy.Port());
    KIVO_TRY_VERIFY(received.contains("PROXY_ENG: READY.."));
}

TEST(NetworkNamespace, ARemoteConsoleBeyondLoopbackIsWarnedAbout)
{
    std::string why;
    if (!canUseNamespaces(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(enterNamespace());
    kivo::settings record;
    record.RCON_port = 0;
    record.RCON_listen = QStringLiteral("10.77.0.1");
    kivo::services::RemoteConsole rcon(record, {});
    QStringList notes;
    ASSERT_TRUE(rcon.Start(notes));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_THAT(notes.front().toStdString(), HasSubstr("listening on 10.77.0.1: other computers can reach"));
}

// The program itself, as an unprivileged user where ports below 1024 need privileges: the
// ident server (on at start) and "/RCON ENABLE" report why and which setting to change, and
// the program goes on.
TEST(NetworkNamespace, PrivilegedPortsAreRefusedToAnUnprivilegedUser)
{
#ifndef KIVO_EXECUTABLE
    GTEST_SKIP() << "the program is not built";
#else
    std::string why;
    if (!canUseNamespaces(why))
        GTEST_SKIP() << why;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(std::system(("chmod 0777 " + home.path().toStdString()).c_str()), 0);
    QProcess kivo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), home.path() + QStringLiteral("/appdata"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.remove(QStringLiteral("KIVO_IDENT_LISTEN"));
    kivo.setProcessEnvironment(env);
    kivo.setProcessChannelMode(QProcess::MergedChannels);
    kivo.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("ip link set lo up && sysctl -q -w net.ipv4.ip_unprivileged_port_start=1024 && "
                        "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" --headless"),
         QStringLiteral(KIVO_EXECUTABLE)});
    ASSERT_TRUE(kivo.waitForStarted());
    kivo.write("/RCON ENABLE alice pw\n");
    kivo.closeWriteChannel();
    ASSERT_TRUE(kivo.waitForFinished(60000));
    const std::string out = kivo.readAll().toStdString();
    EXPECT_EQ(kivo.exitCode(), 0) << out;
    EXPECT_THAT(out, HasSubstr("[IDENTD]: Unable to start ident services. probably handled by a different "
                               "application"));
    EXPECT_THAT(out, HasSubstr("[IDENTD]: port 113 needs privileges on this system: set a port above 1023 in "
                               "[IDENTD] port (options, I&dentd page)."));
    EXPECT_THAT(out, HasSubstr("RCON: unable to enable.. serviceport '23' in use."));
    EXPECT_THAT(out, HasSubstr("RCON: port 23 needs privileges on this system: set a port above 1023 in "
                               "[RCON] port (options, I&dentd page)."));
#endif
}

} // namespace
