#include "app/widgets/tmainformview.h"

#include "app/core/tmainform.h"
#include "app/widgets/commandlineedit.h"
#include "app/widgets/languagewidgets.h"
#include "app/widgets/scripteditorwindow.h"
#include "app/widgets/scripteditorwindows.h"
#include "app/widgets/tinfobar.h"
#include "app/widgets/windowlistview.h"
#include "console/widgets/tconview.h"
#include "script/editor/widgets/tscripteditor.h"
#include "script/widgets/scriptcontrollibrary.h"
#include "textview/core/ircpalette.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace kivo {
namespace {

// An empty title bar: the docks are parts of the frame, not floating tools.
QWidget *noTitleBar(QWidget *dock)
{
    auto *bar = new QWidget(dock);
    bar->setFixedSize(0, 0);
    return bar;
}

} // namespace

TMainFormView::TMainFormView(TMainForm &form, QWidget *parent) : QMainWindow(parent), m_form(form)
{
    setWindowTitle(TMainForm::Caption());
    setObjectName(QStringLiteral("TMainForm"));
    // The main window applies the language module itself (at creation and at every load of
    // the settings); every other window and dialog takes it when first shown.
    setProperty("languageApplied", true);
    new language::FirstShowApplier([&form] { return form.CurrentLanguageModule(); }, this);
    // Wide enough for every toolbar button with its caption where the screen allows.
    QSize size(1120, 760);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
    setDockNestingEnabled(true);

    MdiArea = new QMdiArea(this);
    InfoBar = new TInfoBar(form.InfoPanel(), this);
    CentralSplitter = new QSplitter(Qt::Vertical, this);
    CentralSplitter->addWidget(MdiArea);
    CentralSplitter->addWidget(InfoBar);
    CentralSplitter->setStretchFactor(0, 1);
    CentralSplitter->setStretchFactor(1, 0);
    CentralSplitter->setCollapsible(0, false);
    CentralSplitter->setCollapsible(1, false);
    setCentralWidget(CentralSplitter);

    buildActions();
    buildMenus();
    buildToolBar();
    buildDocks();
    buildStatusBar();
    installLayout();

    connect(&form, &TMainForm::windowAdded, this, &TMainFormView::addChildView);
    SetViewFactory(ChildWindow::Kind::Console, [this](ChildWindow *) {
        ConsoleView = new TConView(m_form.Console(), m_form.Settings());
        connect(ConsoleView, &TConView::compilerMessageActivated, this,
                [this](const QString &fileName, int row, int column) {
                    openScriptEditorAt(m_form, *this, fileName, row, column);
                });
        return ConsoleView.data();
    });
    SetViewFactory(ChildWindow::Kind::ScriptEditor, [](ChildWindow *window) -> QWidget * {
        // Only editors opened as ScriptEditorWindow have a view here.
        auto *editor = dynamic_cast<ScriptEditorWindow *>(window);
        return editor ? editor->Editor() : nullptr;
    });
    connect(&form, &TMainForm::windowRemoved, this, &TMainFormView::removeChildView);
    connect(&form.RefreshTimer(), &QTimer::timeout, this, &TMainFormView::updateCaptions);
    connect(&form, &TMainForm::windowCaptionChanged, this, &TMainFormView::updateCaptions);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        for (auto it = m_subWindows.cbegin(); it != m_subWindows.cend(); ++it) {
            if (it.value() != sub)
                continue;
            auto *window = const_cast<ChildWindow *>(it.key());
            m_form.Windows().setActive(window);
            window->Activate();
            break;
        }
    });
}

