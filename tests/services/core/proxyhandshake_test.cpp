// The client side of the proxies' handshakes, byte for byte, without a socket.
#include "irc/proxyhandshake.h"

#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kivo::irc::ProxyEndpoint;
using kivo::irc::ProxyHandshake;
using State = ProxyHandshake::State;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

ProxyEndpoint proxy(ProxyEndpoint::Type type, const char *user = "", const char *password = "")
{
    ProxyEndpoint p;
    p.type = type;
    p.host = QStringLiteral("127.0.0.1");
    p.port = 1080;
    p.user = QString::fromUtf8(user);
    p.password = QString::fromUtf8(password);
    return p;
}

struct RequestCase
{
    const char *name;
    ProxyEndpoint proxy;
    const char *host;
    quint16 port;
    QByteArray first; // what start() sends
};

class FirstBytes : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(FirstBytes, AreTheProtocolsRequest)
{
    const RequestCase &c = GetParam();
    ProxyHandshake h(c.proxy, QString::fromUtf8(c.host), c.port);
    const ProxyHandshake::Step step = h.start();
    EXPECT_EQ(step.state, State::Running) << step.error.toStdString();
    EXPECT_EQ(step.send.toHex(' '), c.first.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstBytes,
    ::testing::Values(
        // The nine bytes of the firewall's own edge case.
        RequestCase{"Socks4ForAnAddress", proxy(ProxyEndpoint::Socks4), "10.0.0.1", 6667,
                    bytes({4, 1, 26, 11, 10, 0, 0, 1, 0})},
        RequestCase{"Socks4aForAName", proxy(ProxyEndpoint::Socks4), "irc.example", 6697,
                    bytes({4, 1, 0x1a, 0x29, 0, 0, 0, 1, 0}) + "irc.example" + bytes({0})},
        RequestCase{"Socks5WithoutUserOffersNoLogin", proxy(ProxyEndpoint::Socks5), "irc.example", 6667,
                    bytes({5, 1, 0})},
        RequestCase{"Socks5WithUserOffersBoth", proxy(ProxyEndpoint::Socks5, "u", "p"), "irc.example", 6667,
                    bytes({5, 2, 0, 2})},
        RequestCase{"HttpConnectForAName", proxy(ProxyEndpoint::Http), "irc.example", 6667,
                    "CONNECT irc.example:6667 HTTP/1.1\r\nHost: irc.example:6667\r\n\r\n"},
        RequestCase{"HttpConnectForIPv6WithLogin", proxy(ProxyEndpoint::Http, "alice", "pw"), "::1", 6697,
                    "CONNECT [::1]:6697 HTTP/1.1\r\nHost: [::1]:6697\r\nProxy-Authorization: Basic "
                    "YWxpY2U6cHc=\r\n\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProxyHandshake, Socks4GrantedIsDoneAndKeepsWhatFollows)
{
    ProxyHandshake h(proxy(ProxyEndpoint::Socks4), QStringLiteral("10.0.0.1"), 6667);
    h.start();
    // The answer in two pieces, the destination's first bytes behind it.
    EXPECT_EQ(h.feed(bytes({0, 90, 0})).state, State::Running);
    const ProxyHandshake::Step step = h.feed(bytes({0, 0, 0, 0, 0}) + ":irc NOTICE");
    EXPECT_EQ(step.state, State::Done);
    EXPECT_EQ(step.rest, QByteArray(":irc NOTICE"));
}

TEST(ProxyHandshake, Socks5NameGoesToTheProxyUnresolved)
{
    ProxyHandshake h(proxy(ProxyEndpoint::Socks5, "alice", "s3"), QStringLiteral("irc.example"), 6667);
    h.start();
    ProxyHandshake::Step step = h.feed(bytes({5, 2}));
    EXPECT_EQ(step.send.toHex(' '), (bytes({1, 5}) + "alice" + bytes({2}) + "s3").toHex(' '));
    step = h.feed(bytes({1, 0}));
    EXPECT_EQ(step.send.toHex(' '),
              (bytes({5, 1, 0, 3, 11}) + "irc.example" + bytes({0x1a, 0x0b})).toHex(' '));
    // The reply with a bound name, then data.
    step = h.feed(bytes({5, 0, 0, 3, 2}) + "ab" + bytes({0, 1}) + "x");
    EXPECT_EQ(step.state, State::Done);
    EXPECT_EQ(step.rest, QByteArray("x"));
}

struct RefusalCase
{
    const char *name;
    ProxyEndpoint proxy;
    QList<QByteArray> answers; // fed in order; the last one fails
    const char *error;
};

class Refusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(Refusals, FailWithAConnectionError)
{
    const RefusalCase &c = GetParam();
    ProxyHandshake h(c.proxy, QStringLiteral("10.0.0.1"), 6667);
    h.start();
    ProxyHandshake::Step step;
    for (const QByteArray &answer : c.answers)
        step = h.feed(answer);
    EXPECT_EQ(step.state, State::Failed);
    EXPECT_EQ(step.error.toStdString(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(RefusalCase{"Socks4Rejected",
                                  proxy(ProxyEndpoint::Socks4),
                                  {bytes({0, 91, 0, 0, 0, 0, 0, 0})},
                                  "The proxy refused the connection (SOCKS 4 request rejected or failed)"},
                      RefusalCase{"Socks4NotSocks",
                                  proxy(ProxyEndpoint::Socks4),
                                  {"HTTP/1.0 400"},
                                  "The proxy's answer is not SOCKS 4"},
                      RefusalCase{"Socks5WantsALogin",
                                  proxy(ProxyEndpoint::Socks5),
                                  {bytes({5, 0xff})},
                                  "The proxy asks for a user name and password"},
                      RefusalCase{"Socks5WrongPassword",
                                  proxy(ProxyEndpoint::Socks5, "u", "bad"),
                                  {bytes({5, 2}), bytes({1, 1})},
                                  "The proxy refused the user name or password"},
                      RefusalCase{"Socks5ConnectionRefused",
                                  proxy(ProxyEndpoint::Socks5),
                                  {bytes({5, 0}), bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})},
                                  "Connection refused (reported by the proxy)"},
                      RefusalCase{"HttpForbidden",
                                  proxy(ProxyEndpoint::Http),
                                  {"HTTP/1.1 403 Forbidden\r\nX: y\r\n\r\n"},
                                  "The proxy answered: HTTP/1.1 403 Forbidden"},
                      RefusalCase{"HttpEndlessHeader",
                                  proxy(ProxyEndpoint::Http),
                                  {"HTTP/1.1 200 OK\r\n" + QByteArray(ProxyHandshake::kMaxHttpReply, 'x')},
                                  "The proxy's answer is too long"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProxyHandshake, Socks4CannotReachIPv6)
{
    ProxyHandshake h(proxy(ProxyEndpoint::Socks4), QStringLiteral("::1"), 6667);
    EXPECT_EQ(h.start().state, State::Failed);
}

} // namespace
