#include "base/inidocument.h"

#include <QElapsedTimer>

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

using kivo::IniDocument;

namespace {

using kivo::test::s;

// Odd spacing, mixed-case names, CRLF and LF line ends, duplicate keys and sections, a comment,
// a foreign key, and no final newline.
const QByteArray kHandWritten = "; written by hand\r\n"
                                "stray=before any section\n"
                                "[General]\r\n"
                                "  Nick   =   bob  \r\n"
                                "NICK=shadowed\n"
                                "FullName=\"  spaced  \"\n"
                                "quoteonly=\"\n"
                                "inner=a \"b\" c\n"
                                "number = -42 \n"
                                "big=2147483648\n"
                                "hex=0x10\n"
                                "plus=+7\n"
                                "  [ DCC ]  \n"
                                "dcc_port=abc\n"
                                "# another comment\n"
                                "justtext\n"
                                "=novalue\n"
                                "[general]\n"
                                "altnick=later\n"
                                "foreign.key = keep me";

TEST(IniDocument, ReadsHandWrittenFile)
{
    const IniDocument doc = IniDocument::parse(kHandWritten);
    // Blanks around key and value are dropped, and the first of several equal keys wins, so
    // NICK=shadowed is not seen.
    EXPECT_EQ(doc.readString(u"general", u"nick"), s("bob"));
    // One pair of enclosing quotes is removed after trimming, which is how a value keeps its outer
    // blanks.
    EXPECT_EQ(doc.readString(u"GENERAL", u"fullname"), s("  spaced  "));
    // A lone quote is not a pair, so it stays part of the value.
    EXPECT_EQ(doc.readString(u"general", u"quoteonly"), s("\""));
    EXPECT_EQ(doc.readString(u"general", u"inner"), s("a \"b\" c"));
    EXPECT_EQ(doc.readInteger(u"general", u"number", 0), -42);
    // 2147483648 is one more than a 32-bit signed integer can hold, so the caller's default comes
    // back, not a wrapped or clamped number.
    EXPECT_EQ(doc.readInteger(u"general", u"big", 5), 5);
    // Only decimal numbers count: 0x10 gives the default, neither 16 nor 0.
    EXPECT_EQ(doc.readInteger(u"general", u"hex", 5), 5);
    EXPECT_EQ(doc.readInteger(u"general", u"plus", 5), 7);
    EXPECT_EQ(doc.readInteger(u"dcc", u"dcc_port", 12000), 12000);
    EXPECT_EQ(doc.readString(u"general", u"altnick"), s("later")); // second [general] block
    EXPECT_EQ(doc.readString(u"general", u"foreign.key"), s("keep me"));
    // A key above the first header belongs to no section, although it stays in the file.
    EXPECT_FALSE(doc.hasKey(u"general", u"stray"));
    EXPECT_FALSE(doc.hasKey(u"dcc", u"justtext"));
    EXPECT_EQ(doc.readString(u"nosuch", u"nick", s("dflt")), s("dflt"));
    // The second [general] adds no name, and the spelling of the first header is the one reported.
    EXPECT_EQ(doc.sectionNames(), (QStringList{s("General"), s("DCC")}));
    // Keys of both blocks are listed in file order under their first spelling, with the duplicate
    // NICK left out.
    EXPECT_EQ(doc.keyNames(u"general"),
              (QStringList{s("Nick"), s("FullName"), s("quoteonly"), s("inner"), s("number"), s("big"),
                           s("hex"), s("plus"), s("altnick"), s("foreign.key")}));
}

TEST(IniDocument, BooleansReadAsIntegers)
{
    const IniDocument doc = IniDocument::parse("[a]\nt=1\nf=0\nn=7\nneg=-1\nbad=yes\nempty=\n");
    EXPECT_TRUE(doc.readBool(u"a", u"t", false));
    EXPECT_FALSE(doc.readBool(u"a", u"f", true));
    EXPECT_TRUE(doc.readBool(u"a", u"n", false));
    EXPECT_TRUE(doc.readBool(u"a", u"neg", false));
    // Asking with both defaults shows that the result for "yes" follows the default and is not a
    // fixed value.
    EXPECT_TRUE(doc.readBool(u"a", u"bad", true));
    EXPECT_FALSE(doc.readBool(u"a", u"bad", false));
    EXPECT_TRUE(doc.readBool(u"a", u"empty", true));
    EXPECT_FALSE(doc.readBool(u"a", u"missing", false));
}

TEST(IniDocument, UnchangedWhenNothingWritten)
{
    EXPECT_EQ(IniDocument::parse(kHandWritten).toBytes(), kHandWritten);
}

TEST(IniDocument, WritesTouchOnlyTheirLines)
{
    IniDocument doc = IniDocument::parse(kHandWritten);
    // The rewritten line keeps the file's spelling Nick and its CRLF but loses the odd spacing.
    // The shadowed NICK line stays, since only the line that reads use is changed.
    doc.writeString(u"GENERAL", u"nick", u"alice");
    doc.writeInteger(u"dcc", u"DCC_PORT", 1234);
    // altnick exists only in the second [general] block, so it is replaced there and not added to
    // the first.
    doc.writeBool(u"general", u"altnick", true);
    // A new key goes after the last key of the first matching block, here after plus=+7. It ends
    // in CRLF although that neighbour ends in LF.
    doc.writeString(u"general", u"newkey", u"new");
    // The old last line had no line end, so it must get one before the blank line and the new
    // header, or they would run together.
    doc.writeString(u"brand new", u"k", u"v");
    doc.writeString(u"general", u"foreign.key", u"keep me"); // same value: line untouched

    const QByteArray expected = "; written by hand\r\n"
                                "stray=before any section\n"
                                "[General]\r\n"
                                "Nick=alice\r\n"
                                "NICK=shadowed\n"
                                "FullName=\"  spaced  \"\n"
                                "quoteonly=\"\n"
                                "inner=a \"b\" c\n"
                                "number = -42 \n"
                                "big=2147483648\n"
                                "hex=0x10\n"
                                "plus=+7\n"
                                "newkey=new\r\n"
                                "  [ DCC ]  \n"
                                "dcc_port=1234\n"
                                "# another comment\n"
                                "justtext\n"
                                "=novalue\n"
                                "[general]\n"
                                "altnick=1\n"
                                "foreign.key = keep me\r\n"
                                "\r\n"
                                "[brand new]\r\n"
                                "k=v\r\n";
    EXPECT_EQ(doc.toBytes(), expected);
    const IniDocument again = IniDocument::parse(doc.toBytes());
    EXPECT_EQ(again.readString(u"general", u"nick"), s("alice"));
    EXPECT_EQ(again.readString(u"general", u"newkey"), s("new"));
    EXPECT_EQ(again.readString(u"Brand New", u"K"), s("v"));
}

TEST(IniDocument, EmptyDocumentGetsSections)
{
    // With no existing lines to follow, new ones end in LF. A blank line separates sections, but
    // none is put before the first.
    IniDocument doc;
    doc.writeString(u"general", u"nick", u"bob");
    doc.writeBool(u"general", u"invisible", false);
    doc.writeInteger(u"DCC", u"dcc_port", 12000);
    EXPECT_EQ(doc.toBytes(), QByteArray("[general]\nnick=bob\ninvisible=0\n\n[DCC]\ndcc_port=12000\n"));
}

TEST(IniDocument, QuotedValuesKeepBlanks)
{
    IniDocument doc;
    // Quotes are the caller's task: the value is stored as given and the reader strips one pair.
    // The next value has none, so its outer blanks are lost on reading.
    doc.writeString(u"advanced", u"_quitmsg", u"\" has quit \"");
    doc.writeString(u"advanced", u"plain", u"  trimmed  ");
    const IniDocument again = IniDocument::parse(doc.toBytes());
    EXPECT_EQ(again.readString(u"advanced", u"_quitmsg"), s(" has quit "));
    EXPECT_EQ(again.readString(u"advanced", u"plain"), s("trimmed"));
}

TEST(IniDocument, WrittenTextReadsBackAsItIs)
{
    struct Case
    {
        const char *name;
        const char *value;
        const char *line; // as stored
    };
    const Case cases[] = {
        {"plain", "a b", "k=a b"},
        {"quoted both ends", "\"My Net\",\"h:1/#a,#b\"", "k=\"\"My Net\",\"h:1/#a,#b\"\""},
        {"one quote", "\"", "k=\""},
        {"quote at the start only", "\"x y", "k=\"x y"},
        {"leading blank", " x", "k=\" x\""},
        {"trailing tab", "x\t", "k=\"x\t\""},
        {"trailing line break", "x\n", "k=\"x \""},
        {"empty", "", "k="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc;
        doc.writeText(u"s", u"k", s(c.value));
        EXPECT_EQ(doc.toBytes(), "[s]\n" + QByteArray(c.line) + "\n");
        QString read = s(c.value); // a line break reads back as a blank
        read.replace(u'\n', u' ');
        EXPECT_EQ(IniDocument::parse(doc.toBytes()).readString(u"s", u"k"), read);
    }
}

// U+FEFF at the start of a value is part of it; only the file's own byte-order mark is not.
TEST(IniDocument, AValueMayStartWithAZeroWidthNoBreakSpace)
{
    const QString value = QChar(0xFEFF) + s("x");
    IniDocument doc = IniDocument::parse("\xEF\xBB\xBF[s]\nk=\xEF\xBB\xBFx\n");
    EXPECT_EQ(doc.readString(u"s", u"k"), value);
    doc.writeText(u"s", u"other", value);
    EXPECT_EQ(IniDocument::parse(doc.toBytes()).readString(u"s", u"other"), value);
}

TEST(IniDocument, ManyNewKeysKeepTheirOrderBeforeTrailingLines)
{
    // Keys are added one after another in front of the blank and comment lines that end the
    // section, also in a file that stays Windows-1252.
    for (const QByteArray &foreign : {QByteArray("x=1"), QByteArray("x=\xE9")}) {
        IniDocument doc = IniDocument::parse("[list]\n" + foreign + "\n\n; next\n[other]\nk=v\n");
        for (int i = 0; i < 3000; ++i)
            doc.writeString(u"list", QString(u'i' + QString::number(i)), QString::number(i));
        doc.writeString(u"list", u"i7", u"seven");
        const IniDocument again = IniDocument::parse(doc.toBytes());
        QStringList expected{s("x")};
        for (int i = 0; i < 3000; ++i)
            expected.append(u'i' + QString::number(i));
        EXPECT_EQ(again.keyNames(u"list"), expected);
        EXPECT_EQ(again.readString(u"list", u"i2999"), s("2999"));
        EXPECT_EQ(again.readString(u"list", u"i7"), s("seven"));
        EXPECT_TRUE(doc.toBytes().endsWith("i2999=2999\n\n; next\n[other]\nk=v\n"));
        EXPECT_EQ(doc.encoding(), foreign.contains('\xE9') ? IniDocument::Encoding::Windows1252
                                                           : IniDocument::Encoding::Utf8);
    }
}

TEST(IniDocument, LineBreaksInValuesCannotInjectKeys)
{
    IniDocument doc;
    // CR and LF each become one blank, so \r\n leaves two blanks before [evil] and the whole value
    // stays on one line.
    doc.writeString(u"general", u"nick", u"bob\r\n[evil]\nx=1");
    // An equals sign in a key would move the split point and read back as key a with value b=v. It
    // is stored as an underscore instead.
    doc.writeString(u"general", u"a=b", u"v");
    const IniDocument again = IniDocument::parse(doc.toBytes());
    EXPECT_FALSE(again.hasSection(u"evil"));
    EXPECT_EQ(again.readString(u"general", u"nick"), s("bob  [evil] x=1"));
    EXPECT_EQ(again.readString(u"general", u"a_b"), s("v"));
    // A key that begins with a bracket or a semicolon would read back as a header or a comment, so
    // it must not start a line in that form.
    doc.writeString(u"general", u"[evil]", u"x");
    doc.writeString(u"general", u";k", u"x");
    EXPECT_EQ(IniDocument::parse(doc.toBytes()).sectionNames(), QStringList{s("general")});
    EXPECT_FALSE(doc.toBytes().contains("\n[evil]"));
    EXPECT_FALSE(doc.toBytes().contains("\n;k"));
}

TEST(IniDocument, RemovesKeysAndSections)
{
    // [a] and [A] are one section in two blocks. Removing x takes x=1, X=3 and x=4, while w in the
    // second block remains.
    IniDocument doc = IniDocument::parse("[a]\nx=1\ny=2\nX=3\n[b]\nz=1\n[A]\nx=4\nw=5\n");
    doc.removeKey(u"a", u"x");
    EXPECT_FALSE(doc.hasKey(u"a", u"x")); // every duplicate goes
    EXPECT_EQ(doc.readInteger(u"a", u"w", 0), 5);
    // Both blocks must go. If only the first were removed, the section would still exist through
    // the second.
    doc.removeSection(u"A");
    EXPECT_FALSE(doc.hasSection(u"a"));
    EXPECT_EQ(doc.toBytes(), QByteArray("[b]\nz=1\n"));
}

TEST(IniDocument, NewKeyAfterLastKeyOfSection)
{
    IniDocument doc = IniDocument::parse("[a]\nx=1\n\n; about b\n[b]\ny=2");
    // The key is placed right after x=1, not at the end of the block, so the comment about b stays
    // next to its header.
    doc.writeString(u"a", u"new", u"n");
    doc.writeString(u"b", u"more", u"m");
    EXPECT_EQ(doc.toBytes(), QByteArray("[a]\nx=1\nnew=n\n\n; about b\n[b]\ny=2\nmore=m\n"));
    // Without any key to follow, the new one goes below the header, which first gets the line end
    // it lacked. The header keeps its own spelling although the write says A.
    IniDocument headerOnly = IniDocument::parse("[a]");
    headerOnly.writeString(u"A", u"k", u"v");
    EXPECT_EQ(headerOnly.toBytes(), QByteArray("[a]\nk=v\n"));
}

TEST(IniDocument, NonAsciiNamesCompareWithoutCase)
{
    // Folding only the ASCII letters would not match É with é, so the comparison has to work on
    // decoded text.
    const IniDocument doc = IniDocument::parse("[Schéma Été]\nCLÉ=1\n");
    EXPECT_EQ(doc.readInteger(u"schéma été", u"clé", 0), 1);
}

// A byte-order mark (as some editors save UTF-8) is neither part of the first line nor lost.
TEST(IniDocument, ByteOrderMarkIsSkippedAndKept)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    IniDocument doc = IniDocument::parse(bom + "[general]\r\nnick=bob\r\n");
    EXPECT_TRUE(doc.hasByteOrderMark());
    EXPECT_EQ(doc.sectionNames(), QStringList{s("general")});
    EXPECT_EQ(doc.readString(u"General", u"nick"), s("bob"));
    EXPECT_EQ(doc.toBytes(), bom + "[general]\r\nnick=bob\r\n");
    // If the mark were taken as part of the first line, the header would not be recognized and
    // this write would add a second section.
    doc.writeString(u"general", u"nick", u"alice");
    doc.writeString(u"general", u"altnick", u"Zoë");
    EXPECT_EQ(doc.toBytes(),
              bom + QByteArray("[general]\r\nnick=alice\r\naltnick=Zo\xC3\xAB\r\n")); // no second [general]

    EXPECT_EQ(IniDocument::parse(bom).toBytes(), bom);
    IniDocument onlyBom = IniDocument::parse(bom);
    // A document holding only the mark counts as empty: the section follows the mark directly,
    // without a blank line.
    onlyBom.writeInteger(u"a", u"k", 1);
    EXPECT_EQ(onlyBom.toBytes(), bom + "[a]\nk=1\n");
}

// The Windows version wrote its files in Windows-1252: a file that is not valid UTF-8 as a
// whole is read as Windows-1252, and what is rewritten in it stays Windows-1252.
TEST(IniDocument, FileThatIsNotUtf8ReadsAsWindows1252)
{
    const QByteArray cp1252 = "[Sch\xE9ma]\n"
                              "nbsp=\xA0\n"
                              "euro=\x80 5\n"
                              "name=Caf\xE9\n"
                              "x=1\n";
    IniDocument doc = IniDocument::parse(cp1252);
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Windows1252);
    EXPECT_EQ(doc.sectionNames(), QStringList{s("Schéma")});
    // QString::trimmed treats U+00A0 as white space and would leave this value empty, so the
    // reader must trim a narrower set of characters.
    EXPECT_EQ(doc.readString(u"SCHÉMA", u"nbsp"), QString(QChar(0xA0)));
    EXPECT_EQ(doc.readString(u"schéma", u"euro"), s("€ 5"));
    EXPECT_EQ(doc.readString(u"schéma", u"name"), s("Café"));
    EXPECT_EQ(doc.keyNames(u"schéma"), (QStringList{s("nbsp"), s("euro"), s("name"), s("x")}));
    EXPECT_EQ(doc.toBytes(), cp1252);

