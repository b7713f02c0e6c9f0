#include "settings/favoriteslist.h"

#include "base/delimitedtext.h"

namespace kivo {

QString Favorite::toText() const
{
    return joinDelimited({description, target});
}

Favorite Favorite::fromText(const QString &text)
{
    const QStringList items = splitDelimited(text);
    Favorite favorite;
    if (!items.isEmpty())
        favorite.description = items.at(0);
    if (items.size() > 1)
        favorite.target = items.at(1);
    return favorite;
}

QString Favorite::makeTarget(const QString &host, const QString &port, const QString &channel)
{
    return host + u':' + port + u'/' + channel;
}

Favorite FavoritesList::at(int index) const
{
    if (index < 0 || index >= size())
        return {};
    return Favorite::fromText(m_texts.at(index));
}

QStringList FavoritesList::descriptions() const
{
    QStringList result;
    for (int i = 0; i < size(); ++i)
        result.append(at(i).description);
    return result;
}

void FavoritesList::append(const Favorite &favorite)
{
    m_texts.append(favorite.toText());
}

int FavoritesList::moveUp(int index)
{
    if (index < 0 || index >= size())
        return -1;
    if (index == 0)
        return 0;
    m_texts.swapItemsAt(index, index - 1);
    return index - 1;
}

int FavoritesList::moveDown(int index)
{
    if (index < 0 || index >= size())
        return -1;
    if (index == size() - 1)
        return index;
    m_texts.swapItemsAt(index, index + 1);
    return index + 1;
}

bool FavoritesList::remove(int index)
{
    if (index < 0 || index >= size())
        return false;
    m_texts.removeAt(index);
    return true;
}

QString FavoritesList::connectCommand(int index) const
{
    if (index < 0 || index >= size())
        return {};
    return QStringLiteral("/URLCONNECT irc://") + at(index).target;
}

QString FavoritesList::hint(int index) const
{
    return QStringLiteral("connects to ") + at(index).target;
}

} // namespace kivo
