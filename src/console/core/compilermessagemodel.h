#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace kivo {

// One message of the script compiler as the console lists it.
struct CompilerMessage
{
    QString FileName; // relative to the scripts folder
    int Row = 0;      // counted from 1
    int Column = 0;   // counted from 1
    QString Message;

    // The "Position" column: row ":" column.
    QString PositionText() const { return QString::number(Row) + u':' + QString::number(Column); }
    friend bool operator==(const CompilerMessage &, const CompilerMessage &) = default;
};

// The console's compiler-message list: columns "Filename", "Position", "Compiler Message".
// The script host adds one row per message after a compile. User-interface thread only.
class CompilerMessageModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { FileNameColumn, PositionColumn, MessageColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void addMessage(const CompilerMessage &message);
    void clear();
    const std::vector<CompilerMessage> &messages() const { return m_messages; }
    // The message of a row; a row out of range gives an empty message.
    CompilerMessage messageAt(int row) const;

private:
    std::vector<CompilerMessage> m_messages;
};

} // namespace kivo
