#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace kivo {

class AliasStore;

// The alias editor's list: the alias names of the store in store order, followed by names
// the user added that hold no lines yet. An added name reaches the store (and aliases.dat)
// when its lines are first stored; every store change writes the file at once.
//
// User-interface thread only. The store outlives the model.
class AliasListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit AliasListModel(AliasStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString name(int row) const;
    // Whether the name of the row is in the store (not only added to the list).
    bool isStored(int row) const;
    // The command lines of the row's alias; none for a name not stored yet.
    QStringList lines(int row) const;
    // Stores the lines under the row's name ("set from list"): replaces the lines of the
    // alias of that name or appends it. False for a row outside the list or when the file
    // could not be written.
    bool setLines(int row, const QStringList &lines);
    // Adds a name to the list only and gives its row. An empty name (after trimming) adds
    // nothing (-1); a name the list holds already (any letter case) gives that row, so one
    // name never shows twice.
    int addName(const QString &name);
    // Removes the row's name from the list and its alias from the store; the row the list
    // selects next (the last, -1 when empty). A row outside the list does nothing (-1).
    int removeName(int row);

private:
    int rowOf(const QString &name) const;

    AliasStore &m_store;
    QStringList m_names;
};

} // namespace kivo
