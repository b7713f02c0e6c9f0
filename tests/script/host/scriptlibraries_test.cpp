// loadlibrary, freelibrary and the rundllproc calls: where libraries may load from, the table of
// loaded libraries scripts name by number, unknown procedures and procedures that throw.
#include "scripthostfixture.h"

#include "script/host/esimodules.h"
#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dlfcn.h>

namespace kivo::script::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A host whose program folder holds a copy of the test library.
struct LibraryFixture : HostFixture
{
    // The base class has already built a host, but its environment does not name this program
    // folder. The environment is copied out, changed and used to build a second host, so tests
    // must not keep pointers into the first one.
    LibraryFixture()
    {
        // The folder has to exist before the copy, as QFile::copy does not create missing
        // directories.
        QDir().mkpath(programFolder());
        EXPECT_TRUE(QFile::copy(s(KIVO_PROC_LIB), programFolder() + s("/libproc.so")));
        ScriptHost::Environment env = host->Env();
        env.ProgramFolder = programFolder();
        // Destroying the old host first keeps the two from existing side by side; the assignment
        // alone would build the new one before the old one goes.
        host.reset();
        host = std::make_unique<ScriptHost>(std::move(env));
    }
    // This gives back only the reference probeOpen took. The host is a member of the base class
    // and is destroyed after this body.
    ~LibraryFixture()
    {
        if (probe)
            dlclose(probe);
    }
    QString programFolder() const { return dir.path() + s("/program"); }
    QStringList run(const QByteArray &statements)
    {
        // Every script gets the variable h, so the statements can keep a library number without
        // declaring it.
        return HostFixture::run("var h: Integer;\nbegin\n" + statements + "\nend.", s("libs"));
    }
    // The library the script loaded, as the process maps it (the same copy).
    int calls()
    {
        probeOpen();
        return reinterpret_cast<int (*)()>(dlsym(probe, "kivo_proc_calls"))();
    }
    // The returned pointer belongs to the library; building the QByteArray copies the text, so the
    // result stays valid after later calls.
    QByteArray lastParam()
    {
        probeOpen();
        return reinterpret_cast<const char *(*)()>(dlsym(probe, "kivo_proc_last_param"))();
    }
    // RTLD_NOLOAD gives a handle only if the library is already mapped and never loads it. The
    // probe therefore sees the same globals as the script's calls, and it fails if no script has
    // loaded the library yet. The handle is kept and holds the library in memory until the fixture
    // ends.
    void probeOpen()
    {
        if (!probe)
            probe = dlopen(QFile::encodeName(programFolder() + s("/libproc.so")).constData(),
                           RTLD_NOW | RTLD_NOLOAD);
        // ASSERT_NE returns from a void function, so it can't stand directly in calls() or
        // lastParam().
        ASSERT_NE(probe, nullptr);
    }
    void *probe = nullptr;
};

TEST(ScriptLibraries, ProceduresRunThroughTheLibraryTable)
{
    LibraryFixture f;
    const QStringList lines = f.run("h := loadlibrary('libproc.so');\n"
                                    "writecon(IntToStr(h));\n"
                                    "rundllprocnoparam(h, 'kivo_proc_noparam');\n"
                                    "rundllprocparam(h, 'kivo_proc_param', 'hello there');\n"
                                    "rundllprocnoparam(h, 'kivo_no_such');\n"
                                    "rundllprocparam(h, 'kivo_no_such', 'x');");
    // The first library gets number 1. The two calls that find their procedure write nothing; each
    // unknown name writes one line and the script goes on.
    EXPECT_EQ(lines, (QStringList{s("1"), s("KSI:DLL_MANAGER:No_such_proc (kivo_no_such)"),
                                  s("KSI:DLL_MANAGER:No_such_proc (kivo_no_such)")}));
    // The count and the last parameter are kept inside the library, so these checks show that the
    // calls reached the mapped copy.
    EXPECT_EQ(f.calls(), 101);
    EXPECT_EQ(f.lastParam(), "hello there");
    EXPECT_EQ(f.host->Libraries().LoadedCount(), 1);
}

