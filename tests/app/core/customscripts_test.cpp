// "&Run custom Script": which files of the scripts folder the dialog lists, and the console
// commands that compile and run the chosen one.
#include "app/core/customscripts.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct ListCase
{
    const char *name;
    QStringList files; // a name ending in "/" is a folder
    QStringList listed;
};

TEST(CustomScripts, ListsPlainAndEncipheredScriptsByName)
{
    // The suffix must match in lower case with its dot, so "UPPER.PS", "ps" and "gps.gps" are left
    // out. Only the last suffix is cut off: "my script.v2.ps" gives "my script.v2". Files are
    // created in unsorted order to show that the result is sorted.
    const ListCase cases[] = {
        {"plain scripts", {"boot.ps", "away.ps"}, {"away", "boot"}},
        {"enciphered scripts", {"secret.cps"}, {"secret"}},
        {"a script kept both ways is listed once", {"both.ps", "both.cps", "zed.cps"}, {"both", "zed"}},
        {"other files are left out",
         {"notes.txt", "boot.ps.bak", "UPPER.PS", "ps", "folder.ps/", "gps.gps", "mine.ps"},
         {"mine"}},
        {"a name with blanks and dots", {"my script.v2.ps"}, {"my script.v2"}},
        {"an empty folder", {}, {}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so files from an earlier one cannot show up in the list.
        QTemporaryDir dir;
        for (const QString &file : c.files) {
            // Creates "folder.ps" as a directory, to show that a matching name alone is not
            // enough.
            if (file.endsWith(u'/')) {
                QDir(dir.path()).mkpath(file);
                continue;
            }
            // Opening for writing creates an empty file; the listing depends on names, not on
            // contents.
            QFile out(dir.filePath(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(customScriptNames(dir.path()), c.listed);
    }
    // A folder that does not exist gives an empty list, the same as an empty one.
    EXPECT_EQ(customScriptNames(QStringLiteral("/nonexistent/kivo/scripts")), QStringList());
}

struct CommandCase
{
    const char *name;
    QString script;
    QString compile;
};

TEST(CustomScripts, CompileAndRunTheChosenScript)
{
    const QString folder = QStringLiteral("/data/Kivo/scripts");
    // A name is normally passed as it is. One that looks like a drive path or starts with a blank
    // gets the folder in front: "a:b" becomes "/data/Kivo/scripts/a:b".
    const CommandCase cases[] = {
        {"a plain name", QStringLiteral("away"), QStringLiteral("/COMPILE away")},
        {"blanks inside", QStringLiteral("my script"), QStringLiteral("/COMPILE my script")},
        {"a name read as a drive path", QStringLiteral("a:b"),
         QStringLiteral("/COMPILE ") + folder + QStringLiteral("/a:b")},
        {"a leading blank", QStringLiteral(" lead"),
         QStringLiteral("/COMPILE ") + folder + QStringLiteral("/ lead")},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The compile command must come first; "/RUN" carries no name of its own.
        EXPECT_EQ(customScriptCommands(folder, c.script), (QStringList{c.compile, QStringLiteral("/RUN")}));
    }
}

} // namespace
} // namespace kivo
