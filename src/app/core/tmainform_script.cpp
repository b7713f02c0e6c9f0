// The main window's script commands.
#include "app/core/tmainform.h"

#include "app/core/customscripts.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

void TMainForm::RunCustomScript()
{
    if (!Prompts.ChooseCustomScript) {
        m_console.WriteLine(
            QStringLiteral("The script dialog is not available here; use /COMPILE and /RUN."));
        return;
    }
    // The names are looked up in the scripts folder itself: the current directory stays as it is.
    const std::optional<QString> name = Prompts.ChooseCustomScript(customScriptNames(m_folders.scripts));
    if (!name || name->isEmpty())
        return;
    for (const QString &command : customScriptCommands(m_folders.scripts, *name))
        ExecuteConsoleCommand(command);
}

void TMainForm::CompileOnly()
{
    if (Scripts.LoadScript)
        Scripts.LoadScript(QStringLiteral("boot"));
    else
        notAvailable(QStringLiteral("The script host"));
}

void TMainForm::CompileExecuteScript()
{
    if (!Scripts.LoadScript || !Scripts.RunUserInit) {
        notAvailable(QStringLiteral("The script host"));
        return;
    }
    Scripts.LoadScript(QStringLiteral("boot"));
    Scripts.RunUserInit();
}

void TMainForm::ExecuteScript()
{
    if (Scripts.RunUserInit)
        Scripts.RunUserInit();
    else
        notAvailable(QStringLiteral("The script host"));
}

void TMainForm::SaveEncryptedSource()
{
    if (!Scripts.SaveEncipheredSource) {
        notAvailable(QStringLiteral("The script host"));
        return;
    }
    if (!Prompts.AskSaveFileName) {
        dialogMissing(QStringLiteral("file"));
        return;
    }
    const QString file = Prompts.AskSaveFileName(QStringLiteral("Save encrypted"), QStringLiteral("cps"),
                                                 QStringLiteral("Ciphered Kivo Script|*.cps"));
    if (!file.isEmpty())
        Scripts.SaveEncipheredSource(file);
}

void TMainForm::ComputeCrc32OfFile()
{
    if (!Scripts.ComputeCrc32) {
        notAvailable(QStringLiteral("The script host"));
        return;
    }
    if (!Prompts.AskOpenFileName) {
        dialogMissing(QStringLiteral("file"));
        return;
    }
    const QString path = Prompts.AskOpenFileName(
        QStringLiteral("&Select File"),
        QStringLiteral(
            "All Files (*.*)|*.*|Matroska Files (*.mkv)|*.mkv|Audio Video Interleave (*.avi)|*.avi|"
            "Executables (*.exe)|*.exe|Word documents (*.doc)|*.doc|Excel documents (*.xls)|*.xls|"
            "Access DB (*.mdb)|*.mdb|JPEG (*.jpg)|*.jpg|Portable Network Graphics (*.png)|*.png|"
            "Kivo Script (*.ps)|*.ps|Ciphered Kivo Script (*.cps)|*.cps|"
            "Graphics Interleave Format (*.gif)|*.gif|Binary Files (*.bin)|*.bin|"
            "ISO Image (*.iso)|*.iso"));
    if (!path.isEmpty())
        Scripts.ComputeCrc32(path);
}

void TMainForm::OpenScriptEditor()
{
    if (!Prompts.OpenScriptEditor) {
        dialogMissing(QStringLiteral("editor"));
        return;
    }
    const QString boot = m_folders.dataFile(u"boot.ps");
    Prompts.OpenScriptEditor(QFileInfo::exists(boot) ? boot : QString());
}

void TMainForm::ExecuteFunction()
{
    if (!Scripts.CallScriptText) {
        notAvailable(QStringLiteral("The script host"));
        return;
    }
    // Headless (no question can be asked) counts as cancelled.
    if (!Prompts.InputQuery)
        return;
    const std::optional<QString> command =
        Prompts.InputQuery(QStringLiteral("give Kivo script CMD"), QStringLiteral("Command"), QString());
    if (!command)
        return;
    const std::optional<QString> parameter =
        Prompts.InputQuery(QStringLiteral("give Kivo parameters"), QStringLiteral("KivoParam"), QString());
    if (!parameter)
        return;
    Scripts.CallScriptText(command->toUpper(), {*parameter});
}

QString TMainForm::ScriptVersion()
{
    std::optional<QString> version;
    if (Scripts.CallScriptText)
        version = Scripts.CallScriptText(QStringLiteral("onScriptVersion"), {});
    return version ? *version : QStringLiteral("onScriptVersion: String function not available");
}

} // namespace kivo
