#include "app/widgets/backgroundpicturedialog.h"
#include "app/widgets/errorreportdialog.h"
#include "app/widgets/firstrunwizard.h"
#include "app/widgets/tinfobar.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/grab.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Pictures of every dialog for a look by eye: KIVO_GRAB_DIR=/tmp/grabs ctest -R app_widgets
// (with QT_SCALE_FACTOR=2 for a high-density screen). Skipped otherwise.
class Screenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = test::grabFolder();
        // Skipping in SetUp() keeps the test body from running at all.
        if (folder.isEmpty())
            GTEST_SKIP() << "KIVO_GRAB_DIR not set";
    }
    void save(QWidget &w, const char *name) { test::saveGrab(w, folder, QLatin1String(name)); }
    QString folder;
};

TEST_F(Screenshots, EveryDialog)
{
    test::TempSettings temp;
    SettingsStore &store = temp.store;
    {
        FirstRunWizard wizard(store);
        wizard.FullName->setText(QStringLiteral("Jane Roe"));
        const std::pair<WizardPage, const char *> pages[] = {
            {WizardPage::Identity, "wizard-1-identity"}, {WizardPage::Ident, "wizard-2-ident"},
            {WizardPage::Display, "wizard-3-display"},   {WizardPage::Logging, "wizard-4-logging"},
            {WizardPage::Dcc, "wizard-5-dcc"},
        };
        wizard.show();
        for (const auto &[page, name] : pages) {
            while (wizard.currentId() != FirstRunWizard::PageId(page))
                wizard.next();
            save(wizard, name);
        }
    }
    {
        QImage picture(QSize(200, 120), QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
        const QString file = temp.dir.filePath(QStringLiteral("sky.bmp"));
        picture.save(file, "BMP");
        BackgroundPictureDialog dialog(file, 3);
        save(dialog, "background");
    }
    {
        ErrorReportDialog dialog({QStringLiteral("Access violation at address 00000000"),
                                  QStringLiteral("List index out of bounds (3)")});
        save(dialog, "errorreport");
    }
    {
        InfoPanelModel model;
        TInfoBar bar(model);
        bar.ApplyColours(store.colorRoles());
        model.AddHighlight(QStringLiteral("12:00:00"), "bob", "kivo", "#chat> kivo is here");
        model.AddHighlight(QStringLiteral("12:00:05"), "eve", "jane", "#chat> jane, are you there?");
        model.AddNotice(QStringLiteral("12:01:00"), "NickServ", "This nickname is registered.");
        bar.resize(640, 180);
        save(bar, "infobar");
    }
}

} // namespace
} // namespace kivo
