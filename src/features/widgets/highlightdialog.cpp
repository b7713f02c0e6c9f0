/*
 * Puts a highlight page into a dialog with OK and Cancel. The page is filled from the store's
 * record, and OK leads to accept, which either takes over everything and applies it or keeps two
 * switches and saves. Cancel closes without a take-over.
 */
#include "features/widgets/highlightdialog.h"

#include "app/settings/settingsstore.h"
#include "features/widgets/highlightpage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

HighlightDialog::HighlightDialog(SettingsStore &store, TakeOver takeOver, QWidget *parent)
    : QDialog(parent), m_store(store), m_takeOver(takeOver)
{
    setWindowTitle(QStringLiteral("Options - Highlighting"));
    Page = new HighlightPage(store, this);
    Page->Fill(store.record());
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OkButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Page);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(OkButton, &QPushButton::clicked, this, &HighlightDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void HighlightDialog::accept()
{
    // A reference: writing to it changes the store's record directly.
    settings &record = m_store.record();
    if (m_takeOver == TakeOver::AllAndApply) {
        Page->TakeOver(record);
        QDialog::accept();
        // Runs after QDialog::accept, so the dialog is already hidden when the settings are
        // applied.
        m_store.ApplySettings();
        return;
    }
    // The page writes into a copy, so whatever else it sets never reaches the record.
    settings values = record;
    Page->TakeOver(values);
    record.highlights_enable = values.highlights_enable;
    record.highlights_beep = values.highlights_beep;
    QDialog::accept();
    m_store.SaveSettings();
}

} // namespace kivo
