// The enciphered script form and the CRC-32 of files.
#include "script/host/scriptcipher.h"

#include "support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kivo::script::Crc32;
using kivo::script::ScriptCipher;

TEST(ScriptCipher, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QByteArray enciphered = ScriptCipher::EncipherLine(all);
    // Each byte becomes two hex digits, so 256 bytes give 512 characters.
    EXPECT_EQ(enciphered.size(), 512);
    for (char c : enciphered)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
    EXPECT_EQ(ScriptCipher::DecipherLine(enciphered), all);
    // An empty line has to stay empty, as a script may contain blank lines.
    EXPECT_EQ(ScriptCipher::DecipherLine(ScriptCipher::EncipherLine(QByteArray())), QByteArray());
}

TEST(ScriptCipher, DecipheringIsLenient)
{
    const QByteArray line = "writecon('x');";
    const QByteArray upper = ScriptCipher::EncipherLine(line);
    struct Case
    {
        const char *name;
        QByteArray input;
        QByteArray expected;
    };
    // In "G0" the G counts as 0, so the pair stands for the byte 0x00, and deciphering XORs it
    // with Key, which leaves Key itself. The extra "7" has no second digit and so makes no byte.
    const Case cases[] = {
        {"lower-case hex reads as upper-case", upper.toLower(), line},
        {"a trailing single character is ignored", upper + "7", line},
        {"a non-hex character counts as 0", "G0", QByteArray(1, char(0x00 ^ ScriptCipher::Key))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptCipher::DecipherLine(c.input), c.expected) << c.name;
}

TEST(Crc32, KnownValues)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        // An empty optional and an empty byte array differ: the first leaves the file uncreated,
        // the second creates one of zero length.
        std::optional<QByteArray> content; // nothing: the file does not exist
        const char *crc;
    };
    const Case cases[] = {
        {"check value", QByteArray("123456789"), "CBF43926"},
        {"one letter", QByteArray("a"), "E8B7BE43"},
        {"pangram", QByteArray("The quick brown fox jumps over the lazy dog"), "414FA339"},
        {"more than one block", QByteArray(100'000, 'x'), nullptr},
        {"empty file", QByteArray(), "00000000"},
        {"missing file", std::nullopt, "00000000"},
    };
    for (const Case &c : cases) {
        // The case's name is also its file name, so names must be unique; otherwise "missing file"
        // could find a file.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.content) {
            // The file object lives only in this block, so it is closed and its data written out
            // before Crc32::File reads the path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.content);
        }
        // A case without a fixed checksum must have content, because it is dereferenced here.
        const QString expected =
            c.crc ? QString::fromLatin1(c.crc) : Crc32::Text(Crc32::Of(*c.content)); // block-wise = whole
        EXPECT_EQ(Crc32::File(path), expected) << c.name;
    }
    EXPECT_EQ(Crc32::Text(Crc32::Of("123456789")), QStringLiteral("CBF43926"));
}

} // namespace
