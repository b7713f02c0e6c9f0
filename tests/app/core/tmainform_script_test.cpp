// The main window's script commands: each reaches the script host through its hook, after its
// file dialog where it has one.
#include "app/core/headlessrunner.h"
#include "app/core/serversessions.h"
#include "base/scriptcalls.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::Contains;

class MainFormScriptTest : public test::MainFormFixture
{
protected:
    // Fake host and dialogs: every call is recorded in `calls`.
    void fakeHooks(TMainForm &form)
    {
        form.Hooks.LoadScript = [this](const QString &name) {
            calls << QStringLiteral("load ") + name;
            return true;
        };
        form.Hooks.RunUserInit = [this] {
            calls << QStringLiteral("run");
            return true;
        };
        form.Hooks.SaveEncipheredSource = [this](const QString &file) {
            calls << QStringLiteral("cipher ") + file;
            return true;
        };
        form.Hooks.ComputeCrc32 = [this](const QString &path) { calls << QStringLiteral("crc ") + path; };
        form.Hooks.AskSaveFileName = [this](const QString &title, const QString &suffix,
                                            const QString &filter) {
            calls << QStringLiteral("save dialog ") + title + u'|' + suffix + u'|' + filter;
            return fileAnswer;
        };
        form.Hooks.AskOpenFileName = [this](const QString &title, const QString &filter) {
            calls << QStringLiteral("open dialog ") + title + u'|' + filter.section(u'|', 0, 1);
            return fileAnswer;
        };
        form.Hooks.OpenScriptEditor = [this](const QString &file) {
            calls << QStringLiteral("editor ") + file;
        };
    }
    void writeScript(const QString &name, const QByteArray &text)
    {
        const QString folder = data.dataFolder() + QStringLiteral("/scripts");
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList calls;
    QString fileAnswer;
};

TEST_F(MainFormScriptTest, CompileAndExecuteCommandsUseTheBootScript)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->CompileOnly();
    EXPECT_EQ(calls, QStringList{QStringLiteral("load boot")});
    calls.clear();
    form->CompileExecuteScript();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("load boot"), QStringLiteral("run")}));
    calls.clear();
    form->ExecuteScript();
    EXPECT_EQ(calls, QStringList{QStringLiteral("run")});
}

TEST_F(MainFormScriptTest, SaveEncryptedSourceAsksForTheFile)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->SaveEncryptedSource();
    EXPECT_EQ(calls,
              QStringList{QStringLiteral("save dialog Save encrypted|cps|Ciphered Kivo Script|*.cps")});
    calls.clear();
    fileAnswer = QStringLiteral("/tmp/x.cps");
    form->SaveEncryptedSource();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("save dialog Save encrypted|cps|Ciphered Kivo Script|*.cps"),
                                  QStringLiteral("cipher /tmp/x.cps")}));
}

TEST_F(MainFormScriptTest, ComputeCrc32AsksForTheFile)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->ComputeCrc32OfFile();
    EXPECT_EQ(calls, QStringList{QStringLiteral("open dialog &Select File|All Files (*.*)|*.*")});
    calls.clear();
    fileAnswer = QStringLiteral("/tmp/file.bin");
    form->ComputeCrc32OfFile();
    EXPECT_THAT(calls, Contains(QStringLiteral("crc /tmp/file.bin")));
}

TEST_F(MainFormScriptTest, EditorOpensBootPsWhenItExists)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->OpenScriptEditor();
    EXPECT_EQ(calls, QStringList{QStringLiteral("editor ")});
    calls.clear();
    QDir().mkpath(form->Folders().data);
    QFile boot(form->Folders().data + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.close();
    form->OpenScriptEditor();
    EXPECT_EQ(calls, QStringList{QStringLiteral("editor ") + boot.fileName()});
}

TEST_F(MainFormScriptTest, WithoutDialogsTheConsoleSaysSo)
{
    auto form = makeForm();
    form->SaveEncryptedSource();
    form->ComputeCrc32OfFile();
    form->OpenScriptEditor();
    form->RunCustomScript();
    form->CompileOnly(); // no host: nothing happens
}

