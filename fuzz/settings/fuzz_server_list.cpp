// servers.ini, the serverbook: every value of [SERVERS] read as an entry, with a key that
// reads the protected passwords. A value written back reads the same; the items of an entry
// in the stored form read as the same entry; the connect command is one line.
#include "base/delimitedtext.h"
#include "base/inidocument.h"
#include "settings/serverlist.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const ServerList &serverList()
{
    // No file behind it: only its item reading is used.
    static const ServerList list(QStringLiteral("/nonexistent/servers.ini"), SecretBox(QByteArray(32, 'k')));
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const IniDocument doc =
        IniDocument::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const ServerList &list = serverList();
    const QStringList keys = doc.keyNames(ServerList::section);
    int key = 0;
    for (const QString &name : keys) {
        const QString value = doc.readString(ServerList::section, name);
        const ServerEntry entry = list.parseEntry(key++, value);
        const QStringList items = splitDelimited(value, u' ', u'|');
        check(entry.itemCount == items.size());
        check(entry.saslMechanism == entry.saslMechanism.toUpper());
        check(!entry.passwordUnreadable || entry.password.isEmpty());
        check(!entry.saslPasswordUnreadable || entry.saslPassword.isEmpty());

        const QString command = ServerList::connectCommand(entry);
        // A value is one line of the file; a lone CR in it is kept as read.
        check(!command.contains(u'\n'));
        check(command.startsWith(entry.isSsl() ? u"/SSLSERVER " : u"/SERVER "));

        // Written back into servers.ini as the list writes it, the value reads the same.
        IniDocument written;
        written.writeText(ServerList::section, u"0", value);
        QString kept = value; // a CR becomes a blank when written
        kept.replace(u'\r', u' ');
        check(IniDocument::parse(written.toBytes()).readString(ServerList::section, u"0") == kept);

        // The stored form of the same items reads as the same entry.
        const ServerEntry again = list.parseEntry(entry.key, joinDelimited(items, u' ', u'|'));
        check(again == entry);

        if (const auto edited = ServerList::fromEditor(entry.description, entry.host, entry.port, entry.group,
                                                       entry.password, entry.nick)) {
            check(!edited->description.isEmpty() && !edited->host.isEmpty() && !edited->port.isEmpty());
            check(!edited->group.isEmpty());
        }
    }
    return 0;
}
