// The ident server's answers (RFC 1413) to query lines, without a socket.
#include "services/core/identserver.h"

#include "settings/settings.h"

#include <gtest/gtest.h>

namespace {

struct ReplyCase
{
    const char *name;
    const char *query;
    const char *user;
    const char *reply;
};

class IdentReplies : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(IdentReplies, AnswerAsTheRfcSays)
{
    const ReplyCase &c = GetParam();
    kivo::settings s;
    s.IDENTD_username = QString::fromUtf8(c.user);
    kivo::services::IdentServer server(s);
    const QHostAddress asker(QStringLiteral("192.0.2.7"));
    // The client owns exactly one connection: local 51234 to 192.0.2.7:6667.
    server.Owns = [&](const QHostAddress &peer, quint16 serverPort, quint16 clientPort) {
        return peer == asker && serverPort == 6667 && clientPort == 51234;
    };
    EXPECT_EQ(server.Reply(c.query, asker).toStdString(), c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdentReplies,
    ::testing::Values(
        ReplyCase{"OwnConnectionWithTheDefaults", "6667, 51234\r\n", "default",
                  "6667, 51234 : USERID : UNIX : default"},
        ReplyCase{"BlanksAroundThePorts", "  6667 ,51234  \n", "default",
                  "6667, 51234 : USERID : UNIX : default"},
        ReplyCase{"AnotherPairIsNoUser", "6668, 51234\r\n", "default", "6668, 51234 : ERROR : NO-USER"},
        ReplyCase{"SwappedPairIsNoUser", "51234, 6667\r\n", "default", "51234, 6667 : ERROR : NO-USER"},
        ReplyCase{"PortZeroIsInvalid", "0, 51234\r\n", "default", "0, 51234 : ERROR : INVALID-PORT"},
        ReplyCase{"PortAboveTheRangeIsInvalid", "6667, 65536\r\n", "default",
                  "6667, 65536 : ERROR : INVALID-PORT"},
        ReplyCase{"NoNumbersIsInvalid", "GET / HTTP/1.0\r\n", "default", "0, 0 : ERROR : INVALID-PORT"},
        ReplyCase{"NegativeIsInvalid", "-1, 51234\r\n", "default", "-1, 51234 : ERROR : INVALID-PORT"},
        ReplyCase{"LineEndsInTheNameAreDropped", "6667, 51234\n", "bob\r\nX",
                  "6667, 51234 : USERID : UNIX : bob  X"},
        ReplyCase{"NonAsciiNameSaysUtf8", "6667, 51234\n", "j\xc3\xb6rg",
                  "6667, 51234 : USERID : UNIX , UTF-8 : j\xc3\xb6rg"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
