#pragma once

#include "base/colorroles.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace kivo {
struct settings;
}

namespace kivo::server {

// The lines a server window writes for engine events: the message templates of section
// advanced expanded with the values of one line, in the colour of a role of the current
// scheme. Only text is produced here; which window gets the line, and whether it is shown at
// all, is the server window's business.
//
// Templates are Unicode settings; they become display bytes (UTF-8 with parseutf8, else
// Windows-1252) before the values, which are bytes as received, are put in.
class EventTexts
{
public:
    EventTexts(const settings &s, const ColorRoles &roles) : m_settings(s), m_roles(roles) {}

    // "\003" + the role's palette index + text.
    QByteArray Coloured(ColorRole role, const QByteArray &text) const;
    // A setting's text as display bytes.
    QByteArray Bytes(const QString &text) const;

    QByteArray Join(const QByteArray &nick, const QByteArray &channel) const;
    QByteArray Part(const QByteArray &nick, const QByteArray &channel, const QByteArray &reason) const;
    QByteArray Quit(const QByteArray &nick, const QByteArray &reason) const;
    QByteArray Kick(const QByteArray &victim, const QByteArray &kicker, const QByteArray &reason) const;
    QByteArray Kill(const QByteArray &victim, const QByteArray &reason, const QByteArray &killer) const;
    QByteArray Nick(const QByteArray &nick, const QByteArray &newNick) const;
    // _cmwnick with a setter, _cmnnick without one (reply 324).
    QByteArray ChannelMode(const QByteArray &channel, const QByteArray &modes, const QByteArray *setterNick,
                           const QByteArray &setterAddress) const;
    QByteArray TopicIs(const QByteArray &topic) const;
    // _topicn when the setter has a nick (a TOPIC command), _topica otherwise (reply 332).
    QByteArray TopicSetBy(const QByteArray &nick, const QByteArray &address) const;
    QByteArray NoTopic() const;
    QByteArray UserMode(const QByteArray &ownNick, const QByteArray &modes) const;
    QByteArray Notice(const QByteArray &nick, const QByteArray &text) const;
    QByteArray CtcpReply(const QByteArray &nick, const QByteArray &command, const QByteArray &args) const;
    QByteArray Kicked(const QByteArray &channel, const QByteArray &kicker, const QByteArray &reason) const;
    QByteArray OwnJoinWelcome(const QByteArray &channel) const;
    QByteArray WhoRequest() const;
    QByteArray TopicTime(const QByteArray &setter, const QByteArray &date) const;
    // Lines of the capability extensions, fixed texts in a role's colour: a netsplit's quits or
    // a netjoin's joins as one line (the first nicks named, then how many in all), an
    // invitation of another member, a watched nick coming or going, the end of fetched history.
    QByteArray Netsplit(const QByteArrayList &servers, const QByteArrayList &nicks, bool join) const;
    QByteArray InviteNotify(const QByteArray &nick, const QByteArray &target,
                            const QByteArray &channel) const;
    QByteArray Monitor(const QByteArray &nick, bool online) const;
    QByteArray HistoryEnd() const;

private:
    QByteArray Expand(const QString &templ, ColorRole role,
                      std::initializer_list<std::pair<const char *, const QByteArray *>> values) const;

    const settings &m_settings;
    const ColorRoles &m_roles;
};

} // namespace kivo::server
