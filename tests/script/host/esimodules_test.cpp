// eSI plug-in modules: ESIMODS.DAT, loading from the program folder, calling module routines
// from scripts, module errors, and the places `external` declarations may load libraries from.
#include "scripthostfixture.h"

#include "script/host/esimodules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace kivo::script::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A host whose program folder holds copies of the example module.
struct ModuleFixture : HostFixture
{
    // The base fixture has already built a host without this program folder, so it is replaced by
    // one whose environment names it.
    ModuleFixture()
    {
        QDir().mkpath(programFolder());
        // A copy, since the old host is destroyed before the new one is made from it.
        ScriptHost::Environment env = host->Env();
        env.ProgramFolder = programFolder();
        host.reset();
        host = std::make_unique<ScriptHost>(std::move(env));
    }
    QString programFolder() const { return dir.path() + QStringLiteral("/program"); }
    // QFile::copy doesn't overwrite, so each file name can be installed once per test. A failed
    // ASSERT leaves only this helper, and the test itself goes on.
    void installModule(const QString &fileName) const
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_ESI_EXAMPLE), programFolder() + u'/' + fileName));
    }
    // The list lies in the fixture's main folder, not in the program folder beside the modules.
    // The file is closed on return, so the text is on disk before InitModules() reads it.
    void enable(const QByteArray &datText) const
    {
        QFile f(dir.path() + QStringLiteral("/ESIMODS.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datText);
    }
};

// The list spells the name in capitals while the file is in lower case; the two still have to
// match. The order of steps matters: install, enable, InitModules(), and only then load a script
// that uses the routines, as the compiler must know them by then.
TEST(EsiModules, ScriptCallsRoutinesOfAnEnabledModule)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.enable("EXAMPLE.ESI\r\n");
    f.host->InitModules();
    const QStringList lines = f.consoleText();
    // An ASSERT, because the lines are read by index below.
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("-= eSI =- Extensible Scripting Interface module initializing.."));
    EXPECT_EQ(lines.at(1), QStringLiteral("Loading configured eSI module: example.esi"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Module full name: Kivo example module"));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("eSI Exports for PS: AddTwo,")))
        << lines.at(3).toStdString();
    EXPECT_EQ(lines.at(4), QStringLiteral("-= eSI =- Initialisation done."));
    // the unpaired last item registers nothing
    EXPECT_EQ(f.host->Modules().RegisteredDeclarations().size(), 4);
    f.console.lines.clear();

    // Covers an integer and a string result: 2 + 40 gives "42", and the name comes back inside the
    // greeting.
    f.writeScript(QStringLiteral("calls.ps"),
                  "procedure Go; begin writecon(IntToStr(AddTwo(2, 40))); writecon(Greet('bob')); end;\n"
                  "begin end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("calls")));
    f.console.lines.clear();
    ASSERT_TRUE(f.host->Call(QStringLiteral("Go"), {}));
    EXPECT_THAT(f.consoleText(), ElementsAre("42", "hello bob"));
}

// A module reporting an error, or throwing inside, gives a console line and an empty result;
// the script runs on.
TEST(EsiModules, ModuleErrorsBecomeConsoleLines)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.enable("EXAMPLE.ESI\r\n");
    f.host->InitModules();
    // FailHard(-1) reports an error and yields an empty Integer, which prints as "got 0".
    // ThrowInside then throws, and the last line shows that the script got past both.
    f.writeScript(QStringLiteral("fail.ps"), "procedure Go;\nbegin\n"
                                             "  writecon('got ' + IntToStr(FailHard(-1)));\n"
                                             "  ThrowInside;\n"
                                             "  writecon('still running');\n"
                                             "end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("fail")));
    f.console.lines.clear();
    // Neither failure counts as a failure of the script, so the call succeeds.
    EXPECT_TRUE(f.host->Call(QStringLiteral("Go"), {}));
    EXPECT_THAT(
        f.consoleText(),
        ElementsAre("[Execute Error]: KSI: eSI example.esi: FailHard failed: n must be positive", "got 0",
                    "[Execute Error]: KSI: eSI example.esi: ThrowInside failed: thrown inside the module",
                    "still running"));
}

// The module file is there, but without the list InitModules() stays silent and loads nothing.
TEST(EsiModules, WithoutEsimodsDatNothingIsSaidOrLoaded)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.host->InitModules();
    EXPECT_THAT(f.consoleText(), IsEmpty());
    EXPECT_EQ(f.host->Modules().LoadedCount(), 0);
}

// Both files are copies of the same module, so only the name in the list decides. The one left out
// is named on the console.
TEST(EsiModules, UnlistedModulesAreNotLoaded)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.installModule(QStringLiteral("other.esi"));
    f.enable("EXAMPLE.ESI\r\n");
    f.host->InitModules();
    EXPECT_THAT(f.consoleText(), Contains("Not loading eSI module: other.esi"));
    EXPECT_EQ(f.host->Modules().LoadedCount(), 1);
}

// Six modules are installed and listed, and the sixth isn't loaded. In that case the closing
// "Initialisation done." line is missing too.
TEST(EsiModules, AtMostFiveModulesLoad)
{
    ModuleFixture f;
    QByteArray dat;
    for (int i = 1; i <= 6; ++i) {
        // The files are m1.esi to m6.esi, listed as M1.ESI to M6.ESI.
        f.installModule(QStringLiteral("m%1.esi").arg(i));
        dat += "M" + QByteArray::number(i) + ".ESI\r\n";
    }
    f.enable(dat);
    f.host->InitModules();
    EXPECT_EQ(f.host->Modules().LoadedCount(), 5);
    EXPECT_THAT(f.consoleText(), Not(Contains("-= eSI =- Initialisation done.")));
}

