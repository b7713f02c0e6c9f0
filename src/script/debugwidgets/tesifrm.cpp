#include "script/debugwidgets/tesifrm.h"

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
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Modules:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Registered Module Exports for PS:"), this), 0, 1);
    grid->addWidget(eSIMods, 1, 0);
    grid->addWidget(esiExports, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(560, 300);

    m_list = m_modules.AvailableModules();
    for (const EsiModules::ModuleInfo &module : m_list) {
        auto *item =
            new QListWidgetItem(module.FullName + QStringLiteral(" (") + module.FileName + u')', eSIMods);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(module.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    connect(eSIMods, &QListWidget::currentRowChanged, this, [this](int row) { showExports(row); });
    connect(OkButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TeSIFrm::showExports(int row)
{
    esiExports->clear();
    // The row is -1 when no module is current; the exports then stay empty.
    if (row >= 0 && size_t(row) < m_list.size())
        esiExports->addItems(m_list[size_t(row)].Declarations());
}

void TeSIFrm::ok()
{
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
