#include "app/widgets/languagewidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace kivo::language {
namespace {

using Kind = LanguageControlKind;

bool isData(const QObject *object)
{
    return object->property("languageData").toBool();
}

// Names Qt gives its own parts of a widget (viewports, scroll and title buttons, wizard
// buttons): never controls of the window.
bool qtPart(const QObject *object)
{
    const QString name = object->objectName();
    return name.startsWith(u"qt_") || name.startsWith(u"__qt__");
}

// Where the walk stops: another window, or a widget whose parts are Qt's own.
bool otherWindow(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    if (qobject_cast<const QMdiSubWindow *>(widget) || widget->property("languageWindow").isValid())
        return true;
    return widget->isWindow() && !qobject_cast<const QMenu *>(widget);
}

bool opaque(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object) ||
           qobject_cast<const QTabBar *>(object) || qobject_cast<const QAbstractButton *>(object) ||
           qobject_cast<const QLabel *>(object) || qobject_cast<const QLineEdit *>(object) ||
           qobject_cast<const QScrollBar *>(object) || qobject_cast<const QAbstractItemView *>(object) ||
           qobject_cast<const QPlainTextEdit *>(object) || qobject_cast<const QTextEdit *>(object);
}

// A group box is a radio group when its radio buttons form one button group.
QButtonGroup *radioGroupOf(const QGroupBox *box)
{
    QButtonGroup *group = nullptr;
    for (QRadioButton *radio : box->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!radio->group() || (group && radio->group() != group))
            return nullptr;
        group = radio->group();
    }
    return group;
}

bool inRadioGroup(const QAbstractButton *button)
{
    const auto *box = qobject_cast<const QGroupBox *>(button->parent());
    return box && button->group() && button->group() == radioGroupOf(box);
}

QTabWidget *tabWidgetOf(const QWidget *page)
{
    const auto *stack = qobject_cast<const QStackedWidget *>(page->parent());
    return stack ? qobject_cast<QTabWidget *>(stack->parent()) : nullptr;
}

struct Entry
{
    QObject *object;
    LanguageControl control;
};

// The control that `object` is, when it is one of the translated kinds.
std::optional<LanguageControl> controlOf(QObject *object)
{
    LanguageControl c;
    c.name = object->objectName();
    if (isData(object))
        return std::nullopt;
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        c.kind = Kind::MenuItem;
        c.text = menu->title();
        c.hint = menu->menuAction()->statusTip();
        return c.text.isEmpty() ? std::nullopt : std::optional(c);
    }
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (action->isSeparator() || action->text().isEmpty() || action->menu() ||
            (action->parent() && isData(action->parent())))
            return std::nullopt;
        // The show/hide items Qt makes for tool bars and docks.
        const auto *bar = qobject_cast<const QToolBar *>(action->parent());
        const auto *dock = qobject_cast<const QDockWidget *>(action->parent());
        if ((bar && bar->toggleViewAction() == action) || (dock && dock->toggleViewAction() == action))
            return std::nullopt;
        c.kind = Kind::MenuItem;
        c.text = action->text();
        c.hint = action->statusTip();
        return c;
    }
    if (auto *label = qobject_cast<QLabel *>(object)) {
        // The caption a form layout makes for a field is keyed after the field.
        if (c.name.isEmpty() && label->buddy() && !label->buddy()->objectName().isEmpty())
            c.name = label->buddy()->objectName() + QStringLiteral("Label");
        c.kind = Kind::Label;
        c.text = label->text();
        return c.text.isEmpty() ? std::nullopt : std::optional(c);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        const auto *tool = qobject_cast<QToolButton *>(button);
        if (button->text().isEmpty() || (tool && tool->defaultAction()) || inRadioGroup(button))
            return std::nullopt;
        c.kind = Kind::Button;
        c.text = button->text();
        return c;
    }
    if (auto *box = qobject_cast<QGroupBox *>(object)) {
        if (QButtonGroup *group = radioGroupOf(box)) {
            c.kind = Kind::RadioGroup;
            for (QAbstractButton *button : group->buttons())
                c.items.append(button->text());
        } else {
            c.kind = Kind::GroupBox;
        }
        c.text = box->title();
        return c.text.isEmpty() && c.items.isEmpty() ? std::nullopt : std::optional(c);
    }
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        if (!combo->property("languageItems").toBool())
            return std::nullopt;
        c.kind = Kind::ComboBox;
        for (int i = 0; i < combo->count(); ++i)
            c.items.append(combo->itemText(i));
        return c;
    }
    if (auto *list = qobject_cast<QListWidget *>(object)) {
        if (!list->property("languageItems").toBool())
            return std::nullopt;
        c.kind = Kind::ListBox;
        for (int i = 0; i < list->count(); ++i)
            c.items.append(list->item(i)->text());
        return c;
    }
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (QTabWidget *tabs = tabWidgetOf(widget)) {
            c.kind = Kind::TabSheet;
            c.text = tabs->tabText(tabs->indexOf(widget));
            return c.text.isEmpty() ? std::nullopt : std::optional(c);
        }
    }
    return std::nullopt;
}

