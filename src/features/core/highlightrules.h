#pragma once

#include "features/core/patternset.h"

#include <QHash>

#include "base/userlistchecks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

// One highlight rule as the options dialog edits it.
struct HighlightRule
{
    enum Trigger { NickAndMessage = 0, NickOnly = 1, MessageOnly = 2 };

    QString word;
    int trigger = NickAndMessage;
    int colour = 0; // 0 none, 1..16 the IRC colour colour - 1

    bool operator==(const HighlightRule &) const = default;

    // The stored form, a delimited list text "word,trigger,colour".
    QString toText() const;
    // Reads a stored form. A trigger or colour that is missing, not a number or out of range
    // reads as 0 (message and nick, no colour).
    static HighlightRule fromText(const QString &text);
};

// The highlight rule table: up to maxRules rules in stored order, matched against every
// channel message. The rules live in Kivo.ini (highlights/count, h1 ...), which the settings
// store reads and writes; reload() takes its texts.
//
// A rule matches under its trigger when the sender's nick equals the word, or the message
// contains it, letter case ignored (both upper-cased). Text is decoded as UTF-8 when it is
// valid UTF-8, else as Windows-1252, so rules with accented words work with either setting.
// An empty word never matches the message and matches only an empty nick.
//
// User-interface thread only.
class HighlightRules : public HighlightCheck
{
public:
    static constexpr int maxRules = 256;

    HighlightRules() = default;

    void reload(const QStringList &ruleTexts);
    const QList<HighlightRule> &rules() const { return m_rules; }

    HighlightHit MatchHighlight(const QByteArray &nick, const QByteArray &text) const override;

private:
    QList<HighlightRule> m_rules;
    // Upper-cased words: those a nick may equal (word -> first rule), and those searched for
    // in the message, numbered by rule.
    QHash<QString, int> m_nickWords;
    PatternSet<char16_t> m_textWords;
};

} // namespace kivo
