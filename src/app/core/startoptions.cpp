#include "app/core/startoptions.h"

#include <QFileInfo>

namespace kivo {

StartOptions parseStartOptions(const QStringList &arguments, const QString &executable)
{
    StartOptions options;
    const QFileInfo program(executable);
    options.executable = program.absoluteFilePath();
    options.programFolder = program.absolutePath();
    for (const QString &argument : arguments) {
        if (argument == u"--headless")
            options.headless = true;
        else
            options.arguments.append(argument); // a bare irc:// link stays as it is: it came from outside
    }
    options.quitAfterShow = qEnvironmentVariable("KIVO_QUIT_AFTER_SHOW") == u"1";
    options.identListen = qEnvironmentVariable("KIVO_IDENT_LISTEN");
    return options;
}

} // namespace kivo
