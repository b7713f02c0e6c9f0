// The main window's script commands.
#include "app/core/tmainform.h"

#include "app/core/customscripts.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

void TMainForm::RunCustomScript()
{
    if (!Hooks.ChooseCustomScript) {
        m_console.WriteLine(
            QStringLiteral("The script dialog is not available here; use /COMPILE and /RUN."));
        return;
    }
    // The names are looked up in the scripts folder itself: the current directory stays as it is.
    const std::optional<QString> name = Hooks.ChooseCustomScript(customScriptNames(m_folders.scripts));
    // No value and an empty name are treated alike: nothing is compiled or run.
    if (!name || name->isEmpty())
        return;
    // The commands take the console's normal path, in the order customScriptCommands returns them.
    for (const QString &command : customScriptCommands(m_folders.scripts, *name))
        ExecuteConsoleCommand(command);
}

void TMainForm::CompileOnly()
{
    // Loads the boot script without calling RunUserInit, which is what separates this from
    // CompileExecuteScript().
    if (Hooks.LoadScript)
        Hooks.LoadScript(QStringLiteral("boot"));
}

void TMainForm::CompileExecuteScript()
{
    // Both hooks are required up front; with one missing, the script is not even loaded.
    if (!Hooks.LoadScript || !Hooks.RunUserInit)
        return;
    // Loading comes first, so that RunUserInit works on the freshly loaded boot script.
    Hooks.LoadScript(QStringLiteral("boot"));
    Hooks.RunUserInit();
}

void TMainForm::ExecuteScript()
{
    if (Hooks.RunUserInit)
        Hooks.RunUserInit();
}

void TMainForm::SaveEncryptedSource()
{
    // Both hooks are tested before the user is asked, so nobody picks a file name that nothing can
    // then use. The console line reads "The file dialog is not available here".
    if (!Hooks.AskSaveFileName || !Hooks.SaveEncipheredSource) {
        dialogMissing(QStringLiteral("file"));
        return;
    }
    const QString file = Hooks.AskSaveFileName(QStringLiteral("Save encrypted"), QStringLiteral("cps"),
                                               QStringLiteral("Ciphered Kivo Script|*.cps"));
    if (!file.isEmpty())
        Hooks.SaveEncipheredSource(file);
}

void TMainForm::ComputeCrc32OfFile()
{
    // As in SaveEncryptedSource(), the question is asked only if the answer can be used. An empty
    // path ends the command without a message.
    if (!Hooks.AskOpenFileName || !Hooks.ComputeCrc32) {
        dialogMissing(QStringLiteral("file"));
        return;
    }
    const QString path = Hooks.AskOpenFileName(
        QStringLiteral("&Select File"),
        QStringLiteral(
            "All Files (*.*)|*.*|Matroska Files (*.mkv)|*.mkv|Audio Video Interleave (*.avi)|*.avi|"
            "Executables (*.exe)|*.exe|Word documents (*.doc)|*.doc|Excel documents (*.xls)|*.xls|"
            "Access DB (*.mdb)|*.mdb|JPEG (*.jpg)|*.jpg|Portable Network Graphics (*.png)|*.png|"
            "Kivo Script (*.ps)|*.ps|Ciphered Kivo Script (*.cps)|*.cps|"
            "Graphics Interleave Format (*.gif)|*.gif|Binary Files (*.bin)|*.bin|"
            "ISO Image (*.iso)|*.iso"));
    if (!path.isEmpty())
        Hooks.ComputeCrc32(path);
}

void TMainForm::OpenScriptEditor()
{
    if (!Hooks.OpenScriptEditor) {
        dialogMissing(QStringLiteral("editor"));
        return;
    }
    const QString boot = m_folders.dataFile(u"boot.ps");
    // The file is looked for on each call, so a boot.ps created since the last one is found. The
    // hook receives an empty string when there is none.
    Hooks.OpenScriptEditor(QFileInfo::exists(boot) ? boot : QString());
}

} // namespace kivo
