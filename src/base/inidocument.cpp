#include "base/inidocument.h"

#include "base/codepage.h"

#include <QStringDecoder>

#include <algorithm>

namespace kivo {
namespace {

// All of these are ASCII, so testing single bytes is right in both encodings: no byte of a
// multi-byte UTF-8 character has such a value. A line feed needs no test because parse cuts the
// lines there and singleLine replaces it in written text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

QByteArray foldAscii(QByteArrayView ascii)
{
    QByteArray out(ascii.data(), ascii.size());
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Names are compared as the UTF-8 of their case-folded text, whatever the file's encoding.
QByteArray fold(QStringView name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return foldAscii(QByteArrayView(name.toLatin1()));
    return name.toString().toCaseFolded().toUtf8();
}

// Names and values must stay on their line.
QString singleLine(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return out;
}

// The result is a view into line and must not be used after a change to it. Enclosing quotes are
// still part of it; readers take them off with unquoted.
QByteArrayView storedValue(const QByteArray &line, qsizetype equals)
{
    return trimmed(QByteArrayView(line).sliced(equals + 1));
}

QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.sliced(1, value.size() - 2);
    return value;
}

constexpr QByteArrayView byteOrderMark = "\xEF\xBB\xBF";

} // namespace

QString IniDocument::decode(QByteArrayView bytes) const
{
    if (m_encoding != Encoding::Utf8)
        return SystemCodePageToWide(bytes);
    // A value may start with U+FEFF (the file's own byte-order mark is gone by now): kept, as
    // QString::fromUtf8 would drop it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

QByteArray IniDocument::encode(QStringView text) const
{
    return m_encoding == Encoding::Utf8 ? text.toUtf8() : WideToSystemCodePage(text);
}

// Has to give the same bytes as fold() does for the same name, since one fills the index and the
// other searches it. Byte 0xC4 in a Windows-1252 file and 0xC3 0x84 in a UTF-8 file both decode to
// Ä and fold to 0xC3 0xA4.
QByteArray IniDocument::foldBytes(QByteArrayView name) const
{
    return isAscii(name) ? foldAscii(name) : fold(decode(name));
}

// Needed after lines were inserted or erased, because keys holds line positions. Running from the
// top and skipping known keys lets the first occurrence win.
void IniDocument::Section::reindex()
{
    keys.clear();
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        if (lines[i].equals >= 0 && !keys.contains(lines[i].foldedKey))
            keys.insert(lines[i].foldedKey, i);
    }
}

IniDocument IniDocument::parse(QByteArrayView bytes)
{
    IniDocument doc;
    if (bytes.startsWith(byteOrderMark)) {
        doc.m_byteOrderMark = true;
        bytes = bytes.sliced(byteOrderMark.size());
    }
    // Decided over all bytes before the first line is read, since decode and foldBytes in the loop
    // depend on it.
    doc.m_encoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    doc.m_sections.emplace_back();
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        qsizetype end;
        if (nl < 0) {
            end = n;
            nl = n;
        } else {
            end = nl;
            line.eol = QByteArrayLiteral("\n");
        }
        // In "a=1\r\nb" the line feed is at 4 with a carriage return before it, so the text is a=1
        // with a CRLF end; b then gets an empty eol. A carriage return at the end of an
        // unterminated last line stays in the text.
        if (nl < n && end > pos && bytes[end - 1] == '\r') {
            --end;
            line.eol = QByteArrayLiteral("\r\n");
        }
        line.text = bytes.sliced(pos, end - pos).toByteArray();
        pos = nl + 1;

        const QByteArrayView t = trimmed(line.text);
        if (t.startsWith('[')) {
            const qsizetype close = t.lastIndexOf(']');
            if (close > 0) {
                Section section;
                section.hasHeader = true;
                const QByteArrayView name = trimmed(t.sliced(1, close - 1));
                section.name = doc.decode(name);
                section.folded = doc.foldBytes(name);
                section.header = std::move(line);
                doc.m_sections.push_back(std::move(section));
                continue;
            }
        }
        if (!t.startsWith(';') && !t.startsWith('#')) {
            // The position is counted in the whole line, not in t, because later slices start from
            // line.text. A line such as =x has no key and keeps equals at -1.
            const qsizetype equals = line.text.indexOf('=');
            if (equals >= 0) {
                const QByteArrayView key = trimmed(QByteArrayView(line.text).first(equals));
                if (!key.isEmpty()) {
                    line.equals = equals;
                    line.foldedKey = doc.foldBytes(key);
                }
            }
        }
        Section &current = doc.m_sections.back();
        if (line.equals >= 0 && !current.keys.contains(line.foldedKey))
            current.keys.insert(line.foldedKey, qsizetype(current.lines.size()));
        current.lines.push_back(std::move(line));
    }
    doc.rebuildSectionIndex();
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    qsizetype total = 0;
    for (const Section &s : m_sections) {
        total += s.header.text.size() + s.header.eol.size();
        for (const Line &l : s.lines)
            total += l.text.size() + l.eol.size();
    }
    QByteArray out;
    out.reserve(total + byteOrderMark.size());
    if (m_byteOrderMark)
        out.append(byteOrderMark);
    for (const Section &s : m_sections) {
        if (s.hasHeader)
            out.append(s.header.text).append(s.header.eol);
        for (const Line &l : s.lines)
            out.append(l.text).append(l.eol);
    }
    return out;
}

