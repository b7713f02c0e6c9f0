/*
 * Holds rows of text as a flat table model, newest first, together with the selected row number.
 * Add drops the bottom row of a full list before it puts the new one on top, and moves the
 * selection to match. Attached views follow the rows through the model's begin and end calls, and
 * the selection through its own signal.
 */
#include "app/core/infopanellist.h"

#include <algorithm>

namespace kivo {

InfoPanelList::InfoPanelList(QStringList headers, bool selectAdded, int capacity, QObject *parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)), m_selectAdded(selectAdded),
      m_capacity(std::max(1, capacity))
{}

void InfoPanelList::Add(QStringList cells)
{
    // Every row gets exactly one cell per header, which is what lets Cell check the column against
    // the headers alone.
    cells.resize(m_headers.size());
    if (m_rows.size() >= m_capacity) {
        const int last = int(m_rows.size()) - 1;
        beginRemoveRows({}, last, last);
        m_rows.removeLast();
        endRemoveRows();
        if (m_selected == last)
            m_selected = -1;
    }
    beginInsertRows({}, 0, 0);
    m_rows.prepend(std::move(cells));
    endInsertRows();
    // The signal goes out even if row 0 was selected before, because row 0 is now another entry.
    // Without selectAdded, a full list of 3 with row 1 selected loses row 2, and the selection
    // moves to 2.
    if (m_selectAdded) {
        m_selected = 0;
        emit selectedRowChanged(m_selected);
    } else if (m_selected >= 0) {
        ++m_selected; // the same entry, one row further down
    }
}

void InfoPanelList::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    SetSelectedRow(-1);
}

QString InfoPanelList::Cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return {};
    return m_rows[row][column];
}

void InfoPanelList::SetSelectedRow(int row)
{
    if (row < -1 || row >= m_rows.size())
        row = -1;
    // An unchanged row sends no signal, so a view that reports back the row it was just told does
    // not start a loop.
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectedRowChanged(m_selected);
}

int InfoPanelList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InfoPanelList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant InfoPanelList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!index.isValid() || index.parent().isValid())
        return {};
    return Cell(index.row(), index.column());
}

QVariant InfoPanelList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_headers.size())
        return {};
    return m_headers[section];
}

} // namespace kivo
