/*
 * Shows the catcher's entries as a table with two columns, working on its own copy of the list.
 * Views read the copy; a delete takes its value from the copy, changes the catcher and then calls
 * reload, which copies the list anew. link decides which stored texts become a URL to open.
 */
#include "features/core/urllistmodel.h"

#include "features/core/urlcatcher.h"

namespace kivo {

UrlListModel::UrlListModel(UrlCatcher &catcher, QObject *parent)
    : QAbstractTableModel(parent), m_catcher(catcher), m_rows(catcher.entries())
{}

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UrlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const CaughtUrl &entry = m_rows[index.row()];
    // fromUtf8 replaces malformed bytes, so the text shown may differ from the stored bytes; the
    // deletes therefore compare the bytes in m_rows.
    return QString::fromUtf8(index.column() == NickColumn ? entry.nick : entry.address);
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NickColumn:
        return QStringLiteral("From (nickname)");
    case AddressColumn:
        return QStringLiteral("URL address");
    default:
        return {};
    }
}

QString UrlListModel::address(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QString::fromUtf8(m_rows[row].address);
}

QUrl UrlListModel::link(int row) const
{
    const QString text = address(row);
    QString web;
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        web = text;
    else if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        web = QStringLiteral("http://") + text;
    else
        return {};
    // Strict parsing: a damaged address is not guessed into some other link.
    QUrl url(web, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

void UrlListModel::clear()
{
    m_catcher.clear();
    reload();
}

bool UrlListModel::deleteUrl(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Looked up by value, as the row number may no longer fit the catcher's list. Of equal entries
    // the first goes; if none is left, the table is just refreshed.
    if (const qsizetype index = m_catcher.entries().indexOf(m_rows[row]); index >= 0)
        m_catcher.removeAt(index);
    reload();
    return true;
}

bool UrlListModel::deleteFromNick(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The nick is a reference into m_rows, which stays unchanged until reload, so it remains valid
    // while the catcher removes its entries.
    m_catcher.removeFromNick(m_rows[row].nick);
    reload();
    return true;
}

bool UrlListModel::deleteSameAddress(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_catcher.removeAddress(m_rows[row].address);
    reload();
    return true;
}

void UrlListModel::reload()
{
    // The copy may change only between these two calls, so that views drop their old indexes and
    // read all rows again.
    beginResetModel();
    m_rows = m_catcher.entries();
    endResetModel();
}

} // namespace kivo
