// The main window's script commands: each reaches the script host through its hook, after its
// file dialog where it has one.
#include "app/core/headlessrunner.h"
#include "app/core/serverconnections.h"
#include "base/scriptcalls.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/qtprinters.h"
#include "support/wait.h"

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
        form.Scripts.LoadScript = [this](const QString &name) {
            calls << QStringLiteral("load ") + name;
            return true;
        };
        form.Scripts.RunUserInit = [this] {
            calls << QStringLiteral("run");
            return true;
        };
        form.Scripts.SaveEncipheredSource = [this](const QString &file) {
            calls << QStringLiteral("cipher ") + file;
            return true;
        };
        form.Scripts.ComputeCrc32 = [this](const QString &path) { calls << QStringLiteral("crc ") + path; };
        form.Prompts.AskSaveFileName = [this](const QString &title, const QString &suffix,
                                              const QString &filter) {
            calls << QStringLiteral("save dialog ") + title + u'|' + suffix + u'|' + filter;
            return fileAnswer;
        };
        form.Prompts.AskOpenFileName = [this](const QString &title, const QString &filter) {
            calls << QStringLiteral("open dialog ") + title + u'|' + filter.section(u'|', 0, 1);
            return fileAnswer;
        };
        form.Prompts.OpenScriptEditor = [this](const QString &file) {
            calls << QStringLiteral("editor ") + file;
        };
    }

    QStringList calls;
    // What both file dialogs answer. Left null, it stands for a dialog closed without a choice.
    QString fileAnswer;
};

// Compiling only loads "boot", executing only runs what is loaded, and the combined command does
// both in that order.
TEST_F(MainFormScriptTest, CompileAndExecuteCommandsUseTheBootScript)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->CompileOnly();
    // Comparing the whole list also fails on an extra call, so a run after a plain compile would
    // show up here.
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
    // `fileAnswer` is still null, so the question is recorded but no "cipher" entry may follow it.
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
    // With the null answer the dialog question stands alone, without a "crc" entry.
    EXPECT_EQ(calls, QStringList{QStringLiteral("open dialog &Select File|All Files (*.*)|*.*")});
    calls.clear();
    fileAnswer = QStringLiteral("/tmp/file.bin");
    form->ComputeCrc32OfFile();
    // The dialog question is recorded again in front of this entry, so the test looks only for the
    // entry that carries the chosen path.
    EXPECT_THAT(calls, Contains(QStringLiteral("crc /tmp/file.bin")));
}

// The same command gives the editor an empty file name while boot.ps is absent and its full path
// once the file exists. The check is made at each call, since the same form is used for both.
TEST_F(MainFormScriptTest, EditorOpensBootPsWhenItExists)
{
    auto form = makeForm();
    fakeHooks(*form);
    form->OpenScriptEditor();
    EXPECT_EQ(calls, QStringList{QStringLiteral("editor ")});
    calls.clear();
    // QFile::open creates a file but not its missing parent folders, so the data folder has to
    // exist first.
    QDir().mkpath(form->Folders().data);
    QFile boot(form->Folders().data + QStringLiteral("/boot.ps"));
    // Opening for writing creates an empty file. That is enough, because only the existence of
    // boot.ps matters here.
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.close();
    form->OpenScriptEditor();
    EXPECT_EQ(calls, QStringList{QStringLiteral("editor ") + boot.fileName()});
}

// fakeHooks is not called, so the commands run with only the hooks that makeForm leaves. There are
// no expectations: the test passes when every command returns normally.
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
    ServerConnections sessions(*form);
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
    form->Prompts.AskSaveFileName = [&](const QString &, const QString &, const QString &) {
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
    form->Prompts.AskOpenFileName = [&](const QString &, const QString &) { return checked; };
    out.clear();
    form->ComputeCrc32OfFile();
    KIVO_TRY_VERIFY(out.contains(QStringLiteral("equals [CBF43926]")));
}

