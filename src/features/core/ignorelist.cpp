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
    bool whole = file.whole && file.lines.size() % 2 == 0;
    m_rules.clear();
    m_upper.clear();
    for (qsizetype i = 0; i + 1 < file.lines.size(); i += 2) {
        IgnoreRule rule{file.lines[i], file.lines[i + 1]};
        if (!isListWord(rule.nick) || !isListWord(rule.mask)) {
            whole = false;
            continue;
        }
        m_upper.append(upperRule(rule));
        m_rules.append(std::move(rule));
    }
    return whole;
}

bool IgnoreList::add(const QByteArray &nick, const QByteArray &mask)
{
    if (!isListWord(nick) || !isListWord(mask))
        return false;
    m_rules.append({nick, mask});
    m_upper.append(upperRule(m_rules.last()));
    return save();
}

bool IgnoreList::remove(qsizetype index)
{
    if (index < 0 || index >= m_rules.size())
        return false;
    m_rules.removeAt(index);
    m_upper.removeAt(index);
    return save();
}

bool IgnoreList::IsIgnored(QByteArrayView nick, QByteArrayView address) const
{
    if (m_upper.isEmpty())
        return false;
    const QByteArray upperNick = nick.toByteArray().toUpper();
    const QByteArray upperAddress = address.toByteArray().toUpper();
    for (const IgnoreRule &rule : m_upper) {
        if (!rule.nick.isEmpty() && rule.nick == upperNick)
            return true;
        if (!rule.mask.isEmpty() && upperAddress.contains(rule.mask))
            return true;
    }
    return false;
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