TMainFormView::~TMainFormView()
{
    // The form outlives the view: nothing of it may call back into destroyed widgets.
    m_form.Layout.ArrangeView = nullptr;
    m_form.Layout.ApplyDockSizes = nullptr;
    m_form.Layout.Recolour = nullptr;
    m_form.Layout.ApplyFont = nullptr;
    m_form.Layout.ShowTrayIcon = nullptr;
    m_form.Layout.SetOpacity = nullptr;
    m_form.Layout.LeftDockWidth = nullptr;
    m_form.Layout.TransferDockHeight = nullptr;
    m_form.Layout.BuildFavoritesMenu = nullptr;
    m_form.Layout.ChildWindowWidget = nullptr;
    m_form.Layout.ApplyLanguage = nullptr;
    disconnect(&m_form, nullptr, this, nullptr);
    disconnect(&m_form.RefreshTimer(), nullptr, this, nullptr);
    // The children go after the members: nothing they signal may reach this object.
    disconnect(MdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow *sub : std::as_const(m_subWindows))
        sub->removeEventFilter(this);
}

void TMainFormView::buildDocks()
{
    WindowList = new WindowListView(m_form.WindowList(), this);
    WindowList->OnFocusWindow = [this](ChildWindow *window) { FocusWindow(window); };
    WindowList->OnCloseWindow = [this](ChildWindow *window) { m_form.CloseWindow(window); };

    WindowListDock = new QDockWidget(this);
    WindowListDock->setObjectName(QStringLiteral("WindowListDock"));
    WindowListDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    WindowListDock->setTitleBarWidget(noTitleBar(WindowListDock));
    WindowListDock->setWidget(WindowList);
    addDockWidget(Qt::LeftDockWidgetArea, WindowListDock);

    TransferDock = new QDockWidget(this);
    TransferDock->setObjectName(QStringLiteral("TransferDock"));
    TransferDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    TransferDock->setTitleBarWidget(noTitleBar(TransferDock));
    // Empty until the transfer window takes the dock.
    auto *empty = new QFrame(TransferDock);
    empty->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    new QVBoxLayout(empty); // a layout gives the empty frame a minimum size the dock can use
    TransferDock->setWidget(empty);
    addDockWidget(Qt::LeftDockWidgetArea, TransferDock);
    splitDockWidget(WindowListDock, TransferDock, Qt::Vertical);
}

void TMainFormView::SetTransferView(QWidget *view)
{
    view->setProperty("languageWindow", true); // a window of its own
    TransferDock->setWidget(view);
}

void TMainFormView::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto *label = new QLabel(m_form.StatusText(TMainForm::StatusPanel(i)), bar);
        label->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
        label->setProperty("languageData", true); // the program's state, not a caption
        label->setContentsMargins(4, 0, 4, 0);
        StatusPanels[i] = label;
        // The hint takes the rest of the bar; the others as wide as their texts.
        if (i + 1 == StatusPanels.size())
            bar->addWidget(label, 1);
        else
            bar->addWidget(label);
    }
    connect(&m_form, &TMainForm::statusTextChanged, this,
            [this](TMainForm::StatusPanel panel, const QString &text) {
                StatusPanels[size_t(panel)]->setText(text);
            });
}

void TMainFormView::installLayout()
{
    m_form.Layout.RegisterScriptControls = &script::ScriptControlLibrary::Register;
    m_form.Layout.ArrangeView = [this] { ArrangeView(); };
    m_form.Layout.ApplyDockSizes = [this] { ApplyDockSizes(); };
    m_form.Layout.Recolour = [this] { Recolour(); };
    m_form.Layout.ApplyFont = [this] { ApplyFont(); };
    m_form.Layout.ShowTrayIcon = [this](bool visible) { ShowTrayIcon(visible); };
    m_form.Layout.SetOpacity = [this](double opacity) { setWindowOpacity(opacity); };
    m_form.Layout.LeftDockWidth = [this] { return WindowListDock->width(); };
    m_form.Layout.TransferDockHeight = [this] { return TransferDock->height(); };
    m_form.Layout.BuildFavoritesMenu = [this] { RebuildFavoritesMenu(); };
    m_form.Layout.ChildWindowWidget = [this](const ChildWindow *window) -> QObject * {
        return SubWindowFor(window);
    };
    m_form.Layout.ApplyLanguage = [this](const LanguageModule &module) { applyLanguage(module); };
}

