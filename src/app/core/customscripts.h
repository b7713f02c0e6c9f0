#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// "&Run custom Script": the scripts of the scripts folder as the dialog lists them, and the
// console commands that compile and run the one chosen.

// The names of the *.ps and *.cps files of the folder without their extension, each name once
// (a script kept both plain and enciphered loads its .ps), sorted. Only the lower-case
// extensions count: they are the files the script host loads by name.
QStringList customScriptNames(const QString &scriptsFolder);

// "/COMPILE " + name and "/RUN". A name the console would read as a path of its own (a second
// character ":") or trim (blanks around it) is handed over as its full path in the folder.
QStringList customScriptCommands(const QString &scriptsFolder, const QString &name);

} // namespace kivo
