/*
 * Checks the Pascal skeletons the editor inserts for new commands and events.
 * CommandProcedureLines builds a procedure from a name, with an optional numeric conversion, and
 * EventProcedureLines turns an entry of EventTemplates into a header with an empty body. All of
 * them return separate lines, so joining them is left to the caller.
 */
#include "script/editor/core/scripttemplates.h"

#include <gtest/gtest.h>

using namespace kivo::script;

namespace {

TEST(ScriptTemplates, CommandWithoutNumericInput)
{
    EXPECT_EQ(CommandProcedureLines(QStringLiteral("greet"), false),
              (QStringList{QStringLiteral("Procedure GREET (param: string);"), QStringLiteral("begin"),
                           QString(), QStringLiteral("end;")}));
}

TEST(ScriptTemplates, CommandWithNumericInput)
{
    // The name is put in capitals, and the numeric form adds both the variable and the line that
    // converts param into it.
    EXPECT_EQ(CommandProcedureLines(QStringLiteral("Count"), true),
              (QStringList{QStringLiteral("Procedure COUNT (param: string);"), QStringLiteral("var"),
                           QStringLiteral("  num: Integer;"), QString(), QStringLiteral("begin"),
                           QStringLiteral("  num := StrToInt (param);"), QString(), QStringLiteral("end;")}));
}

struct EventCase
{
    const char *name;
    const char *header;
};

// The position counts as well as the content, since the test compares entry by entry. A new event
// has to be added here at the same place as in the templates.
const EventCase eventCases[] = {
    {"onConnect", "Procedure onConnect (ServWin: LongInt);"},
    {"onDisconnect", "Procedure onDisconnect (ServWin: LongInt);"},
    {"onMessage", "Procedure onMessage (ServWin: LongInt; Channel: String; User: String; Msg: String);"},
    {"onQuery", "Procedure onQuery (ServWin: LongInt; User: String; Msg: String);"},
    {"onJoin", "Procedure onJoin (ServWin: LongInt; Channel: String; User: String);"},
    {"onQuit", "Procedure onQuit (ServWin: LongInt; User: String; Reason: String);"},
    {"onPart", "Procedure onPart (ServWin: LongInt; Channel: String; User: String; Reason: String);"},
    {"onAction", "Procedure onAction (ServWin: LongInt; Channel: String; User: String; Action: String);"},
    {"onKick",
     "Procedure onKick (ServWin: LongInt; Channel: String; User: String; KickedBy: String; Reason: String);"},
    {"onNotice", "Procedure onNotice (ServWin: LongInt; User: String; Msg: String);"},
    {"onRegisteredNick", "Procedure onRegisteredNick (ServWin: LongInt; User: String);"},
    // Raised with the server window alone.
    {"onEndWhoIs", "Procedure onEndWhoIs (ServWin: LongInt);"},
};

TEST(ScriptTemplates, TwelveEventsInMenuOrder)
{
    const auto templates = EventTemplates();
    // Stops on a different size, because the loop indexes both arrays with the same number.
    ASSERT_EQ(templates.size(), std::size(eventCases));
    for (size_t i = 0; i < templates.size(); ++i) {
        SCOPED_TRACE(eventCases[i].name);
        // Compares the characters; the plain equality check would compare two pointers.
        EXPECT_STREQ(templates[i].name, eventCases[i].name);
        EXPECT_EQ(EventProcedureLines(templates[i]),
                  (QStringList{QString::fromLatin1(eventCases[i].header), QStringLiteral("begin"),
                               QStringLiteral("end;")}));
    }
}

} // namespace
