// The stored session of Kivo.ini ([sessiondata] objects, session0 ...): any file gives a
// bounded list of restore commands, each one line that connects through an irc: URL; the
// entries a session writes read back as the same commands.
#include "base/inidocument.h"
#include "server/core/sessionstore.h"
#include "settings/keptvalues.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;
using namespace kivo::server;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString prefix = QStringLiteral("/URLCONNECT irc://");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const IniDocument doc =
        IniDocument::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    int asked = 0;
    const SessionStore::Question yes = [&asked](const QString &, const QString &) { return ++asked > 0; };
    const SessionStore::Question no = [&asked](const QString &, const QString &) { return !++asked; };

    check(SessionStore::Restore(doc, 0, yes).isEmpty() && asked == 0);
    const QStringList commands = SessionStore::Restore(doc, 2, yes);
    check(asked == 0);
    check(commands.size() <= maxIndexedItems);
    for (const QString &command : commands)
        check(command.startsWith(prefix) && !command.contains(u'\n')); // a lone CR is kept as read
    check(SessionStore::Restore(doc, 1, no).isEmpty());
    check(SessionStore::Restore(doc, 1, yes) == commands);

    // The entries behind the commands, written as a session stores them, read back the same.
    // (A CR in an entry becomes a blank when written.)
    QStringList entries;
    QStringList expected;
    for (const QString &command : commands) {
        entries.append(command.mid(prefix.size()));
        expected.append(QString(command).replace(u'\r', u' '));
    }
    IniDocument written;
    writeSession(written, entries);
    check(SessionStore::Restore(IniDocument::parse(written.toBytes()), 2, yes) == expected);
    return 0;
}
