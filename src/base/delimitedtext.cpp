/*
 * Turns one-line list text into items and back, with one template for each direction that serves
 * both UTF-16 text and raw bytes; the public overloads only pick the types. join passes each item
 * through quoteItem, which quotes on the same characters that end a bare item in split, so a
 * joined list splits into the same items again when separator and quote are the same. A change to
 * the stop characters on one side has to be made on the other as well.
 */
#include "base/delimitedtext.h"

namespace kivo {
namespace {

// The two variants share one algorithm over a character type.
inline uint code(QChar c)
{
    return c.unicode();
}
inline uint code(char c)
{
    // The cast gives bytes 0x80 to 0xFF the values 128 to 255 even where char is signed, so they
    // count as text, not as blanks.
    return static_cast<uchar>(c);
}
inline QString owned(QStringView v)
{
    return v.toString();
}
inline QByteArray owned(QByteArrayView v)
{
    return v.toByteArray();
}

// Each pass of the outer loop reads one item and then at most one separator. With comma and double
// quote, x, "a ""b""", gives three items: x, then a "b", then an empty one for the final comma. A
// blank also ends a bare item, so a b without a comma gives two items.
template<typename String, typename View, typename Char>
QList<String> split(View text, Char separator, Char quote)
{
    QList<String> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && code(text[i]) <= 0x20u)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        String item;
        if (text[i] == quote) {
            ++i;
            qsizetype runStart = i;
            while (i < n) {
                if (text[i] == quote) {
                    item.append(text.sliced(runStart, i - runStart));
                    if (i + 1 < n && text[i + 1] == quote) {
                        item.append(quote);
                        i += 2;
                        runStart = i;
                        continue;
                    }
                    ++i;
                    // -1 marks the item as closed, so the append after the loop is skipped.
                    runStart = -1;
                    break;
                }
                ++i;
            }
            if (runStart >= 0) // no closing quote: the item runs to the end of the text
                item.append(text.sliced(runStart, n - runStart));
        } else {
            const qsizetype start = i;
            while (i < n && code(text[i]) > 0x20u && text[i] != separator)
                ++i;
            item = owned(text.sliced(start, i - start));
        }
        items.append(item);
        skipBlanks();
        if (i < n && text[i] == separator) {
            // Only a separator that is the very last character adds the empty item: after "a, "
            // the blank is skipped and the list ends with a.
            if (i + 1 == n)
                items.append(String());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

template<typename String, typename View, typename Char>
String quoteItem(View item, Char separator, Char quote)
{
    // With a blank as separator an empty item would vanish among the skipped blanks.
    bool needsQuotes = item.isEmpty() && code(separator) <= 0x20u;
    for (auto c : item) {
        if (code(c) <= 0x20u || c == separator || c == quote) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return owned(item);
    String out;
    out.reserve(item.size() + 2);
    out.append(quote);
    for (auto c : item) {
        if (c == quote)
            out.append(quote);
        out.append(c);
    }
    out.append(quote);
    return out;
}

template<typename String, typename View, typename Char>
String join(const QList<String> &items, Char separator, Char quote)
{
    // Joined plainly, this list would be empty text, which splits into no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return String() + quote + quote;
    String out;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (k > 0)
            out.append(separator);
        out.append(quoteItem<String, View, Char>(View(items[k]), separator, quote));
    }
    return out;
}

} // namespace

QStringList splitDelimited(QStringView text, QChar separator, QChar quote)
{
    return split<QString, QStringView, QChar>(text, separator, quote);
}

QString joinDelimited(const QStringList &items, QChar separator, QChar quote)
{
    return join<QString, QStringView, QChar>(items, separator, quote);
}

QList<QByteArray> splitDelimited(QByteArrayView text, char separator, char quote)
{
    return split<QByteArray, QByteArrayView, char>(text, separator, quote);
}

QByteArray joinDelimited(const QList<QByteArray> &items, char separator, char quote)
{
    return join<QByteArray, QByteArrayView, char>(items, separator, quote);
}

QString quoteDelimitedItem(QStringView item, QChar separator, QChar quote)
{
    return quoteItem<QString, QStringView, QChar>(item, separator, quote);
}

QByteArray quoteDelimitedItem(QByteArrayView item, char separator, char quote)
{
    return quoteItem<QByteArray, QByteArrayView, char>(item, separator, quote);
}

qsizetype appendDelimitedItem(QString &text, QStringView item, QChar separator, QChar quote)
{
    if (!text.isEmpty())
        text.append(separator);
    // An empty item at the very end is written as nothing after the separator, which
    // reads back as one empty item; an empty item alone is written as two quotes.
    if (item.isEmpty() && text.isEmpty())
        text.append(quote).append(quote);
    else
        text.append(quoteDelimitedItem(item, separator, quote));
    // Counting by a fresh split respects the quotes and blanks already in text: a plus an empty
    // item becomes "a," with two items, so the index is 1.
    return splitDelimited(text, separator, quote).size() - 1;
}

} // namespace kivo
