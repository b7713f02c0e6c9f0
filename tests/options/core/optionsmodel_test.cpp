#include "base/inifile.h"
#include "options/core/highlightlistmodel.h"
#include "options/core/optionsmodel.h"
#include "options/core/serverpagemodel.h"
#include "options/core/smileypackinfo.h"
#include "optionvalues.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class OptionsModelTest : public ::testing::Test, protected test::TempSettingsFolders
{
protected:
    int control(const char *name) const { return optionControlIndex(QString::fromLatin1(name)); }

    std::unique_ptr<SettingsStore> store = loadedStore();
};

TEST_F(OptionsModelTest, TableBindsEveryControlToAStoredField)
{
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const SettingsField *field = findSettingsField(controls[i].name());
        ASSERT_NE(field, nullptr) << "control " << i << " has no field";
        EXPECT_TRUE(field->storage == SettingsField::Stored || field->storage == SettingsField::Quoted ||
                    field->storage == SettingsField::Protected)
            << field->name.toString().toStdString();
        // A password's edit hides it; nothing else does.
        EXPECT_EQ(controls[i].secret, field->storage == SettingsField::Protected)
            << field->name.toString().toStdString();
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(controls[j].name(), controls[i].name()) << "two controls edit one field";
    }
}

// Every control set to a value other than the default, OK, Kivo.ini read again from disk:
// every field holds what the control was set to.
TEST_F(OptionsModelTest, EveryControlRoundTripsThroughKivoIni)
{
    OptionsModel model(store->record());
    model.SetAudioDevices(test::testAudioDevices());
    model.SetSmileyPacks({test::testSmileyPack()});
    test::setEveryControl([&](int i) { return model.Value(i); },
                          [&](int i, const QVariant &v) {
                              EXPECT_TRUE(model.SetValue(i, v))
                                  << optionControls()[size_t(i)].name().toString().toStdString();
                              return true;
                          });
    settings expected = store->record();
    EXPECT_TRUE(model.AcceptInto(expected).isEmpty());
    store->record() = expected;
    store->ApplySettings();

    const auto reread = loadedStore();
    const settings defaults = defaultSettings(folders.data);
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::string name = controls[i].name().toString().toStdString();
        EXPECT_EQ(test::fieldText(reread->record(), int(i)), test::fieldText(expected, int(i))) << name;
        if (!controls[i].fixed) {
            EXPECT_NE(test::fieldText(expected, int(i)), test::fieldText(defaults, int(i)))
                << name << " unchanged";
        }
    }
}

TEST_F(OptionsModelTest, CancelChangesNothing)
{
    // Cancel is simply the absence of AcceptInto: the edit is visible in Edited() while the store
    // keeps the nick it was loaded with.
    OptionsModel model(store->record());
    model.SetValue(control("nick"), QStringLiteral("bob"));
    EXPECT_EQ(store->record().nick, QStringLiteral("johndoe"));
    EXPECT_EQ(model.Edited().nick, QStringLiteral("bob"));
}

TEST_F(OptionsModelTest, NodeSixOnlyChangesTheHeader)
{
    // Nodes are counted from 0. Nodes 5 and 6 share one page, so only the header can tell which of
    // them is chosen.
    OptionsModel model(store->record());
    model.SetCurrentNode(5);
    EXPECT_EQ(model.CurrentPage(), OptionPage::Options);
    EXPECT_EQ(model.HeaderText(), QStringLiteral("Options"));
    model.SetCurrentNode(6);
    EXPECT_EQ(model.CurrentPage(), OptionPage::Options);
    EXPECT_EQ(model.HeaderText(), QStringLiteral("Options - Advanced"));
}

TEST_F(OptionsModelTest, PageTreeHeaders)
{
    const char *headers[] = {"Connect",
                             "Connect - Ident",
                             "Servers",
                             "Firewall",
                             "Toys",
                             "Options",
                             "Options - Advanced",
                             "Options - IRC",
                             "Options - Highlighting",
                             "Options - DCC",
                             "Logging",
                             "Options - Advanced - Messages",
                             "Options - Advanced - Formatting",
                             "Options - Advanced - Autocomplete",
                             "Audio (BASS)"};
    // The sizes must agree before the loop starts, since it indexes both lists with the same i.
    ASSERT_EQ(optionNodes().size(), std::size(headers));
    for (size_t i = 0; i < std::size(headers); ++i)
        EXPECT_EQ(optionNodes()[i].header.toString(), QString::fromLatin1(headers[i])) << i;
}

// One pair of check boxes, both given by field name; the name member only labels failure messages.
struct DependentCase
{
    const char *name;
    const char *dependent;
    const char *enabler;
};

