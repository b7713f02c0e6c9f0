// Language modules on the real windows: the shipped english.lng applied to the main window, a
// server window and the options dialog, texts collected into the data folder, LOCK written, the
// "&Language" menu, and every window and dialog naming the controls a module keys on.
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/aboutbox.h"
#include "app/widgets/addonwindows.h"
#include "app/widgets/backgroundpicturedialog.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/errorreportdialog.h"
#include "app/widgets/firstrunwizard.h"
#include "app/widgets/languagewidgets.h"
#include "app/widgets/runcustomscriptdialog.h"
#include "app/widgets/tmainformview.h"
#include "base/inidocument.h"
#include "base/inifile.h"
#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/widgets/tadvchanmodes.h"
#include "conversation/widgets/tchanmodes.h"
#include "features/core/aliasstore.h"
#include "features/core/experiencedownloader.h"
#include "features/core/ignorelist.h"
#include "features/core/scriptstore.h"
#include "features/core/urlcatcher.h"
#include "features/widgets/texpwin.h"
#include "features/widgets/tfrmalias.h"
#include "features/widgets/tfrmignore.h"
#include "features/widgets/tfrmurls.h"
#include "features/widgets/twinss.h"
#include "options/widgets/managefavoritesdialog.h"
#include "options/widgets/newfavoritedialog.h"
#include "options/widgets/toptionwin.h"
#include "options/widgets/tserveditor.h"
#include "options/widgets/twinedithighlight.h"
#include "script/widgets/twinconfirm.h"
#include "server/core/tservwin.h"
#include "server/support/fakesession.h"
#include "settings/favoriteslist.h"
#include "shownmainwindow.h"
#include "textview/widgets/tcolorwin.h"

#include "support/grab.h"
#include "support/qtprinters.h"
#include "support/text.h"
#include "support/wait.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace kivo {
namespace {

QByteArray shippedModule()
{
    QFile file(qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") + QStringLiteral("/resources/english.lng"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LanguageTest : public test::ShownMainWindow
{
protected:
    QWidget *viewOf(const ChildWindow *window) const
    {
        QMdiSubWindow *sub = view->SubWindowFor(window);
        return sub ? sub->widget() : nullptr;
    }
    std::unique_ptr<TOptionWin> optionsDialog(TOptionWin::Mode mode = TOptionWin::Mode::Options)
    {
        TOptionWin::Sources sources;
        sources.serversPath = form->Store().serversPath();
        sources.programFolder = programFolder();
        return std::make_unique<TOptionWin>(form->Settings(), std::move(sources), mode, view.get());
    }
    QString collected(QStringView section, QStringView key) const
    {
        return IniFile(data.filePath(QStringLiteral("english.lng")))
            .readString(section, key, QStringLiteral("<none>"));
    }
};

QAction *actionNamed(QWidget *root, const char *name)
{
    return root->findChild<QAction *>(QLatin1String(name));
}

TEST_F(LanguageTest, TheShippedModuleTranslatesTheMainWindowAServerWindowAndTheOptionsDialog)
{
    QByteArray module = shippedModule();
    ASSERT_FALSE(module.isEmpty()) << "resources/english.lng";
    const struct
    {
        const char *key;
        const char *translated;
    } changes[] = {
        {"TMainForm.Network1=&Network", "TMainForm.Network1=&Netzwerk"},
        {"TMainForm.Options1=&Options", "TMainForm.Options1=&Einstellungen"},
        {"TservWin.SrvChannelList=Channel List", "TservWin.SrvChannelList=Kanalliste"},
        {"TOptionWin.caption=Options", "TOptionWin.caption=Einstellungen"},
        {"TCon.caption=Console", "TCon.caption=Konsole"},
        {"TOptionWin.OkButton=&OK", "TOptionWin.OkButton=&Gut"},
        {"TOptionWin.nickLabel=&Nickname:", "TOptionWin.nickLabel=&Spitzname:"},
    };
    for (const auto &c : changes) {
        ASSERT_TRUE(module.contains(c.key)) << c.key;
        module.replace(c.key, c.translated);
    }
    writeProgramFile(QStringLiteral("english.lng"), module);
    start();
    EXPECT_EQ(view->NetworkMenu->title(), QStringLiteral("&Network")) << "off until enabled";

    form->ExecuteConsoleCommand(QStringLiteral("/LANGMODULE ENABLE"));
    EXPECT_TRUE(consoleHas(QStringLiteral("LANGMODULE loading module english")));
    EXPECT_EQ(view->NetworkMenu->title(), QStringLiteral("&Netzwerk"));
    EXPECT_EQ(actionNamed(view.get(), "Options1")->text(), QStringLiteral("&Einstellungen"));
    EXPECT_EQ(actionNamed(view.get(), "Exit1")->text(), QStringLiteral("&Exit")) << "as the module has it";

    openServer();
    QWidget *server = viewOf(&session->server->childWindow());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(actionNamed(server, "SrvChannelList")->text(), QStringLiteral("Kanalliste"));
    EXPECT_EQ(server->windowTitle(), session->server->Caption()) << "the program's caption stays";

    std::unique_ptr<TOptionWin> options = optionsDialog();
    options->show();
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(options->OkButton->text(), QStringLiteral("&Gut"));
    EXPECT_EQ(options->findChild<QLabel *>(QStringLiteral("nickLabel"))->text(),
              QStringLiteral("&Spitzname:"));
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*options, folder, QStringLiteral("language_options"));
    options->reject();

    // Nothing of the shipped module is missing: the data folder gets no collected file.
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("english.lng"))));

    form->ExecuteConsoleCommand(QStringLiteral("/LANGMODULE LOCK"));
    EXPECT_TRUE(consoleHas(QStringLiteral("LANGMODULE settings locked in Kivo.ini")));
    const IniFile ini(form->Store().iniPath());
    EXPECT_EQ(ini.readString(u"language", u"module"), QStringLiteral("english"));
    EXPECT_EQ(ini.readString(u"language", u"enabled"), QStringLiteral("1"));

    // DISABLE keeps what is translated; new dialogs are not translated any more.
    form->ExecuteConsoleCommand(QStringLiteral("/LANGMODULE DISABLE"));
    EXPECT_EQ(view->NetworkMenu->title(), QStringLiteral("&Netzwerk"));
    std::unique_ptr<TOptionWin> untranslated = optionsDialog();
    untranslated->show();
    EXPECT_EQ(untranslated->windowTitle(), QStringLiteral("Options"));
    untranslated->reject();
}

