#include "conversation/core/tquerywin.h"

#include "conversation/core/serverlink.h"

namespace kivo {

TQueryWin::TQueryWin(ServerLink &server, const QByteArray &nick, const QByteArray &address, QObject *parent)
    : ConversationWindow(server, parent), Address(address), Nick(nick)
{}

void TQueryWin::RequestClose() {}
void TQueryWin::Activate() {}
void TQueryWin::AddMessageLine(const QByteArray &, const QByteArray &) {}
void TQueryWin::AddActionLine(const QByteArray &, const QByteArray &) {}
void TQueryWin::UpdateCaption() {}
void TQueryWin::EnterPressed() {}
void TQueryWin::MultiLineTimer() {}

} // namespace kivo
