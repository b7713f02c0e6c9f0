/*
 * Gives scripts one control type over several Qt widgets. The kind fixed at construction picks the
 * cast in each method, so it must match the real widget class. Methods that name their script
 * member go through Live, which reports a script error when the widget is gone, while Items and
 * SetItems then do nothing. Handlers are stored with the compile generation they were assigned in,
 * and Fire hands both to the host. ShowModal runs a nested event loop, during which handlers can
 * set ModalResult or close the form.
 */
#include "script/widgets/scriptcontrol.h"

#include "script/host/scripthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kivo::script {

// A form starts out as hidden; the other kinds count as visible from the start, so they appear as
// soon as they are put into a visible parent.
ScriptControl::ScriptControl(ScriptHost &host, Kind kind, QWidget *widget)
    : m_host(host), m_kind(kind), m_widget(widget), m_visible(kind != Kind::Form)
{}

ScriptControl::~ScriptControl() = default;

QString ScriptControl::ClassName() const
{
    switch (m_kind) {
    case Kind::Form:
        return QStringLiteral("TForm");
    case Kind::Button:
        return QStringLiteral("TButton");
    case Kind::Label:
        return QStringLiteral("TLabel");
    case Kind::Edit:
        return QStringLiteral("TEdit");
    case Kind::Memo:
        return QStringLiteral("TMemo");
    case Kind::ListBox:
        return QStringLiteral("TListBox");
    case Kind::ComboBox:
        return QStringLiteral("TComboBox");
    case Kind::CheckBox:
        return QStringLiteral("TCheckBox");
    case Kind::Panel:
        return QStringLiteral("TPanel");
    }
    return QStringLiteral("TControl");
}

// Returns null after reporting the error, so callers must test the result. Close on a form that is
// gone reports "TForm.Close invoked @ closed control".
QWidget *ScriptControl::Live(const char *member) const
{
    if (!m_widget)
        m_host.ExecuteError(ClassName() + u'.' + QLatin1String(member) +
                            QStringLiteral(" invoked @ closed control"));
    return m_widget.data();
}

QString ScriptControl::Caption(const char *member) const
{
    QWidget *w = Live(member);
    if (!w)
        return {};
    switch (m_kind) {
    case Kind::Form:
        return w->windowTitle();
    case Kind::Button:
        return static_cast<QPushButton *>(w)->text();
    case Kind::Label:
    // A panel is read as a QLabel too, so the widget given for that kind has to be one.
    case Kind::Panel:
        return static_cast<QLabel *>(w)->text();
    case Kind::CheckBox:
        return static_cast<QCheckBox *>(w)->text();
    case Kind::Edit:
        return static_cast<QLineEdit *>(w)->text();
    case Kind::Memo:
        return static_cast<QPlainTextEdit *>(w)->toPlainText();
    case Kind::ComboBox:
        return static_cast<QComboBox *>(w)->currentText();
    // The caption of a list box is the text of its current row, empty when there is none;
    // SetCaption leaves this kind alone.
    case Kind::ListBox: {
        QListWidgetItem *item = static_cast<QListWidget *>(w)->currentItem();
        return item ? item->text() : QString();
    }
    }
    return {};
}

void ScriptControl::SetCaption(const char *member, const QString &text)
{
    QWidget *w = Live(member);
    if (!w)
        return;
    switch (m_kind) {
    case Kind::Form:
        w->setWindowTitle(text);
        break;
    case Kind::Button:
        static_cast<QPushButton *>(w)->setText(text);
        break;
    case Kind::Label:
    case Kind::Panel:
        static_cast<QLabel *>(w)->setText(text);
        break;
    case Kind::CheckBox:
        static_cast<QCheckBox *>(w)->setText(text);
        break;
    case Kind::Edit:
        static_cast<QLineEdit *>(w)->setText(text);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit *>(w)->setPlainText(text);
        break;
    case Kind::ComboBox:
        // Changes the edit field without choosing an item, so it takes an editable combo box to
        // have an effect.
        static_cast<QComboBox *>(w)->setEditText(text);
        break;
    case Kind::ListBox:
        break;
    }
}

void ScriptControl::SetParentControl(const char *member, ScriptControl *parent)
{
    QWidget *w = Live(member);
    if (!w || m_kind == Kind::Form)
        return;
    // Qt hides a widget when its parent changes. Without a parent it would show as a window of its
    // own, so it stays hidden until it is given a new one.
    if (!parent) {
        w->setParent(nullptr);
        return;
    }
    QWidget *container = parent->Live(member);
    if (!container || container == w)
        return;
    // setParent moves the widget to the parent's top left corner and hides it, so the geometry and
    // the wanted visibility are put back afterwards.
    const QRect geometry = w->geometry();
    w->setParent(container);
    w->setGeometry(geometry);
    w->setVisible(m_visible);
}

void ScriptControl::SetVisible(const char *member, bool visible)
{
    QWidget *w = Live(member);
    if (!w)
        return;
    // Remembered even while the control has no parent; SetParentControl applies it later.
    m_visible = visible;
    if (m_kind == Kind::Form || w->parentWidget())
        w->setVisible(visible);
}

