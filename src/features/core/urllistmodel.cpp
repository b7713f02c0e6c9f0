#include "features/core/urllistmodel.h"

#include "features/core/urlcatcher.h"

namespace kivo {

UrlListModel::UrlListModel(UrlCatcher &catcher, QObject *parent)
    : QAbstractTableModel(parent), m_catcher(catcher)
{}

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_catcher.entries().size());
}

int UrlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const CaughtUrl &entry = m_catcher.entries()[index.row()];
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
    return QString::fromUtf8(m_catcher.entries()[row].address);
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
    beginResetModel();
    m_catcher.clear();
    endResetModel();
}

bool UrlListModel::deleteUrl(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginResetModel();
    m_catcher.removeAt(row);
    endResetModel();
    return true;
}

bool UrlListModel::deleteFromNick(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const QByteArray nick = m_catcher.entries()[row].nick;
    beginResetModel();
    m_catcher.removeFromNick(nick);
    endResetModel();
    return true;
}

bool UrlListModel::deleteSameAddress(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const QByteArray address = m_catcher.entries()[row].address;
    beginResetModel();
    m_catcher.removeAddress(address);
    endResetModel();
    return true;
}

void UrlListModel::reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace kivo