// A number the script did not get from loadlibrary is a key that names nothing, never an address.
TEST(ScriptLibraries, NumbersThatNameNoLibraryGiveALine)
{
    LibraryFixture f;
    // Freeing does not change h, so it still holds 1 and each later use reports library 1 by
    // number. The number 140737488355328 is 2 to the power 47; its low 32 bits are zero, so the
    // line names library 0.
    EXPECT_EQ(
        f.run("h := loadlibrary('libproc.so');\n"
              "if freelibrary(h) then writecon('freed');\n"
              "if not freelibrary(h) then writecon('not again');\n"
              "rundllprocnoparam(h, 'kivo_proc_noparam');\n"
              "rundllprocparam(140737488355328, 'kivo_proc_param', 'x');"),
        (QStringList{s("freed"), s("KSI:DLL_MANAGER:No_such_library (1)"), s("not again"),
                     s("KSI:DLL_MANAGER:No_such_library (1)"), s("KSI:DLL_MANAGER:No_such_library (0)")}));
    EXPECT_EQ(f.host->Libraries().LoadedCount(), 0);
}

TEST(ScriptLibraries, ExceptionsOfAProcedureStopAtTheCall)
{
    LibraryFixture f;
    // The C++ exception is caught around the call and turned into a console line with its message;
    // the statement after it still runs.
    EXPECT_EQ(
        f.run("h := loadlibrary('libproc.so');\n"
              "rundllprocnoparam(h, 'kivo_proc_throws');\nwritecon('still here');"),
        (QStringList{s("KSI:DLL_MANAGER:Proc_failed (kivo_proc_throws): proc went wrong"), s("still here")}));
}

TEST(ScriptLibraries, LibrariesLoadOnlyFromAllowedPlaces)
{
    LibraryFixture f;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + s("/libproc.so");
    // The outside file is a copy of the same library, so a refusal can only come from where it
    // lies, not from what it holds.
    ASSERT_TRUE(QFile::copy(s(KIVO_PROC_LIB), outside));
    ASSERT_TRUE(QFile::link(outside, f.programFolder() + s("/linked.so")));
    struct Case
    {
        const char *name;
        QByteArray library;
        bool loads;
    };
    // The link is judged by the file it leads to, not by the folder it lies in. The bare name
    // libc.so.6 would be found by the system loader's own search, so its refusal shows that bare
    // names are not handed to that search.
    const Case cases[] = {
        {"bare name in the program folder", "libproc.so", true},
        {"absolute path in the program folder", (f.programFolder() + s("/libproc.so")).toUtf8(), true},
        {"absolute path outside", outside.toUtf8(), false},
        {"relative path leaving the program folder",
         QDir(f.programFolder()).relativeFilePath(outside).toUtf8(), false},
        {"link in the program folder to a file outside", "linked.so", false},
        {"system library by bare name", "libc.so.6", false},
        {"missing file", "nothere.so", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = f.run("writecon(IntToStr(loadlibrary('" + c.library + "')));");
        // first() and last() need at least one line.
        ASSERT_FALSE(lines.isEmpty());
        // The number is written after loadlibrary returns, so it is the last line, and 0 means
        // nothing was loaded. A refusal writes its reason before that, as the first line.
        EXPECT_EQ(lines.last() != s("0"), c.loads) << lines.join(u'\n').toStdString();
        if (!c.loads) {
            EXPECT_THAT(lines.first().toStdString(), HasSubstr("KSI:DLL_MANAGER:Library_refused ("));
        }
    }
    // the user chose the outside copy: now it loads
    f.host->Modules().SetChosenLibraries({outside});
    // The same absolute path was refused in the table above, so the list of chosen libraries alone
    // makes the difference.
    EXPECT_NE(f.run("writecon(IntToStr(loadlibrary('" + outside.toUtf8() + "')));").last(), s("0"));
}

} // namespace
} // namespace kivo::script::test
