/*
 * Converts highlight rules to and from their stored text and finds the first rule a message
 * matches. reload() files each upper-cased word under its rule's number, in the nick table, the
 * text search or both, as the trigger asks. MatchHighlight() upper-cases nick and message the same
 * way, looks in both and takes the lower number.
 */
#include "features/core/highlightrules.h"

#include "base/codepage.h"
#include "base/delimitedtext.h"

#include <algorithm>
#include <string_view>

namespace kivo {

namespace {

int itemNumber(const QStringList &items, qsizetype index, int last)
{
    if (index >= items.size())
        return 0;
    bool ok = false;
    const int value = items[index].toInt(&ok);
    // With last at 16, "16" is kept, while "17", "-1" and "red" all give 0.
    return ok && value >= 0 && value <= last ? value : 0;
}

QString decodeText(const QByteArray &bytes)
{
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : SystemCodePageToWide(bytes);
}

} // namespace

QString HighlightRule::toText() const
{
    return joinDelimited({word, QString::number(trigger), QString::number(colour)});
}

HighlightRule HighlightRule::fromText(const QString &text)
{
    const QStringList items = splitDelimited(text);
    HighlightRule rule;
    if (!items.isEmpty())
        rule.word = items[0];
    rule.trigger = itemNumber(items, 1, MessageOnly);
    rule.colour = itemNumber(items, 2, 16);
    return rule;
}

namespace {

std::u16string_view utf16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())};
}

} // namespace

void HighlightRules::reload(const QStringList &ruleTexts)
{
    m_rules.clear();
    m_nickWords.clear();
    m_textWords = {};
    for (const QString &text : ruleTexts) {
        // Tested before the append, so the table stops at exactly maxRules and later texts are
        // dropped.
        if (m_rules.size() == maxRules)
            break;
        m_rules.append(HighlightRule::fromText(text));
        const HighlightRule &rule = m_rules.last();
        const QString upper = rule.word.toUpper();
        const int number = int(m_rules.size()) - 1;
        // Inserting again would replace the earlier number, so a word already present is left
        // alone: if rules 2 and 5 share a word, a nick finds 2.
        if (rule.trigger != HighlightRule::MessageOnly && !m_nickWords.contains(upper))
            m_nickWords.insert(upper, number);
        if (rule.trigger != HighlightRule::NickOnly)
            m_textWords.Add(utf16(upper), number); // an empty word is never searched for
    }
    m_textWords.Build();
}

HighlightHit HighlightRules::MatchHighlight(const QByteArray &nick, const QByteArray &text) const
{
    if (m_rules.isEmpty())
        return {};
    const QString upperNick = decodeText(nick).toUpper();
    const QString upperText = decodeText(text).toUpper();
    // The first rule in order that matches: the smaller of the two numbers.
    const int byNick = m_nickWords.value(upperNick, PatternSet<char16_t>::none);
    const int byText = m_textWords.FirstMatch(utf16(upperText));
    // This needs none to be greater than every rule number: a nick hit on rule 3 without a text
    // hit must give 3.
    const int first = std::min(byNick, byText);
    if (first == PatternSet<char16_t>::none)
        return {};
    return {true, m_rules[first].colour, m_rules[first].word.toUtf8()};
}

} // namespace kivo