    // Every character in these two writes exists in Windows-1252, so the file stays in it: ü
    // becomes FC, the euro sign 80, Ü DC and ß DF.
    doc.writeString(u"schéma", u"x", u"Zürich €");
    doc.writeString(u"Über", u"k", u"ß");
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Windows1252);
    EXPECT_EQ(doc.toBytes(), QByteArray("[Sch\xE9ma]\n"
                                        "nbsp=\xA0\n"
                                        "euro=\x80 5\n"
                                        "name=Caf\xE9\n"
                                        "x=Z\xFCrich \x80\n"
                                        "\n"
                                        "[\xDC"
                                        "ber]\n"
                                        "k=\xDF\n"));

    // A valid UTF-8 file reads as UTF-8; one stray byte makes the whole file Windows-1252.
    EXPECT_EQ(IniDocument::parse("[a]\nk=Caf\xC3\xA9\n").readString(u"a", u"k"), s("Café"));
    // The lone A0 is not valid UTF-8, so the bytes C3 A9 on the other line are read one by one, as
    // Ã and ©.
    EXPECT_EQ(IniDocument::parse("[a]\nk=Caf\xC3\xA9\nj=\xA0\n").readString(u"a", u"k"), s("CafÃ©"));
}

// A written character that Windows-1252 cannot hold turns the file into UTF-8 (every line
// recoded, nothing lost); and when a rewrite removes the last byte that made the file
// Windows-1252, the rest is recoded as well, so it does not change meaning on the next read.
TEST(IniDocument, Windows1252FileBecomesUtf8RatherThanLoseText)
{
    IniDocument doc = IniDocument::parse("[a]\r\nname=Caf\xE9\r\nnbsp=\xA0\r\n");
    doc.writeString(u"a", u"font", u"文泉驿等宽微米黑");
    // The switch covers lines that were not written to: E9 becomes C3 A9 and A0 becomes C2 A0,
    // while the CRLF line ends stay.
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf8);
    EXPECT_EQ(doc.toBytes(),
              "[a]\r\nname=Caf\xC3\xA9\r\nnbsp=\xC2\xA0\r\nfont=" + s("文泉驿等宽微米黑").toUtf8() + "\r\n");

    IniDocument flip = IniDocument::parse("[a]\nnbsp=\xA0\nlooks=\xC3\xA9\n"); // "Ã©" in Windows-1252
    // With A0 gone, the remaining bytes C3 A9 would pass as UTF-8 and read as é. Recoding the line
    // keeps the two characters it had before.
    flip.removeKey(u"a", u"nbsp");
    EXPECT_EQ(IniDocument::parse(flip.toBytes()).readString(u"a", u"looks"), s("Ã©"));
    IniDocument flip2 = IniDocument::parse("[a]\nnbsp=\xA0\nlooks=\xC3\xA9\n");
    // Overwriting the value with ASCII text has the same effect as removing the key, so this path
    // needs the same check.
    flip2.writeString(u"a", u"nbsp", u"plain");
    EXPECT_EQ(IniDocument::parse(flip2.toBytes()).readString(u"a", u"looks"), s("Ã©"));
    IniDocument written = IniDocument::parse("[a]\nnbsp=\xA0\n");
    written.writeString(u"a", u"nbsp", u"Ã©"); // its Windows-1252 bytes alone would read as "é"
    EXPECT_EQ(IniDocument::parse(written.toBytes()).readString(u"a", u"nbsp"), s("Ã©"));
}

