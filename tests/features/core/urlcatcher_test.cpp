#include "features/core/urlcatcher.h"

#include "support/text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::fileBytes;

struct FindCase
{
    const char *name;
    const char *text;
    QList<QByteArray> urls;
};

class UrlFind : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(UrlFind, CatchesAddressesInOrder)
{
    EXPECT_EQ(UrlCatcher::findUrls(GetParam().text), GetParam().urls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlFind,
    ::testing::Values(
        FindCase{"WebPrefixThenWww", "see http://a.com/x and www.b.org now", {"http://a.com/x", "www.b.org"}},
        FindCase{"CapitalsKeptAsWritten", "HTTP://Big.COM/X", {"HTTP://Big.COM/X"}},
        FindCase{"Secure", "read https://secure.net/p?q=1 please", {"https://secure.net/p?q=1"}},
        FindCase{"SecureWithWwwKeepsPrefix", "https://www.site.org", {"https://www.site.org"}},
        FindCase{"SecureAndPlainInOrder",
                 "https://one.net http://two.net HTTPS://three.net",
                 {"https://one.net", "http://two.net", "HTTPS://three.net"}},
        FindCase{
            "WwwBeforeWebPrefixIsSkipped", "www.first.com then http://second.com", {"http://second.com"}},
        FindCase{"StartsInsideAWord", "link:http://x.com", {"http://x.com"}},
        FindCase{"EndsOnlyAtABlank", "(http://x.com), ok", {"http://x.com),"}},
        FindCase{"PrefixAlone", "just www.", {"www."}},
        FindCase{"NotAWebPrefix", "httpx://no ftp://no www.yes.com", {"www.yes.com"}},
        FindCase{"WwwInCapitals", "go to WwW.Mixed.org now", {"WwW.Mixed.org"}},
        FindCase{"SlashesWithoutAPrefix", "a // comment and ww.w.", {}},
        FindCase{"Nothing", "no address here", {}}, FindCase{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UrlCatcher, CatchesWithTheNickAndWritesTheFile)
{
    QTemporaryDir dir;
    UrlCatcher urls(dir.path());
    // Loading from a folder without a file counts as success, and a line without an address must
    // not create the file.
    EXPECT_TRUE(urls.load());
    EXPECT_FALSE(urls.CatchUrls("bob", "nothing to see"));
    EXPECT_FALSE(QFile::exists(urls.filePath()));

    EXPECT_TRUE(urls.CatchUrls("bob", "http://a.com www.b.org"));
    EXPECT_TRUE(urls.CatchUrls("Bob", "https://a.com"));
    // A line with two addresses gives two entries, each with its own copy of the nick. On disk
    // every entry is a nick line followed by an address line, both ended by CR LF.
    const QList<CaughtUrl> expected{{"bob", "http://a.com"}, {"bob", "www.b.org"}, {"Bob", "https://a.com"}};
    EXPECT_EQ(urls.entries(), expected);
    EXPECT_EQ(fileBytes(urls.filePath()),
              "bob\r\nhttp://a.com\r\nbob\r\nwww.b.org\r\nBob\r\nhttps://a.com\r\n");

    UrlCatcher again(dir.path());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.entries(), expected);
}

TEST(UrlCatcher, DeletesByEntryNickAndAddressExactly)
{
    QTemporaryDir dir;
    UrlCatcher urls(dir.path());
    urls.CatchUrls("bob", "http://a.com http://b.com");
    urls.CatchUrls("Bob", "http://a.com");
    urls.CatchUrls("carol", "http://A.com http://c.com");

    // Five entries were caught, at indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_FALSE(urls.removeAt(5));
    ASSERT_TRUE(urls.removeFromNick("bob"));
    EXPECT_EQ(
        urls.entries(),
        (QList<CaughtUrl>{{"Bob", "http://a.com"}, {"carol", "http://A.com"}, {"carol", "http://c.com"}}));
    ASSERT_TRUE(urls.removeAddress("http://a.com"));
    EXPECT_EQ(urls.entries(), (QList<CaughtUrl>{{"carol", "http://A.com"}, {"carol", "http://c.com"}}));
    ASSERT_TRUE(urls.removeAt(1));
    EXPECT_EQ(urls.entries(), (QList<CaughtUrl>{{"carol", "http://A.com"}}));
    EXPECT_EQ(fileBytes(urls.filePath()), "carol\r\nhttp://A.com\r\n");

    ASSERT_TRUE(urls.clear());
    UrlCatcher again(dir.path());
    EXPECT_TRUE(again.load());
    EXPECT_TRUE(again.entries().isEmpty());
    // Clearing leaves an empty file behind instead of deleting it.
    EXPECT_EQ(fileBytes(urls.filePath()), "");
}

} // namespace
} // namespace kivo
