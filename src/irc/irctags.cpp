#include "irc/irctags.h"

namespace kivo::irc {

QByteArray IrcTags::Unescape(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == value.size())
            break; // a lone backslash at the end is dropped
        switch (value[i]) {
        case ':':
            out += ';';
            break;
        case 's':
            out += ' ';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            out += value[i]; // "\\" gives one backslash, "\x" gives x
            break;
        }
    }
    return out;
}

QByteArray IrcTags::Escape(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case ';':
            out += "\\:";
            break;
        case ' ':
            out += "\\s";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\0':
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

IrcTags IrcTags::Parse(QByteArrayView text)
{
    IrcTags tags;
    tags.m_text = (text.size() > kMaxTagsBytes ? text.first(kMaxTagsBytes) : text).toByteArray();
    tags.m_parsed = tags.m_text.isEmpty();
    return tags;
}

const QList<std::pair<QByteArray, QByteArray>> &IrcTags::items() const
{
    if (m_parsed)
        return m_tags;
    m_parsed = true;
    m_tags.clear();
    const QByteArrayView text(m_text);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(';', pos);
        if (end < 0)
            end = text.size();
        const QByteArrayView tag = text.sliced(pos, end - pos);
        pos = end + 1;
        const qsizetype eq = tag.indexOf('=');
        const QByteArrayView key = eq < 0 ? tag : tag.first(eq);
        if (key.isEmpty())
            continue;
        const QByteArray value = eq < 0 ? QByteArray() : Unescape(tag.sliced(eq + 1));
        const int i = find(key);
        if (i >= 0)
            m_tags[i].second = value;
        else if (m_tags.size() < kMaxTags)
            m_tags.append({key.toByteArray(), value});
    }
    return m_tags;
}

bool IrcTags::scan(QByteArrayView key, bool &found, QByteArrayView &value) const
{
    found = false;
    const QByteArrayView text(m_text);
    qsizetype pos = 0;
    int tags = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(';', pos);
        if (end < 0)
            end = text.size();
        const QByteArrayView tag = text.sliced(pos, end - pos);
        pos = end + 1;
        if (++tags > kMaxTags)
            return false;
        const qsizetype eq = tag.indexOf('=');
        if ((eq < 0 ? tag : tag.first(eq)) == key && !key.isEmpty()) {
            found = true;
            value = eq < 0 ? QByteArrayView() : tag.sliced(eq + 1);
        }
    }
    return true;
}

bool IrcTags::Has(QByteArrayView key) const
{
    bool found = false;
    QByteArrayView value;
    if (!m_parsed && scan(key, found, value))
        return found;
    return find(key) >= 0;
}

QByteArray IrcTags::Value(QByteArrayView key) const
{
    bool found = false;
    QByteArrayView value;
    if (!m_parsed && scan(key, found, value))
        return found ? Unescape(value) : QByteArray();
    const int i = find(key);
    return i < 0 ? QByteArray() : m_tags[i].second;
}

bool IrcTags::ValueIs(QByteArrayView key, QByteArrayView expected) const
{
    bool found = false;
    QByteArrayView value;
    if (!m_parsed && scan(key, found, value)) {
        if (!found)
            return expected.isEmpty();
        return value.contains('\\') ? Unescape(value) == expected : value == expected;
    }
    const int i = find(key);
    return i < 0 ? expected.isEmpty() : m_tags[i].second == expected;
}

void IrcTags::Clear()
{
    m_text.clear();
    m_tags.clear();
    m_parsed = true;
}

int IrcTags::find(QByteArrayView key) const
{
    const auto &list = items();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (m_tags[i].first == key)
            return i;
    }
    return -1;
}

void IrcTags::Set(const QByteArray &key, const QByteArray &value)
{
    items();
    m_text.clear();
    const int i = find(key);
    if (i >= 0)
        m_tags[i].second = value;
    else
        m_tags.append({key, value});
}

QByteArray IrcTags::ToText() const
{
    QByteArray out;
    for (const auto &[key, value] : items()) {
        if (!out.isEmpty())
            out += ';';
        out += key;
        if (!value.isEmpty())
            out += '=' + Escape(value);
    }
    return out;
}

} // namespace kivo::irc
