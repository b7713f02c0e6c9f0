#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kivo {

// One list of the info panel: rows of texts under fixed column headers, newest row on top,
// at most `capacity` rows (adding to a full list drops the oldest, bottom row).
//
// The list remembers which row is selected, so the panel's behaviour can be checked without
// a view: the view reports the user's choice through SetSelectedRow and follows
// selectedRowChanged. Rows keep their selection when newer rows push them down.
class InfoPanelList : public QAbstractTableModel
{
    Q_OBJECT
public:
    InfoPanelList(QStringList headers, bool selectAdded, int capacity, QObject *parent = nullptr);

    const QStringList &Headers() const { return m_headers; }
    // Whether an added row becomes the selected one (every list but the notices).
    bool SelectsAdded() const { return m_selectAdded; }
    int Capacity() const { return m_capacity; }

    // Inserts a row at the top; `cells` is cut or padded to the column count.
    void Add(QStringList cells);
    void Clear();

    int Count() const { return int(m_rows.size()); }
    // The text in one cell; empty outside the list.
    QString Cell(int row, int column) const;
    const QStringList &Row(int row) const { return m_rows.at(row); }

    // -1 when no row is selected.
    int SelectedRow() const { return m_selected; }
    void SetSelectedRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void selectedRowChanged(int row);

private:
    QStringList m_headers;
    bool m_selectAdded;
    int m_capacity;
    QList<QStringList> m_rows; // row 0 is the newest
    int m_selected = -1;
};

} // namespace kivo
