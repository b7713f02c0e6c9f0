#include "dcc/core/dccstate.h"
#include "dcc/core/dccvalues.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::dcc;

namespace {

struct NumberCase
{
    const char *name;
    QByteArray number;
    std::optional<QString> address;
};

TEST(DccValues, NumberToAddress)
{
    const NumberCase cases[] = {
        {"private address", "3232235777", QStringLiteral("192.168.1.1")},
        {"zero", "0", QStringLiteral("0.0.0.0")},
        {"more than 32 bits keeps the low 32", "4294967297", QStringLiteral("0.0.0.1")},
        {"twenty digits", "18446744073709551615", QStringLiteral("255.255.255.255")},
        {"negative", "-1", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"empty", "", std::nullopt},
        {"too long", "123456789012345678901", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberToAddress(c.number), c.address) << c.name;
}

TEST(DccValues, AddressToNumber)
{
    EXPECT_EQ(AddressToNumber(u"192.168.1.1"), QByteArray("3232235777"));
    EXPECT_EQ(AddressToNumber(u"255.255.255.255"), QByteArray("4294967295"));
    EXPECT_EQ(AddressToNumber(u"1.2.3"), std::nullopt);
    EXPECT_EQ(AddressToNumber(u"1.2.3.256"), std::nullopt);
    EXPECT_EQ(AddressToNumber(u"NO_DCC"), std::nullopt);
    EXPECT_EQ(AddressToNumber(u""), std::nullopt);
}

TEST(DccValues, PortsAndSizes)
{
    EXPECT_EQ(ParsePort("5000"), quint16(5000));
    EXPECT_EQ(ParsePort("65535"), quint16(65535));
    EXPECT_EQ(ParsePort("0"), std::nullopt);
    EXPECT_EQ(ParsePort("70000"), std::nullopt);
    EXPECT_EQ(ParsePort("-22"), std::nullopt);
    EXPECT_EQ(ParsePort("22x"), std::nullopt);

    EXPECT_EQ(ParseSize("0"), qint64(0));
    EXPECT_EQ(ParseSize("5368709120"), qint64(5368709120LL)) << "5 GiB keeps its true size";
    EXPECT_EQ(ParseSize("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ParseSize("-1"), std::nullopt);
    EXPECT_EQ(ParseSize("1180591620717411303424"), std::nullopt) << "2^70";
    EXPECT_EQ(ParseSize("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseSize("abc"), std::nullopt);
    EXPECT_EQ(ParseSize(""), std::nullopt);
}

TEST(DccValues, AddressKinds)
{
    const std::pair<const char *, AddressKind> cases[] = {
        {"8.8.8.8", AddressKind::Public},      {"0.0.0.0", AddressKind::Unspecified},
        {"127.0.0.1", AddressKind::Loopback},  {"10.1.2.3", AddressKind::Private},
        {"172.16.0.1", AddressKind::Private},  {"172.32.0.1", AddressKind::Public},
        {"192.168.1.1", AddressKind::Private}, {"169.254.1.1", AddressKind::LinkLocal},
        {"224.0.0.1", AddressKind::Multicast}, {"255.255.255.255", AddressKind::Reserved},
    };
    for (const auto &[text, kind] : cases)
        EXPECT_EQ(ClassifyAddress(*ParseDottedQuad(QString::fromLatin1(text))), kind) << text;
}

TEST(DccValues, OfferedNameReplacesBlanks)
{
    EXPECT_EQ(OfferedName(QStringLiteral("/home/me/My Files/big report.pdf")),
              QStringLiteral("big_report.pdf"));
    EXPECT_EQ(OfferedName(QStringLiteral("C:\\My Files\\big report.pdf")), QStringLiteral("big_report.pdf"));
}

struct NameCase
{
    const char *name;
    QByteArray offered;
    QString stored;
};

TEST(DccValues, LocalFileNameNeverLeavesTheFolder)
{
    const NameCase cases[] = {
        {"plain", "file.txt", QStringLiteral("file.txt")},
        {"parent folders", "../../etc/passwd", QStringLiteral("passwd")},
        {"backslashes", "..\\..\\boot.ini", QStringLiteral("boot.ini")},
        {"absolute path", "/etc/shadow", QStringLiteral("shadow")},
        {"dot dot", "..", QStringLiteral("___")},
        {"dot", ".", QStringLiteral("__")},
        {"empty", "", QStringLiteral("_")},
        {"ends in a separator", "dir/", QStringLiteral("_")},
        {"NUL", QByteArray("a\0b.txt", 7), QStringLiteral("a_b.txt")},
        {"control characters", "a\x01\x1b[31mb", QStringLiteral("a__[31mb")},
        {"UTF-8", "\xc3\xa9t\xc3\xa9.txt", QStringLiteral(u"été.txt")},
        {"Windows-1252", "caf\xe9.txt", QStringLiteral(u"café.txt")},
    };
    for (const auto &c : cases) {
        const QString stored = LocalFileName(c.offered);
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_FALSE(stored.contains(u'/')) << c.name;
    }
}

TEST(DccValues, LongNamesAreCappedKeepingTheExtension)
{
    const QByteArray offered = QByteArray(300, 'x') + ".tar.gz";
    const QString stored = LocalFileName(offered);
    EXPECT_EQ(stored.toUtf8().size(), 255);
    EXPECT_TRUE(stored.endsWith(u".gz"));
    // Multi-byte characters are cut whole.
    const QString wide = LocalFileName(QByteArray(QString(200, QChar(0x00e9)).toUtf8() + ".txt"));
    EXPECT_LE(wide.toUtf8().size(), 255);
    EXPECT_TRUE(wide.endsWith(u".txt"));
    EXPECT_FALSE(wide.contains(QChar::ReplacementCharacter));
}

TEST(DccValues, FreeFileNameCountsUp)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(FreeFileName(folder, QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    QFile(folder + u"/a.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(FreeFileName(folder, QStringLiteral("a.txt")), QStringLiteral("a (1).txt"));
    QFile(folder + u"/a (1).txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(FreeFileName(folder, QStringLiteral("a.txt")), QStringLiteral("a (2).txt"));
    // A dangling link is taken as existing, never written through.
    QFile::link(folder + u"/nowhere", folder + u"/b");
    EXPECT_EQ(FreeFileName(folder, QStringLiteral("b")), QStringLiteral("b (1)"));
    const QString longName = QString(255, u'y');
    QFile(folder + u'/' + longName).open(QIODevice::WriteOnly);
    const QString next = FreeFileName(folder, longName);
    EXPECT_LE(next.toUtf8().size(), 255);
    EXPECT_TRUE(next.endsWith(u" (1)"));
}

TEST(DccValues, AcknowledgementsUnwrapPastFourGiB)
{
    const qint64 four = qint64(1) << 32;
    EXPECT_EQ(UnwrapAck(16384, 32768), 16384);
    EXPECT_EQ(UnwrapAck(32768, 32768), 32768);
    // 5 GiB: the acknowledgement of everything is 1 GiB modulo 2^32.
    EXPECT_EQ(UnwrapAck(quint32(1u << 30), 5 * (qint64(1) << 30)), 5 * (qint64(1) << 30));
    EXPECT_EQ(UnwrapAck(4294967295u, four + 10), four - 1);
    EXPECT_EQ(UnwrapAck(5, four + 10), four + 5);
}

TEST(DccState, SendMonitorRows)
{
    DccState state;
    EXPECT_EQ(state.Rows.size(), 1) << "starts with one free row";
    EXPECT_EQ(state.AddRow("bob", QStringLiteral("/a")), 0);
    EXPECT_EQ(state.AddRow("amy", QStringLiteral("/b")), 1);
    EXPECT_EQ(state.UsedRows(), 2);
    state.FreeRow(0);
    EXPECT_TRUE(state.RowStopped(0));
    EXPECT_EQ(state.UsedRows(), 1);
    EXPECT_EQ(state.AddRow("cid", QStringLiteral("DCC Chat Session")), 0) << "the first free row is reused";
    EXPECT_TRUE(state.RowStopped(7));
}

} // namespace

namespace {

TEST(DccValues, Greetings)
{
    struct Case
    {
        const char *name;
        QByteArray line;
        GreetingError error;
        QByteArray nick, fileName;
        qint64 size;
    };
    const Case cases[] = {
        {"name with blanks", "120 bob 1000 my file.txt", GreetingError::None, "bob", "my file.txt", 1000},
        {"runs of blanks", "120  bob  5   a   b", GreetingError::None, "bob", "a b", 5},
        {"empty", "", GreetingError::Empty, {}, {}, 0},
        {"blanks only", "   ", GreetingError::Empty, {}, {}, 0},
        {"another first word", "121 bob 0", GreetingError::NotGreeting, {}, {}, 0},
        {"no name", "120 bob 10", GreetingError::NoName, "bob", {}, 0},
        {"negative size", "120 bob -1 x", GreetingError::BadSize, "bob", {}, 0},
        {"huge size", "120 bob 1180591620717411303424 x", GreetingError::BadSize, "bob", {}, 0},
    };
    for (const Case &c : cases) {
        Greeting g;
        EXPECT_EQ(ParseGreeting(c.line, g), c.error) << c.name;
        EXPECT_EQ(g.nick, c.nick) << c.name;
        EXPECT_EQ(g.name, c.fileName) << c.name;
        EXPECT_EQ(g.size, c.size) << c.name;
    }
}

} // namespace
