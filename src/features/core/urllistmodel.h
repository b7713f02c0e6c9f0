#pragma once

#include "features/core/urlcatcher.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUrl>

namespace kivo {

// The "Catched URLs" table over the URL catcher: one row per caught address in store order,
// the columns "From (nickname)" and "URL address". Each delete writes urlcatcher.dat and
// refills the table.
//
// The table shows the entries as they were at construction or the last change made through
// it (or reload()); the deletes take their nick or address from the row shown, so addresses
// caught while the window is open never make them remove another entry than the one shown.
//
// User-interface thread only. The catcher outlives the model.
class UrlListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NickColumn, AddressColumn, ColumnCount };

    explicit UrlListModel(UrlCatcher &catcher, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString address(int row) const;

    // The address of the row as a web link to open: addresses that begin with "http://" or
    // "https://" as written, "www." ones with "http://" in front. Anything else (the file
    // may hold any text) gives an invalid URL and is not opened.
    QUrl link(int row) const;

    // "&Clear": empties the store and the table.
    void clear();
    // "&Delete URL": the row's entry. "Delete &all URLs from this user": every entry of the
    // row's nick (exact, letter case counts). "Delete all URLs that are the &same": every
    // entry of the row's address (exact). A row outside the table does nothing (false).
    bool deleteUrl(int row);
    bool deleteFromNick(int row);
    bool deleteSameAddress(int row);

    void reload();

private:
    UrlCatcher &m_catcher;
    QList<CaughtUrl> m_rows;
};

} // namespace kivo