TEST_F(LanguageTest, MissingTextsAreCollectedIntoTheDataFolder)
{
    start();
    form->ExecuteConsoleCommand(QStringLiteral("/LANGMODULE ENABLE"));
    std::unique_ptr<TOptionWin> options = optionsDialog();
    options->show();
    EXPECT_FALSE(QFile::exists(programFolder() + QStringLiteral("/english.lng")));
    EXPECT_EQ(collected(u"langobjects", u"TOptionWin.caption"), QStringLiteral("Options"));
    EXPECT_EQ(collected(u"langobjects", u"TMainForm.Network1"), QStringLiteral("&Network"));
    EXPECT_EQ(collected(u"langobjects", u"TMainForm.caption"), QStringLiteral("VostrelIRC x86-32"));
    EXPECT_EQ(collected(u"langobjects.items", u"TOptionWin.invitation"),
              QStringLiteral("\"Query user (default)\",\"Always accept\",\"Always deny\""));
    // Data stays out of the module: the nick of the settings, status panels, window captions.
    const QByteArray text = test::fileBytes(data.filePath(QStringLiteral("english.lng")));
    EXPECT_FALSE(text.contains("StatusPanel"));
    EXPECT_FALSE(text.contains("TOptionWin.nick="));
    options->reject();
}

TEST_F(LanguageTest, TheLanguageMenuEnablesSelectsAndLocksAModule)
{
    writeProgramFile(QStringLiteral("deutsch.lng"), "[langobjects]\r\nTMainForm.Help1=&Hilfe\r\n"
                                                    "TMainForm.StatusPanel0=<b>x</b>\r\n");
    start();
    QList<QAction *> items = view->LanguageMenu->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front()->text(), QStringLiteral("deutsch"));
    items.front()->trigger();
    EXPECT_TRUE(consoleHas(QStringLiteral("LANGMODULE module deutsch selected.")));
    EXPECT_EQ(view->HelpMenu->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(view->StatusPanels[0]->text(), TMainForm::VersionText()) << "a status panel is not a caption";
    const IniFile ini(form->Store().iniPath());
    EXPECT_EQ(ini.readString(u"language", u"module"), QStringLiteral("deutsch"));
    EXPECT_EQ(ini.readString(u"language", u"enabled"), QStringLiteral("1"));
    // The locked module is applied again whenever the settings are loaded.
    view->HelpMenu->setTitle(QStringLiteral("&Help"));
    form->Store().LoadSettings();
    EXPECT_EQ(view->HelpMenu->title(), QStringLiteral("&Hilfe"));
}