QStringList ScriptControl::Items() const
{
    QStringList items;
    if (!m_widget)
        return items;
    if (m_kind == Kind::Memo) {
        const QString text = static_cast<QPlainTextEdit *>(m_widget.data())->toPlainText();
        // Splitting an empty text would give one empty item, but an empty memo has no lines. A
        // text that ends in a line break does give an empty last item.
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    if (m_kind == Kind::ListBox) {
        auto *list = static_cast<QListWidget *>(m_widget.data());
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
    } else if (m_kind == Kind::ComboBox) {
        auto *combo = static_cast<QComboBox *>(m_widget.data());
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    }
    return items;
}

void ScriptControl::SetItems(const QStringList &items)
{
    if (!m_widget)
        return;
    if (m_kind == Kind::Memo) {
        static_cast<QPlainTextEdit *>(m_widget.data())->setPlainText(items.join(u'\n'));
    } else if (m_kind == Kind::ListBox) {
        auto *list = static_cast<QListWidget *>(m_widget.data());
        // Clearing loses the current row, so it is restored by number if the new list reaches that
        // far: row 4 survives with five items, but not with three.
        const int current = list->currentRow();
        list->clear();
        list->addItems(items);
        if (current >= 0 && current < list->count())
            list->setCurrentRow(current);
    } else if (m_kind == Kind::ComboBox) {
        auto *combo = static_cast<QComboBox *>(m_widget.data());
        // Refilling the box overwrites its text, so what was there is saved and put back. Signals
        // are blocked meanwhile, so the refill does not look like a change by the user.
        const QString text = combo->currentText();
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(items);
        combo->setEditText(text);
    }
}

// Gives a const method's caller a writable slot, so Handler and SetHandler share one lookup; an
// event without a case of its own ends at m_onClick.
ScriptControl::Assigned &ScriptControl::slot(Event event) const
{
    switch (event) {
    case Event::DblClick:
        return m_onDblClick;
    case Event::Change:
        return m_onChange;
    case Event::Click:
        break;
    }
    return m_onClick;
}

Variant ScriptControl::Handler(Event event) const
{
    const Assigned &a = slot(event);
    // A handler from an earlier compile reads as unset: assigned in generation 3, it is no longer
    // returned once the host is at 4.
    return a.generation == m_host.CompileGeneration() ? a.fn : Variant();
}

void ScriptControl::SetHandler(Event event, const Variant &handler)
{
    Assigned &a = slot(event);
    // Assigning a value that is not callable clears the slot.
    a.fn = handler.kind() == Variant::Kind::Callable ? handler : Variant();
    a.generation = m_host.CompileGeneration();
}

void ScriptControl::Fire(Event event)
{
    // Held until the copies below are gone: one of them may be the last.
    ScriptHost::GateHold hold(m_host);
    // Copies: the handler may assign another handler, or the user may close the form meanwhile.
    const Assigned a = slot(event);
    if (a.fn.kind() != Variant::Kind::Callable)
        return;
    // Indexed by the event's value, so the order here must follow the enum.
    static const char *const names[] = {"OnClick", "OnDblClick", "OnChange"};
    const QString label = ClassName() + u'.' + QLatin1String(names[static_cast<int>(event)]);
    // Keeps the control alive during the call and is also the handler's argument. The control must
    // already be owned by a shared_ptr, or shared_from_this throws.
    std::shared_ptr<NativeObject> self = shared_from_this();
    m_host.CallHandler(label, a.fn.toCallable(), a.generation, {Variant(self)});
}

int ScriptControl::ShowModal()
{
    QWidget *w = Live("ShowModal");
    // A result of 0 means that nothing was shown. The m_modal test stops a handler inside the loop
    // from starting a second loop for the same form.
    if (!w || m_kind != Kind::Form || m_modal)
        return 0;
    ModalResult = 0;
    m_modal = true;
    // With this off, a close by the user only hides the form, which the loop notices, and the
    // widget is still there to be reset below.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    const QMetaObject::Connection gone = QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Sleeps until events arrive and tests again after each round; a deleted form, a hidden form
    // or a nonzero ModalResult ends it.
    while (m_widget && m_widget->isVisible() && ModalResult == 0)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    QObject::disconnect(gone);
    m_modal = false;
    // The form may have been deleted inside the loop, so the pointer is tested again before the
    // normal window settings return.
    if (m_widget) {
        m_widget->hide();
        m_widget->setWindowModality(Qt::NonModal);
        m_widget->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    if (ModalResult == 0)
        ModalResult = 2; // closed by the user: mrCancel
    return ModalResult;
}

void ScriptControl::CloseForm()
{
    QWidget *w = Live("Close");
    if (!w)
        return;
    // Hiding is enough to end the modal loop, and ShowModal then tidies up. Otherwise close()
    // sends a close event, and the widget is deleted if its delete-on-close attribute is set.
    if (m_modal)
        w->hide();
    else
        w->close();
}

} // namespace kivo::script
