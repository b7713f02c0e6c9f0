// irc: URLs as the URL connect reads them, and session entries as they are stored.
#include "server/core/ircurl.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using kivo::server::IrcUrl;
using kivo::server::parseIrcUrl;
using kivo::server::sessionEntry;
using Status = IrcUrl::Status;

namespace {

struct UrlRow
{
    const char *name;
    const char *url;
    Status status;
    const char *host;
    const char *port;
    bool ssl;
    const char *join; // joinCommand()
};

class IrcUrlTest : public ::testing::TestWithParam<UrlRow>
{
};

TEST_P(IrcUrlTest, Reads)
{
    const UrlRow &row = GetParam();
    const IrcUrl url = parseIrcUrl(QString::fromUtf8(row.url));
    EXPECT_EQ(url.status, row.status);
    if (row.status == Status::Incomplete || row.status == Status::NotIrc)
        return;
    EXPECT_EQ(url.host, QString::fromUtf8(row.host));
    EXPECT_EQ(url.portText, QString::fromUtf8(row.port));
    EXPECT_EQ(url.ssl, row.ssl);
    EXPECT_EQ(url.joinCommand(), QString::fromUtf8(row.join));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IrcUrlTest,
    ::testing::Values(
        UrlRow{"HostOnlyGivesDefaultPort", "irc://h.example", Status::Ok, "h.example", "6667", false, ""},
        UrlRow{"SslPortAndTwoChannels", "irc://h.example:+6697/chat,#dev", Status::Ok, "h.example", "6697",
               true, "JOIN #chat,#dev"},
        UrlRow{"ChannelWithoutPort", "irc://h.example/chat", Status::Ok, "h.example", "6667", false,
               "JOIN #chat"},
        UrlRow{"PortWithoutChannels", "irc://h.example:7000", Status::Ok, "h.example", "7000", false, ""},
        UrlRow{"SchemeWithoutCase", "IRC://H.EXAMPLE:6667/x", Status::Ok, "H.EXAMPLE", "6667", false,
               "JOIN #x"},
        UrlRow{"PortNotANumber", "IRC://H.EXAMPLE:abc/x", Status::BadPort, "H.EXAMPLE", "abc", false,
               "JOIN #x"},
        UrlRow{"PortOutOfRange", "irc://h:70000", Status::BadPort, "h", "70000", false, ""},
        UrlRow{"PortZero", "irc://h:0", Status::BadPort, "h", "0", false, ""},
        UrlRow{"OtherScheme", "http://h.example", Status::NotIrc, "", "", false, ""},
        UrlRow{"NothingAfterScheme", "irc://", Status::Incomplete, "", "", false, ""},
        UrlRow{"EmptyPort", "irc://h:", Status::Incomplete, "", "", false, ""},
        UrlRow{"EmptyHost", "irc://:6667", Status::Incomplete, "", "", false, ""},
        UrlRow{"EmptyChannelNamesSkipped", "irc://h/a,,b", Status::Ok, "h", "6667", false, "JOIN #a,#b"},
        UrlRow{"AmpersandChannelIsTakenWhole", "irc://h/&local", Status::Ok, "h", "6667", false,
               "JOIN &local"},
        UrlRow{"DoubleHashChannelIsTakenWhole", "irc://h/##linux", Status::Ok, "h", "6667", false,
               "JOIN ##linux"},
        UrlRow{"PlusAndBangChannelsAreTakenWhole", "irc://h/+modeless,!12345ops", Status::Ok, "h", "6667",
               false, "JOIN +modeless,!12345ops"},
        UrlRow{"OldSessionEntryWithoutTheHashGetsIt", "irc://h:6667/linux,local", Status::Ok, "h", "6667",
               false, "JOIN #linux,#local"},
        UrlRow{"FurtherPartsIgnored", "irc://h:6667/a/b", Status::Ok, "h", "6667", false, "JOIN #a"}),
    [](const ::testing::TestParamInfo<UrlRow> &info) { return std::string(info.param.name); });

TEST(SessionEntry, KeepsEveryChannelWhole)
{
    EXPECT_EQ(sessionEntry(QStringLiteral("h.example"), 6697, true,
                           {QStringLiteral("#chat"), QStringLiteral("&dev")}),
              QStringLiteral("h.example:+6697/#chat,&dev"));
    EXPECT_EQ(sessionEntry(QStringLiteral("h"), 6667, false, {}), QStringLiteral("h:6667/"));
}

TEST(SessionEntry, ReadsBackAsTheSameConnection)
{
    const QString entry = sessionEntry(QStringLiteral("irc.example.net"), 6697, true,
                                       {QStringLiteral("#a"), QStringLiteral("#b")});
    const IrcUrl url = parseIrcUrl(QStringLiteral("irc://") + entry);
    EXPECT_EQ(url.status, Status::Ok);
    EXPECT_EQ(url.host, QStringLiteral("irc.example.net"));
    EXPECT_EQ(url.port, 6697);
    EXPECT_TRUE(url.ssl);
    EXPECT_EQ(url.joinCommand(), QStringLiteral("JOIN #a,#b"));

    const IrcUrl kinds = parseIrcUrl(
        QStringLiteral("irc://") +
        sessionEntry(QStringLiteral("h"), 6667, false,
                     {QStringLiteral("##linux"), QStringLiteral("&local"), QStringLiteral("#chat")}));
    EXPECT_EQ(kinds.channels,
              (QStringList{QStringLiteral("##linux"), QStringLiteral("&local"), QStringLiteral("#chat")}));
}

} // namespace

namespace {

TEST(IrcUrl, ChannelNamesThatCannotBeChannelsAreLeftOut)
{
    // Quotes let a part carry blanks and control characters; such names never reach JOIN.
    IrcUrl url = parseIrcUrl(QStringLiteral("irc://\"h/\"\"x,y z,w\"\"\""));
    EXPECT_EQ(url.status, Status::Ok);
    EXPECT_EQ(url.host, QStringLiteral("h"));
    EXPECT_EQ(url.joinCommand(), QStringLiteral("JOIN #x,#w"));
    url = parseIrcUrl(QStringLiteral("irc://\"h/\"\"a\rb,c\u0000d\"\"\""));
    EXPECT_EQ(url.joinCommand(), QString());
}

} // namespace
