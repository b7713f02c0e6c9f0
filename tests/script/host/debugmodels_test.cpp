// The profiler's model over the host's profile records, and the variable tracer fed by
// "var_debug".
#include "scripthostfixture.h"

#include "script/host/profilermodel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reduces the rows to name and value, in table order, so that a whole table can be compared with
// one expected list.
std::vector<std::pair<QString, QString>> rowsOf(const VariableTracer &tracer)
{
    std::vector<std::pair<QString, QString>> out;
    for (const VariableTracer::Row &r : tracer.Rows())
        out.emplace_back(r.Name, r.Value);
    return out;
}

using Rows = std::vector<std::pair<QString, QString>>;

// var_debug only adds the entry. The first refresh creates the row with an empty value, and the
// second fills in the 7.
TEST(VariableTracer, GlobalShowsItsValueFromTheSecondRefresh)
{
    HostFixture f;
    ASSERT_TRUE(f.load("var counter: Integer;\n"
                       "procedure Bump; begin counter := counter + 5; end;\n"
                       "begin counter := 7; var_debug('counter', counter); end."));
    ASSERT_EQ(f.host->Tracer().Entries().size(), 1u);
    f.host->RefreshTracer();
    EXPECT_EQ(rowsOf(f.host->Tracer()), (Rows{{QStringLiteral("counter"), QString()}}));
    f.host->RefreshTracer();
    EXPECT_EQ(rowsOf(f.host->Tracer()), (Rows{{QStringLiteral("counter"), QStringLiteral("7")}}));
    // Changes the global after it was registered. The next refresh has to show 7 + 5 = 12, so the
    // tracer reads the variable itself and not the value passed to var_debug.
    ASSERT_TRUE(f.host->Call(QStringLiteral("Bump"), {}));
    f.host->RefreshTracer();
    EXPECT_EQ(rowsOf(f.host->Tracer()), (Rows{{QStringLiteral("counter"), QStringLiteral("12")}}));
}

