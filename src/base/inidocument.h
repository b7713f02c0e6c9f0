#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace kivo {

// The text of one INI file in the private-profile format, held in memory as its lines so that
// writing it back keeps everything this program does not own: comments, blank lines, odd
// spacing, foreign keys, line ends (LF or CRLF) and a missing final newline.
//
// Reading rules:
// - "[name]" opens a section (blanks around the line and the name are dropped; the name ends at
//   the last "]" of the line). A "[" line without "]" is an ordinary line.
// - "key=value" holds a value: the key ends at the first "=", blanks around key and value are
//   dropped. Lines starting with ";" or "#" are comments; other lines are kept but mean nothing.
// - Section and key names are compared without letter case. The first occurrence of a key
//   wins; sections of the same name that appear twice read as one section.
// - A value enclosed in a matching pair of double quotes is returned without that pair.
// - Integers are signed 32-bit decimals; a missing or unreadable value gives the default.
//   Booleans are read as integers (non-zero is true) and written as 1 and 0.
// - A UTF-8 byte-order mark at the start is skipped when reading and written back.
// - Encoding, decided per file: a file that is valid UTF-8 as a whole (after the mark) is UTF-8;
//   any other file is Windows-1252, the code page the Windows version of this client wrote its
//   files in (for example the 0xA0 empty-password marker of servers.ini).
//
// Lines that are not rewritten are written back byte for byte. Rewritten lines use the file's
// encoding, so a Windows-1252 file stays readable for the Windows version. Two cases turn a
// Windows-1252 file into UTF-8 (every line recoded from Windows-1252, the meaning of each line
// kept): a written name or value holds a character that Windows-1252 has no byte for (writing
// '?' instead would lose it), or after a change the whole file would read as valid UTF-8 (its
// Windows-1252 bytes would then change meaning at the next read). A new or pure ASCII file is
// UTF-8.
//
// Writing changes only the line of the written key (a key that does not exist is added after
// the last key of its section, a section that does not exist is added at the end). A written
// value that equals the stored one leaves the line untouched. Line breaks inside a written
// value or name are turned into blanks, since they would split the line; "=" in a key becomes
// "_", and a key starting with "[", ";" or "#" (which would read back as a section header or a
// comment) is not written at all.
class IniDocument
{
public:
    enum class Encoding { Utf8, Windows1252 };

    IniDocument() = default;
    static IniDocument parse(QByteArrayView bytes);
    QByteArray toBytes() const;

    Encoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;
    // Section names in file order, each name once (as first spelled in the file).
    QStringList sectionNames() const;
    // Key names of a section in file order, each once.
    QStringList keyNames(QStringView section) const;

    // The value as read (blanks dropped, one pair of enclosing double quotes removed), or
    // nothing when the section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    // Stores the text as it is (a caller that needs leading or trailing blanks to survive
    // encloses the value in double quotes itself).
    void writeString(QStringView section, QStringView key, QStringView value);
    // Stores the text so that readString gives it back as it is: enclosed in double quotes
    // when reading would otherwise drop its outer blanks or a pair of quotes around it. Line
    // breaks still become blanks.
    void writeText(QStringView section, QStringView key, QStringView value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);
    // Removes every line of the key in the section.
    void removeKey(QStringView section, QStringView key);
    // Removes the section with its header and all its lines (every occurrence).
    void removeSection(QStringView section);

    // Reads an integer the way readInteger does; nothing when the text is not one.
    static std::optional<int> parseInteger(QStringView text);

private:
    struct Line
    {
        QByteArray text;       // the line without its line end
        QByteArray eol;        // "\n", "\r\n", or empty for a last line without newline
        qsizetype equals = -1; // position of "=" in a key line, -1 for any other line
        QByteArray foldedKey;  // key name folded for comparison (key lines only)
    };
    struct Section
    {
        Line header; // unused for the lines before the first header
        bool hasHeader = false;
        QString name;
        QByteArray folded;
        std::vector<Line> lines;
        QHash<QByteArray, qsizetype> keys; // folded key -> first line index
        void reindex();
    };

    const Line *findKey(QByteArrayView foldedSection, QByteArrayView foldedKey) const;
    void writeRaw(QStringView section, QStringView key, QStringView value);
    void writeLine(QStringView section, QStringView key, QStringView value);
    void rebuildSectionIndex();
    QByteArray lineEnd() const;
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(QStringView text) const;
    QByteArray foldBytes(QByteArrayView name) const;
    // Recodes every line from Windows-1252 to UTF-8.
    void convertToUtf8();
    // After a change to a Windows-1252 file: recodes it when it would now read as UTF-8.
    void keepEncodingStable();

    Encoding m_encoding = Encoding::Utf8;
    bool m_byteOrderMark = false;
    // Where keepEncodingStable last found a line that is not UTF-8 (section, line; -1 for the
    // header): looked at first, since it mostly still is one, so many writes stay linear.
    int m_foreignSection = -1;
    qsizetype m_foreignLine = -1;
    std::vector<Section> m_sections;                    // [0] holds the lines before the first section header
    QHash<QByteArray, std::vector<int>> m_sectionIndex; // folded name -> sections in order
};

} // namespace kivo
