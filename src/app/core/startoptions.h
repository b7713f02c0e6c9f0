#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// How the program was started.
struct StartOptions
{
    QString programFolder; // folder of the executable: templates, smileys, language modules
    QString executable;    // absolute path of the executable (the irc: link handler starts it)
    // Console command lines from the command line, in order ("/RUNWIZARD", or a bare irc://
    // link from the desktop's link handler); run after the boot script and the window list
    // (TMainForm::RunArgument).
    QStringList arguments;
    bool headless = false;      // no widgets: console lines on standard output, commands from standard input
    bool quitAfterShow = false; // leave right after the first showing (start-up measurements only)
    bool registerUrlHandler = true;
    QString applicationsFolder; // where the irc: desktop entry goes; empty: the user's default
    // Where the ident server listens ("address:port"; empty: every interface, IDENTD_port).
    // Tests that start the program keep it on loopback and a free port.
    QString identListen;
};

// Splits the program's arguments (without the program name and Qt's own options): the option
// "--headless" anywhere, every other argument a command line (a bare irc:// link, as the
// desktop passes it, is kept as it is: it is followed as a link from outside). KIVO_QUIT_AFTER_SHOW=1
// in the environment sets quitAfterShow, KIVO_IDENT_LISTEN identListen.
StartOptions parseStartOptions(const QStringList &arguments, const QString &executable);

} // namespace kivo
