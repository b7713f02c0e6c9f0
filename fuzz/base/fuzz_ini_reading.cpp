// INI reading: parse any bytes, query what was found, write keys back and check that the
// text survives a round trip, that written keys read back (a text written to read back
// exactly among them) and that every other key keeps its value (also when a Windows-1252
// file has to become UTF-8). Seeds: fuzz/base/corpus/ini (plain, byte-order mark,
// Windows-1252 servers.ini).
#include "base/colorroles.h"
#include "base/inidocument.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kivo::IniDocument doc = kivo::IniDocument::parse(bytes);
    if (doc.toBytes() != bytes)
        std::abort(); // nothing changed: the file must come back byte for byte

    const QStringList sections = doc.sectionNames();
    std::vector<std::pair<std::pair<QString, QString>, QString>> before;
    for (const QString &section : sections) {
        for (const QString &key : doc.keyNames(section)) {
            before.push_back({{section, key}, doc.readString(section, key)});
            (void)doc.readInteger(section, key, 7);
            (void)doc.readBool(section, key, true);
        }
        const kivo::ColorRoles roles = kivo::readColorScheme(doc, section);
        for (int index : roles) {
            if (index < 0 || index >= kivo::paletteSize)
                std::abort();
        }
    }

    // Writing keeps what it does not own and reads back what it wrote.
    const QString section = sections.isEmpty() ? QStringLiteral("general") : sections.front();
    doc.writeString(section, u"nick", u"bob");
    doc.writeInteger(u"DCC", u"dcc_port", 12000);
    doc.writeString(u"advanced", u"_quitmsg", u"\" quit \"");
    doc.writeString(u"general", u"font", u"文泉驿等宽微米黑"); // no Windows-1252 byte for these
    // A text that must read back as it is: a value found, in quotes and with blanks around.
    const QString text =
        before.empty() ? QString() : QStringLiteral(" \"") + before.front().second + QStringLiteral("\" ");
    doc.writeText(u"advanced", u"kept", text);
    const kivo::IniDocument again = kivo::IniDocument::parse(doc.toBytes());
    QString kept = text; // line breaks become blanks
    kept.replace(u'\r', u' ').replace(u'\n', u' ');
    if (again.readString(u"advanced", u"kept") != kept)
        std::abort();
    if (again.readString(section, u"nick") != QStringLiteral("bob") ||
        again.readInteger(u"dcc", u"DCC_PORT", 0) != 12000 ||
        again.readString(u"advanced", u"_quitmsg") != QStringLiteral(" quit "))
        std::abort();
    if (again.readString(u"general", u"font") != QStringLiteral("文泉驿等宽微米黑"))
        std::abort();
    for (const QString &other : sections) {
        if (!again.hasSection(other))
            std::abort();
    }
    auto written = [&](const QString &s, const QString &k) {
        const auto is = [](const QString &a, QStringView b) {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        };
        return (s == section && is(k, u"nick")) || (is(s, u"dcc") && is(k, u"dcc_port")) ||
               (is(s, u"advanced") && (is(k, u"_quitmsg") || is(k, u"kept"))) ||
               (is(s, u"general") && is(k, u"font"));
    };
    for (const auto &[name, value] : before) {
        if (!written(name.first, name.second) && again.readString(name.first, name.second) != value)
            std::abort();
    }
    return 0;
}
