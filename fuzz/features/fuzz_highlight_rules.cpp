// Highlight rules as Kivo.ini stores them (highlights/h1 ...: "word,trigger,colour"), then
// matched against a channel message. Input: rule texts one a line, a NUL, the sender's nick, a
// NUL, the message. Any rule text reads within range and its stored form reads back the same;
// matching never fails; a rule's word in a message (or as the nick) always highlights.
#include "features/core/highlightrules.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    QStringList texts;
    for (const QByteArray &line : parts.value(0).split('\n'))
        texts.append(QString::fromUtf8(line));
    const QByteArray nick = parts.value(1);
    const QByteArray message = parts.value(2);

    HighlightRules rules;
    rules.reload(texts);
    check(rules.rules().size() <= HighlightRules::maxRules);
    check(rules.rules().size() == std::min<qsizetype>(texts.size(), HighlightRules::maxRules));
    for (const HighlightRule &rule : rules.rules()) {
        check(rule.trigger >= HighlightRule::NickAndMessage && rule.trigger <= HighlightRule::MessageOnly);
        check(rule.colour >= 0 && rule.colour <= 16);
        check(HighlightRule::fromText(rule.toText()) == rule);
    }

    const HighlightHit hit = rules.MatchHighlight(nick, message);
    if (hit.found) {
        bool known = false;
        for (const HighlightRule &rule : rules.rules())
            known = known || (rule.word.toUtf8() == hit.word && rule.colour == hit.colour);
        check(known);
    }
    for (const HighlightRule &rule : rules.rules()) {
        const QByteArray word = rule.word.toUtf8();
        if (rule.trigger != HighlightRule::MessageOnly)
            check(rules.MatchHighlight(word, {}).found);
        if (rule.trigger != HighlightRule::NickOnly && !word.isEmpty())
            check(rules.MatchHighlight({}, "<" + word + ">").found);
    }
    return 0;
}
