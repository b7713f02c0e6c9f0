#include "app/core/viewsettings.h"

#include "textview/core/smileytable.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ViewSettings, EveryFieldComesFromTheRecordOrTheScheme)
{
    settings s = defaultSettings(QStringLiteral("/data"));
    s.add_time_before_messages = true;
    s.add_time_before_servermessages = true;
    s._timeform = QStringLiteral("[hh:mm:ss] é");
    s.LOGGING_Enable = true;
    s.LOGGING_Channel = true;
    s.LOGGING_Server = true;
    s.LOGGING_Path = QStringLiteral("/data/logs");
    s.smileys_enabled = true;
    s.font = QStringLiteral("DejaVu Sans Mono");
    s.fontsize = 13;
    s.font_bold = true;
    s.font_italic = true;
    s.font_underline = true;
    s.smoothScrolling = true;
    s.parseutf8 = false;
    s.background_orientation = 2;
    ColorRoles roles = defaultColorRoles();
    roles[cWinBack] = 1;
    roles[cMsg] = 0;
    roles[cTimeStmp] = 7;
    const auto smileys = std::make_shared<const SmileyTable>(QList<QByteArray>{":)"});

    const DisplaySettings d = displaySettingsFrom(s, roles, smileys);
    EXPECT_EQ(QString(d.font), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(d.fontsize, 13);
    EXPECT_TRUE(d.font_bold && d.font_italic && d.font_underline && d.smoothScrolling);
    EXPECT_FALSE(d.parseutf8);
    EXPECT_EQ(d.cWinBack, 1);
    EXPECT_EQ(d.cMsg, 0);
    EXPECT_EQ(d.backgroundOrientation, 2);
    const ConversationSettings &c = d.conversation;
    EXPECT_TRUE(c.add_time_before_messages && c.add_time_before_servermessages);
    EXPECT_EQ(c._timeform, QByteArray("[hh:mm:ss] \xe9")); // Windows-1252 while UTF-8 is off
    EXPECT_EQ(c.cTimeStmp, 7);
    EXPECT_TRUE(c.loggingEnable && c.loggingChannel && c.loggingServer);
    EXPECT_EQ(c.loggingPath, QStringLiteral("/data/logs"));
    EXPECT_TRUE(c.smileysEnabled && c.smileyPackLoaded);
    EXPECT_EQ(c.smileys, smileys);

    s.parseutf8 = true;
    EXPECT_EQ(conversationSettingsFrom(s, roles, nullptr)._timeform, QByteArray("[hh:mm:ss] \xc3\xa9"));
    EXPECT_FALSE(conversationSettingsFrom(s, roles, nullptr).smileyPackLoaded);
}

} // namespace
} // namespace kivo
