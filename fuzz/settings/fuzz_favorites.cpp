// The favorites of Kivo.ini (favorites/count, i1 ...): any stored text reads as a favorite;
// its stored form reads back the same, also through Kivo.ini; the menu's commands and hints
// are one line each; the manager's moves keep every favorite. Input: the stored texts, one a line; the bytes
// after a NUL drive the manager's moves.
#include "base/inidocument.h"
#include "settings/favoriteslist.h"
#include "settings/keptvalues.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool oneLine(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray texts = nul < 0 ? bytes : bytes.left(nul);
    const QByteArray moves = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    QStringList stored;
    for (const QByteArray &line : texts.split('\n'))
        stored.append(QString::fromUtf8(line));
    FavoritesList list(stored);
    check(list.size() == stored.size());
    check(list.descriptions().size() == list.size());
    for (int i = 0; i < list.size(); ++i) {
        const Favorite f = list.at(i);
        check(Favorite::fromText(f.toText()) == f);
        check(list.connectCommand(i) == QStringLiteral("/URLCONNECT irc://") + f.target);
        if (oneLine(stored[i])) {
            check(oneLine(list.connectCommand(i)));
            check(oneLine(list.hint(i)));
        }
    }
    check(list.connectCommand(-1).isEmpty() && list.connectCommand(list.size()).isEmpty());

    // The stored forms of the favorites read, saved in Kivo.ini and read again, are the same.
    QStringList saved;
    for (int i = 0; i < list.size(); ++i) {
        if (oneLine(stored[i]))
            saved.append(list.at(i).toText());
    }
    IniDocument ini;
    writeFavorites(ini, saved);
    check(readKeptValues(IniDocument::parse(ini.toBytes())).favorites == saved);

    QStringList sorted = list.texts();
    sorted.sort();
    bool readded = false;
    for (char m : moves) {
        const int index = int(static_cast<unsigned char>(m) >> 2) - 1;
        switch (m & 3) {
        case 0: {
            const int to = list.moveUp(index);
            check(index < 0 || index >= list.size() ? to == -1 : to == std::max(index - 1, 0));
            break;
        }
        case 1: {
            const int to = list.moveDown(index);
            check(index < 0 || index >= list.size() ? to == -1 : to == std::min(index + 1, list.size() - 1));
            break;
        }
        case 2: {
            const Favorite f = list.at(index);
            const int before = list.size();
            if (list.remove(index)) {
                list.append(f); // the stored form of what was read, at the end
                readded = true;
            }
            check(list.size() == before);
            break;
        }
        default:
            (void)list.hint(index);
            break;
        }
    }
    // Moves and re-adds keep as many favorites; moves alone keep the same texts.
    check(list.size() == stored.size());
    if (!readded) {
        QStringList now = list.texts();
        now.sort();
        check(now == sorted);
    }
    return 0;
}
