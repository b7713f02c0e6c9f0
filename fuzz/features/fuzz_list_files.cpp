// The line files of the data folder as a whole: the same bytes read as aliases.dat,
// ignores.dat and urlcatcher.dat. Any file reads without trouble; the lines never hold a line
// break; what is read, written back in the file's own form and read again, is the same; every
// rule read matches what it names.
#include "base/delimitedtext.h"
#include "features/core/aliasstore.h"
#include "features/core/ignorelist.h"
#include "features/core/listfile.h"
#include "features/core/urlcatcher.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The bytes of a file with these lines, as the stores write it.
QByteArray fileBytes(const QList<QByteArray> &lines)
{
    QByteArray data;
    for (const QByteArray &line : lines)
        data += line + "\r\n";
    return data;
}

// None of the stores reads or writes its file here: only loadLines is used.
const QString folder = QStringLiteral("/nonexistent");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ListFileLines file = splitListFile(bytes);
    check(file.result == ReadResult::Ok);
    check(file.whole == !bytes.contains('\0'));
    for (const QByteArray &line : file.lines)
        check(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
    check(splitListFile(fileBytes(file.lines)).lines == file.lines);

    AliasStore aliases(folder);
    const bool aliasesWhole = aliases.loadLines(file.lines);
    QList<QByteArray> aliasLines;
    for (const Alias &alias : aliases.aliases()) {
        check(!alias.name.isEmpty());
        QStringList lines;
        check(aliases.AliasLines(alias.name, lines));
        aliasLines.append(joinDelimited(QStringList{alias.name} + alias.lines).toUtf8());
    }
    AliasStore aliasesAgain(folder);
    check(aliasesAgain.loadLines(splitListFile(fileBytes(aliasLines)).lines));
    check(aliasesAgain.aliases() == aliases.aliases());
    (void)aliasesWhole;

    IgnoreList ignores(folder);
    const bool ignoresWhole = ignores.loadLines(file.lines);
    check(!ignoresWhole || ignores.rules().size() * 2 == file.lines.size());
    QList<QByteArray> ruleLines;
    for (const IgnoreRule &rule : ignores.rules()) {
        check(isListWord(rule.nick) && isListWord(rule.mask));
        check(ignores.IsIgnored("x", rule.mask));
        check(ignores.IsIgnored("x", "user@" + rule.mask.toLower() + ".example"));
        if (rule.nick != IgnoreList::maskOnlyNick)
            check(ignores.IsIgnored(rule.nick.toUpper(), {}));
        ruleLines << rule.nick << rule.mask;
    }
    check(!ignores.IsIgnored({}, {}));
    IgnoreList ignoresAgain(folder);
    check(ignoresAgain.loadLines(splitListFile(fileBytes(ruleLines)).lines));
    check(ignoresAgain.rules() == ignores.rules());

    UrlCatcher urls(folder);
    const bool urlsWhole = urls.loadLines(file.lines);
    check(!urlsWhole || urls.entries().size() * 2 == file.lines.size());
    QList<QByteArray> urlLines;
    for (const CaughtUrl &entry : urls.entries()) {
        check(isListWord(entry.nick) && isListWord(entry.address));
        urlLines << entry.nick << entry.address;
    }
    UrlCatcher urlsAgain(folder);
    check(urlsAgain.loadLines(splitListFile(fileBytes(urlLines)).lines));
    check(urlsAgain.entries() == urls.entries());
    return 0;
}