TEST_F(OptionsModelTest, DependentControlsFollowTheirCheckBox)
{
    const DependentCase cases[] = {
        {"iso2022jp_needs_utf8", "parseiso2022jp", "parseutf8"},
        {"confirm_needs_advanced_scripting", "confirmadvanced", "advancedscript"},
        {"tray_hide_needs_balloons", "highlights_balloonhide", "highlights_balloon"},
        {"silent_needs_updates", "silentupdate", "updateservers"},
    };
    for (const DependentCase &c : cases) {
        // A new model for each pair keeps the ticks of one case from influencing the next.
        OptionsModel model(store->record());
        const int dependent = control(c.dependent);
        const int enabler = control(c.enabler);
        ASSERT_GE(dependent, 0) << c.name;
        model.SetValue(enabler, false);
        EXPECT_FALSE(model.IsEnabled(dependent)) << c.name;
        // The same change is tried twice. If the dependent box is off, setting it to true is
        // refused and it stays off while the enabler is off; once the enabler is ticked, the
        // identical call succeeds.
        const QVariant before = model.Value(dependent);
        EXPECT_FALSE(model.SetValue(dependent, !before.toBool())) << c.name;
        EXPECT_EQ(model.Value(dependent), before) << c.name;
        model.SetValue(enabler, true);
        EXPECT_TRUE(model.IsEnabled(dependent)) << c.name;
        EXPECT_TRUE(model.SetValue(dependent, !before.toBool())) << c.name;
    }
}

TEST_F(OptionsModelTest, FirewallSupportIsShownButNotChangeable)
{
    // No other check box is involved here: the control is disabled from the start, and SetValue
    // reports the refusal by returning false.
    OptionsModel model(store->record());
    const int enabled = control("proxy_enabled");
    EXPECT_FALSE(model.IsEnabled(enabled));
    EXPECT_FALSE(model.SetValue(enabled, true));
    EXPECT_FALSE(model.Value(enabled).toBool());
}

TEST_F(OptionsModelTest, PortThatIsNoNumberKeepsTheStoredPort)
{
    for (const char *name : {"dcc_port", "proxy_port"}) {
        // Both ports are set again in each round, before the model is built, because the model
        // takes its starting values from the record.
        store->record().dcc_port = 12000;
        store->record().proxy_port = 1080;
        OptionsModel model(store->record());
        model.SetValue(control(name), QStringLiteral("12a"));
        settings target = store->record();
        const QStringList problems = model.AcceptInto(target);
        // Only one port gets the bad text, yet both are checked: the bad one falls back to its
        // stored number and the other is not disturbed. Exactly one problem is expected, which
        // also makes front() valid.
        EXPECT_EQ(target.dcc_port, 12000) << name;
        EXPECT_EQ(target.proxy_port, 1080) << name;
        ASSERT_EQ(problems.size(), 1) << name;
        EXPECT_TRUE(problems.front().contains(QStringLiteral("\"12a\" is not a number")))
            << problems.front().toStdString();
    }
}

TEST_F(OptionsModelTest, ColoredListsAsksOnlyOnTheOptionsPage)
{
    OptionsModel model(store->record());
    const int colored = control("colored_lists");
    int asked = 0;
    bool answer = true;
    // Captures answer by reference, so changing the variable later changes the reply without
    // installing a new callback.
    model.AskYesNo = [&](const QString &title, const QString &text) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Unsupported feature"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("This is an unsupported feature.")));
        return answer;
    };
    model.SetCurrentNode(5);
    // The answer works in reverse of what one might expect: Yes takes the tick away again and
    // SetValue returns false, while No lets the tick stand.
    EXPECT_FALSE(model.SetValue(colored, true));
    EXPECT_FALSE(model.Value(colored).toBool()) << "Yes unticks it";
    answer = false;
    EXPECT_TRUE(model.SetValue(colored, true));
    EXPECT_TRUE(model.Value(colored).toBool());
    EXPECT_EQ(asked, 2);
    // The box is cleared before the page changes so that the last call is a real tick. The count
    // staying at 2 shows that neither clearing it nor ticking it from node 0 raised the question.
    model.SetValue(colored, false);
    model.SetCurrentNode(0);
    model.SetValue(colored, true);
    EXPECT_EQ(asked, 2) << "not asked while another page is shown";
}

TEST_F(OptionsModelTest, DeviceDropDownIsSetOnlyForAListedDevice)
{
    // Device 3 matches none of the offered entries, so the drop-down reads -1, meaning nothing
    // chosen. AcceptInto skips an unset drop-down and 3 survives; after entry 1 is picked, the
    // same call stores 1.
    store->record().bass_device = 3;
    OptionsModel model(store->record());
    model.SetAudioDevices(test::testAudioDevices());
    const int device = control("bass_device");
    EXPECT_EQ(model.Value(device).toInt(), -1);
    EXPECT_EQ(model.Choices(device).front(), QStringLiteral("Default Device (Default hardware)"));
    settings target = store->record();
    model.AcceptInto(target);
    EXPECT_EQ(target.bass_device, 3) << "an unset drop-down keeps the device";
    model.SetValue(device, 1);
    model.AcceptInto(target);
    EXPECT_EQ(target.bass_device, 1);
}

