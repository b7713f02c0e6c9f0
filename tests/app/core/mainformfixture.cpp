#include "mainformfixture.h"

#include <QDir>
#include <QFile>

namespace kivo::test {

void MainFormFixture::writeProgramFile(const QString &name, const QByteArray &content) const
{
    QFile file(m_program.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void MainFormFixture::writeScript(const QString &name, const QByteArray &text) const
{
    const QString folder = data.dataFolder() + QStringLiteral("/scripts");
    // Creates missing parent folders too and succeeds when the folder is already there, so scripts
    // can be written before the form has set up its data folder.
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
        return;
    }
    file.write(text);
}

std::unique_ptr<TMainForm> MainFormFixture::makeForm(QStringList arguments)
{
    StartOptions options;
    options.programFolder = m_program.path();
    options.executable = m_program.filePath(QStringLiteral("kivo"));
    options.arguments = std::move(arguments);
    options.applicationsFolder = desktop.applicationsFolder();
    auto form = std::make_unique<TMainForm>(options);
    recordHooks(*form);
    return form;
}

void MainFormFixture::recordHooks(TMainForm &form)
{
    form.Prompts.ShowMessage = [this](const QString &title, const QString &text, MessageIcon icon) {
        events.append(QStringLiteral("message:") + title);
        messages.append(text + (icon == MessageIcon::Error ? QStringLiteral(" [error]") : QString()));
    };
    form.Prompts.ShowWizard = [this, &form] {
        events.append(QStringLiteral("wizard"));
        if (!wizardFinishes)
            return false;
        form.Settings().WIZARD_executed = true;
        form.Store().SaveSettings();
        return true;
    };
    form.Prompts.ShowOptions = [this] { events.append(QStringLiteral("options")); };
    form.Prompts.ShowErrorReport = [this](const QStringList &list) {
        events.append(QStringLiteral("report:") + QString::number(list.size()));
    };
}

} // namespace kivo::test
