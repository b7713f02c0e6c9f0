#include "irc/ircline.h"

#include <cstring>

namespace kivo::irc {

void assignBytes(QByteArray &dst, const char *data, qsizetype size)
{
    if (size == 0) {
        if (!dst.isEmpty()) {
            // An unshared buffer keeps its capacity for the next line; a shared one is let go,
            // leaving the other holder's bytes alone.
            if (dst.isDetached())
                dst.resize(0);
            else
                dst = QByteArray();
        }
        return;
    }
    // data must not point into dst, because memcpy does not allow overlap.
    if (dst.isDetached() && dst.capacity() >= size) {
        dst.resize(size);
        std::memcpy(dst.data(), data, static_cast<size_t>(size));
    } else {
        dst = QByteArray(data, size);
    }
}

void IrcLine::SetLine(const char *data, qsizetype size)
{
    if (size > 0 && data[0] == '@') {
        const char *end = data + size;
        const char *blank = static_cast<const char *>(std::memchr(data, ' ', static_cast<size_t>(size)));
        const char *tagsEnd = blank ? blank : end;
        assignBytes(RawTags, data + 1, tagsEnd - data - 1);
        Tags = IrcTags::Parse(RawTags);
        const char *rest = tagsEnd;
        while (rest < end && *rest == ' ')
            ++rest;
        size = end - rest;
        data = rest;
    } else if (!RawTags.isEmpty()) {
        assignBytes(RawTags, nullptr, 0);
        Tags.Clear();
    }
    assignBytes(CurrentLine, data, size);
    assignBytes(WorkText, data, size);
}

namespace {

// A view of WorkText: [begin, end) inside the buffer.
struct Span
{
    const char *begin;
    const char *end;
    qsizetype size() const { return end - begin; }
    bool empty() const { return begin == end; }
    const char *blank() const
    {
        return static_cast<const char *>(std::memchr(begin, ' ', static_cast<size_t>(end - begin)));
    }
    // The text from `from` on, cut to 512 (the tokenizer's "WorkText := ..., cut to 512").
    Span rest(const char *from) const
    {
        // The first cut drops the line's tail for good; later ones change nothing, as the span
        // only shrinks.
        const qsizetype n = end - from;
        return {from, from + (n > IrcLine::kCut ? IrcLine::kCut : n)};
    }
};

} // namespace

void IrcLine::Tokenize()
{
    // The spans below point into WorkText's buffer, which is not touched until the end.
    Span work{WorkText.constData(), WorkText.constData() + WorkText.size()};

    // Prefix.
    if (!work.empty() && *work.begin == ':') {
        const char *blank = work.blank();
        const char *prefixEnd = blank ? blank : work.begin + 1;
        const char *prefixBegin = work.begin + 1;
        const qsizetype prefixSize = blank ? prefixEnd - prefixBegin : 0;
        // Without a blank the text stays whole, colon included: ":abc" gives an empty prefix and
        // ends up as "abc" in Params[2].
        work = work.rest(blank ? blank + 1 : work.begin);
        assignBytes(Params[0], prefixBegin, prefixSize);
        const char *bang =
            static_cast<const char *>(std::memchr(prefixBegin, '!', static_cast<size_t>(prefixSize)));
        // ":nick!user@host PRIVMSG #c :hi there" gives SenderNick "nick" and SenderAddress
        // "user@host".
        if (bang) {
            assignBytes(SenderNick, prefixBegin, bang - prefixBegin);
            const qsizetype n = prefixBegin + prefixSize - (bang + 1);
            assignBytes(SenderAddress, bang + 1, n > kCut ? kCut : n);
        } else {
            assignBytes(SenderNick, nullptr, 0);
            assignBytes(SenderAddress, prefixBegin, prefixSize);
        }
    } else {
        assignBytes(SenderNick, nullptr, 0);
        assignBytes(SenderAddress, nullptr, 0);
        assignBytes(Params[0], nullptr, 0);
    }

    // Command.
    {
        // Only a following blank marks a command, so a lone "PING" leaves Command empty and lands
        // in Params[2].
        const char *blank = work.blank();
        if (blank) {
            assignBytes(Command, work.begin, blank - work.begin);
            work = work.rest(blank + 1);
        } else {
            assignBytes(Command, nullptr, 0);
            work = work.rest(work.begin);
        }
        assignBytes(Params[1], Command.constData(), Command.size());
        assignBytes(RawParams, work.begin, work.size());
    }

    // Parameters.
    int n = 2;
    // From "#c :hi there", slot 2 gets "#c" and slot 3 "hi there", since a leading colon takes the
    // whole rest. Two blanks in a row yield an empty parameter.
    while (!work.empty() && n < kSlotCount) {
        if (*work.begin == ':') {
            assignBytes(Params[n], work.begin + 1, work.size() - 1);
            work.begin = work.end;
        } else if (const char *blank = work.blank()) {
            assignBytes(Params[n], work.begin, blank - work.begin);
            work = work.rest(blank + 1);
        } else {
            assignBytes(Params[n], work.begin, work.size());
            work.begin = work.end;
        }
        ++n;
    }
    for (; n < kSlotCount; ++n)
        assignBytes(Params[n], nullptr, 0);

    // What is left is the excess past the last slot (normally nothing).
    if (work.empty()) {
        assignBytes(WorkText, nullptr, 0);
    } else {
        // work points into WorkText's own buffer, so the excess is copied out before WorkText is
        // replaced.
        const QByteArray excess(work.begin, work.size());
        WorkText = excess;
    }
}

} // namespace kivo::irc