TEST_F(OptionsModelTest, SmileyPackNoneStoresNoPack)
{
    store->record().smileys_pack = QStringLiteral("happy.psm");
    OptionsModel model(store->record());
    const int pack = control("smileys_pack");
    // The stored pack is shown although no list of packs was given to the model.
    EXPECT_EQ(model.Value(pack).toString(), QStringLiteral("happy.psm"));
    // The word none is only a caption for the choice; it must not reach the record as a pack name.
    model.SetValue(pack, QStringLiteral("none"));
    settings target = store->record();
    model.AcceptInto(target);
    EXPECT_EQ(target.smileys_pack, QString());
}

TEST_F(OptionsModelTest, SoundCaptionIsTheFileName)
{
    EXPECT_EQ(OptionsModel::SoundCaption(QStringLiteral("/snd/join me.wav")), QStringLiteral("join me.wav"));
    // With no sound chosen the button still needs something to show, so the caption falls back to
    // two dots.
    EXPECT_EQ(OptionsModel::SoundCaption(QString()), QStringLiteral(".."));
}

TEST_F(OptionsModelTest, HighlightChangesAreWrittenAtOnce)
{
    // The callback receives the whole list of rule texts on each change and saves it, so neither
    // OK nor AcceptInto plays a part.
    HighlightListModel rules(store->kept().highlights,
                             [&](const QStringList &texts) { return store->saveHighlights(texts); });
    rules.Add({QStringLiteral("hello"), 0, 5});
    rules.Add({QStringLiteral("bob"), 1, 0});
    const IniFile ini(store->iniPath());
    EXPECT_EQ(ini.readInteger(u"highlights", u"count", 0), 2);
    EXPECT_EQ(ini.readString(u"highlights", u"h1"), QStringLiteral("hello,0,5"));
    // Rows count from 0 but keys from h1, so row 1 is stored as h2. The blank in the text makes
    // the writer put it in quotes, unlike hello above.
    rules.Modify(1, {QStringLiteral("two words"), 2, 12});
    EXPECT_EQ(IniFile(store->iniPath()).readString(u"highlights", u"h2"),
              QStringLiteral("\"two words\",2,12"));
    EXPECT_EQ(rules.Words(), (QStringList{QStringLiteral("hello"), QStringLiteral("two words")}));
    rules.Remove(0);
    // Removing the first rule moves the second up to h1. The old h2 key has to disappear as well,
    // not just the count drop to 1.
    const IniFile after(store->iniPath());
    EXPECT_EQ(after.readInteger(u"highlights", u"count", 0), 1);
    EXPECT_FALSE(after.hasKey(u"highlights", u"h2"));
    // A row past the end is refused with false.
    EXPECT_FALSE(rules.Remove(5));
}

