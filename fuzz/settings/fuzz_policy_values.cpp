// The administrator's policy.ini ([Policy]) and the values Kivo.ini keeps beside the settings
// record (numbered lists with their counts): any file reads without trouble; the DCC fields
// the policy sets stay within their choices; a numbered list never holds more than its bound,
// whatever count the file claims; the download folder's %NAME% expansion ends.
#include "base/inidocument.h"
#include "settings/keptvalues.h"
#include "settings/policy.h"
#include "settings/settings.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const IniDocument doc =
        IniDocument::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    PathVariableContext paths;
    paths.programFolder = QStringLiteral("/opt/kivo/");
    paths.dataFolder = QStringLiteral("/home/u/.local/share/Kivo");
    // Values that hold percent signs themselves: they are not expanded again.
    paths.environment = [](const QString &name) { return u'%' + name + u'%'; };
    policy previous;
    previous.dccPort = 59;
    const PolicyReadResult read = readPolicy(doc, previous, paths);
    const policy &p = read.value;
    check(!read.portNotNumeric || p.dccPort == previous.dccPort);
    check(!p.dccConfigured || p.dccPolicyActive);
    check(p.dccFolder.size() <= doc.readString(policySection, u"KivoDCCPath").size() * 64 + 64);

    settings s;
    const settings before = s;
    applyPolicy(p, s);
    check(s.dccaccept >= 0 && s.dccaccept <= 2);
    check(s.dccresume >= 0 && s.dccresume <= 2);
    if (!p.dccPolicyActive)
        check(s.dccpath == before.dccpath && s.dcc_port == before.dcc_port);

    const SettingsKeptValues kept = readKeptValues(doc);
    for (const QStringList *list : {&kept.favorites, &kept.highlights, &kept.session, &kept.scriptLibraries})
        check(list->size() <= maxIndexedItems);

    // Written back and read again, the numbered lists are the same.
    IniDocument written;
    writeFavorites(written, kept.favorites);
    writeHighlights(written, kept.highlights);
    writeSession(written, kept.session);
    writeScriptLibraries(written, kept.scriptLibraries);
    const SettingsKeptValues again = readKeptValues(IniDocument::parse(written.toBytes()));
    const auto same = [](const QStringList &read, QStringList before) {
        for (QString &item : before)
            item.replace(u'\r', u' '); // a CR becomes a blank when written
        return read == before;
    };
    check(same(again.favorites, kept.favorites) && same(again.highlights, kept.highlights));
    check(same(again.session, kept.session) && same(again.scriptLibraries, kept.scriptLibraries));
    return 0;
}
