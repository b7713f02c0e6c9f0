#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace kivo::irc {

// The message tags of one line (the "@key=value;key2 ..." part in front of the prefix), as
// the message-tags extension defines them:
//   tags    = tag *( ";" tag )
//   tag     = key [ "=" escaped-value ]
//   key     = [ "+" ] [ vendor "/" ] name
// Values are kept unescaped ("\:" ";", "\s" blank, "\\" backslash, "\r" CR, "\n" LF, a
// backslash before any other character is dropped, and so is a lone one at the end). A key
// given twice keeps its last value. A value type: one per line, copied freely.
//
// Parsing is lazy: the text is kept, Value and Has read it in place (only the value asked for
// is unescaped), and the list of every tag is built the first time it is needed. A line whose
// tags nobody reads costs one reference to its text.
class IrcTags
{
public:
    // Bounds on what one line may carry; a tag past them is dropped, never the line.
    static constexpr qsizetype kMaxTagsBytes = 8191; // server tags plus client tags, without '@'
    static constexpr int kMaxTags = 64;

    // Parses `text` (the tags part without its leading '@'). Empty keys are skipped.
    static IrcTags Parse(QByteArrayView text);
    static QByteArray Unescape(QByteArrayView value);
    static QByteArray Escape(QByteArrayView value);

    bool IsEmpty() const { return Count() == 0; }
    int Count() const { return static_cast<int>(items().size()); }
    bool Has(QByteArrayView key) const;
    // The value of `key`; empty when the tag has no value or is missing.
    QByteArray Value(QByteArrayView key) const;
    // Whether Value(key) would be `expected`, without making a copy of the value.
    bool ValueIs(QByteArrayView key, QByteArrayView expected) const;
    const QList<std::pair<QByteArray, QByteArray>> &Items() const { return items(); }
    void Set(const QByteArray &key, const QByteArray &value);
    void Clear();
    // The tags written back in wire form (without '@'), values escaped.
    QByteArray ToText() const;

private:
    int find(QByteArrayView key) const;
    const QList<std::pair<QByteArray, QByteArray>> &items() const;
    // Finds the last tag named `key` in the text; false when the text holds more tags than
    // the list keeps (the list must answer then).
    bool scan(QByteArrayView key, bool &found, QByteArrayView &value) const;

    QByteArray m_text; // as received, bounded; empty once the list was changed by Set
    mutable bool m_parsed = true;
    mutable QList<std::pair<QByteArray, QByteArray>> m_tags;
};

} // namespace kivo::irc