// Builds the recoded text and parses it instead of editing in place, because positions shift: the
// "=" of é=1 is at 1 in Windows-1252 and at 2 in UTF-8. References and iterators into the sections
// or indexes do not survive the conversion.
void IniDocument::convertToUtf8()
{
    if (m_encoding == Encoding::Utf8)
        return;
    QByteArray out;
    if (m_byteOrderMark)
        out.append(byteOrderMark);
    auto append = [&](const Line &l) { out.append(SystemCodePageToWide(l.text).toUtf8()).append(l.eol); };
    for (const Section &s : m_sections) {
        if (s.hasHeader)
            append(s.header);
        for (const Line &l : s.lines)
            append(l);
    }
    *this = parse(out);
}

void IniDocument::keepEncodingStable()
{
    if (m_encoding == Encoding::Utf8)
        return;
    // Line ends are ASCII, so the file is valid UTF-8 when every line is.
    const auto foreign = [this](int section, qsizetype line) {
        if (section < 0 || section >= int(m_sections.size()))
            return false;
        const Section &s = m_sections[size_t(section)];
        if (line < 0)
            return s.hasHeader && !IsValidUtf8(s.header.text);
        return line < qsizetype(s.lines.size()) && !IsValidUtf8(s.lines[size_t(line)].text);
    };
    if (foreign(m_foreignSection, m_foreignLine))
        return;
    for (int i = 0; i < int(m_sections.size()); ++i) {
        for (qsizetype l = -1; l < qsizetype(m_sections[size_t(i)].lines.size()); ++l) {
            if (foreign(i, l)) {
                m_foreignSection = i;
                m_foreignLine = l;
                return;
            }
        }
    }
    convertToUtf8();
}

// Lines before the first header get no entry, so no section name leads to them. Sections of the
// same name are listed in file order, which findKey relies on.
void IniDocument::rebuildSectionIndex()
{
    m_sectionIndex.clear();
    for (int i = 0; i < int(m_sections.size()); ++i) {
        if (m_sections[i].hasHeader)
            m_sectionIndex[m_sections[i].folded].push_back(i);
    }
}

QByteArray IniDocument::lineEnd() const
{
    for (const Section &s : m_sections) {
        if (s.hasHeader)
            return s.header.eol == "\r\n" ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        for (const Line &l : s.lines) {
            if (!l.eol.isEmpty())
                return l.eol;
        }
    }
    return QByteArrayLiteral("\n");
}

// Expects names already folded. With x=1 in a first [a] and x=2, y=3 in a second, x gives the line
// with 1 and y is still found. The pointer leads into m_sections and holds only until the next
// change.
const IniDocument::Line *IniDocument::findKey(QByteArrayView foldedSection, QByteArrayView foldedKey) const
{
    const auto it = m_sectionIndex.constFind(foldedSection.toByteArray());
    if (it == m_sectionIndex.cend())
        return nullptr;
    const QByteArray key = foldedKey.toByteArray();
    for (int index : *it) {
        const Section &s = m_sections[index];
        const auto k = s.keys.constFind(key);
        if (k != s.keys.cend())
            return &s.lines[*k];
    }
    return nullptr;
}

