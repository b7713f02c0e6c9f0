#include "app/core/viewsettings.h"

#include "textview/core/smileytable.h"
#include "textview/core/textdecoding.h"

namespace kivo {
namespace {

QByteArray displayBytes(const QString &text, bool utf8)
{
    return EncodeDisplayText(text, utf8);
}

// The font face field is a byte string in older views and a text in newer ones.
[[maybe_unused]] void assignFace(QByteArray &face, const QString &text)
{
    face = WideToSystemCodePage(text);
}
[[maybe_unused]] void assignFace(QString &face, const QString &text)
{
    face = text;
}

} // namespace

ConversationSettings conversationSettingsFrom(const settings &s, const ColorRoles &roles,
                                              std::shared_ptr<const SmileyTable> smileys)
{
    ConversationSettings c;
    c.add_time_before_messages = s.add_time_before_messages;
    c.add_time_before_servermessages = s.add_time_before_servermessages;
    // The time format follows parseutf8, whereas a font face held as bytes always goes through the
    // system code page.
    c._timeform = displayBytes(s._timeform, s.parseutf8);
    c.cTimeStmp = roles[cTimeStmp];
    c.loggingEnable = s.LOGGING_Enable;
    c.loggingChannel = s.LOGGING_Channel;
    c.loggingServer = s.LOGGING_Server;
    c.loggingPath = s.LOGGING_Path;
    c.smileysEnabled = s.smileys_enabled;
    // Must come before the next line, which moves the pointer out and leaves smileys null.
    c.smileyPackLoaded = smileys != nullptr;
    c.smileys = std::move(smileys);
    return c;
}

DisplaySettings displaySettingsFrom(const settings &s, const ColorRoles &roles,
                                    std::shared_ptr<const SmileyTable> smileys)
{
    DisplaySettings d;
    // The type of d.font selects the overload, so one assignFace stays uncalled; maybe_unused
    // silences the warning about it.
    assignFace(d.font, s.font);
    d.fontsize = s.fontsize;
    d.font_bold = s.font_bold;
    d.font_italic = s.font_italic;
    d.font_underline = s.font_underline;
    d.smoothScrolling = s.smoothScrolling;
    d.parseutf8 = s.parseutf8;
    d.cWinBack = roles[cWinBack];
    d.cMsg = roles[cMsg];
    d.backgroundOrientation = s.background_orientation;
    d.conversation = conversationSettingsFrom(s, roles, std::move(smileys));
    return d;
}

} // namespace kivo
