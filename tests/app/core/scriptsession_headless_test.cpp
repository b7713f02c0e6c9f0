// The script host in a headless process: the boot script runs at start, its routines answer
// console words, and the script words load and run other scripts, all as console lines.
#include "app/core/headlessrunner.h"
#include "app/core/scriptsession.h"
#include "app/core/serversessions.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::Contains;

class ScriptSessionHeadlessTest : public test::MainFormFixture
{
protected:
    void writeScript(const QString &name, const QByteArray &text)
    {
        const QString folder = data.dataFolder() + QStringLiteral("/scripts");
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(ScriptSessionHeadlessTest, BootScriptRunsAndAnswersConsoleWords)
{
    // The procedure becomes a console word whatever its case: `/hello one two` calls HELLO with
    // the single parameter 'one two'.
    writeScript(QStringLiteral("boot.ps"), "procedure HELLO(Param: string);\n"
                                           "begin writecon('hello ' + Param); end;\n"
                                           "begin writecon('boot ran'); end.\n");
    writeScript(QStringLiteral("other.ps"), "begin writecon('other ran'); end.\n");
    auto form = makeForm();
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    // Brings the script host to the form, so it has to exist before Start, which runs the boot
    // script. Being declared last, it is also destroyed before the runner and the form it refers
    // to.
    ServerSessions sessions(*form);
    ASSERT_TRUE(runner.Start());
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));
    EXPECT_THAT(out, Contains(QStringLiteral("script user init execution completed..")));
    EXPECT_EQ(form->StatusText(TMainForm::CompilerPanel), QStringLiteral("Compiler: running events.."));

    // Emptied so that the exact comparison sees the answer to this one word and not the start-up
    // lines.
    out.clear();
    runner.Input(QStringLiteral("/hello one two"));
    EXPECT_EQ(out, QStringList{QStringLiteral("hello one two")});

    out.clear();
    runner.Input(QStringLiteral("/COMPILE other"));
    EXPECT_THAT(out, Contains(QStringLiteral("compilation successfull")));
    // /COMPILE replaces the loaded script but does not execute its main block; that waits for
    // /RUN.
    EXPECT_THAT(out, ::testing::Not(Contains(QStringLiteral("other ran"))));
    out.clear();
    runner.Input(QStringLiteral("/RUN"));
    EXPECT_THAT(out, Contains(QStringLiteral("other ran")));
    out.clear();
    runner.Input(QStringLiteral("/hello again")); // the boot script is gone
    // HELLO went away with the boot script, and a word without a handler prints nothing here.
    EXPECT_EQ(out, QStringList());
    // Loads the boot script afresh and runs its main block, so its line appears a second time.
    runner.Input(QStringLiteral("/RUNSCRIPT"));
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));
    runner.EndOfInput();
}

} // namespace
} // namespace kivo