// A local is gone once its routine returns: it is refused rather than read later.
TEST(VariableTracer, LocalVariablesAreRefused)
{
    HostFixture f;
    f.writeScript(QStringLiteral("boot.ps"),
                  "procedure Go; var n: Integer; begin n := 1; var_debug('n', n); end;\n"
                  "begin end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("boot")));
    // Drops what loading wrote, so that the exact comparison below sees only the lines of Go.
    f.console.lines.clear();
    // The call still succeeds: the refusal is a console line and doesn't stop the script.
    ASSERT_TRUE(f.host->Call(QStringLiteral("Go"), {}));
    EXPECT_THAT(f.consoleText(),
                ElementsAre("[Execute Error]: KSI: var_debug: only global variables can be traced (n)"));
    EXPECT_THAT(f.host->Tracer().Entries(), IsEmpty());
}

// Loading another script empties both the entries and the rows, and raises the generation number,
// by which a change of table can be told even when the sizes happen to agree.
TEST(VariableTracer, LoadScriptEmptiesTheTable)
{
    HostFixture f;
    ASSERT_TRUE(f.load("var a: Integer;\nbegin var_debug('a', a); end."));
    f.host->RefreshTracer();
    ASSERT_EQ(f.host->Tracer().Rows().size(), 1u);
    // Taken by value before the second load, which changes the tracer's own number.
    const int generation = f.host->Tracer().Generation();
    ASSERT_TRUE(f.load("begin end."));
    EXPECT_THAT(f.host->Tracer().Entries(), IsEmpty());
    EXPECT_THAT(f.host->Tracer().Rows(), IsEmpty());
    EXPECT_GT(f.host->Tracer().Generation(), generation);
}

// Fills the table to its limit under distinct names, all for the same global. The one after that
// must be refused without altering the size.
TEST(VariableTracer, TableHoldsAtMost16000Entries)
{
    VariableTracer tracer;
    for (int i = 0; i < VariableTracer::MaxEntries; ++i)
        ASSERT_TRUE(tracer.TraceVariable(QString::number(i), GlobalRef{0}, VariableTracer::KindInteger));
    EXPECT_FALSE(tracer.TraceVariable(QStringLiteral("one more"), GlobalRef{0}, VariableTracer::KindInteger));
    EXPECT_EQ(tracer.Entries().size(), size_t(VariableTracer::MaxEntries));
}

// A profiler over a host that recorded a success (with console lines) and a failure.
struct ProfilerFixture : HostFixture
{
    ProfilerModel model;
    // Each question adds two items, its title and then its text.
    QStringList asked;
    // What the model gets as the reply to its question; a test sets it before calling Clear().
    bool answer = false;
    ProfilerFixture()
    {
        // The callbacks hold a pointer to this fixture, so it must stay where it was built and not
        // be copied or moved.
        model.ReadLog = [this] { return host->ProfileLog(); };
        model.ClearLog = [this] { host->ClearProfileLog(); };
        model.AskYesNo = [this](const QString &title, const QString &text) {
            asked << title << text;
            return answer;
        };
        // Loading leaves the first record, the run of the main block. The two calls add one each,
        // so the tests find userinit at row 0, Ok at row 1 and Bad at row 2.
        load("procedure Ok; begin writecon('one'); writecon('two'); end;\n"
             "procedure Bad; begin raise Exception.Create('it broke'); end;\nbegin end.");
        host->CallScript(QStringLiteral("Ok"), {}, false);
        host->CallScript(QStringLiteral("Bad"), {}, false);
        // Comes after the calls, so that the rows include their records.
        model.Update();
    }
};

// The main block and a called routine word their success differently: "Succeeded" against
// "Function succeeded.".
TEST(ProfilerModel, RowsShowTimeNameAndResult)
{
    ProfilerFixture f;
    ASSERT_EQ(f.model.Rows().size(), 3);
    EXPECT_THAT(f.model.Rows().at(0).FunctionName.toStdString(), HasSubstr("userinit: "));
    EXPECT_EQ(f.model.Rows().at(0).Succeeded, QStringLiteral("Succeeded"));
    EXPECT_EQ(f.model.Rows().at(1).FunctionName, QStringLiteral("Ok"));
    EXPECT_EQ(f.model.Rows().at(1).Succeeded, QStringLiteral("Function succeeded."));
    EXPECT_EQ(f.model.Rows().at(2).FunctionName, QStringLiteral("Bad"));
    EXPECT_EQ(f.model.Rows().at(2).Succeeded, QStringLiteral("Function Failed"));
}

TEST(ProfilerModel, DetailsOfSuccessAndFailure)
{
    ProfilerFixture f;
    const QStringList ok = f.model.Details(1);
    EXPECT_EQ(ok.first(), QStringLiteral("Function details:"));
    // Compares only the tail, the console snapshot with the two lines Ok wrote, and leaves the
    // detail lines before it open.
    EXPECT_EQ(ok.mid(ok.size() - 4),
              (QStringList{QStringLiteral("-- Console Snapshot --"), QStringLiteral("one"),
                           QStringLiteral("two"), QStringLiteral("-- EO Console Snapshot --")}));
    const QStringList failed = f.model.Details(2);
    // Checked with ASSERT because the lines below index into the list. A failure has just two
    // lines, the heading and the reason, and no console snapshot.
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(0), QStringLiteral("Fail reason:"));
    EXPECT_THAT(failed.at(1).toStdString(), HasSubstr("it broke"));
}

// A "no" makes Clear() return false and leaves the rows alone. A "yes" empties the model's rows
// and, through the ClearLog callback, the host's log as well.
TEST(ProfilerModel, ClearAnsweredNoKeepsYesEmpties)
{
    ProfilerFixture f;
    f.answer = false;
    EXPECT_FALSE(f.model.Clear());
    EXPECT_EQ(f.model.Rows().size(), 3);
    // Has to come before the second Clear(), which asks again and adds two more items.
    EXPECT_EQ(f.asked,
              (QStringList{QStringLiteral("Clear script profiling"),
                           QStringLiteral("Are you sure your wish to clear the profiler information?")}));
    f.answer = true;
    EXPECT_TRUE(f.model.Clear());
    EXPECT_THAT(f.model.Rows(), IsEmpty());
    EXPECT_THAT(f.host->ProfileLog(), IsEmpty());
}

TEST(ProfilerModel, ToFileWritesOneRecordPerLine)
{
    ProfilerFixture f;
    const QString path = f.dir.path() + QStringLiteral("/profile.txt");
    ASSERT_TRUE(f.model.ToFile(path));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // three records and the empty rest after the last line end
    // Splitting at the line feed leaves one more byte of the line end on each line; chopped(1)
    // removes it before the comparison with the record of Ok.
    EXPECT_EQ(QString::fromUtf8(lines.at(1).chopped(1)), f.model.Records().at(1));
    // A folder that doesn't exist is reported by the return value.
    EXPECT_FALSE(f.model.ToFile(f.dir.path() + QStringLiteral("/no/such/folder/x.txt")));
}

} // namespace
} // namespace kivo::script::test
