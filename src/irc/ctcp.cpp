/*
 * Takes CTCP text apart, by position in split and by scanning in words; both return copies, so the
 * results may outlive the view passed in.
 */
#include "irc/ctcp.h"

namespace kivo::irc::ctcp {

Split split(QByteArrayView text)
{
    Split out;
    const qsizetype length = text.size();
    const qsizetype blank = text.indexOf(' ');
    if (blank < 0) {
        if (length > 2)
            out.command = text.sliced(1, length - 2).toByteArray();
        return out;
    }
    if (blank > 1)
        out.command = text.sliced(1, blank - 1).toByteArray();
    // In \001PING 12\001 the length is 9 and the blank is at 5, so the command is 4 bytes from 1
    // and the arguments are 9 - 5 - 2 = 2 bytes from 6.
    if (length - blank - 2 > 0)
        out.args = text.sliced(blank + 1, length - blank - 2).toByteArray();
    return out;
}

QByteArrayList words(QByteArrayView text)
{
    QByteArrayList items;
    const auto isSpace = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 1 && u <= ' ';
    };
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n && isSpace(text[p]))
        ++p;
    while (p < n && text[p] != '\0') {
        QByteArray item;
        if (text[p] == '"') {
            ++p;
            while (p < n && text[p] != '\0') {
                if (text[p] == '"') {
                    // "a""b" becomes the single item a"b.
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p<n &&static_cast<unsigned char>(text[p])> ' ')
                ++p;
            item = text.sliced(start, p - start).toByteArray();
        }
        // Empty items are kept, so "" adds one; an unclosed quote runs to the end of the text.
        items.append(item);
        while (p < n && isSpace(text[p]))
            ++p;
    }
    return items;
}

} // namespace kivo::irc::ctcp
