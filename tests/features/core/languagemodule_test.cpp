// Language modules: texts applied from the program folder's module, missing ones collected into
// the data folder's file, and the words of "/LANGMODULE".
#include "features/core/languagemodule.h"

#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Kind = LanguageControlKind;

class LanguageModuleTest : public ::testing::Test
{
protected:
    void writeModule(const QByteArray &text)
    {
        QFile file(QDir(program.path()).filePath(QStringLiteral("english.lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    LanguageModule module(const QString &name = QStringLiteral("english")) const
    {
        return LanguageModule(program.path(), data.path() + QStringLiteral("/Kivo"), name);
    }
    QString collected(QStringView section, QStringView key) const
    {
        return IniFile(module().collectedPath()).readString(section, key, QStringLiteral("<none>"));
    }
    static LanguageWindow optionsWindow()
    {
        LanguageWindow w;
        w.className = QStringLiteral("TOptionWin");
        w.caption = QStringLiteral("Options");
        w.controls = {
            {QStringLiteral("NickLabel"), Kind::Label, QStringLiteral("Nick:"), {}, {}, {}},
            {QStringLiteral("EmptyLabel"), Kind::Label, QString(), {}, {}, {}},
            {QStringLiteral("Invitation"),
             Kind::RadioGroup,
             QStringLiteral("Invitations"),
             {},
             {QStringLiteral("Ask"), QStringLiteral("Always accept"), QStringLiteral("Always deny")},
             {}},
            {QStringLiteral("SessionBox"),
             Kind::ComboBox,
             {},
             {},
             {QStringLiteral("Disabled"), QStringLiteral("Ask, \"then\" restore")},
             {}},
            {QStringLiteral("Notes"),
             Kind::Memo,
             {},
             {QStringLiteral("one line"), QStringLiteral("two")},
             {},
             {}},
            {QStringLiteral("Exit1"),
             Kind::MenuItem,
             QStringLiteral("&Exit"),
             {},
             {},
             QStringLiteral("Leave")},
            {QStringLiteral("Quoted"), Kind::Button, QStringLiteral("\"OK\""), {}, {}, {}},
        };
        return w;
    }
    const LanguageControl &control(const LanguageWindow &w, const char *name)
    {
        for (const LanguageControl &c : w.controls) {
            if (c.name == QLatin1String(name))
                return c;
        }
        ADD_FAILURE() << "no control " << name;
        return w.controls.front();
    }

    QTemporaryDir program;
    QTemporaryDir data;
};

TEST_F(LanguageModuleTest, AMissingModuleCollectsEveryTextIntoTheDataFolder)
{
    LanguageWindow w = optionsWindow();
    module().Apply(w);
    EXPECT_FALSE(w.captionChanged);
    EXPECT_FALSE(QFile::exists(module().modulePath())) << "the program folder is never written";
    const struct
    {
        const char *section;
        const char *key;
        const char *value;
    } cases[] = {
        {"langobjects", "TOptionWin.caption", "Options"},
        {"langobjects", "TOptionWin.NickLabel", "Nick:"},
        {"langobjects", "TOptionWin.EmptyLabel", "<none>"},
        {"langobjects", "TOptionWin.Invitation", "Invitations"},
        {"langobjects.items", "TOptionWin.Invitation", "Ask,\"Always accept\",\"Always deny\""},
        {"langobjects.items", "TOptionWin.SessionBox", "Disabled,\"Ask, \"\"then\"\" restore\""},
        {"langobjects", "TOptionWin.SessionBox", "<none>"},
        {"langobjects", "TOptionWin.Notes", "\"one line\",two"},
        {"langobjects", "TOptionWin.Exit1", "&Exit"},
        {"langobjects.items", "TOptionWin.Exit1", "Leave"},
        {"langobjects", "TOptionWin.Quoted", "\"OK\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(collected(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value))
            << c.section << " / " << c.key;
    }
}

TEST_F(LanguageModuleTest, TheModuleReplacesTextsAndCollectsOnlyWhatItLacks)
{
    writeModule("[langobjects]\r\n"
                "TOptionWin.caption=Einstellungen\r\n"
                "toptionwin.nicklabel=Spitzname:\r\n"
                "TOptionWin.Notes=eins,\"zwei drei\"\r\n"
                "[langobjects.items]\r\n"
                "TOptionWin.Invitation=Fragen,Immer,Nie\r\n"
                "TOptionWin.Exit1=Verlassen\r\n");
    LanguageWindow w = optionsWindow();
    module().Apply(w);
    EXPECT_TRUE(w.captionChanged);
    EXPECT_EQ(w.caption, QStringLiteral("Einstellungen"));
    EXPECT_EQ(control(w, "NickLabel").text, QStringLiteral("Spitzname:"));
    EXPECT_TRUE(control(w, "NickLabel").textChanged);
    EXPECT_EQ(control(w, "Notes").lines, (QStringList{QStringLiteral("eins"), QStringLiteral("zwei drei")}));
    EXPECT_EQ(control(w, "Invitation").items,
              (QStringList{QStringLiteral("Fragen"), QStringLiteral("Immer"), QStringLiteral("Nie")}));
    EXPECT_FALSE(control(w, "Invitation").textChanged) << "its caption is not in the module";
    EXPECT_EQ(control(w, "Exit1").hint, QStringLiteral("Verlassen"));
    EXPECT_FALSE(control(w, "SessionBox").itemsChanged);

    EXPECT_EQ(collected(u"langobjects", u"TOptionWin.caption"), QStringLiteral("<none>"));
    EXPECT_EQ(collected(u"langobjects", u"TOptionWin.NickLabel"), QStringLiteral("<none>"));
    EXPECT_EQ(collected(u"langobjects", u"TOptionWin.Invitation"), QStringLiteral("Invitations"));
    EXPECT_EQ(collected(u"langobjects", u"TOptionWin.Exit1"), QStringLiteral("&Exit"));
}

TEST_F(LanguageModuleTest, ACaptionThatIsDataIsNeitherTranslatedNorCollected)
{
    writeModule("[langobjects]\r\nTservWin.caption=Server\r\n");
    LanguageWindow w;
    w.className = QStringLiteral("TservWin");
    w.caption = QStringLiteral("irc.example.net");
    w.hasCaption = false;
    module().Apply(w);
    EXPECT_EQ(w.caption, QStringLiteral("irc.example.net"));
    EXPECT_FALSE(QFile::exists(module().collectedPath()));
}

TEST_F(LanguageModuleTest, OnlyPlainFileNamesNameAModule)
{
    const struct
    {
        const char *name;
        bool valid;
    } cases[] = {
        {"english", true},     {"deutsch-1.2", true}, {"", false},     {".", false},         {"..", false},
        {"../english", false}, {"a/b", false},        {"a\\b", false}, {"tab\there", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageModule::isValidName(QString::fromUtf8(c.name)), c.valid) << c.name;

    // An escaping name reads and writes nothing.
    LanguageWindow w = optionsWindow();
    module(QStringLiteral("../escape")).Apply(w);
    EXPECT_FALSE(QFile::exists(QDir(data.path()).filePath(QStringLiteral("escape.lng"))));
    EXPECT_FALSE(QDir(data.path() + QStringLiteral("/Kivo")).exists());
}

struct CommandRun
{
    QStringList lines;
    int applied = 0;
    int locked = 0;
    LanguageState lockedState;
};

CommandRun run(const QStringList &words, LanguageState &state)
{
    CommandRun r;
    LanguageCommandHooks hooks;
    hooks.writeLine = [&r](const QString &line) { r.lines.append(line); };
    hooks.lock = [&r](const LanguageState &s) {
        ++r.locked;
        r.lockedState = s;
    };
    hooks.applyToMainWindow = [&r] { ++r.applied; };
    LanguageModuleCommand(words, state, hooks);
    return r;
}

TEST(LanguageModuleCommandTest, Words)
{
    const struct
    {
        const char *name;
        QStringList words;
        LanguageState before;
        LanguageState after;
        QStringList lines;
        int applied;
        int locked;
    } cases[] = {
        {"enable in any case, empty name becomes english",
         {QStringLiteral("eNaBlE")},
         {false, QString()},
         {true, QStringLiteral("english")},
         {QStringLiteral("LANGMODULE enabled"), QStringLiteral("LANGMODULE loading module english")},
         1,
         0},
        {"disable keeps the name",
         {QStringLiteral("DISABLE")},
         {true, QStringLiteral("deutsch")},
         {false, QStringLiteral("deutsch")},
         {QStringLiteral("LANGMODULE disabled"),
          QStringLiteral("note: translations which are in effect will be gone after restart."),
          QStringLiteral("but newly spawned dialogs won't be translated anymore.")},
         0,
         0},
        {"load while disabled only selects",
         {QStringLiteral("loadmodule"), QStringLiteral("deutsch")},
         {false, QStringLiteral("english")},
         {false, QStringLiteral("deutsch")},
         {QStringLiteral("LANGMODULE module deutsch selected.")},
         0,
         0},
        {"load while enabled applies",
         {QStringLiteral("LOADMODULE"), QStringLiteral("deutsch")},
         {true, QStringLiteral("english")},
         {true, QStringLiteral("deutsch")},
         {QStringLiteral("LANGMODULE module deutsch selected."),
          QStringLiteral("LANGMODULE applying new module's settings.")},
         1,
         0},
        {"load without a name does nothing",
         {QStringLiteral("LOADMODULE")},
         {true, QStringLiteral("english")},
         {true, QStringLiteral("english")},
         {},
         0,
         0},
        {"load with two names does nothing",
         {QStringLiteral("LOADMODULE"), QStringLiteral("a"), QStringLiteral("b")},
         {true, QStringLiteral("english")},
         {true, QStringLiteral("english")},
         {},
         0,
         0},
        {"an escaping name is refused",
         {QStringLiteral("LOADMODULE"), QStringLiteral("../../etc/x")},
         {true, QStringLiteral("english")},
         {true, QStringLiteral("english")},
         {QStringLiteral("LANGMODULE module ../../etc/x refused: a module is named by a plain file name.")},
         0,
         0},
        {"lock",
         {QStringLiteral("lock")},
         {true, QStringLiteral("deutsch")},
         {true, QStringLiteral("deutsch")},
         {QStringLiteral("LANGMODULE settings locked in Kivo.ini")},
         0,
         1},
        {"an unknown word does nothing",
         {QStringLiteral("RELOAD")},
         {true, QStringLiteral("english")},
         {true, QStringLiteral("english")},
         {},
         0,
         0},
    };
    for (const auto &c : cases) {
        LanguageState state = c.before;
        const CommandRun r = run(c.words, state);
        EXPECT_EQ(state.enabled, c.after.enabled) << c.name;
        EXPECT_EQ(state.module, c.after.module) << c.name;
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.applied, c.applied) << c.name;
        EXPECT_EQ(r.locked, c.locked) << c.name;
        if (r.locked) {
            EXPECT_EQ(r.lockedState.module, c.after.module) << c.name;
        }
    }
}

} // namespace
} // namespace kivo