TEST_F(LanguageTest, ALockedModuleTranslatesFromTheStart)
{
    writeProgramFile(QStringLiteral("deutsch.lng"), "[langobjects]\r\nTMainForm.Help1=&Hilfe\r\n"
                                                    "TCon.caption=Konsole\r\nTCon.CompMsg=Meldungen\r\n");
    data.writeFile(QStringLiteral("Kivo.ini"), "[language]\r\nmodule=deutsch\r\nenabled=1\r\n");
    start();
    EXPECT_EQ(view->HelpMenu->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(form->Console().Caption(), QStringLiteral("Konsole"));
    EXPECT_EQ(view->SubWindowFor(&form->Console())->windowTitle(), QStringLiteral("Konsole"));
    EXPECT_EQ(viewOf(&form->Console())->findChild<QLabel *>(QStringLiteral("CompMsg"))->text(),
              QStringLiteral("Meldungen"));
}

TEST_F(LanguageTest, LabelsShowTranslatedTextAsPlainText)
{
    writeProgramFile(QStringLiteral("english.lng"),
                     "[langobjects]\r\nTOptionWin.nickLabel=<img src=\"/etc/x\"><b>Nick</b>\r\n");
    start();
    form->ExecuteConsoleCommand(QStringLiteral("/LANGMODULE ENABLE"));
    std::unique_ptr<TOptionWin> options = optionsDialog();
    options->show();
    auto *label = options->findChild<QLabel *>(QStringLiteral("nickLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<img src=\"/etc/x\"><b>Nick</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    options->reject();
}

// The add-on windows of the menus (here for the main-window fixture): both items come alive, the
// store browser opens, and a settings file it restores is loaded into the running record.
TEST_F(LanguageTest, TheAddonMenuItemsOpenTheirWindowsAndARestoredSettingsFileIsLoaded)
{
    start();
    QAction *experience = view->Action(TMainFormView::Command::Experience);
    QAction *storeItem = view->Action(TMainFormView::Command::ShowScriptStore);
    EXPECT_FALSE(experience->isEnabled());
    installAddonWindows(*view);
    EXPECT_TRUE(experience->isEnabled());
    EXPECT_TRUE(storeItem->isEnabled());
    experience->trigger();
    auto *center = view->findChild<TExpWin *>();
    ASSERT_NE(center, nullptr);
    EXPECT_TRUE(center->isVisible());
    EXPECT_EQ(center->SourceEdit->text(), TExpWin::DefaultSource());
    center->reject();

    form->Settings().nick = QStringLiteral("jane");
    ASSERT_TRUE(form->Store().SaveSettings());
    storeItem->trigger();
    auto *browser = view->findChild<TWinSS *>();
    ASSERT_NE(browser, nullptr);
    // A child window, listed under "Miscellaneous windows".
    ChildWindow *storeWindow = nullptr;
    for (ChildWindow *window : form->Windows().windows()) {
        if (window->WindowKind() == ChildWindow::Kind::StoreBrowser)
            storeWindow = window;
    }
    ASSERT_NE(storeWindow, nullptr);
    EXPECT_EQ(viewOf(storeWindow), browser);
    form->RefreshTimerTick();
    const QModelIndex node = form->WindowList().IndexOf(storeWindow);
    EXPECT_EQ(form->WindowList().NodeText(node), QStringLiteral("Kivo Store Browser"));
    EXPECT_EQ(node.parent(), form->WindowList().RootIndex(WindowListModel::MiscRoot));
    browser->AskItemName = [] { return std::optional(QStringLiteral("jane")); };
    browser->AskBackupItem = [](const QStringList &) { return std::optional(QStringLiteral("jane.ini")); };
    browser->ShowMessage = [](const QString &, const QString &) {};
    ASSERT_TRUE(browser->SelectFile(ScriptStore::Group::MainFiles, QStringLiteral("Kivo.ini")));
    browser->CopyToBackupStore();
    form->Settings().nick = QStringLiteral("bob");
    ASSERT_TRUE(form->Store().SaveSettings());
    ASSERT_TRUE(browser->SelectFile(ScriptStore::Group::MainFiles, QStringLiteral("Kivo.ini")));
    browser->RestoreFromBackupStore();
    EXPECT_EQ(form->Settings().nick, QStringLiteral("jane")) << "the record follows the restored file";
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*view, folder, QStringLiteral("script_store_in_main_window"));
    browser->close();
    EXPECT_TRUE(test::waitUntil([&] {
        for (ChildWindow *window : form->Windows().windows()) {
            if (window->WindowKind() == ChildWindow::Kind::StoreBrowser)
                return false;
        }
        return true;
    }));
}

TEST_F(LanguageTest, EveryWindowAndDialogNamesItsTranslatableControls)
{
    start();
    openServer();
    session->join("#c", "me bob");
    session->recv(":bob!b@h PRIVMSG me :hi");
    IgnoreList ignores(data.filePath(QStringLiteral("ignores.dat")));
    AliasStore aliases(data.filePath(QStringLiteral("aliases.dat")));
    UrlCatcher urls(data.filePath(QStringLiteral("urlcatcher.dat")));
    FavoritesList favorites;
    Tchatwin *channel = session->channel("#c");
    ASSERT_NE(channel, nullptr);
    ChanModesModel modes(*channel);
    ExperienceDownloader downloader(AddonTargets{data.dataFolder(), programFolder()}, data.dataFolder());
    ScriptStore store(data.dataFolder());

    using Make = std::function<std::unique_ptr<QWidget>()>;
    const auto none = [] { return std::unique_ptr<QWidget>(); };
    const struct
    {
        const char *name;
        QWidget *existing;
        Make make;
    } windows[] = {
        {"main window", view.get(), none},
        {"console", viewOf(&form->Console()), none},
        {"server window", viewOf(&session->server->childWindow()), none},
        {"channel window", viewOf(channel), none},
        {"query window", viewOf(session->query("bob")), none},
        {"options", nullptr, [&] { return std::unique_ptr<QWidget>(optionsDialog()); }},
        {"serverbook", nullptr,
         [&] { return std::unique_ptr<QWidget>(optionsDialog(TOptionWin::Mode::Serverbook)); }},
        {"colours", nullptr,
         [&] { return std::make_unique<TColorWin>(form->Store().colorsPath(), QStringLiteral("default")); }},
        {"background", nullptr, [] { return std::make_unique<BackgroundPictureDialog>(QString(), -1); }},
        {"error report", nullptr,
         [] { return std::make_unique<ErrorReportDialog>(QStringList{QStringLiteral("x")}); }},
        {"wizard", nullptr, [&] { return std::make_unique<FirstRunWizard>(form->Store()); }},
        {"run custom script", nullptr,
         [] { return std::make_unique<RunCustomScriptDialog>(QStringList{QStringLiteral("boot")}); }},
        {"about", nullptr, [] { return std::make_unique<AboutBox>(QStringLiteral("1.0")); }},
        {"aliases", nullptr, [&] { return std::make_unique<TfrmAlias>(aliases); }},
        {"ignores", nullptr, [&] { return std::make_unique<TfrmIgnore>(ignores); }},
        {"urls", nullptr, [&] { return std::make_unique<TfrmURLs>(urls); }},
        {"new favorite", nullptr,
         [] { return std::make_unique<NewFavoriteDialog>(NewFavoriteDialog::Draft{}); }},
        {"manage favorites", nullptr, [&] { return std::make_unique<ManageFavoritesDialog>(favorites); }},
        {"server editor", nullptr,
         [] {
             return std::make_unique<TServEditor>(TServEditor::Purpose::Add,
                                                  QStringList{QStringLiteral("g")});
         }},
        {"highlight editor", nullptr,
         [] { return std::make_unique<TwinEditHighlight>(TwinEditHighlight::Purpose::Add); }},
        {"channel modes", nullptr, [&] { return std::make_unique<TChanModes>(modes); }},
        {"advanced channel modes", nullptr, [&] { return std::make_unique<TAdvChanModes>(modes); }},
        {"script confirm", nullptr,
         [] { return std::make_unique<script::TWinConfirm>(0x1234u, QStringLiteral("TForm")); }},
        {"experience center", nullptr, [&] { return std::make_unique<TExpWin>(downloader); }},
        {"script store", nullptr, [&] { return std::make_unique<TWinSS>(store); }},
    };
    // Every text is collected from a module that has none, and the shipped module must hold
    // them all. KIVO_LANGUAGE_DUMP=<file> writes the collected module there.
    const LanguageModule empty(programFolder(), data.dataFolder(), QStringLiteral("english"));
    for (const auto &w : windows) {
        std::unique_ptr<QWidget> made = w.make();
        QWidget *window = w.existing ? w.existing : made.get();
        ASSERT_NE(window, nullptr) << w.name;
        language::ApplyModule(window, empty);
        EXPECT_EQ(language::UnnamedControls(window), QStringList()) << w.name;
        if (window != viewOf(session->query("bob"))) {
            EXPECT_FALSE(language::Read(window).controls.empty()) << w.name;
        }
    }
    const QString collectedFile = data.filePath(QStringLiteral("english.lng"));
    if (const QString dump = qEnvironmentVariable("KIVO_LANGUAGE_DUMP"); !dump.isEmpty()) {
        QFile::remove(dump);
        QFile::copy(collectedFile, dump);
    }
    const IniFile collectedModule(collectedFile);
    QFile shippedFile(qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") +
                      QStringLiteral("/resources/english.lng"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const IniDocument shipped = IniDocument::parse(shippedFile.readAll());
    QStringList missing;
    for (const QString &section : collectedModule.sectionNames()) {
        for (const QString &key : collectedModule.keyNames(section)) {
            if (shipped.value(section, key) != collectedModule.document().value(section, key))
                missing.append(
                    QStringLiteral("[%1] %2=%3").arg(section, key, collectedModule.readString(section, key)));
        }
    }
    EXPECT_EQ(missing, QStringList()) << "resources/english.lng lacks these texts";
}

} // namespace
} // namespace kivo
