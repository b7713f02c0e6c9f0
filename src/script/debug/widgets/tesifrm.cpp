#include "script/debug/widgets/tesifrm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kivo::script {

TeSIFrm::TeSIFrm(EsiModules &modules, QWidget *parent) : QDialog(parent), m_modules(modules)
{
    setWindowTitle(QStringLiteral("Extensible Scripting Interface modules manager."));
    eSIMods = new QListWidget(this);
    esiExports = new QListWidget(this);
    LibraryList = new QListWidget(this);
    AddLibraryButton = new QPushButton(QStringLiteral("&Add..."), this);
    RemoveLibraryButton = new QPushButton(QStringLiteral("&Remove"), this);
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Modules:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Registered Module Exports for PS:"), this), 0, 1);
    grid->addWidget(eSIMods, 1, 0);
    grid->addWidget(esiExports, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Other libraries scripts may load (besides those of the "
                                              "program folder):"),
                               this),
                    2, 0, 1, 2);
    grid->addWidget(LibraryList, 3, 0, 1, 2);
    auto *libraryButtons = new QHBoxLayout;
    libraryButtons->addWidget(AddLibraryButton);
    libraryButtons->addWidget(RemoveLibraryButton);
    libraryButtons->addStretch();
    grid->addLayout(libraryButtons, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(3, 1);
    resize(560, 400);

    m_list = m_modules.AvailableModules();
    for (const EsiModules::ModuleInfo &module : m_list) {
        auto *item =
            new QListWidgetItem(module.FullName + QStringLiteral(" (") + module.FileName + u')', eSIMods);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(module.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    connect(eSIMods, &QListWidget::currentRowChanged, this, [this](int row) { showExports(row); });
    connect(AddLibraryButton, &QPushButton::clicked, this, [this] { AddLibraryClick(); });
    connect(RemoveLibraryButton, &QPushButton::clicked, this, [this] { RemoveLibraryClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TeSIFrm::SetLibraries(const QStringList &libraries)
{
    m_libraries = libraries;
    LibraryList->clear();
    LibraryList->addItems(libraries);
}

QStringList TeSIFrm::Libraries() const
{
    QStringList libraries;
    for (int i = 0; i < LibraryList->count(); ++i)
        libraries.append(LibraryList->item(i)->text());
    return libraries;
}

void TeSIFrm::AddLibraryClick()
{
    const QString file =
        AskLibraryFile
            ? AskLibraryFile()
            : QFileDialog::getOpenFileName(this, QStringLiteral("A library scripts may load"), QString(),
                                           QStringLiteral("Shared libraries (*.so *.so.*);;All files (*)"));
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!Libraries().contains(path))
        LibraryList->addItem(path);
    LibraryList->setCurrentRow(LibraryList->count() - 1);
}

void TeSIFrm::RemoveLibraryClick()
{
    delete LibraryList->takeItem(LibraryList->currentRow());
}

void TeSIFrm::showExports(int row)
{
    esiExports->clear();
    if (row >= 0 && size_t(row) < m_list.size())
        esiExports->addItems(m_list[size_t(row)].Declarations());
}

void TeSIFrm::ok()
{
    const QStringList libraries = Libraries();
    if (libraries != m_libraries && OnLibrariesChanged)
        OnLibrariesChanged(libraries);
    m_libraries = libraries;
    if (eSIMods->count() == 0) {
        reject();
        return;
    }
    QStringList checked;
    for (int i = 0; i < eSIMods->count(); ++i) {
        if (eSIMods->item(i)->checkState() == Qt::Checked)
            checked.append(m_list[size_t(i)].FileName);
    }
    m_modules.WriteEnabled(checked);
    accept();
}

} // namespace kivo::script
