#include "features/core/aliasstore.h"

#include "base/codepage.h"
#include "base/delimitedtext.h"
#include "features/core/listfile.h"

#include <QDir>

namespace kivo {

AliasStore::AliasStore(QString dataFolder) : m_path(QDir(dataFolder).filePath(QStringLiteral("aliases.dat")))
{}

QList<Alias> AliasStore::defaultAliases()
{
    return {
        {QStringLiteral("j"), {QStringLiteral("/join %1 %2")}},
        {QStringLiteral("k"), {QStringLiteral("/kick %channel% %1 :%2")}},
        {QStringLiteral("kb"),
         {QStringLiteral("/mode %channel% +b %1"), QStringLiteral("/kick %channel% %1 :%2")}},
        {QStringLiteral("ct"), {QStringLiteral("/topic %channel%")}},
    };
}

bool AliasStore::load()
{
    const ListFileLines file = readListFile(m_path);
    m_aliases.clear();
    if (file.result != ReadResult::Ok) {
        m_aliases = defaultAliases();
        if (file.result == ReadResult::Missing)
            save();
        return file.whole;
    }
    const bool linesWhole = loadLines(file.lines);
    return linesWhole && file.whole;
}

bool AliasStore::loadLines(const QList<QByteArray> &lines)
{
    m_aliases.clear();
    bool whole = true;
    for (const QByteArray &bytes : lines) {
        const QString line = IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : SystemCodePageToWide(bytes);
        QStringList items = splitDelimited(line);
        if (items.isEmpty() || items.first().isEmpty()) {
            // A blank line holds nothing; anything else without a name is damage.
            if (!line.trimmed().isEmpty())
                whole = false;
            continue;
        }
        const QString name = items.takeFirst();
        m_aliases.append({name, items});
    }
    return whole;
}

QStringList AliasStore::AliasNames() const
{
    QStringList names;
    names.reserve(m_aliases.size());
    for (const Alias &alias : m_aliases)
        names.append(alias.name);
    return names;
}

bool AliasStore::AliasLines(const QString &name, QStringList &lines) const
{
    // An unknown name leaves the caller's lines untouched.
    const qsizetype index = indexOf(name);
    if (index < 0)
        return false;
    lines = m_aliases[index].lines;
    return true;
}

namespace {

// Line breaks and NUL characters would cut the alias's line in the file apart.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return text;
}

} // namespace

bool AliasStore::setAlias(const QString &name, const QStringList &lines)
{
    const QString cleanName = oneLine(name);
    // Only the test trims: the name is stored with its outer blanks.
    if (cleanName.trimmed().isEmpty())
        return false;
    QStringList cleanLines;
    cleanLines.reserve(lines.size());
    for (const QString &line : lines)
        cleanLines.append(oneLine(line));
    // Looked up by the cleaned name, the form in which it would be stored.
    const qsizetype index = indexOf(cleanName);
    if (index < 0)
        m_aliases.append({cleanName, cleanLines});
    else
        m_aliases[index] = {cleanName, cleanLines};
    return save();
}

bool AliasStore::setAliasText(const QString &name, const QString &linesText)
{
    return setAlias(name, splitDelimited(linesText));
}

bool AliasStore::removeAlias(const QString &name)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return true;
    m_aliases.removeAt(index);
    return save();
}

qsizetype AliasStore::indexOf(const QString &name) const
{
    // The first match is taken, so a later alias of the same name in the file stays hidden until
    // the first is removed.
    for (qsizetype i = 0; i < m_aliases.size(); ++i) {
        if (m_aliases[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool AliasStore::save() const
{
    QList<QByteArray> lines;
    lines.reserve(m_aliases.size());
    // The name goes first, where load takes it from.
    for (const Alias &alias : m_aliases)
        lines.append(joinDelimited(QStringList{alias.name} + alias.lines).toUtf8());
    return writeListFile(m_path, lines);
}

} // namespace kivo