bool IniDocument::hasSection(QStringView section) const
{
    return m_sectionIndex.contains(fold(section));
}

bool IniDocument::hasKey(QStringView section, QStringView key) const
{
    return findKey(fold(section), fold(key)) != nullptr;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    QHash<QByteArray, bool> seen;
    for (const Section &s : m_sections) {
        if (s.hasHeader && !seen.contains(s.folded)) {
            seen.insert(s.folded, true);
            names.append(s.name);
        }
    }
    return names;
}

QStringList IniDocument::keyNames(QStringView section) const
{
    QStringList names;
    const auto it = m_sectionIndex.constFind(fold(section));
    if (it == m_sectionIndex.cend())
        return names;
    QHash<QByteArray, bool> seen;
    for (int index : *it) {
        for (const Line &l : m_sections[index].lines) {
            if (l.equals >= 0 && !seen.contains(l.foldedKey)) {
                seen.insert(l.foldedKey, true);
                names.append(decode(trimmed(QByteArrayView(l.text).first(l.equals))));
            }
        }
    }
    return names;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const Line *line = findKey(fold(section), fold(key));
    if (!line)
        return std::nullopt;
    return decode(unquoted(storedValue(line->text, line->equals)));
}

QString IniDocument::readString(QStringView section, QStringView key, const QString &defaultValue) const
{
    std::optional<QString> v = value(section, key);
    // A key with nothing after the "=" is present, so it gives an empty string and not the
    // default.
    return v ? *v : defaultValue;
}

std::optional<int> IniDocument::parseInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only an optional sign and decimal digits: no blanks inside, no base prefixes.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A sign alone passes here and fails in toInt, as does 2147483648, one above the largest
        // int.
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

int IniDocument::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const Line *line = findKey(fold(section), fold(key));
    if (!line)
        return defaultValue;
    const QByteArrayView v = unquoted(storedValue(line->text, line->equals));
    // A 32-bit decimal takes at most 11 characters with its sign, so 16 leaves room for some
    // leading zeros; longer text gives the default without a conversion.
    if (v.size() > 16)
        return defaultValue;
    return parseInteger(QString::fromLatin1(v)).value_or(defaultValue);
}

bool IniDocument::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniDocument::writeString(QStringView section, QStringView key, QStringView value)
{
    writeRaw(section, key, value);
}