// Hostile files read without crash, hang or runaway memory.
TEST(IniDocument, BadInput)
{
    {
        // The key after the 10 MiB line shows that parsing goes on past it, and the byte
        // comparison that nothing was cut off.
        QByteArray hugeLine = "[a]\nk=" + QByteArray(10 * 1024 * 1024, 'x') + "\nafter=1\n";
        const IniDocument doc = IniDocument::parse(hugeLine);
        EXPECT_EQ(doc.readString(u"a", u"k").size(), 10 * 1024 * 1024);
        EXPECT_EQ(doc.readInteger(u"a", u"after", 0), 1);
        EXPECT_EQ(doc.toBytes(), hugeLine);
    }
    {
        QByteArray garbage;
        // A fixed seed gives the same bytes on each run, so a failure can be repeated. The
        // unsigned multiplication wraps by definition, and the top byte is used because the low
        // bits of such a generator repeat after short periods.
        quint32 x = 12345;
        for (int i = 0; i < 1 << 20; ++i) {
            x = x * 1103515245u + 12345u;
            garbage.append(char(x >> 24));
        }
        const IniDocument doc = IniDocument::parse(garbage);
        EXPECT_EQ(doc.toBytes(), garbage);
        (void)doc.sectionNames();
    }
    {
        // The length is passed because the text holds NULs. The visible text has 19 bytes, so 20
        // takes in the literal's own terminating NUL, which forms a last line without a line end.
        const QByteArray withNul("[a]\nk=x\0y\nn\0=2\nz=3\n", 20);
        const IniDocument doc = IniDocument::parse(withNul);
        EXPECT_EQ(doc.readString(u"a", u"k"), QString::fromUtf8(QByteArrayView("x\0y", 3)));
        EXPECT_EQ(doc.readInteger(u"a", u"z", 0), 3);
        EXPECT_EQ(doc.toBytes(), withNul);
    }
    {
        // A header without its closing bracket opens no section, so k=1 belongs to none and cannot
        // shadow the k in [ok].
        const IniDocument doc = IniDocument::parse("[broken\nk=1\n[ok]\nk=2\n");
        EXPECT_FALSE(doc.hasSection(u"broken"));
        EXPECT_EQ(doc.readInteger(u"ok", u"k", 0), 2);
        EXPECT_EQ(doc.sectionNames(), QStringList{s("ok")});
    }
    {
        const QByteArray quotes = "[a]\nk=" + QByteArray(100000, '"') + "\n";
        const IniDocument doc = IniDocument::parse(quotes);
        // Only the outer pair is removed, which leaves 99998 of 100000 quotes. Unlike in delimited
        // text, doubled quotes inside are not merged.
        EXPECT_EQ(doc.readString(u"a", u"k"), QString(99998, u'"'));
        EXPECT_EQ(doc.readInteger(u"a", u"k", 9), 9);
    }
}

} // namespace
