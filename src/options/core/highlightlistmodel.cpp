/*
 * Holds the rules as text: reads parse a line with HighlightRule::fromText on each call, while
 * changes convert the rule with toText and then go through save().
 */
#include "options/core/highlightlistmodel.h"

namespace kivo {

QStringList HighlightListModel::Words() const
{
    QStringList words;
    for (const QString &text : m_texts)
        words.append(HighlightRule::fromText(text).word);
    return words;
}

// An index outside the list gives a default-constructed rule.
HighlightRule HighlightListModel::Rule(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return HighlightRule::fromText(m_texts.at(index));
}

void HighlightListModel::Add(const HighlightRule &rule)
{
    m_texts.append(rule.toText());
    save();
}

bool HighlightListModel::Modify(int index, const HighlightRule &rule)
{
    if (index < 0 || index >= Count())
        return false;
    m_texts[index] = rule.toText();
    save();
    return true;
}

bool HighlightListModel::Remove(int index)
{
    if (index < 0 || index >= Count())
        return false;
    m_texts.removeAt(index);
    save();
    return true;
}

void HighlightListModel::save()
{
    // The model also works without a callback; calling an empty std::function would throw.
    if (m_save)
        m_save(m_texts);
}

} // namespace kivo