void TMainFormView::ArrangeView()
{
    const settings &s = m_form.Settings();
    InfoBar->setVisible(s.show_infopanel);
    ToolBar->setVisible(s.show_toolbar);
    CommandBar->setVisible(s.show_toolbar);
    SetCompactToolbar(s.compacttoolbar);
    rebuildLanguageMenu();
}

void TMainFormView::ApplyDockSizes()
{
    // Sizes mean something only once the frame is laid out on the screen.
    if (!isVisible()) {
        m_dockSizesPending = true;
        return;
    }
    m_dockSizesPending = false;
    // The frame's own layout first, so the docks are sized within the final areas.
    layout()->activate();
    const settings &s = m_form.Settings();
    resizeDocks({WindowListDock}, {s.leftdocksize}, Qt::Horizontal);
    // The two left docks share their height: once the frame has settled, the transfer dock
    // takes its stored height and the window list the rest.
    QTimer::singleShot(0, this, [this] {
        const int total = WindowListDock->height() + TransferDock->height();
        const int transfer = m_form.Settings().dccdocksize;
        resizeDocks({WindowListDock, TransferDock}, {qMax(total - transfer, 1), transfer}, Qt::Vertical);
    });
    const int panel = InfoPanelModel::HoldHeight(m_form.Store().kept().infobarHeight);
    const int total = CentralSplitter->height();
    CentralSplitter->setSizes({qMax(total - panel, 1), panel});
    // Heights the panel takes from now on are the user's and are stored.
    m_form.InfoPanel().SetStore(&m_form.Store());
}

void TMainFormView::Recolour()
{
    const ColorRoles &roles = m_form.Store().colorRoles();
    WindowList->ApplyColours(QColor::fromRgb(PaletteRgb(roles[cEditBack])),
                             QColor::fromRgb(PaletteRgb(roles[cEdit])));
    InfoBar->ApplyColours(roles);
    if (ConsoleView)
        ConsoleView->SetColors(QColor::fromRgb(PaletteRgb(roles[cEditBack])),
                               QColor::fromRgb(PaletteRgb(roles[cEdit])));
}

void TMainFormView::ApplyFont()
{
    const QFont font = m_form.SettingsFont();
    WindowList->setFont(font);
    InfoBar->ApplyFont(font);
    if (ConsoleView)
        ConsoleView->ApplyFont();
}

void TMainFormView::ShowTrayIcon(bool visible)
{
    if (!visible && !m_tray)
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(TMainForm::ApplicationTitle());
        connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
            if (isHidden() || isMinimized())
                showNormal();
            raise();
            activateWindow();
        });
    }
    m_tray->setVisible(visible && QSystemTrayIcon::isSystemTrayAvailable());
}

void TMainFormView::SetViewFactory(ChildWindow::Kind kind, ViewFactory factory)
{
    m_factories.insert(int(kind), std::move(factory));
    for (ChildWindow *window : m_form.Windows().windows()) {
        if (window->WindowKind() == kind && !m_subWindows.contains(window))
            addChildView(window);
    }
}

QMdiSubWindow *TMainFormView::SubWindowFor(const ChildWindow *window) const
{
    return m_subWindows.value(window, nullptr);
}

void TMainFormView::addChildView(ChildWindow *window)
{
    const auto factory = m_factories.constFind(int(window->WindowKind()));
    if (factory == m_factories.cend() || !factory.value() || m_subWindows.contains(window))
        return;
    QWidget *view = factory.value()(window);
    if (!view)
        return;
    if (std::optional<LanguageModule> module = m_form.CurrentLanguageModule())
        applyLanguage(window, view, *module);
    else if (!m_languageApplied)
        m_beforeLanguage.append(window);
    QMdiSubWindow *sub = MdiArea->addSubWindow(view);
    sub->setWindowTitle(window->Caption());
    sub->installEventFilter(this);
    m_subWindows.insert(window, sub);
    sub->show();
    placeSubWindow(sub);
}

void TMainFormView::applyLanguage(const LanguageModule &module)
{
    language::ApplyModule(this, module);
    m_languageApplied = true;
    for (ChildWindow *window : std::exchange(m_beforeLanguage, {})) {
        if (QMdiSubWindow *sub = m_subWindows.value(window))
            applyLanguage(window, sub->widget(), module);
    }
}

