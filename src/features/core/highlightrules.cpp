#include "features/core/highlightrules.h"

#include "base/codepage.h"
#include "base/delimitedtext.h"

namespace kivo {

namespace {

int itemNumber(const QStringList &items, qsizetype index, int last)
{
    if (index >= items.size())
        return 0;
    bool ok = false;
    const int value = items[index].toInt(&ok);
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

void HighlightRules::reload(const QStringList &ruleTexts)
{
    m_rules.clear();
    m_upperWords.clear();
    for (const QString &text : ruleTexts) {
        if (m_rules.size() == maxRules)
            break;
        m_rules.append(HighlightRule::fromText(text));
        m_upperWords.append(m_rules.last().word.toUpper());
    }
}

HighlightHit HighlightRules::MatchHighlight(const QByteArray &nick, const QByteArray &text) const
{
    if (m_rules.isEmpty())
        return {};
    const QString upperNick = decodeText(nick).toUpper();
    const QString upperText = decodeText(text).toUpper();
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const QString &word = m_upperWords[i];
        const int trigger = m_rules[i].trigger;
        const bool nickHit = trigger != HighlightRule::MessageOnly && upperNick == word;
        const bool textHit =
            trigger != HighlightRule::NickOnly && !word.isEmpty() && upperText.contains(word);
        if (nickHit || textHit)
            return {true, m_rules[i].colour, m_rules[i].word.toUtf8()};
    }
    return {};
}

} // namespace kivo