void walk(QObject *object, std::vector<Entry> &entries)
{
    for (QObject *child : object->children()) {
        if (otherWindow(child))
            continue;
        if (!qtPart(child)) {
            if (std::optional<LanguageControl> control = controlOf(child))
                entries.push_back({child, std::move(*control)});
        }
        if (!opaque(child) && !isData(child))
            walk(child, entries);
    }
}

std::vector<Entry> entriesOf(QWidget *window)
{
    std::vector<Entry> entries;
    walk(window, entries);
    return entries;
}

void replaceItems(const QStringList &items, int count, const std::function<void(int, const QString &)> &set)
{
    for (int i = 0; i < count && i < items.size(); ++i)
        set(i, items.at(i));
}

void write(QObject *object, const LanguageControl &c)
{
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        if (c.textChanged)
            menu->setTitle(c.text);
        if (c.itemsChanged)
            menu->menuAction()->setStatusTip(c.hint);
    } else if (auto *action = qobject_cast<QAction *>(object)) {
        if (c.textChanged)
            action->setText(c.text);
        if (c.itemsChanged)
            action->setStatusTip(c.hint);
    } else if (auto *label = qobject_cast<QLabel *>(object)) {
        if (c.textChanged) {
            label->setTextFormat(Qt::PlainText);
            label->setText(c.text);
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        if (c.textChanged)
            button->setText(c.text);
    } else if (auto *box = qobject_cast<QGroupBox *>(object)) {
        if (c.textChanged)
            box->setTitle(c.text);
        if (QButtonGroup *group = radioGroupOf(box); group && c.itemsChanged) {
            const QList<QAbstractButton *> buttons = group->buttons();
            replaceItems(c.items, int(buttons.size()),
                         [&](int i, const QString &t) { buttons[i]->setText(t); });
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(object)) {
        if (c.itemsChanged)
            replaceItems(c.items, combo->count(), [&](int i, const QString &t) { combo->setItemText(i, t); });
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        if (c.itemsChanged)
            replaceItems(c.items, list->count(), [&](int i, const QString &t) { list->item(i)->setText(t); });
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (QTabWidget *tabs = tabWidgetOf(widget); tabs && c.textChanged)
            tabs->setTabText(tabs->indexOf(widget), c.text);
    }
}

} // namespace

LanguageWindow Read(QWidget *window)
{
    LanguageWindow w;
    w.className = window->objectName();
    w.caption = window->windowTitle();
    w.hasCaption = !isData(window);
    for (Entry &entry : entriesOf(window))
        w.controls.push_back(std::move(entry.control));
    return w;
}

void ApplyModule(QWidget *window, const LanguageModule &module)
{
    std::vector<Entry> entries = entriesOf(window);
    LanguageWindow w;
    w.className = window->objectName();
    w.caption = window->windowTitle();
    // A caption the program sets from what the window shows is neither translated nor
    // collected.
    w.hasCaption = !isData(window);
    for (const Entry &entry : entries)
        w.controls.push_back(entry.control);
    module.Apply(w);
    if (w.captionChanged)
        window->setWindowTitle(w.caption);
    for (size_t i = 0; i < entries.size(); ++i)
        write(entries[i].object, w.controls[i]);
}

QStringList UnnamedControls(QWidget *window)
{
    QStringList unnamed;
    if (window->objectName().isEmpty())
        unnamed.append(QString::fromLatin1(window->metaObject()->className()) +
                       QStringLiteral(" (the window)"));
    for (const Entry &entry : entriesOf(window)) {
        if (entry.control.name.isEmpty()) {
            QString text = entry.control.text;
            if (text.isEmpty())
                text = entry.control.items.join(u',');
            unnamed.append(QString::fromLatin1(entry.object->metaObject()->className()) +
                           QStringLiteral(" \"") + text + u'"');
        }
    }
    return unnamed;
}

FirstShowApplier::FirstShowApplier(ModuleSource module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
    qApp->installEventFilter(this);
}

FirstShowApplier::~FirstShowApplier()
{
    qApp->removeEventFilter(this);
}

bool FirstShowApplier::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || qobject_cast<QMenu *>(widget) || widget->objectName().isEmpty() ||
        widget->property("languageApplied").toBool())
        return false;
    widget->setProperty("languageApplied", true);
    if (std::optional<LanguageModule> module = m_module ? m_module() : std::nullopt)
        ApplyModule(widget, *module);
    return false;
}

} // namespace kivo::language
