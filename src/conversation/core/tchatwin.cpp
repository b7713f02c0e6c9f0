#include "conversation/core/tchatwin.h"

#include "conversation/core/serverlink.h"

namespace kivo {

Tchatwin::Tchatwin(ServerLink &server, const QByteArray &channelName, QObject *parent)
    : ConversationWindow(server, parent), ChannelName(channelName)
{}
Tchatwin::~Tchatwin() = default;
void Tchatwin::RequestClose() {}
void Tchatwin::Activate() {}
bool Tchatwin::ModeFlag(char) const
{
    return false;
}
void Tchatwin::SetModeFlag(char, bool) {}
void Tchatwin::SetTopicText(const QByteArray &) {}
void Tchatwin::UpdateCaption() {}
void Tchatwin::AddMessageLine(const QByteArray &, const QByteArray &) {}
void Tchatwin::AddActionLine(const QByteArray &, const QByteArray &) {}
bool Tchatwin::RenameNick(irc::TIdIRCUser *, const QByteArray &)
{
    return false;
}
bool Tchatwin::RenameNick(QByteArrayView, const QByteArray &)
{
    return false;
}
bool Tchatwin::RemoveNick(irc::TIdIRCUser *)
{
    return false;
}
bool Tchatwin::RemoveNick(QByteArrayView)
{
    return false;
}
void Tchatwin::SetNickPrefix(QByteArrayView, QByteArrayView) {}
QByteArray Tchatwin::GetNickPrefix(QByteArrayView) const
{
    return {};
}
TQueryWin *Tchatwin::FindQueryWindow(irc::TIdIRCUser *)
{
    return nullptr;
}
TQueryWin *Tchatwin::FindQueryWindow(const QByteArray &, const QByteArray &)
{
    return nullptr;
}
bool Tchatwin::AddNick(const QByteArray &)
{
    return false;
}
void Tchatwin::SetNames(const irc::IrcNames &, QByteArrayView, QByteArrayView) {}
QString Tchatwin::KeptTextPath() const
{
    return {};
}
bool Tchatwin::SaveKeptText() const
{
    return false;
}
bool Tchatwin::LoadKeptText()
{
    return false;
}

} // namespace kivo
