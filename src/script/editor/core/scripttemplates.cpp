/*
 * Builds the Pascal skeletons that the editor inserts. Event skeletons come from one constant
 * table, command skeletons from a name the user types, and both are returned as lines without line
 * ends, which the caller adds when it joins them.
 */
#include "script/editor/core/scripttemplates.h"

namespace kivo::script {
namespace {

// The parameter lists of the events as the host raises them. onEndWhoIs is raised with the
// server window alone, so its procedure takes only that.
constexpr EventTemplate eventTemplates[] = {
    {"onConnect", "ServWin: LongInt"},
    {"onDisconnect", "ServWin: LongInt"},
    {"onMessage", "ServWin: LongInt; Channel: String; User: String; Msg: String"},
    {"onQuery", "ServWin: LongInt; User: String; Msg: String"},
    {"onJoin", "ServWin: LongInt; Channel: String; User: String"},
    {"onQuit", "ServWin: LongInt; User: String; Reason: String"},
    {"onPart", "ServWin: LongInt; Channel: String; User: String; Reason: String"},
    {"onAction", "ServWin: LongInt; Channel: String; User: String; Action: String"},
    {"onKick", "ServWin: LongInt; Channel: String; User: String; KickedBy: String; Reason: String"},
    {"onNotice", "ServWin: LongInt; User: String; Msg: String"},
    {"onRegisteredNick", "ServWin: LongInt; User: String"},
    {"onEndWhoIs", "ServWin: LongInt"},
};

} // namespace

std::span<const EventTemplate> EventTemplates()
{
    // The view refers to static storage, so it stays valid; its order decides the indices that
    // InsertEvent receives.
    return eventTemplates;
}

QStringList EventProcedureLines(const EventTemplate &event)
{
    // onConnect gives "Procedure onConnect (ServWin: LongInt);", "begin" and "end;".
    return {QStringLiteral("Procedure ") + QLatin1String(event.name) + QStringLiteral(" (") +
                QLatin1String(event.parameters) + QStringLiteral(");"),
            QStringLiteral("begin"), QStringLiteral("end;")};
}

QStringList CommandProcedureLines(const QString &name, bool numeric)
{
    const QString header =
        QStringLiteral("Procedure ") + name.toUpper() + QStringLiteral(" (param: string);");
    // The name "say" gives "Procedure SAY (param: string);". In the numeric form StrToInt raises
    // an exception at run time if param is not a number.
    if (numeric) {
        return {header,    QStringLiteral("var"),   QStringLiteral("  num: Integer;"),
                QString(), QStringLiteral("begin"), QStringLiteral("  num := StrToInt (param);"),
                QString(), QStringLiteral("end;")};
    }
    return {header, QStringLiteral("begin"), QString(), QStringLiteral("end;")};
}

} // namespace kivo::script