void IniDocument::writeText(QStringView section, QStringView key, QStringView value)
{
    // Line breaks become blanks when written, so they count as blanks here too.
    const auto blank = [](QChar c) {
        return c == u'\n' || (c.unicode() < 0x80 && isBlank(char(c.unicode())));
    };
    const bool enclose =
        !value.isEmpty() && (blank(value.front()) || blank(value.back()) ||
                             (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'));
    if (enclose)
        writeRaw(section, key, QString(u'"' + value + u'"'));
    else
        writeRaw(section, key, value);
}

void IniDocument::writeInteger(QStringView section, QStringView key, int value)
{
    writeRaw(section, key, QString::number(value));
}

void IniDocument::writeBool(QStringView section, QStringView key, bool value)
{
    writeRaw(section, key, value ? u"1" : u"0");
}

void IniDocument::writeRaw(QStringView section, QStringView key, QStringView valueText)
{
    // Comes before writeLine, which encodes with the current m_encoding and holds references that
    // a conversion would invalidate.
    if (m_encoding == Encoding::Windows1252 &&
        !(SystemCodePageCanEncode(section) && SystemCodePageCanEncode(key) &&
          SystemCodePageCanEncode(valueText)))
        convertToUtf8();
    writeLine(section, key, valueText);
    keepEncodingStable();
}

void IniDocument::writeLine(QStringView section, QStringView key, QStringView valueText)
{
    if (m_sections.empty())
        m_sections.emplace_back();
    QByteArray keyBytes = encode(singleLine(key));
    keyBytes.replace('=', '_');
    keyBytes = trimmed(keyBytes).toByteArray();
    // A key that would read back as a section header or a comment cannot be stored.
    if (keyBytes.isEmpty() || keyBytes.startsWith('[') || keyBytes.startsWith(';') ||
        keyBytes.startsWith('#'))
        return;
    const QByteArray value = trimmed(encode(singleLine(valueText))).toByteArray();
    const QByteArray foldedKey = foldBytes(keyBytes);
    const QByteArray foldedSection = fold(section);

    const auto it = m_sectionIndex.constFind(foldedSection);
    if (it != m_sectionIndex.cend()) {
        for (int index : *it) {
            Section &s = m_sections[index];
            const auto k = s.keys.constFind(foldedKey);
            if (k == s.keys.cend())
                continue;
            Line &line = s.lines[*k];
            if (storedValue(line.text, line.equals) == QByteArrayView(value))
                return; // unchanged: keep the line as it is
            const QByteArray spelling = trimmed(QByteArrayView(line.text).first(line.equals)).toByteArray();
            line.text = spelling + '=' + value;
            line.equals = spelling.size();
            return;
        }
        // A new key goes after the last key of the first section of that name. Only lines
        // that are no keys (blanks, comments) come after it, so no key moves.
        Section &s = m_sections[it->front()];
        qsizetype at = qsizetype(s.lines.size());
        while (at > 0 && s.lines[at - 1].equals < 0)
            --at;
        Line line;
        line.text = keyBytes + '=' + value;
        line.eol = lineEnd();
        line.equals = keyBytes.size();
        line.foldedKey = foldedKey;
        // The line before may be the last of the file, without a line end.
        if (at > 0 && s.lines[at - 1].eol.isEmpty())
            s.lines[at - 1].eol = lineEnd();
        else if (at == 0 && s.header.eol.isEmpty())
            s.header.eol = lineEnd();
        s.lines.insert(s.lines.begin() + at, std::move(line));
        s.keys.insert(foldedKey, at);
        return;
    }

    // A new section at the end of the file, after a blank line.
    const QByteArray eol = lineEnd();
    Line *last = nullptr;
    for (auto s = m_sections.rbegin(); s != m_sections.rend() && !last; ++s) {
        if (!s->lines.empty())
            last = &s->lines.back();
        else if (s->hasHeader)
            last = &s->header;
    }
    if (last) {
        if (last->eol.isEmpty())
            last->eol = eol;
        if (!trimmed(last->text).isEmpty()) {
            Line blank;
            blank.eol = eol;
            m_sections.back().lines.push_back(std::move(blank));
        }
    }
    Section s;
    s.hasHeader = true;
    const QByteArray name = trimmed(encode(singleLine(section))).toByteArray();
    s.name = decode(name);
    s.folded = foldedSection;
    s.header.text = '[' + name + ']';
    s.header.eol = eol;
    Line line;
    line.text = keyBytes + '=' + value;
    line.eol = eol;
    line.equals = keyBytes.size();
    line.foldedKey = foldedKey;
    s.lines.push_back(std::move(line));
    s.reindex();
    m_sections.push_back(std::move(s));
    m_sectionIndex[foldedSection].push_back(int(m_sections.size()) - 1);
}

void IniDocument::removeKey(QStringView section, QStringView key)
{
    const auto it = m_sectionIndex.constFind(fold(section));
    if (it == m_sectionIndex.cend())
        return;
    const QByteArray foldedKey = fold(key);
    for (int index : *it) {
        Section &s = m_sections[index];
        if (!s.keys.contains(foldedKey))
            continue;
        // Duplicates go too, in each section of the name; a leftover one would become the first
        // occurrence and bring the key back.
        std::erase_if(s.lines, [&](const Line &l) { return l.equals >= 0 && l.foldedKey == foldedKey; });
        s.reindex();
    }
    // This may replace m_sectionIndex, into which the iterator points, so it has to follow the
    // loop.
    keepEncodingStable();
}

void IniDocument::removeSection(QStringView section)
{
    const QByteArray folded = fold(section);
    if (!m_sectionIndex.contains(folded))
        return;
    // The headerless section is spared even if the name is empty. Positions of later sections
    // shift, hence the full rebuild.
    std::erase_if(m_sections, [&](const Section &s) { return s.hasHeader && s.folded == folded; });
    rebuildSectionIndex();
    keepEncodingStable();
}

} // namespace kivo