// A new InitModules withdraws the routines of the modules it unloads: the next compile no longer
// knows them (a script compiled before keeps the module mapped and working).
TEST(EsiModules, ReinitWithdrawsRoutines)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.enable("EXAMPLE.ESI\r\n");
    f.host->InitModules();
    f.writeScript(QStringLiteral("calls.ps"),
                  "procedure Go; begin writecon(IntToStr(AddTwo(1, 1))); end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("calls")));
    // An empty choice disables the module, but this takes effect only with the next InitModules().
    ASSERT_TRUE(f.host->Modules().WriteEnabled({}));
    f.host->InitModules();
    f.console.lines.clear();
    // The script was compiled while the module was enabled, so its call still works and gives 1 +
    // 1 = 2.
    EXPECT_TRUE(f.host->Call(QStringLiteral("Go"), {}));
    EXPECT_THAT(f.consoleText(), ElementsAre("2"));
    // The same source no longer compiles, since AddTwo is now unknown.
    EXPECT_FALSE(f.host->LoadScript(QStringLiteral("calls")));
}

// The modules are listed without InitModules() having run, with the full name and the declarations
// that the module itself reports.
TEST(EsiModules, ManagerListsModulesAndWritesTheChoice)
{
    ModuleFixture f;
    f.installModule(QStringLiteral("example.esi"));
    f.enable("EXAMPLE.ESI\r\n");
    const auto modules = f.host->Modules().AvailableModules();
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].FullName, QStringLiteral("Kivo example module"));
    EXPECT_TRUE(modules[0].Enabled);
    EXPECT_THAT(modules[0].Declarations(), Contains("function AddTwo(a, b: Integer): Integer"));
    // unchecking everything writes an empty file: the next start says nothing
    ASSERT_TRUE(f.host->Modules().WriteEnabled({}));
    // Clears the console so that the silence checked below is that of InitModules() alone.
    f.console.lines.clear();
    f.host->InitModules();
    EXPECT_THAT(f.consoleText(), IsEmpty());
    // The name is given in lower case and read back in capitals, the form the list uses.
    ASSERT_TRUE(f.host->Modules().WriteEnabled({QStringLiteral("example.esi")}));
    EXPECT_THAT(f.host->Modules().ReadEnabled(), ElementsAre("EXAMPLE.ESI"));
}

// `external` declarations load only from the program folder or a library the user chose.
TEST(EsiModules, ExternalLibrariesLoadOnlyFromAllowedPlaces)
{
    ModuleFixture f;
    // The same library lies in the program folder and outside it under one file name, so a
    // different outcome can come only from the place.
    f.installModule(QStringLiteral("libplain.so"));
    // Removes its folder when it goes out of scope, so it has to live until the last load of the
    // test.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/libplain.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_ESI_EXAMPLE), outside));

    struct Case
    {
        const char *name;
        QByteArray library;
        // The expected result of LoadScript(): a refused library already fails there, before any
        // routine is called.
        bool compiles;
    };
    const Case cases[] = {
        {"bare name in the program folder", "libplain.so", true},
        {"absolute path outside", outside.toUtf8(), false},
        {"relative path leaving the program folder",
         QDir(f.programFolder()).relativeFilePath(outside).toUtf8(), false},
        {"system library by bare name", "libc.so.6", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The external string names the symbol before the @ and the library after it.
        f.writeScript(QStringLiteral("ext.ps"),
                      "function PlainAdd(a, b: Int64): Int64; external 'kivo_esi_plain_add@" + c.library +
                          "';\nprocedure Go; begin writecon(IntToStr(PlainAdd(20, 22))); end;\nbegin end.");
        f.console.lines.clear();
        EXPECT_EQ(f.host->LoadScript(QStringLiteral("ext")), c.compiles);
        // A refused library must also give its reason on the console. There is no compiled script
        // to call then, so the case ends here.
        if (!c.compiles) {
            EXPECT_THAT(f.consoleText().join(u'\n').toStdString(),
                        HasSubstr("not in a place external routines"));
            continue;
        }
        f.console.lines.clear();
        // Calls into the library for real: 20 + 22 gives 42.
        EXPECT_TRUE(f.host->Call(QStringLiteral("Go"), {}));
        EXPECT_THAT(f.consoleText(), ElementsAre("42"));
    }

    // the user chose the outside copy: now it loads
    f.host->Modules().SetChosenLibraries({outside});
    f.writeScript(QStringLiteral("ext.ps"),
                  "function PlainAdd(a, b: Int64): Int64; external 'kivo_esi_plain_add@" + outside.toUtf8() +
                      "';\nbegin writecon(IntToStr(PlainAdd(1, 2))); end.");
    ASSERT_TRUE(f.host->LoadScript(QStringLiteral("ext")));
    f.console.lines.clear();
    // This script calls the routine from its main block, so running that block is enough to print
    // 1 + 2 = 3.
    ASSERT_TRUE(f.host->RunUserInit());
    EXPECT_THAT(f.consoleText(), Contains("3"));
}

} // namespace
} // namespace kivo::script::test
