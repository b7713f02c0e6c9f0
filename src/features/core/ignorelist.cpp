#include "features/core/ignorelist.h"

#include "features/core/listfile.h"

#include <QDir>

#include <utility>

namespace kivo {

namespace {

// The form matched against: upper-cased, and without the marker of a mask-only rule.
IgnoreRule upperRule(const IgnoreRule &rule)
{
    const bool maskOnly = rule.nick == IgnoreList::maskOnlyNick;
    return {maskOnly ? QByteArray() : rule.nick.toUpper(), rule.mask.toUpper()};
}

} // namespace

IgnoreList::IgnoreList(QString dataFolder) : m_path(QDir(dataFolder).filePath(QStringLiteral("ignores.dat")))
{}

bool IgnoreList::load()
{
    const ListFileLines file = readListFile(m_path);
    const bool linesWhole = loadLines(file.lines);
    return linesWhole && file.whole;
}

bool IgnoreList::loadLines(const QList<QByteArray> &lines)
{
    bool whole = lines.size() % 2 == 0;
    m_rules.clear();
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        IgnoreRule rule{lines[i], lines[i + 1]};
        if (!isListWord(rule.nick) || !isListWord(rule.mask)) {
            whole = false;
            continue;
        }
        m_rules.append(std::move(rule));
    }
    reindex();
    return whole;
}

bool IgnoreList::add(const QByteArray &nick, const QByteArray &mask)
{
    if (!isListWord(nick) || !isListWord(mask))
        return false;
    m_rules.append({nick, mask});
    // Done before saving, so the rule takes effect at once even when the file cannot be written.
    reindex();
    return save();
}

bool IgnoreList::remove(qsizetype index)
{
    if (index < 0 || index >= m_rules.size())
        return false;
    m_rules.removeAt(index);
    reindex();
    return save();
}

void IgnoreList::reindex()
{
    m_upperNicks.clear();
    m_upperMasks = {};
    int number = 0;
    for (const IgnoreRule &rule : m_rules) {
        const IgnoreRule upper = upperRule(rule);
        // A mask-only rule names no nick: it must not match senders without one.
        if (!upper.nick.isEmpty())
            m_upperNicks.insert(upper.nick);
        m_upperMasks.Add(upper.mask, number++);
    }
    m_upperMasks.Build();
}

bool IgnoreList::IsIgnored(QByteArrayView nick, QByteArrayView address) const
{
    if (m_rules.isEmpty())
        return false;
    if (!nick.isEmpty() && m_upperNicks.contains(nick.toByteArray().toUpper()))
        return true;
    // Masks match only senders that have an address: a server's own lines carry none.
    if (address.isEmpty())
        return false;
    return m_upperMasks.FirstMatch(address.toByteArray().toUpper()) != PatternSet<char>::none;
}

bool IgnoreList::save() const
{
    QList<QByteArray> lines;
    lines.reserve(m_rules.size() * 2);
    for (const IgnoreRule &rule : m_rules) {
        lines.append(rule.nick);
        lines.append(rule.mask);
    }
    return writeListFile(m_path, lines);
}

} // namespace kivo
