#include "base/pathvariables.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace {

using kivo::test::s;

kivo::PathVariableContext context()
{
    kivo::PathVariableContext c;
    // The slash at the end matters: %KIVO%/x must give /opt/kivo/x with a single slash, so the
    // expansion has to drop this one.
    c.programFolder = s("/opt/kivo/");
    c.dataFolder = s("/home/u/.config/Kivo");
    c.environment = [](const QString &name) {
        if (name == u"HOME")
            return s("/home/u");
        if (name == u"LOOP")
            return s("%LOOP%");
        return QString();
    };
    return c;
}

TEST(PathVariables, Expands)
{
    struct Case
    {
        const char *name;
        const char *path;
        const char *expected;
    } cases[] = {
        {"program_folder", "%KIVO%/x", "/opt/kivo/x"},
        {"program_folder_any_case", "%kivo%/x", "/opt/kivo/x"},
        {"data_folder", "%USER%/downloads", "/home/u/.config/Kivo/downloads"},
        {"environment", "%HOME%/irc", "/home/u/irc"},
        {"unset_variable_empty", "%NOSUCHVAR%", ""},
        {"single_percent_unchanged", "50%", "50%"},
        {"rest_after_lone_percent", "%HOME%/a%b", "/home/u/a%b"},
        {"no_variables", "/tmp/x", "/tmp/x"},
        {"two_variables", "%HOME%%KIVO%", "/home/u/opt/kivo"},
        {"value_with_percent_not_rescanned", "%LOOP%/x", "%LOOP%/x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kivo::expandPathVariables(s(c.path), context()), s(c.expected)) << c.name;
}

TEST(PathVariables, ProcessEnvironmentCutTo511)
{
    qputenv("KIVO_TEST_LONG_VAR", QByteArray(2000, 'a'));
    // The test puts no lookup of its own into this context, so the name is found in the process
    // environment: 2000 characters go in and 511 come out.
    kivo::PathVariableContext c;
    EXPECT_EQ(kivo::expandPathVariables(u"%KIVO_TEST_LONG_VAR%", c).size(), 511);
    qunsetenv("KIVO_TEST_LONG_VAR");
}

} // namespace