void TMainFormView::applyLanguage(ChildWindow *window, QWidget *view, const LanguageModule &module)
{
    const QString title = view->windowTitle();
    language::ApplyModule(view, module);
    // A translated caption becomes the window's own (the frame shows the window's caption).
    if (view->windowTitle() != title) {
        window->SetCaption(view->windowTitle());
        if (QMdiSubWindow *sub = m_subWindows.value(window))
            sub->setWindowTitle(window->Caption());
    }
}

void TMainFormView::placeSubWindow(QMdiSubWindow *sub)
{
    // A new window takes two thirds of the area, as a document window usually opens. Before
    // the frame is on the screen the area has no size yet: the first showing places it then.
    if (!m_firstShown) {
        m_unplaced.append(sub);
        return;
    }
    const QSize area = MdiArea->viewport()->size();
    sub->resize((area * 2 / 3).expandedTo(sub->minimumSizeHint()));
    if (sub->x() < 0 || sub->y() < 0 || sub->x() + sub->width() > area.width() ||
        sub->y() + sub->height() > area.height())
        sub->move(0, 0);
}

void TMainFormView::removeChildView(ChildWindow *window)
{
    m_beforeLanguage.removeAll(window);
    QMdiSubWindow *sub = m_subWindows.take(window);
    if (!sub)
        return;
    sub->removeEventFilter(this);
    MdiArea->removeSubWindow(sub);
    sub->deleteLater();
}

bool TMainFormView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        for (auto it = m_subWindows.cbegin(); it != m_subWindows.cend(); ++it) {
            if (it.value() != watched)
                continue;
            // The behaviour decides: it leaves the registry, and the view goes with it. A
            // window without a close of its own is only minimized (the console) or hidden (the
            // transfer window).
            event->ignore();
            ChildWindow *window = const_cast<ChildWindow *>(it.key());
            if (window->WindowKind() == ChildWindow::Kind::Console)
                it.value()->showMinimized();
            else if (window->WindowKind() == ChildWindow::Kind::Transfer)
                it.value()->hide();
            else
                m_form.CloseWindow(window);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainFormView::updateCaptions()
{
    for (auto it = m_subWindows.cbegin(); it != m_subWindows.cend(); ++it) {
        const QString caption = it.key()->Caption();
        if (it.value()->windowTitle() != caption)
            it.value()->setWindowTitle(caption);
    }
}

void TMainFormView::FocusWindow(ChildWindow *window)
{
    QMdiSubWindow *sub = SubWindowFor(window);
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    MdiArea->setActiveSubWindow(sub);
    if (QWidget *view = sub->widget())
        view->setFocus();
    m_form.Windows().setActive(window);
}

void TMainFormView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_dockSizesPending)
        ApplyDockSizes();
    if (m_firstShown)
        return;
    m_firstShown = true;
    m_languageApplied = true;
    m_beforeLanguage.clear();
    // Once the frame has its size: the windows made before it was shown.
    QTimer::singleShot(0, this, [this] {
        const QList<QPointer<QMdiSubWindow>> unplaced = std::exchange(m_unplaced, {});
        for (const QPointer<QMdiSubWindow> &sub : unplaced) {
            if (sub)
                placeSubWindow(sub);
        }
    });
    // After the window is on the screen, as the first showing's questions need it there.
    QTimer::singleShot(0, &m_form, [form = &m_form] { form->FirstShown(); });
}

void TMainFormView::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        m_form.Shutdown();
    }
    event->accept();
    emit closed();
}

void TMainFormView::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = isMinimized();
    m_form.SetMinimized(minimized);
    const settings &s = m_form.Settings();
    // Minimized to the tray: the window leaves the task bar until the tray icon is clicked.
    if (minimized && s.highlights_balloon && s.highlights_balloonhide && m_tray && m_tray->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

bool TMainFormView::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        m_form.SetStatusText(TMainForm::HintPanel, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

} // namespace kivo
