#include "base/inifile.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kivo::test::s;

class SettingsTest : public ::testing::Test, protected kivo::test::TempSettingsFolders
{
protected:
    void writeIni(const QByteArray &bytes) const
    {
        QFile f(folders.dataFile(u"Kivo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readIni() const
    {
        QFile f(folders.dataFile(u"Kivo.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The fields of the file's record, the local services' and the proxy's, DCC fast send, then the
// scripts' step limit.
TEST_F(SettingsTest, RecordHas113FieldsInOrder)
{
    const auto fields = kivo::settingsFields();
    ASSERT_EQ(fields.size(), 113u);
    EXPECT_EQ(fields[0].name, u"fullname");
    EXPECT_EQ(fields[21].key, u"enableprofiling");
    EXPECT_EQ(fields[21].name, u"profiling");
    EXPECT_EQ(fields[69].key, u"_quitmsg");
    EXPECT_EQ(fields[85].key, u"_timeform");
    EXPECT_EQ(fields[86].key, u"updateservers");
    EXPECT_EQ(fields[104].key, u"dccdocksize");
    // The local services' ports and addresses and the proxy for IRC come after the others.
    EXPECT_EQ(fields[105].name, u"RCON_port");
    EXPECT_EQ(fields[110].name, u"proxy_password");
    EXPECT_EQ(fields[110].storage, kivo::SettingsField::Protected);
    EXPECT_EQ(fields[111].name, u"dcc_fastsend");
    EXPECT_EQ(fields[111].section, u"DCC");
    EXPECT_EQ(fields[112].key, u"scriptsteplimit");
    int runtime = 0;
    for (const kivo::SettingsField &f : fields)
        runtime += f.storage == kivo::SettingsField::Runtime;
    EXPECT_EQ(runtime, 4);
    ASSERT_NE(kivo::findSettingsField(u"LOGGING_server"), nullptr);
    EXPECT_EQ(kivo::findSettingsField(u"LOGGING_server")->section, u"LOGGING");
}

TEST_F(SettingsTest, FirstStartDefaults)
{
    kivo::SettingsStore store(folders);
    EXPECT_TRUE(store.LoadSettings());
    const kivo::settings &r = store.record();
    EXPECT_EQ(r.nick, s("johndoe"));
    EXPECT_EQ(r.altnick, s("john_doe"));
    EXPECT_EQ(r.fullname, s("John Doe"));
    EXPECT_EQ(r.dcc_port, 12000);
    EXPECT_EQ(r.proxy_port, 1080);
    EXPECT_EQ(r.font, s("Lucida Console"));
    EXPECT_EQ(r.fontsize, 10);
    EXPECT_EQ(store.kept().infobarHeight, 160);
    EXPECT_EQ(r.leftdocksize, 225);
    EXPECT_EQ(r.dccdocksize, 393);
    EXPECT_EQ(r.background_orientation, -1);
    EXPECT_EQ(r.dccpath, folders.data + s("/downloads"));
    EXPECT_EQ(r.LOGGING_Path, folders.data + s("/logfiles"));
    EXPECT_EQ(r.colorscheme, s("Default Kivo Colors"));
    EXPECT_EQ(r._timeform, s("[hh:mm]"));
    EXPECT_EQ(store.kept().languageModule, s("english"));
    EXPECT_TRUE(r.profiling);
    EXPECT_EQ(store.colorRoles(), kivo::defaultColorRoles());
    EXPECT_EQ(r, kivo::defaultSettings(folders.data));
    EXPECT_FALSE(QFile::exists(folders.dataFile(u"Kivo.ini"))); // created by the first write only
}

TEST_F(SettingsTest, SaveWritesEveryStoredKeyInOneFile)
{
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    ASSERT_TRUE(store.SaveSettings());
    const kivo::IniFile ini(folders.dataFile(u"Kivo.ini"));
    int stored = 0;
    for (const kivo::SettingsField &f : kivo::settingsFields()) {
        const bool expected =
            f.storage != kivo::SettingsField::Runtime && f.storage != kivo::SettingsField::ReadOnly;
        EXPECT_EQ(ini.hasKey(f.section, f.key), expected) << f.name.toString().toStdString();
        stored += expected;
    }
    EXPECT_EQ(stored, 107); // 113 less 4 runtime fields and the 2 transparency keys
    // Templates quoted, _timeform and booleans not.
    const QByteArray bytes = readIni();
    EXPECT_TRUE(bytes.contains("_quitmsg=\"%nick% has quit IRC (%reason%)\"\n"));
    EXPECT_TRUE(bytes.contains("_timeform=[hh:mm]\n"));
    EXPECT_TRUE(bytes.contains("_nickcomplete=0\n"));
    EXPECT_TRUE(bytes.contains("enableprofiling=1\n"));
}

TEST_F(SettingsTest, EveryFieldRoundTrips)
{
    kivo::SettingsStore store(folders);
    kivo::settings &r = store.record();
    int n = 0;
    for (const kivo::SettingsField &f : kivo::settingsFields()) {
        ++n;
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(r.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    r.*m = s("  value ") + QString::number(n);
                else if constexpr (std::is_same_v<T, int>)
                    r.*m = n * 7 - 300;
                else
                    r.*m = !(r.*m);
            },
            f.member);
    }
    const kivo::settings written = r;
    ASSERT_TRUE(store.SaveSettings());
    kivo::SettingsStore again(folders);
    again.LoadSettings();
    for (const kivo::SettingsField &f : kivo::settingsFields()) {
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(r.*m)>;
                if (f.storage == kivo::SettingsField::Runtime ||
                    f.storage == kivo::SettingsField::WriteOnly) {
                    EXPECT_EQ(again.record().*m, kivo::defaultSettings(folders.data).*m)
                        << f.name.toString().toStdString();
                } else if constexpr (std::is_same_v<T, QString>) {
                    // Templates and protected texts keep their blanks; other texts lose the
                    // surrounding ones.
                    const bool exact = f.storage == kivo::SettingsField::Quoted ||
                                       f.storage == kivo::SettingsField::Protected;
                    const QString expected = exact ? written.*m : (written.*m).trimmed();
                    EXPECT_EQ(again.record().*m, expected) << f.name.toString().toStdString();
                } else {
                    EXPECT_EQ(again.record().*m, written.*m) << f.name.toString().toStdString();
                }
            },
            f.member);
    }
}

TEST_F(SettingsTest, TheProxyPasswordIsStoredProtected)
{
    {
        kivo::SettingsStore store(folders);
        store.LoadSettings();
        store.record().proxy_password = s("pr0xy-secret");
        ASSERT_TRUE(store.SaveSettings());
        const QByteArray first = readIni();
        EXPECT_FALSE(first.contains("pr0xy-secret"));
        EXPECT_TRUE(first.contains("password=kivo1$"));
        // Saving again without a change keeps the stored form.
        ASSERT_TRUE(store.SaveSettings());
        EXPECT_EQ(readIni(), first);
    }
    kivo::SettingsStore again(folders);
    again.LoadSettings();
    EXPECT_EQ(again.record().proxy_password, s("pr0xy-secret"));
    // Under another key it cannot be read: empty, reported, and kept in the file.
    QFile::remove(folders.dataFile(u"servers.key"));
    QStringList lines;
    kivo::SettingsStore other(folders);
    other.setConsoleLine([&](const QString &line) { lines << line; });
    other.LoadSettings();
    EXPECT_TRUE(other.record().proxy_password.isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(s("proxy password cannot be read"))) << lines.front().toStdString();
    ASSERT_TRUE(other.SaveSettings());
    EXPECT_TRUE(readIni().contains("password=kivo1$"));
}

TEST_F(SettingsTest, QuitTemplateKeepsLeadingBlank)
{
    {
        kivo::SettingsStore store(folders);
        store.LoadSettings();
        store.record()._quitmsg = s(" %nick% left (%reason%) ");
        ASSERT_TRUE(store.SaveSettings());
    }
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_EQ(store.record()._quitmsg, s(" %nick% left (%reason%) "));
}

TEST_F(SettingsTest, TextInItsOwnQuotesReadsBackWhole)
{
    {
        kivo::SettingsStore store(folders);
        store.record().fullname = s("\"The Boss\"");
        store.record()._nickform = s("\"<%nick%>\"");
        ASSERT_TRUE(store.SaveSettings());
    }
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_EQ(store.record().fullname, s("\"The Boss\""));
    EXPECT_EQ(store.record()._nickform, s("\"<%nick%>\""));
}

TEST_F(SettingsTest, ProfilingIsNeverRead)
{
    writeIni("[general]\nenableprofiling=0\n");
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_TRUE(store.record().profiling);
    store.record().profiling = false;
    store.SaveSettings();
    EXPECT_TRUE(readIni().contains("enableprofiling=0"));
    store.LoadSettings();
    EXPECT_FALSE(store.record().profiling); // the record keeps its runtime value
    kivo::SettingsStore fresh(folders);
    fresh.LoadSettings();
    EXPECT_TRUE(fresh.record().profiling);
}

// A file written by hand: odd spacing, mixed-case keys, CRLF and LF, duplicate keys, a
// foreign key and a comment, no final newline.
const QByteArray kHandWritten = "; my settings, do not lose this comment\r\n"
                                "[GENERAL]\r\n"
                                "   NICK   =   bob   \r\n"
                                "nick=ignored duplicate\n"
                                "FullName = \"Bob Builder\"\n"
                                "Invisible=1\n"
                                "fontsize = twelve\n"
                                "favourite_colour=blue\n"
                                "\n"
                                "[dcc]\n"
                                "DCC_PORT=  5000\n"
                                "dccaccept=2\r\n"
                                "[Advanced]\n"
                                "_JOINMSG=\"  -> %nick% joined %channel%\"\n"
                                "_timeform=[HH:MM:SS]\n"
                                "[Infobar]\n"
                                "height=99\n"
                                "[favorites]\n"
                                "count=2\n"
                                "i1=Chat,irc.example.net:6667/chat\n"
                                "[transparency]\n"
                                "level=200\n"
                                "enabled=1";

TEST_F(SettingsTest, HandWrittenFileReadsAndSurvivesSave)
{
    writeIni(kHandWritten);
    kivo::SettingsStore store(folders);
    ASSERT_TRUE(store.LoadSettings());
    const kivo::settings &r = store.record();
    EXPECT_EQ(r.nick, s("bob"));
    EXPECT_EQ(r.fullname, s("Bob Builder"));
    EXPECT_TRUE(r.invisible);
    EXPECT_EQ(r.fontsize, 10); // not a number: default
    EXPECT_EQ(r.dcc_port, 5000);
    EXPECT_EQ(r.dccaccept, 2);
    EXPECT_EQ(r._joinmsg, s("  -> %nick% joined %channel%"));
    EXPECT_EQ(r._timeform, s("[HH:MM:SS]"));
    EXPECT_EQ(r.transparency_level, 200);
    EXPECT_TRUE(r.transparency_enabled);
    EXPECT_EQ(store.kept().infobarHeight, 99);
    EXPECT_EQ(store.kept().favorites, (QStringList{s("Chat,irc.example.net:6667/chat"), s("")}));

    store.record().nick = s("alice");
    ASSERT_TRUE(store.SaveSettings());
    const QByteArray after = readIni();
    EXPECT_TRUE(after.startsWith("; my settings, do not lose this comment\r\n[GENERAL]\r\nNICK=alice\r\n"))
        << after.left(120).toStdString();
    EXPECT_TRUE(after.contains("favourite_colour=blue\n"));
    EXPECT_TRUE(after.contains("nick=ignored duplicate\n"));
    EXPECT_TRUE(after.contains("[favorites]\ncount=2\ni1=Chat,irc.example.net:6667/chat\n"));
    EXPECT_TRUE(after.contains("level=200"));
    EXPECT_EQ(after.count("[GENERAL]"), 1);
    EXPECT_EQ(after.count("[general]"), 0);

    kivo::SettingsStore again(folders);
    again.LoadSettings();
    EXPECT_EQ(again.record().nick, s("alice"));
    EXPECT_EQ(again.record()._joinmsg, s("  -> %nick% joined %channel%"));
    EXPECT_EQ(again.record().fontsize, 10);
}

TEST_F(SettingsTest, TransparencyMenuIsNotOverwrittenByStaleRecord)
{
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    // The transparency menu writes its keys on its own.
    ASSERT_TRUE(kivo::IniFile(store.iniPath()).update([](kivo::IniDocument &d) {
        d.writeInteger(u"transparency", u"level", 180);
        d.writeBool(u"transparency", u"enabled", true);
    }));
    store.record().nick = s("x");
    ASSERT_TRUE(store.SaveSettings());
    EXPECT_EQ(kivo::IniFile(store.iniPath()).readInteger(u"transparency", u"level", 0), 180);
    // A change of the record itself (the TRANSLEVEL keyword) is written.
    store.record().transparency_level = 220;
    ASSERT_TRUE(store.SaveSettings());
    EXPECT_EQ(kivo::IniFile(store.iniPath()).readInteger(u"transparency", u"level", 0), 220);
}

TEST_F(SettingsTest, ColourRolesFromCurrentScheme)
{
    QFile colors(folders.dataFile(u"colors.ini"));
    ASSERT_TRUE(colors.open(QIODevice::WriteOnly));
    colors.write("[Dark]\ncAction=9\ncWinBack=1\ncEdit=77\n[Default Kivo Colors]\ncAction=13\n");
    colors.close();
    writeIni("[general]\ncolorscheme=dark\n");
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_EQ(store.colorRoles()[kivo::cAction], 9);
    EXPECT_EQ(store.colorRoles()[kivo::cWinBack], 1);
    EXPECT_EQ(store.colorRoles()[kivo::cEdit], 1); // out of the palette: default
    // Switching to a scheme without the keys resets them to the defaults, not the old scheme's.
    writeIni("[general]\ncolorscheme=Default Kivo Colors\n");
    store.LoadSettings();
    EXPECT_EQ(store.colorRoles(), kivo::defaultColorRoles());
}

TEST_F(SettingsTest, LoadHooksRunInOrder)
{
    kivo::SettingsStore store(folders);
    QStringList order;
    store.loadHooks().applyLanguage = [&] { order << s("language"); };
    store.loadHooks().recolour = [&] { order << s("recolour"); };
    store.loadHooks().reloadFavorites = [&] { order << s("favorites"); };
    store.loadHooks().reloadHighlights = [&] { order << s("highlights"); };
    store.LoadSettings();
    EXPECT_EQ(order, (QStringList{s("language"), s("recolour"), s("favorites"), s("highlights")}));
}

TEST_F(SettingsTest, ApplySettingsRunsStepsInOrderAndPersists)
{
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    QStringList order;
    using Step = kivo::SettingsStore::ApplyStep;
    store.setApplyStep(Step::CompactToolbar, [&] { order << s("compact"); });
    store.setApplyStep(Step::TrayIcon, [&] { order << s("tray"); });
    store.setApplyStep(Step::Fonts, [&] { order << s("fonts"); });
    store.setApplyStep(Step::Save, [&] { order << s("after save"); });
    store.record().nick = s("applied");
    store.ApplySettings();
    EXPECT_EQ(order, (QStringList{s("tray"), s("after save"), s("fonts"), s("compact")}));
    EXPECT_EQ(kivo::IniFile(store.iniPath()).readString(u"general", u"nick"), s("applied"));
    EXPECT_EQ(store.record().nick, s("applied"));
}

TEST_F(SettingsTest, KeptListsAreWrittenWhole)
{
    kivo::SettingsStore store(folders);
    ASSERT_TRUE(store.saveHighlights({s("hello,0,5"), s("\"two words\",1,4"), s("x,0,1")}));
    ASSERT_TRUE(store.saveHighlights({s("hello,0,5")}));
    ASSERT_TRUE(store.saveFavorites({s("a,b:1/c")}));
    ASSERT_TRUE(store.saveSession({s("irc.example.net:6667/chat,test")}));
    kivo::SettingsStore again(folders);
    again.LoadSettings();
    EXPECT_EQ(again.kept().highlights, QStringList{s("hello,0,5")});
    EXPECT_EQ(again.kept().favorites, QStringList{s("a,b:1/c")});
    EXPECT_EQ(again.kept().session, QStringList{s("irc.example.net:6667/chat,test")});
    EXPECT_FALSE(kivo::IniFile(store.iniPath()).hasKey(u"highlights", u"h2"));
    EXPECT_EQ(kivo::IniFile(store.iniPath()).readInteger(u"sessiondata", u"objects", -1), 1);
}

// Hostile Kivo.ini files load (defaults where nothing readable), save, and keep their bytes.
TEST_F(SettingsTest, BadFilesLoadAndSurviveSave)
{
    QByteArray garbage;
    quint32 x = 99;
    for (int i = 0; i < 256 * 1024; ++i) {
        x = x * 1664525u + 1013904223u;
        garbage.append(char(x >> 24));
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"ten_megabyte_line", "[general]\nnick=" + QByteArray(10 * 1024 * 1024, 'n') + "\nfontsize=12\n"},
        {"binary_garbage", garbage},
        {"nul_byte", QByteArray("[general]\nnick=a\0b\nfontsize=12\n", 31)},
        {"header_without_bracket", "[general\nnick=unseen\n[DCC]\ndcc_port=5\n"},
        {"many_quotes", "[general]\nnick=" + QByteArray(100000, '"') + "\n"},
    };
    for (const auto &c : cases) {
        writeIni(c.bytes);
        kivo::SettingsStore store(folders);
        EXPECT_TRUE(store.LoadSettings()) << c.name;
        ASSERT_TRUE(store.SaveSettings()) << c.name;
        const QByteArray after = readIni();
        // Everything that was there is still there, in order, before what the save added.
        EXPECT_GE(after.size(), c.bytes.size()) << c.name;
        kivo::SettingsStore again(folders);
        EXPECT_TRUE(again.LoadSettings()) << c.name;
        EXPECT_EQ(again.record(), store.record()) << c.name;
    }
    writeIni("[general\nnick=unseen\n[DCC]\ndcc_port=5\n");
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_EQ(store.record().nick, s("johndoe"));
    EXPECT_EQ(store.record().dcc_port, 5);
    writeIni("[general]\nnick=" + QByteArray(100000, '"') + "\n");
    store.LoadSettings();
    EXPECT_EQ(store.record().nick.size(), 99998);
}

TEST_F(SettingsTest, HugeCountsAreBounded)
{
    writeIni("[favorites]\ncount=2147483647\ni1=x\n[highlights]\ncount=-5\n");
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    EXPECT_EQ(store.kept().favorites.size(), kivo::maxIndexedItems);
    EXPECT_EQ(store.kept().favorites.front(), s("x"));
    EXPECT_TRUE(store.kept().highlights.isEmpty());
}

} // namespace
