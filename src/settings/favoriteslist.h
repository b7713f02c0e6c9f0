#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// One favorite: a description and the target "host:port/channel" that "/URLCONNECT irc://"
// takes (a "+" before the port means SSL; the channel without its leading "#").
struct Favorite
{
    QString description;
    QString target;

    bool operator==(const Favorite &) const = default;

    // The stored form: a delimited list text of the two items.
    QString toText() const;
    static Favorite fromText(const QString &text);
    // host ":" port "/" channel, as the "New favorite:" dialog builds it.
    static QString makeTarget(const QString &host, const QString &port, const QString &channel);
};

// The favorites of the main window (Kivo.ini, section favorites: count, i1 ...), in menu order.
// Values only: the owner saves the texts (SettingsStore::saveFavorites) and rebuilds the menu.
class FavoritesList
{
public:
    FavoritesList() = default;
    explicit FavoritesList(QStringList texts) : m_texts(std::move(texts)) {}

    const QStringList &texts() const { return m_texts; }
    int size() const { return int(m_texts.size()); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    Favorite at(int index) const;
    QStringList descriptions() const;

    void append(const Favorite &favorite);
    // Each returns the favorite's new index (the same one when it cannot move, -1 for an
    // index outside the list), so the manager keeps it selected.
    int moveUp(int index);
    int moveDown(int index);
    // False for an index outside the list.
    bool remove(int index);

    // The console command that connects to the favorite; empty for an index outside the list.
    QString connectCommand(int index) const;
    // The menu item's hint.
    QString hint(int index) const;

private:
    QStringList m_texts;
};

} // namespace kivo
