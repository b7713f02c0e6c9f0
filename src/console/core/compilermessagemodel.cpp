/*
 * Presents compiler messages to Qt views as a flat, read-only table. Rows are appended or cleared
 * as a whole, and each change is wrapped in the model's begin and end calls so that attached views
 * stay in step with the vector.
 */
#include "console/core/compilermessagemodel.h"

namespace kivo {

int CompilerMessageModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : int(m_messages.size());
}

int CompilerMessageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompilerMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const CompilerMessage &message = m_messages[std::size_t(index.row())];
    switch (index.column()) {
    case FileNameColumn:
        return message.FileName;
    case PositionColumn:
        return message.PositionText();
    case MessageColumn:
        return message.Message;
    default:
        return {};
    }
}

QVariant CompilerMessageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case FileNameColumn:
        return QStringLiteral("Filename");
    case PositionColumn:
        return QStringLiteral("Position");
    case MessageColumn:
        return QStringLiteral("Compiler Message");
    default:
        return {};
    }
}

void CompilerMessageModel::addMessage(const CompilerMessage &message)
{
    const int row = rowCount();
    // Views must be told before the vector grows; both row numbers equal the old size because one
    // row goes at the end.
    beginInsertRows({}, row, row);
    m_messages.push_back(message);
    endInsertRows();
}

void CompilerMessageModel::clear()
{
    // An empty list is left alone, so views aren't reset for nothing.
    if (m_messages.empty())
        return;
    beginResetModel();
    m_messages.clear();
    endResetModel();
}

CompilerMessage CompilerMessageModel::messageAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_messages[std::size_t(row)];
}

} // namespace kivo
