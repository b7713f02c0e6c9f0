#pragma once

#include "conversation/core/conversationwindow.h"

#include <QByteArray>

namespace kivo {

// The window of a private conversation with one user on one connection: its text and an
// input whose lines go to that user. The server window creates it for an incoming private
// message or action, the channel window from its nick menu; the server window owns it.
// No nick list, completion, aliases, pointer actions or script events of its own.
class TQueryWin : public ConversationWindow
{
    Q_OBJECT
public:
    TQueryWin(ServerLink &server, const QByteArray &nick, const QByteArray &address,
              QObject *parent = nullptr);

    // ChildWindow
    Kind WindowKind() const override { return Kind::Query; }
    // Nothing is sent; the server window lets the window go.
    void RequestClose() override;
    void Activate() override;
    void SettingsChanged() override;

    QByteArray Address; // the partner's address as last known
    QByteArray Nick;    // the partner; the target of everything sent

    void AddMessageLine(const QByteArray &nick, const QByteArray &text);
    void AddActionLine(const QByteArray &nick, const QByteArray &text);
    // "Query from " + nick + " (" + address + ")"; node "q: " + nick.
    void UpdateCaption();

    void enterPressed() override;
    void multiLineTimer() override;

private:
    void sendMessage(const QByteArray &text);
};

} // namespace kivo