// The real host behind the hooks.
TEST_F(MainFormScriptTest, MenuCommandsReachTheScriptHost)
{
    writeScript(QStringLiteral("boot.ps"), "begin writecon('boot ran'); end.\n");
    auto form = makeForm();
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    ServerSessions sessions(*form);
    ASSERT_TRUE(runner.Start());

    out.clear();
    form->CompileOnly();
    EXPECT_THAT(out, Contains(QStringLiteral("compilation successfull")));
    EXPECT_THAT(out, ::testing::Not(Contains(QStringLiteral("boot ran"))));
    out.clear();
    form->ExecuteScript();
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));
    out.clear();
    form->CompileExecuteScript();
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));

    const QString cipherFile = data.dataFolder() + QStringLiteral("/boot.cps");
    form->Hooks.AskSaveFileName = [&](const QString &, const QString &, const QString &) {
        return cipherFile;
    };
    out.clear();
    form->SaveEncryptedSource();
    EXPECT_THAT(out, Contains(QStringLiteral("Wrote ciphered source: ") + cipherFile));
    EXPECT_TRUE(QFile::exists(cipherFile));

    const QString checked = data.dataFolder() + QStringLiteral("/check.txt");
    QFile check(checked);
    ASSERT_TRUE(check.open(QIODevice::WriteOnly));
    check.write("123456789");
    check.close();
    form->Hooks.AskOpenFileName = [&](const QString &, const QString &) { return checked; };
    out.clear();
    form->ComputeCrc32OfFile();
    EXPECT_THAT(out, Contains(QStringLiteral("equals [CBF43926]")));
}

// Records the script words the console interpreter passes on.
class RecordingScriptCalls : public ScriptCalls
{
public:
    QStringList calls;
    bool CallScript(const QString &name, const QStringList &, bool) override
    {
        calls << QStringLiteral("call ") + name;
        return false;
    }
    bool LoadScript(const QString &name) override
    {
        calls << QStringLiteral("load ") + name;
        return true;
    }
    bool RunUserInit() override
    {
        calls << QStringLiteral("run");
        return true;
    }
};

TEST_F(MainFormScriptTest, RunCustomScriptCompilesAndRunsTheChosenScript)
{
    writeScript(QStringLiteral("zed.cps"), "");
    writeScript(QStringLiteral("away.ps"), "");
    writeScript(QStringLiteral("notes.txt"), "");
    auto form = makeForm();
    RecordingScriptCalls scripts;
    form->Interpreter().setScriptCalls(&scripts);
    QStringList offered;
    std::optional<QString> answer;
    form->Hooks.ChooseCustomScript = [&](const QStringList &names) {
        offered = names;
        return answer;
    };

    form->RunCustomScript(); // closed without a choice
    EXPECT_EQ(offered, (QStringList{QStringLiteral("away"), QStringLiteral("zed")}));
    EXPECT_EQ(scripts.calls, QStringList());

    answer = QStringLiteral("zed");
    form->RunCustomScript();
    EXPECT_EQ(scripts.calls, (QStringList{QStringLiteral("load zed"), QStringLiteral("run")}));
    form->Interpreter().setScriptCalls(nullptr);
}

TEST_F(MainFormScriptTest, RunCustomScriptRunsItInTheScriptHost)
{
    writeScript(QStringLiteral("boot.ps"), "begin end.\n");
    writeScript(QStringLiteral("other.ps"), "begin writecon('other ran'); end.\n");
    auto form = makeForm();
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    ServerSessions sessions(*form);
    ASSERT_TRUE(runner.Start());
    const QString before = QDir::currentPath();
    form->Hooks.ChooseCustomScript = [](const QStringList &names) -> std::optional<QString> {
        return names.contains(QStringLiteral("other")) ? std::optional<QString>(QStringLiteral("other"))
                                                       : std::nullopt;
    };
    out.clear();
    form->RunCustomScript();
    EXPECT_THAT(out, Contains(QStringLiteral("Loading script file: ") + data.dataFolder() +
                              QStringLiteral("/scripts/other.ps")));
    EXPECT_THAT(out, Contains(QStringLiteral("other ran")));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(MainFormScriptTest, CompileScriptFileGivesTheCompilerMessages)
{
    writeScript(QStringLiteral("bad.ps"), "begin\n  unknownword;\nend.\n");
    auto form = makeForm();
    HeadlessRunner runner(
        *form, [](const QString &) {}, [](const QString &) {});
    ServerSessions sessions(*form);
    ASSERT_TRUE(runner.Start());
    ASSERT_TRUE(form->Hooks.CompileScriptFile);
    const auto rows = form->Hooks.CompileScriptFile(data.dataFolder() + QStringLiteral("/scripts/bad.ps"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Row, 2);
    EXPECT_TRUE(form->Hooks.CompileScriptFile(QStringLiteral("/tmp/x.txt")).size() == 1);
}

} // namespace
} // namespace kivo
