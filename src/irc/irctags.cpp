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
    if (text.size() > kMaxTagsBytes)
        text = text.first(kMaxTagsBytes);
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
        const int i = tags.find(key);
        if (i >= 0)
            tags.m_tags[i].second = value;
        else if (tags.Count() < kMaxTags)
            tags.m_tags.append({key.toByteArray(), value});
    }
    return tags;
}

int IrcTags::find(QByteArrayView key) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_tags[i].first == key)
            return i;
    }
    return -1;
}

void IrcTags::Set(const QByteArray &key, const QByteArray &value)
{
    const int i = find(key);
    if (i >= 0)
        m_tags[i].second = value;
    else
        m_tags.append({key, value});
}

QByteArray IrcTags::ToText() const
{
    QByteArray out;
    for (const auto &[key, value] : m_tags) {
        if (!out.isEmpty())
            out += ';';
        out += key;
        if (!value.isEmpty())
            out += '=' + Escape(value);
    }
    return out;
}

} // namespace kivo::irc
