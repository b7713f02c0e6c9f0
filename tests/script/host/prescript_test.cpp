// The window shown while a script's main block runs: emptied and shown at the start of each
// run, given every writecon line of the run (and only those), and hidden when the run ends,
// however it ends.
#include "script/host/prescriptmodel.h"
#include "script/host/scripthost.h"

#include "scripthostfixture.h"
#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace kivo::script;
using namespace kivo::script::test;
using ::testing::Contains;

// Records what the window was told, with the list as it stood then.
struct PreScriptRecorder
{
    QStringList changes;
    // The callback captures this recorder and the model by address, so neither may be moved or
    // copied while the model can still report a change.
    explicit PreScriptRecorder(PreScriptModel &model)
    {
        model.OnChanged = [this, &model](PreScriptModel::Change change) {
            switch (change) {
            case PreScriptModel::Change::Shown:
                // An empty list gives "shown []". A window that kept lines from an earlier run
                // would give "shown [one,two]" instead.
                changes << s("shown [") + model.Lines().join(u',') + u']';
                break;
            case PreScriptModel::Change::Hidden:
                changes << s("hidden");
                break;
            case PreScriptModel::Change::LineAdded:
                // A line must already be in the list when this change is reported, because
                // constLast needs a non-empty list. The row counts from 0.
                changes << s("line ") + model.Lines().constLast() + s(" selected ") +
                               QString::number(model.SelectedRow());
                break;
            }
        };
    }
};

class PreScript : public ::testing::Test
{
protected:
    // Members are built in the order they are declared: the model reference is taken from f.host
    // and the recorder hooks into that model, so this order must stay.
    HostFixture f;
    PreScriptModel &model = f.host->PreScript();
    PreScriptRecorder recorder{model};
};

TEST_F(PreScript, ShowsTheLinesTheMainBlockWrites)
{
    // HELLO also calls writecon, but the main block only declares it, so its text must not show up
    // in the first run.
    f.writeScript(s("boot.ps"), "procedure HELLO(Param: string);\n"
                                "begin writecon('hello ' + Param); end;\n"
                                "begin\n"
                                "  writecon('one');\n"
                                "  destroywindow(424242);\n" // a host line, not the script's own
                                "  writecon('two');\n"
                                "end.\n");
    ASSERT_TRUE(f.host->LoadScript(s("boot")));
    EXPECT_FALSE(model.Visible());
    ASSERT_TRUE(f.host->RunUserInit());
    // The comparison is exact, so the error line from destroywindow would fail it if it reached
    // the window as well as the console.
    EXPECT_EQ(recorder.changes,
              (QStringList{s("shown []"), s("line one selected 0"), s("line two selected 1"), s("hidden")}));
    EXPECT_FALSE(model.Visible());
    // Hiding keeps the lines; they are only dropped when the next run starts.
    EXPECT_EQ(model.Lines(), (QStringList{s("one"), s("two")}));
    EXPECT_THAT(f.consoleText(), Contains(s("[Execute Error]: KSI: DestroyWindow invoked @ void Window")));

    // Later calls write to the console only.
    recorder.changes.clear();
    ASSERT_TRUE(f.host->CallScript(s("HELLO"), {s("there")}, false));
    EXPECT_THAT(f.consoleText(), Contains(s("hello there")));
    EXPECT_EQ(recorder.changes, QStringList());
    EXPECT_EQ(model.Lines(), (QStringList{s("one"), s("two")}));

    // The next run starts with an empty list.
    ASSERT_TRUE(f.host->RunUserInit());
    // Rows 0 and 1 again prove the list was emptied: without that, the second "one" would be
    // selected at row 2.
    EXPECT_EQ(recorder.changes,
              (QStringList{s("shown []"), s("line one selected 0"), s("line two selected 1"), s("hidden")}));
}

struct FailingRun
{
    const char *name;
    const char *program; // nullptr: nothing is compiled
    QStringList lines;
};

TEST_F(PreScript, HiddenWhenTheMainBlockFails)
{
    const FailingRun cases[] = {
        {"raises",
         "begin writecon('before'); RaiseException(erCustomError, 'broken'); writecon('after'); end.\n",
         {s("before")}},
        {"runs away", "begin writecon('looping'); while true do begin end; end.\n", {s("looping")}},
        {"no script compiled", nullptr, {}},
    };
    // The limit is what ends the endless loop in "runs away"; without it RunUserInit would not
    // return.
    f.host->SetStepLimit(100'000);
    for (const FailingRun &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.program) {
            f.writeScript(s("failing.ps"), c.program);
            ASSERT_TRUE(f.host->LoadScript(s("failing")));
        } else {
            // This case comes after scripts that did compile. The failed load must leave nothing
            // to run, or lines of the previous program would appear in the empty list expected
            // here.
            f.writeScript(s("broken.ps"), "begin unknownword; end.\n");
            ASSERT_FALSE(f.host->LoadScript(s("broken")));
        }
        // Cleared after loading, so that the first and last changes below belong to this run.
        recorder.changes.clear();
        f.console.lines.clear();
        EXPECT_FALSE(f.host->RunUserInit());
        EXPECT_FALSE(model.Visible());
        EXPECT_EQ(model.Lines(), c.lines);
        // This has to be an ASSERT, because constFirst and constLast may not be called on an empty
        // list.
        ASSERT_FALSE(recorder.changes.isEmpty());
        EXPECT_EQ(recorder.changes.constFirst(), s("shown []"));
        EXPECT_EQ(recorder.changes.constLast(), s("hidden"));
        EXPECT_THAT(f.consoleText().join(u'\n').toStdString(),
                    ::testing::HasSubstr("Error while executing script: "));
    }
}

} // namespace