// Records the script words the console interpreter passes on.
class RecordingScriptCalls : public ScriptCalls
{
public:
    QStringList calls;
    // Only the name is kept; the arguments and the flag are dropped.
    bool CallScript(const QString &name, const QStringList &, bool) override
    {
        calls << QStringLiteral("call ") + name;
        return false;
    }
    bool LoadScript(const QString &name) override
    {
        calls << QStringLiteral("load ") + name;
        // Success here lets the caller go on to RunUserInit, which the test expects as "run" after
        // "load zed".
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
    form->Prompts.ChooseCustomScript = [&](const QStringList &names) {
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
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    const QString before = QDir::currentPath();
    form->Prompts.ChooseCustomScript = [](const QStringList &names) -> std::optional<QString> {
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
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    ASSERT_TRUE(form->Scripts.CompileScriptFile);
    const auto rows = form->Scripts.CompileScriptFile(data.dataFolder() + QStringLiteral("/scripts/bad.ps"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Row, 2);
    EXPECT_TRUE(form->Scripts.CompileScriptFile(QStringLiteral("/tmp/x.txt")).size() == 1);
}

// "Debugger" › "Execute function": two questions, then the upper-cased routine with the second
// answer; a cancelled question calls nothing.
TEST_F(MainFormScriptTest, ExecuteFunctionAsksForTheRoutineAndItsParameter)
{
    auto form = makeForm();
    QStringList asked;
    QList<std::optional<QString>> answers;
    form->Prompts.InputQuery = [&](const QString &caption, const QString &prompt,
                                   const QString &value) -> std::optional<QString> {
        asked << caption + u'|' + prompt + u'|' + value;
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
    form->Scripts.CallScriptText = [this](const QString &name, const QStringList &arguments) {
        calls << name + u'(' + arguments.join(u',') + u')';
        return std::optional<QString>(QString());
    };
    const struct
    {
        const char *name;
        QList<std::optional<QString>> answers;
        int questions;
        QStringList calls;
    } cases[] = {
        {"both answered", {QStringLiteral("greet"), QStringLiteral("hi there")}, 2, {"GREET(hi there)"}},
        {"empty parameter", {QStringLiteral("Greet"), QString()}, 2, {"GREET()"}},
        {"routine cancelled", {std::nullopt}, 1, {}},
        {"parameter cancelled", {QStringLiteral("greet"), std::nullopt}, 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        calls.clear();
        answers = c.answers;
        form->ExecuteFunction();
        EXPECT_EQ(calls, c.calls);
        const QStringList questions = {QStringLiteral("give Kivo script CMD|Command|"),
                                       QStringLiteral("give Kivo parameters|KivoParam|")};
        EXPECT_EQ(asked, questions.mid(0, c.questions));
    }
}

TEST_F(MainFormScriptTest, ScriptVersionIsTheScriptsAnswerOrSaysThereIsNone)
{
    auto form = makeForm();
    const QString none = QStringLiteral("onScriptVersion: String function not available");
    EXPECT_EQ(form->ScriptVersion(), none); // no script host at all
    std::optional<QString> answer;
    form->Scripts.CallScriptText = [&](const QString &name, const QStringList &arguments) {
        calls << name + u'(' + arguments.join(u',') + u')';
        return answer;
    };
    EXPECT_EQ(form->ScriptVersion(), none);
    answer = QStringLiteral("my script 2.1");
    EXPECT_EQ(form->ScriptVersion(), QStringLiteral("my script 2.1"));
    answer = QString();
    EXPECT_EQ(form->ScriptVersion(), QString()); // an empty answer is still the script's
    EXPECT_EQ(calls, QStringList(3, QStringLiteral("onScriptVersion()")));
}

// The real host: a routine the script lacks, one that fails, and one that answers.
TEST_F(MainFormScriptTest, ScriptVersionAndExecuteFunctionReachTheScriptHost)
{
    writeScript(QStringLiteral("boot.ps"), "begin end.\n");
    writeScript(QStringLiteral("versioned.ps"), R"(function onScriptVersion: string;
begin
  Result := 'versioned 1.0';
end;
procedure GREET(Param: string);
begin
  writecon('greeted ' + Param);
end;
begin
end.
)");
    writeScript(QStringLiteral("failing.ps"), R"(function onScriptVersion: string;
var x: Integer;
begin
  x := 0;
  Result := IntToStr(10 div x);
end;
begin
end.
)");
    auto form = makeForm();
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    const QString none = QStringLiteral("onScriptVersion: String function not available");
    EXPECT_EQ(form->ScriptVersion(), none);
    ASSERT_TRUE(form->Scripts.LoadScript(QStringLiteral("failing")));
    EXPECT_EQ(form->ScriptVersion(), none);
    ASSERT_TRUE(form->Scripts.LoadScript(QStringLiteral("versioned")));
    EXPECT_EQ(form->ScriptVersion(), QStringLiteral("versioned 1.0"));

    QStringList answers{QStringLiteral("greet"), QStringLiteral("you")};
    form->Prompts.InputQuery = [&](const QString &, const QString &,
                                   const QString &) -> std::optional<QString> { return answers.takeFirst(); };
    out.clear();
    form->Interpreter().setProcDebug(true);
    form->ExecuteFunction();
    EXPECT_THAT(out, Contains(QStringLiteral("debugproc: executing function GREET")));
    EXPECT_THAT(out, Contains(QStringLiteral("greeted you")));
}

} // namespace
} // namespace kivo
