/*
 * Converts between the text form of a flood parameter and a set of rule slots indexed by type.
 * Read splits the text at its separators and fills a copy of the rules, which replaces the current
 * ones only at the end. Compose walks the slots and writes the enabled ones back as text. One
 * constant table ties each action letter to its index for both directions.
 */
#include "conversation/core/floodrules.h"

#include <QByteArrayList>

namespace kivo {

namespace {

// Letters and captions run in parallel: index 1 of the joins entry is both "R" and "registered". A
// null caption marks an unused place.
struct TypeActions
{
    const char *letters;
    std::array<const char *, 3> captions;
};

// By type, in the order of TypeLetters.
constexpr std::array<TypeActions, FloodRules::TypeCount> kActions{{
    {"iR", {"invite", "registered", nullptr}},
    {"CmM", {"no ctcp", "moderate", "regmoderate"}},
    {"mM", {"moderate", "regmoderate", nullptr}},
    {"N", {"lock nicks", nullptr, nullptr}},
    {"kb", {"kick", "ban", nullptr}},
}};

// Leaves `out` untouched on failure; empty text fails too.
bool toInt(QByteArrayView text, int &out)
{
    bool ok = false;
    const int value = text.toByteArray().toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

} // namespace

QByteArrayView FloodRules::ActionLetters(Type type)
{
    return QByteArrayView(kActions.at(type).letters);
}

QList<QString> FloodRules::ActionCaptions(Type type)
{
    QList<QString> out;
    for (const char *caption : kActions.at(type).captions) {
        if (caption)
            out.append(QString::fromLatin1(caption));
    }
    return out;
}

bool FloodRules::Read(QByteArrayView parameter, QByteArray *badNumber)
{
    const auto fail = [badNumber](QByteArrayView text) {
        if (badNumber)
            *badNumber = text.toByteArray();
        return false;
    };
    const QByteArrayList parts = parameter.toByteArray().split(':');
    if (parts.size() < 2)
        return true;
    // Parsing goes into a copy, so a failure halfway through leaves the current rules whole.
    FloodRules read = *this;
    if (!toInt(parts[1], read.FloodSeconds))
        return fail(parts[1]);
    const QByteArray &body = parts[0];
    // The first and last bytes are dropped as the brackets; "[]" leaves one empty rule, which the
    // loop skips.
    const QByteArray inner = body.size() >= 2 ? body.mid(1, body.size() - 2) : QByteArray();
    for (const QByteArray &text : inner.split(',')) {
        const QByteArrayList pieces = text.split('#');
        const QByteArray &head = pieces[0];
        if (head.isEmpty())
            continue;
        const qsizetype type = QByteArrayView(TypeLetters).indexOf(head.back());
        int count = 0;
        // The count is checked before the type, so "5z" is skipped but "xz" makes the whole read
        // fail.
        if (!toInt(QByteArrayView(head).chopped(1), count))
            return fail(QByteArrayView(head).chopped(1));
        if (type < 0)
            continue;
        FloodRule rule;
        rule.Enabled = true;
        rule.Count = count;
        rule.Action = 0;
        rule.Minutes = 1;
        if (pieces.size() > 1 && !pieces[1].isEmpty()) {
            // In "10j#R3" the letter gives action 1 and the rest 3 minutes; an unknown letter
            // falls back to action 0.
            const qsizetype action = ActionLetters(Type(type)).indexOf(pieces[1].front());
            rule.Action = action < 0 ? 0 : int(action);
            if (pieces[1].size() > 1 && !toInt(QByteArrayView(pieces[1]).sliced(1), rule.Minutes))
                return fail(QByteArrayView(pieces[1]).sliced(1));
        }
        read.Rules[type] = rule;
    }
    *this = read;
    return true;
}

QByteArray FloodRules::Compose() const
{
    QByteArrayList rules;
    for (int type = 0; type < TypeCount; ++type) {
        const FloodRule &rule = Rules[type];
        if (!rule.Enabled)
            continue;
        const QByteArrayView letters = ActionLetters(Type(type));
        // An index outside the type's letters is written as the first action, which keeps the
        // lookup below in range.
        const int action = rule.Action >= 0 && rule.Action < letters.size() ? rule.Action : 0;
        QByteArray text = QByteArray::number(rule.Count) + TypeLetters[type] + '#' + letters[action];
        // A text rule kicks or bans at once: it has no minutes.
        if (type != Texts)
            text += QByteArray::number(rule.Minutes);
        rules.append(text);
    }
    if (rules.isEmpty())
        return {};
    return '[' + rules.join(',') + "]:" + QByteArray::number(FloodSeconds);
}

bool FloodRules::AnyEnabled() const
{
    for (const FloodRule &rule : Rules) {
        if (rule.Enabled)
            return true;
    }
    return false;
}

} // namespace kivo
