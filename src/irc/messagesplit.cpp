#include "irc/messagesplit.h"

#include "irc/tidirc.h"
#include "irc/tidircuser.h"

#include <algorithm>

namespace kivo::irc {

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
int sequenceLength(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a cut before text[at] falls inside a UTF-8 character: a lead byte up to three
// bytes back whose sequence reaches past `at`, with only continuation bytes in between.
// Bytes that are not UTF-8 (another code page) never hold a cut back.
bool insideCharacter(QByteArrayView text, qsizetype at)
{
    if (at <= 0 || at >= text.size() || !isContinuation(text[at]))
        return false;
    for (qsizetype back = 1; back <= 3 && at - back >= 0; ++back) {
        const char c = text[at - back];
        if (isContinuation(c))
            continue;
        return sequenceLength(c) > back;
    }
    return false;
}

// The end of the colour code that starts at `at` (\x03 fg[,bg] with one or two digits each,
// \x04 with six hex digits and an optional ",rrggbb"); `at` itself when none starts there.
qsizetype colourCodeEnd(QByteArrayView text, qsizetype at)
{
    const qsizetype n = text.size();
    if (text[at] == '\x03') {
        qsizetype p = at + 1;
        const auto digits = [&](qsizetype from) {
            qsizetype q = from;
            while (q < n && q < from + 2 && isDigit(text[q]))
                ++q;
            return q;
        };
        const qsizetype fg = digits(p);
        if (fg == p)
            return p;
        p = fg;
        if (p + 1 < n && text[p] == ',' && isDigit(text[p + 1]))
            p = digits(p + 1);
        return p;
    }
    if (text[at] == '\x04') {
        const auto hex6 = [&](qsizetype from) {
            for (qsizetype q = from; q < from + 6; ++q) {
                if (q >= n || !isHex(text[q]))
                    return from;
            }
            return from + 6;
        };
        qsizetype p = hex6(at + 1);
        if (p == at + 1)
            return p;
        if (p < n && text[p] == ',') {
            const qsizetype bg = hex6(p + 1);
            if (bg != p + 1)
                p = bg;
        }
        return p;
    }
    return at;
}

} // namespace

QByteArrayList SplitMessageText(QByteArrayView text, qsizetype maxBytes)
{
    maxBytes = std::max<qsizetype>(maxBytes, 16);
    if (text.isEmpty())
        return {QByteArray()}; // an empty message is still one
    QByteArrayList parts;
    while (!text.isEmpty()) {
        if (text.size() <= maxBytes) {
            parts.append(text.toByteArray());
            break;
        }
        // Walk the bytes that fit, noting where a cut may fall.
        qsizetype lastCut = 0;    // the latest place a cut may fall (0: none yet)
        qsizetype lastBlank = -1; // the latest blank before which a cut may fall
        qsizetype p = 0;
        while (p <= maxBytes) {
            if (p > 0 && !insideCharacter(text, p))
                lastCut = p;
            if (p < text.size() && text[p] == ' ' && p > 0)
                lastBlank = p;
            if (p >= text.size())
                break;
            const qsizetype codeEnd = colourCodeEnd(text, p);
            p = codeEnd > p ? codeEnd : p + 1;
        }
        if (lastBlank > 0) {
            parts.append(text.first(lastBlank).toByteArray());
            text = text.sliced(lastBlank + 1);
            continue;
        }
        if (lastCut <= 0)
            lastCut = std::min(text.size(), maxBytes); // cannot happen with 16 bytes or more
        parts.append(text.first(lastCut).toByteArray());
        text = text.sliced(lastCut);
    }
    return parts;
}

qsizetype MessageTextBudget(QByteArrayView nick, QByteArrayView address, QByteArrayView command,
                            QByteArrayView target)
{
    const qsizetype origin = 1 + nick.size() + 1 + (address.isEmpty() ? 10 + 1 + 63 : address.size()) + 1;
    return 512 - 2 - origin - command.size() - 1 - target.size() - 2;
}

QByteArrayList SplitForSending(const TIdIRC &irc, QByteArrayView command, QByteArrayView target,
                               QByteArrayView text)
{
    const TIdIRCUser *own = irc.OwnUser();
    const QByteArray nick = irc.CurrentNick().isEmpty() ? irc.GetNick() : irc.CurrentNick();
    const QByteArray address = own ? own->Address : QByteArray();
    return SplitMessageText(text, MessageTextBudget(nick, address, command, target));
}

} // namespace kivo::irc