class ServerPageTest : public OptionsModelTest
{
protected:
    // Must run before openServerList, which reads the file. The QFile goes out of scope on return,
    // which closes it and flushes the bytes.
    void writeServers(const QByteArray &bytes)
    {
        QFile f(store->serversPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ServerPageTest, GroupsFilterTheServerDropDown)
{
    // NetA and neta count as one group under the spelling met first, so One and Three belong
    // together. In entry 1 the plus sign before the port marks SSL, and the text after the
    // no-break space is the nick.
    writeServers("[SERVERS]\n0=One a.example 6667 NetA\n1=Two b.example +6697 NetB \xc2\xa0 bob\n"
                 "2=Three c.example 6667 neta\n");
    ServerList list = store->openServerList();
    ServerPageModel page(list);
    EXPECT_EQ(page.Groups(),
              (QStringList{QStringLiteral("All"), QStringLiteral("NetA"), QStringLiteral("NetB")}));
    EXPECT_EQ(page.Servers().size(), 3);
    page.ChooseGroup(1);
    EXPECT_EQ(page.Servers(), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    page.ChooseGroup(2);
    ASSERT_TRUE(page.Shown());
    EXPECT_EQ(page.Shown()->host, QStringLiteral("b.example"));
    EXPECT_EQ(page.Shown()->portNumber(), QStringLiteral("6697"));
    EXPECT_TRUE(page.Shown()->isSsl());
    EXPECT_EQ(page.Shown()->nick, QStringLiteral("bob"));
    // The editor's list leaves out All, which is a filter and not a group a server can belong to.
    EXPECT_EQ(page.EditorGroups(), (QStringList{QStringLiteral("NetA"), QStringLiteral("NetB")}));
}

TEST_F(ServerPageTest, AddEditDeleteWriteServersIni)
{
    writeServers("[SERVERS]\n0=One a.example 6667 NetA\n1=Two b.example 6667 NetA\n");
    ServerList list = store->openServerList();
    ServerPageModel page(list);
    page.ChooseServer(0);
    ASSERT_TRUE(page.Delete());
    // Deleting overwrites the entry with an exclamation mark and keeps its number, so server 1
    // need not be renumbered.
    EXPECT_EQ(IniFile(store->serversPath()).readString(u"SERVERS", u"0"), QStringLiteral("!"));
    EXPECT_EQ(page.Servers(), (QStringList{QStringLiteral("Two")}));

    // The fourth argument, the group, is left empty; the entry is then filed under Servers.
    const auto added = ServerList::fromEditor(QStringLiteral("My server"), QStringLiteral("h.example"),
                                              QStringLiteral("+6697"), QString(), QString(), QString());
    ASSERT_TRUE(added);
    ASSERT_TRUE(page.Add(*added));
    // The new server takes over number 0, the slot freed by the deletion.
    const ServerEntry stored = list.parseEntry(0, IniFile(store->serversPath()).readString(u"SERVERS", u"0"));
    EXPECT_EQ(stored.description, QStringLiteral("My server"));
    EXPECT_EQ(stored.group, QStringLiteral("Servers"));

    page.ChooseGroup(int(page.Groups().indexOf(QStringLiteral("Servers"))));
    // Editing works on a copy of the shown entry. The copy carries key 0 along, which is how Edit
    // writes back to the same slot.
    ServerEntry edited = *page.Shown();
    edited.host = QStringLiteral("k.example");
    ASSERT_TRUE(page.Edit(edited));
    EXPECT_EQ(list.parseEntry(0, IniFile(store->serversPath()).readString(u"SERVERS", u"0")).host,
              QStringLiteral("k.example"));
    ASSERT_TRUE(page.Shown());
    EXPECT_EQ(page.Shown()->key, 0);
}

TEST(SmileyPackInfoTest, PreviewWrapsBeforeTheRightEdge)
{
    // The width is 75. Icons start at 3 and advance by 18, giving 3 and 21; a third at 39 plus the
    // last 36 would reach 75 exactly, so it moves to the next row at y = 3 + 18 = 21.
    const QList<QPoint> positions = SmileyPackInfo::previewPositions(4, 3 + 18 + 18 + 36);
    ASSERT_EQ(positions.size(), 4);
    EXPECT_EQ(positions[0], QPoint(3, 3));
    EXPECT_EQ(positions[1], QPoint(21, 3));
    EXPECT_EQ(positions[2], QPoint(3, 21));
}

TEST(SmileyPackInfoTest, ReadsAuthorAndIcons)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("happy.psm")));
    // This folder lacks both the psm ending and a smileydata.ini, and must not be listed as a
    // pack.
    QDir().mkpath(dir.filePath(QStringLiteral("notapack")));
    QFile ini(dir.filePath(QStringLiteral("happy.psm/smileydata.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[loader]\nfiles=smile,wink\n[author]\nname=Ann\n");
    // Closed explicitly so that the text is on disk before the pack is read.
    ini.close();
    EXPECT_EQ(SmileyPackInfo::packNames(dir.path()), QStringList{QStringLiteral("happy.psm")});
    const SmileyPackInfo info = SmileyPackInfo::read(dir.path(), QStringLiteral("happy.psm"));
    EXPECT_EQ(info.author, QStringLiteral("Ann"));
    // The ini has no packname key, so the placeholder text is used. The icon paths are built from
    // the names in files alone, as no icon exists in this folder.
    EXPECT_EQ(info.packname, QStringLiteral("none specified"));
    ASSERT_EQ(info.iconFiles.size(), 2);
    EXPECT_TRUE(info.iconFiles[1].endsWith(QStringLiteral("happy.psm/wink.ico")));
}

TEST(SmileyPackInfoTest, IconNamesThatLeaveThePackAreNotRead)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("p.psm")));
    QFile ini(dir.filePath(QStringLiteral("p.psm/smileydata.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[loader]\nfiles=smile,../x,sub/y,..\\z\n");
    ini.close();
    const SmileyPackInfo info = SmileyPackInfo::read(dir.path(), QStringLiteral("p.psm"));
    ASSERT_EQ(info.iconFiles.size(), 4);
    EXPECT_TRUE(info.iconFiles[0].endsWith(QStringLiteral("p.psm/smile.ico")));
    EXPECT_EQ(info.iconFiles.mid(1), (QStringList{QString(), QString(), QString()}));
}

} // namespace
} // namespace kivo
