#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Path variables: names between two percent signs in a configured path, such as
// "%USER%/downloads" or "%HOME%/irc".
namespace kivo {

struct PathVariableContext
{
    QString programFolder; // %KIVO%: the program folder (a trailing separator is dropped)
    QString dataFolder;    // %USER%: the data folder
    // Value of any other name; unset gives an empty text. Empty function: the process
    // environment (values cut to 511 characters).
    std::function<QString(const QString &name)> environment;
};

// Replaces every "%name%": KIVO and USER (compared without letter case) by the program and
// the data folder, any other name by the environment variable of that name. A percent sign
// without a closing one ends the expansion and the rest stays as it is ("50%" is unchanged).
// Inserted values are not expanded again, so a variable whose value holds percent signs
// cannot make the expansion loop.
QString expandPathVariables(QStringView path, const PathVariableContext &context);

} // namespace kivo
