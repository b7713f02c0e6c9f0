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
        else if (argument.startsWith(u"irc://", Qt::CaseInsensitive))
            options.arguments.append(QStringLiteral("/URLCONNECT ") + argument); // a link the desktop opened
        else
            options.arguments.append(argument);
    }
    options.quitAfterShow = qEnvironmentVariable("KIVO_QUIT_AFTER_SHOW") == u"1";
    options.identListen = qEnvironmentVariable("KIVO_IDENT_LISTEN");
    return options;
}

} // namespace kivo
