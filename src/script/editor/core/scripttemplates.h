#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace kivo::script {

// An item of the editor's "&Helper" › "&Events" menu: the event procedure and its parameters.
struct EventTemplate
{
    const char *name;       // "onConnect"
    const char *parameters; // "ServWin: LongInt; Channel: String"
};

// The twelve event items in menu order.
std::span<const EventTemplate> EventTemplates();

// The lines of an event procedure skeleton.
QStringList EventProcedureLines(const EventTemplate &event);

// "&Add (/) command": the procedure a console word calls, named by the upper-cased name;
// numeric adds a variable holding the parameter as a number.
QStringList CommandProcedureLines(const QString &name, bool numeric);

} // namespace kivo::script
