// INI reading: parse any bytes, query what was found, write keys back and check that the
// text survives a round trip and that written keys read back.
#include "base/colorroles.h"
#include "base/inidocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kivo::IniDocument doc = kivo::IniDocument::parse(bytes);
    if (doc.toBytes() != bytes)
        std::abort(); // nothing changed: the file must come back byte for byte

    const QStringList sections = doc.sectionNames();
    for (const QString &section : sections) {
        for (const QString &key : doc.keyNames(section)) {
            (void)doc.readString(section, key);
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
    const kivo::IniDocument again = kivo::IniDocument::parse(doc.toBytes());
    if (again.readString(section, u"nick") != QStringLiteral("bob") ||
        again.readInteger(u"dcc", u"DCC_PORT", 0) != 12000 ||
        again.readString(u"advanced", u"_quitmsg") != QStringLiteral(" quit "))
        std::abort();
    for (const QString &other : sections) {
        if (!again.hasSection(other))
            std::abort();
    }
    return 0;
}
