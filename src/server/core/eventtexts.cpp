#include "server/core/eventtexts.h"

#include "base/messagetemplate.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"

namespace kivo::server {

QByteArray EventTexts::Coloured(ColorRole role, const QByteArray &text) const
{
    QByteArray out = ColourPrefix(m_roles[role]);
    out.append(text);
    return out;
}

QByteArray EventTexts::Bytes(const QString &text) const
{
    return EncodeDisplayText(text, m_settings.parseutf8);
}

QByteArray EventTexts::Expand(const QString &templ, ColorRole role,
                              std::initializer_list<std::pair<const char *, const QByteArray *>> values) const
{
    TemplateBytes pairs;
    pairs.reserve(values.size());
    for (const auto &[name, value] : values)
        pairs.emplace_back(QByteArray(name), *value);
    return Coloured(role, expandTemplate(Bytes(templ), pairs));
}

QByteArray EventTexts::Join(const QByteArray &nick, const QByteArray &channel) const
{
    return Expand(m_settings._joinmsg, cJoin, {{"nick", &nick}, {"channel", &channel}});
}

QByteArray EventTexts::Part(const QByteArray &nick, const QByteArray &channel, const QByteArray &reason) const
{
    return Expand(m_settings._partmsg, cPart, {{"nick", &nick}, {"channel", &channel}, {"reason", &reason}});
}

QByteArray EventTexts::Quit(const QByteArray &nick, const QByteArray &reason) const
{
    return Expand(m_settings._quitmsg, cQuit, {{"nick", &nick}, {"reason", &reason}});
}

QByteArray EventTexts::Kick(const QByteArray &victim, const QByteArray &kicker,
                            const QByteArray &reason) const
{
    return Expand(m_settings._kickmsg, cKick, {{"victim", &victim}, {"nick", &kicker}, {"reason", &reason}});
}

QByteArray EventTexts::Kill(const QByteArray &victim, const QByteArray &reason,
                            const QByteArray &killer) const
{
    return Expand(m_settings._killmsg, cKick, {{"victim", &victim}, {"reason", &reason}, {"nick", &killer}});
}

QByteArray EventTexts::Nick(const QByteArray &nick, const QByteArray &newNick) const
{
    return Expand(m_settings._nickmsg, cNick, {{"nick", &nick}, {"newnick", &newNick}});
}

QByteArray EventTexts::ChannelMode(const QByteArray &channel, const QByteArray &modes,
                                   const QByteArray *setterNick, const QByteArray &setterAddress) const
{
    if (setterNick) {
        return Expand(
            m_settings._cmwnick, cMode,
            {{"channel", &channel}, {"modes", &modes}, {"nick", setterNick}, {"address", &setterAddress}});
    }
    return Expand(m_settings._cmnnick, cMode, {{"channel", &channel}, {"modes", &modes}});
}

QByteArray EventTexts::TopicIs(const QByteArray &topic) const
{
    return Coloured(cTopic, "Topic: '" + topic + '\'');
}

QByteArray EventTexts::TopicSetBy(const QByteArray &nick, const QByteArray &address) const
{
    const QString &templ = nick.isEmpty() ? m_settings._topica : m_settings._topicn;
    return Expand(templ, cTopic, {{"nick", &nick}, {"address", &address}});
}

QByteArray EventTexts::NoTopic() const
{
    return Coloured(cTopic, Bytes(m_settings._notopic));
}

QByteArray EventTexts::UserMode(const QByteArray &ownNick, const QByteArray &modes) const
{
    return Expand(m_settings._usrmode, cMode, {{"nick", &ownNick}, {"modes", &modes}});
}

QByteArray EventTexts::Notice(const QByteArray &nick, const QByteArray &text) const
{
    return Coloured(cNotice, "- " + nick + " -: " + text);
}

QByteArray EventTexts::CtcpReply(const QByteArray &nick, const QByteArray &command,
                                 const QByteArray &args) const
{
    return Coloured(cNotice, "- " + nick + " - CTCP [" + command + "]: " + args);
}

QByteArray EventTexts::Kicked(const QByteArray &channel, const QByteArray &kicker,
                              const QByteArray &reason) const
{
    return Coloured(cKick, "* You are kicked from " + channel + " by " + kicker + " (" + reason + ')');
}

QByteArray EventTexts::OwnJoinWelcome(const QByteArray &channel) const
{
    return Coloured(cJoin, "* You are communicating in channel " + channel + ", welcome!");
}

QByteArray EventTexts::WhoRequest() const
{
    return Coloured(cJoin, "* Performing full WHO request, please wait.");
}

QByteArray EventTexts::TopicTime(const QByteArray &setter, const QByteArray &date) const
{
    return Coloured(cTopic, "Topic set by " + setter + " on " + date);
}

QByteArray EventTexts::Netsplit(const QByteArrayList &servers, const QByteArrayList &nicks, bool join) const
{
    constexpr int kNamed = 20;
    QByteArray text = join ? "* Netjoin" : "* Netsplit";
    if (servers.size() >= 2)
        text += " between " + servers[0] + " and " + servers[1];
    text += join ? ", back: " : ", gone: ";
    text += nicks.mid(0, kNamed).join(", ");
    if (nicks.size() > kNamed)
        text += ", ... (" + QByteArray::number(nicks.size()) + " in all)";
    return Coloured(join ? cJoin : cQuit, text);
}

QByteArray EventTexts::InviteNotify(const QByteArray &nick, const QByteArray &target,
                                    const QByteArray &channel) const
{
    return Coloured(cMode, "* " + nick + " invited " + target + " to " + channel);
}

QByteArray EventTexts::Monitor(const QByteArray &nick, bool online) const
{
    return Coloured(online ? cJoin : cQuit, "* " + nick + (online ? " is online" : " went offline"));
}

QByteArray EventTexts::HistoryEnd() const
{
    return Coloured(cTimeStmp, "-------- end of history --------");
}

} // namespace kivo::server
