#include "conversation/core/nicklistmodel.h"

namespace kivo {

NickListModel::NickListModel(QObject *parent) : QAbstractListModel(parent) {}
int NickListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}
QVariant NickListModel::data(const QModelIndex &, int) const
{
    return {};
}
QHash<int, QByteArray> NickListModel::roleNames() const
{
    return QAbstractListModel::roleNames();
}
QByteArray NickListModel::Entry(int) const
{
    return {};
}
ColorRole NickListModel::ColorRoleFor(char)
{
    return cNickList;
}
int NickListModel::IndexOfNick(QByteArrayView) const
{
    return -1;
}
bool NickListModel::AddNick(const QByteArray &, char)
{
    return false;
}
bool NickListModel::RemoveNick(QByteArrayView)
{
    return false;
}
bool NickListModel::RenameNick(QByteArrayView, const QByteArray &)
{
    return false;
}
bool NickListModel::SetPrefix(QByteArrayView, char)
{
    return false;
}
char NickListModel::PrefixOf(QByteArrayView) const
{
    return 0;
}
void NickListModel::Clear() {}
void NickListModel::Rebuild(const irc::IrcNames &, char, char) {}
void NickListModel::Rebuild(const std::vector<std::pair<QByteArray, char>> &) {}

} // namespace kivo
