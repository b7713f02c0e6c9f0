/*
 * Builds the classes with which a script makes its own windows out of Qt widgets. Register makes
 * one ControlKeeper, which the constructors of the control classes hold strongly and the signal
 * and host callbacks hold weakly, so that it ends with the engine's registrations. A script's
 * Create makes the widget, stores the control in the keeper under a new handle, ties the widget's
 * signals to Fire and places it on its owner. Later property and method calls arrive with a
 * NativeObject, which self() turns into the control, and Live() reports a widget that is gone. A
 * destroyed widget takes its entry out of the keeper.
 */
#include "script/widgets/scriptcontrollibrary.h"

#include "base/childwindow.h"
#include "script/host/scriptclient.h"
#include "script/host/scripthost.h"
#include "script/widgets/scriptcontrol.h"
#include "script/widgets/scriptcontrolstrings.h"
#include "script/widgets/utf8listboxdelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace kivo::script {

namespace {

using Kind = ScriptControl::Kind;
using Event = ScriptControl::Event;

// Keeps every control's script object alive while its widget lives (a click must find its Sender
// even when the script dropped its variable), and destroys the forms still open (and controls never
// placed on one) when the engine, which holds the registration and so the keeper, goes away.
struct ControlKeeper
{
    // In order of creation. An entry leaves when its widget is destroyed, through the handler
    // connected in registerControl.
    std::vector<std::shared_ptr<ScriptControl>> alive;
    // Control handles: far from the window handles the registry gives out and below the menu
    // handles; never reused within a run.
    std::int32_t lastHandle = 0x20000000;

    // Only widgets without a parent are deleted here, because Qt deletes the children along with
    // them.
    ~ControlKeeper()
    {
        // Held as QPointer, since deleting one widget may take another of the list with it; a
        // pointer that became null makes the delete below do nothing.
        std::vector<QPointer<QWidget>> forms;
        for (const auto &c : alive)
            if (c->Widget() && !c->Widget()->parentWidget()) // forms, and controls never placed
                forms.emplace_back(c->Widget());
        // Keeps the control objects until the loop has ended: the signal handlers hold plain
        // pointers to them, and a widget may still send signals while it is being destroyed.
        const std::vector<std::shared_ptr<ScriptControl>> keep = std::move(alive);
        for (const QPointer<QWidget> &form : forms)
            delete form.data();
    }
    // Finds the control by its widget with a linear search. The widget must not be null, since a
    // control whose widget is gone would compare equal to it.
    ScriptControl *find(QWidget *widget) const
    {
        for (const auto &c : alive)
            if (c->Widget() == widget)
                return c.get();
        return nullptr;
    }
    // Returns shared ownership, so the caller's object outlasts the removal of the entry. A
    // control whose widget is gone is not found, even if its handle matches.
    std::shared_ptr<ScriptControl> findHandle(std::int32_t handle) const
    {
        for (const auto &c : alive)
            if (c->Handle == handle && c->Widget())
                return c;
        return nullptr;
    }
};

// The type name ObjectConvert's confirmation shows for a control.
QString conversionTypeName(Kind kind)
{
    switch (kind) {
    case Kind::Form:
        return QStringLiteral("TForm");
    case Kind::CheckBox:
        return QStringLiteral("TCheckBox");
    case Kind::Edit:
        return QStringLiteral("TEdit");
    case Kind::ListBox:
        return QStringLiteral("TListBox");
    case Kind::Label:
        return QStringLiteral("TLabel");
    case Kind::Memo:
        return QStringLiteral("TMemo");
    // These three kinds are shown under the general name at the end.
    case Kind::Button:
    case Kind::ComboBox:
    case Kind::Panel:
        break;
    }
    return QStringLiteral("TObject");
}

// The control a member was called on. A script may hard-cast any object to a control class:
// anything that is no control is refused with a script error (the engine raises it as such),
// and members of one control class on a control of another kind find no widget of their kind.
ScriptControl *self(NativeObject *o)
{
    auto *control = dynamic_cast<ScriptControl *>(o);
    // A null object ends here too, because dynamic_cast passes null through.
    if (!control)
        throw std::runtime_error("Invalid class typecast: the object is no form or control");
    return control;
}

// The control in a Variant, or null when it holds no object or an object of another class. The
// pointer is borrowed: it does not keep the control alive.
ScriptControl *asControl(const Variant &v)
{
    return v.kind() == Variant::Kind::Object ? dynamic_cast<ScriptControl *>(v.toObject().get()) : nullptr;
}

// Limits a script's integer to half the int range, so that two such values, for instance a
// position and a size, can be added without overflow. For example 3000000000 becomes 1073741823,
// and twice that is 2147483646, which still fits.
int clampInt(const Variant &v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v.toInt(), std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

// Scripts hold strings as bytes; the host decides how they become Unicode text. Text from a script
// passes through here before it reaches a widget.
QString textOf(ScriptControl *c, const Variant &v)
{
    return c->Host().FromScriptBytes(QByteArray::fromStdString(v.toString()));
}

// The way back from textOf: text from a widget, encoded by the host into the bytes a script
// expects.
Variant bytesOf(ScriptControl *c, const QString &s)
{
    return Variant(c->Host().ToScriptBytes(s).toStdString());
}

// Makes the bare widget with its starting size. It has no parent yet and is not shown; until it is
// placed on another widget, the keeper's destructor is what deletes it if nothing else has.
QWidget *makeWidget(Kind kind)
{
    switch (kind) {
    case Kind::Form: {
        auto *w = new QWidget(nullptr, Qt::Window);
        // Closing the window deletes the widget and its children; hiding it does not, which is
        // what lets a modal form be hidden and still exist.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(320, 240);
        return w;
    }
    case Kind::Button: {
        auto *w = new QPushButton;
        w->resize(75, 25);
        return w;
    }
    case Kind::Label: {
        auto *w = new QLabel;
        w->resize(65, 17);
        return w;
    }
    case Kind::Edit: {
        auto *w = new QLineEdit;
        w->resize(121, 23);
        return w;
    }
    case Kind::Memo: {
        auto *w = new QPlainTextEdit;
        w->resize(185, 89);
        return w;
    }
    case Kind::ListBox: {
        auto *w = new QListWidget;
        w->resize(121, 97);
        return w;
    }
    case Kind::ComboBox: {
        auto *w = new QComboBox;
        w->setEditable(true);
        w->resize(145, 23);
        return w;
    }
    case Kind::CheckBox: {
        auto *w = new QCheckBox;
        w->resize(97, 19);
        return w;
    }
    case Kind::Panel: {
        // A label with a raised frame, so the panel can show a centred caption of its own.
        auto *w = new QLabel;
        w->setFrameStyle(QFrame::Panel | QFrame::Raised);
        w->setAlignment(Qt::AlignCenter);
        w->resize(185, 41);
        return w;
    }
    }
    // Reached only by a value outside the enumeration, as each Kind returns above.
    return new QWidget;
}

// The widget's signals that raise the script's events.
void connectEvents(ScriptControl &control, const std::shared_ptr<ControlKeeper> &keeper)
{
    // The widget is also the context object of each connection below, so the connections end with
    // it. The plain pointer c relies on the keeper, which holds the control for as long as the
    // widget lives.
    QWidget *w = control.Widget();
    ScriptControl *c = &control;
    switch (control.ControlKind()) {
    case Kind::Button:
        // The keeper is captured weakly. A strong reference would sit in a connection owned by the
        // widget, and an open form would then keep alive the very keeper whose end is meant to
        // delete it.
        QObject::connect(static_cast<QPushButton *>(w), &QPushButton::clicked, w,
                         [c, k = std::weak_ptr<ControlKeeper>(keeper)] {
                             // Read before the handler runs, so a handler that assigns ModalResult
                             // changes the next click and not this one.
                             const int result = c->ModalResult;
                             c->Fire(Event::Click);
                             auto keep = k.lock();
                             // With a ModalResult of 0 the click does no more than call the
                             // handler. The handler may also have closed the form, hence the test
                             // of the widget after Fire.
                             if (result == 0 || !keep || !c->Widget())
                                 return;
                             // The top-level window the button sits in. A window frame handed out
                             // by ObjectConvert is not in the keeper, so a button placed on one
                             // finds no form here and the result goes nowhere.
                             if (ScriptControl *form = keep->find(c->Widget()->window())) {
                                 form->ModalResult = result;
                                 // A modal form is hidden, not closed, so its widget is still
                                 // there when ShowModal returns. A form shown without ShowModal
                                 // records the result and stays open. For example a button with
                                 // ModalResult 1 sets the form's result to 1 and, if the form is
                                 // modal, hides it.
                                 if (form->Widget() && form->Widget()->isModal())
                                     form->Widget()->hide();
                             }
                         });
        break;
    case Kind::CheckBox:
        // clicked reports the user's click and not a change made by setChecked, so a script that
        // assigns Checked does not set off its own OnClick.
        QObject::connect(static_cast<QCheckBox *>(w), &QCheckBox::clicked, w, [c] { c->Fire(Event::Click); });
        break;
    case Kind::Edit:
        // textChanged also reports text set by code, unlike textEdited, so a change made by the
        // script raises OnChange as well.
        QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::textChanged, w,
                         [c] { c->Fire(Event::Change); });
        break;
    case Kind::Memo:
        QObject::connect(static_cast<QPlainTextEdit *>(w), &QPlainTextEdit::textChanged, w,
                         [c] { c->Fire(Event::Change); });
        break;
    case Kind::ListBox:
        QObject::connect(static_cast<QListWidget *>(w), &QListWidget::itemClicked, w,
                         [c] { c->Fire(Event::Click); });
        QObject::connect(static_cast<QListWidget *>(w), &QListWidget::itemDoubleClicked, w,
                         [c] { c->Fire(Event::DblClick); });
        break;
    case Kind::ComboBox:
        // Sent for typed text and for a newly chosen item alike, including one chosen by the
        // script through ItemIndex.
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::currentTextChanged, w,
                         [c] { c->Fire(Event::Change); });
        break;
    case Kind::Form:
    case Kind::Label:
    case Kind::Panel:
        break;
    }
}

// Adds an event as a readable and writable property. The control itself stores the handler; the
// event is captured by value, so one function serves all the declarations.
void registerEvent(NativeClass &cls, const char *declaration, Event event)
{
    cls.property(
        declaration, [event](NativeObject *o, NativeArgs &) { return self(o)->Handler(event); },
        [event](NativeObject *o, NativeArgs &, const Variant &v) { self(o)->SetHandler(event, v); });
}

// An integer property of the widget's geometry.
template<typename Get, typename Set>
void registerGeometry(NativeClass &cls, const char *declaration, const char *member, Get get, Set set)
{
    // With a closed control the read gives 0 and the write does nothing, both after Live has
    // written its line. The member pointer is stored and not copied, so it must be a string
    // literal or live as long as the registration.
    cls.property(
        declaration,
        [member, get](NativeObject *o, NativeArgs &) {
            QWidget *w = self(o)->Live(member);
            return Variant(static_cast<std::int64_t>(w ? get(w) : 0));
        },
        [member, set](NativeObject *o, NativeArgs &, const Variant &v) {
            if (QWidget *w = self(o)->Live(member))
                set(w, clampInt(v));
        });
}

void registerControlBase(NativeClass &cls)
{
    // Each of these four setters changes one value and passes the widget's present value for the
    // other, so Left leaves Top alone and Width leaves Height alone.
    registerGeometry(
        cls, "property Left: Integer;", "Left", [](QWidget *w) { return w->x(); },
        [](QWidget *w, int v) { w->move(v, w->y()); });
    registerGeometry(
        cls, "property Top: Integer;", "Top", [](QWidget *w) { return w->y(); },
        [](QWidget *w, int v) { w->move(w->x(), v); });
    // A negative size becomes 0, while Left and Top accept negative values: Width := -5 gives 0,
    // Left := -5 stays -5.
    registerGeometry(
        cls, "property Width: Integer;", "Width", [](QWidget *w) { return w->width(); },
        [](QWidget *w, int v) { w->resize(std::max(v, 0), w->height()); });
    registerGeometry(
        cls, "property Height: Integer;", "Height", [](QWidget *w) { return w->height(); },
        [](QWidget *w, int v) { w->resize(w->width(), std::max(v, 0)); });
    // Sets all four values in one call, with the same limits as the single properties, so the
    // widget passes through no state in between.
    cls.method("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);",
               [](NativeObject *o, NativeArgs &a) {
                   if (QWidget *w = self(o)->Live("SetBounds"))
                       w->setGeometry(clampInt(a[0]), clampInt(a[1]), std::max(clampInt(a[2]), 0),
                                      std::max(clampInt(a[3]), 0));
                   return Variant();
               });
    cls.property(
        "property Visible: Boolean;",
        [](NativeObject *o, NativeArgs &) {
            QWidget *w = self(o)->Live("Visible");
            // isHidden looks at the widget's own state, whereas isVisible would also need every
            // parent to be on the screen. A control shown on a form that is not yet open therefore
            // reads True.
            return Variant(w && !w->isHidden());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) { self(o)->SetVisible("Visible", v.toBool()); });
    cls.property(
        "property Enabled: Boolean;",
        [](NativeObject *o, NativeArgs &) {
            QWidget *w = self(o)->Live("Enabled");
            // Qt also counts the parents here: a control on a disabled form reads False, even if
            // it was not disabled itself.
            return Variant(w && w->isEnabled());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (QWidget *w = self(o)->Live("Enabled"))
                w->setEnabled(v.toBool());
        });
    cls.property(
        "property Hint: string;",
        [](NativeObject *o, NativeArgs &) {
            QWidget *w = self(o)->Live("Hint");
            return bytesOf(self(o), w ? w->toolTip() : QString());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (QWidget *w = self(o)->Live("Hint"))
                w->setToolTip(textOf(self(o), v));
        });
    // Caption and Text lead to the same text of the control. They differ in the member name passed
    // along, so that the error line names the property the script used.
    cls.property(
        "property Caption: string;",
        [](NativeObject *o, NativeArgs &) { return bytesOf(self(o), self(o)->Caption("Caption")); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            self(o)->SetCaption("Caption", textOf(self(o), v));
        });
    cls.property(
        "property Text: string;",
        [](NativeObject *o, NativeArgs &) { return bytesOf(self(o), self(o)->Caption("Text")); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            self(o)->SetCaption("Text", textOf(self(o), v));
        });
    cls.property(
        "property Parent: TControl;", [](NativeObject *, NativeArgs &) { return Variant(); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            // A value that is no control, such as nil, arrives as a null parent.
            self(o)->SetParentControl("Parent", asControl(v));
        });
    cls.method("procedure Show;", [](NativeObject *o, NativeArgs &) {
        self(o)->SetVisible("Show", true);
        // Uses Widget() and not Live(), because SetVisible was already given the member name for
        // the error line and a second line would repeat it. Raising applies to windows alone; a
        // control on a form keeps its place among its siblings.
        if (QWidget *w = self(o)->Widget(); w && w->isWindow())
            w->raise();
        return Variant();
    });
    cls.method("procedure Hide;", [](NativeObject *o, NativeArgs &) {
        self(o)->SetVisible("Hide", false);
        return Variant();
    });
    // Read without Live, since the number is kept in the control object: it can still be read
    // after the form is closed, though ObjectConvert then no longer finds a control by it.
    cls.property("property Handle: Integer;", [](NativeObject *o, NativeArgs &) {
        return Variant(static_cast<std::int64_t>(self(o)->Handle));
    });
    cls.method("procedure SetFocus;", [](NativeObject *o, NativeArgs &) {
        if (QWidget *w = self(o)->Live("SetFocus"))
            w->setFocus();
        return Variant();
    });
    registerEvent(cls, "property OnClick: TNotifyEvent;", Event::Click);
}

// A class with its constructor: the widget, its events, and its place under AOwner when the owner
// is a form or a control.
NativeClass &registerControl(Engine &engine, ScriptHost &host, const std::shared_ptr<ControlKeeper> &keeper,
                             const char *name, Kind kind)
{
    NativeClass &cls = engine.registerClass(name, "TControl");
    // The lambda holds the keeper strongly, and these captures are what keep it alive once
    // Register has returned. The host is held by reference and must outlive the registration.
    cls.constructor("constructor Create(AOwner: TObject);", [&host, keeper, kind](NativeArgs &a) {
        auto control = std::make_shared<ScriptControl>(host, kind, makeWidget(kind));
        // Counted up before use, so the first control gets 0x20000001. The count never goes back
        // when a control is destroyed.
        control->Handle = ++keeper->lastHandle;
        // Stored before any signal is connected, so the control is already kept alive when the
        // first event can arrive.
        keeper->alive.push_back(control);
        QObject::connect(control->Widget(), &QObject::destroyed,
                         [&host, k = std::weak_ptr<ControlKeeper>(keeper), c = control.get()] {
                             auto keep = k.lock();
                             // The lock fails once the keeper's own destructor is running, so the
                             // widgets deleted there do not reach into its list.
                             if (!keep)
                                 return;
                             // The control may go with its widget, and its handlers with it.
                             ScriptHost::GateHold hold(host);
                             // Compares by address and drops the keeper's share. If the script
                             // still holds the control, the object stays, and its later calls find
                             // no widget.
                             std::erase_if(keep->alive, [c](const auto &p) { return p.get() == c; });
                         });
        connectEvents(*control, keeper);
        // With no owner, a closed one, or an object that is no control, the new control stays
        // without a parent until the script assigns Parent.
        if (ScriptControl *owner = asControl(a[0]); owner && owner->Widget())
            control->SetParentControl("Create", owner);
        return std::static_pointer_cast<NativeObject>(control);
    });
    return cls;
}

// Each read of Lines or Items makes a new strings object over the same control. shared_from_this
// needs a control owned by a shared_ptr, which holds for those made in this library.
std::shared_ptr<NativeObject> stringsOf(NativeObject *o)
{
    return std::make_shared<ScriptControlStrings>(self(o)->shared_from_this());
}

} // namespace

void ScriptControlLibrary::Register(ScriptHost &host, Engine &engine)
{
    // Made anew on each call, so each engine registered has its own controls and its own count of
    // handles.
    auto keeper = std::make_shared<ControlKeeper>();
    // The host holds this function, so the keeper is captured weakly: a strong capture would keep
    // the forms open after the engine is gone.
    host.Controls().Convert = [&host, k = std::weak_ptr<ControlKeeper>(keeper)](
                                  std::int32_t handle, ChildWindow *window) -> ScriptHost::ConvertedObject {
        // The script's own controls come first; the window is looked at when the handle matches
        // none of them.
        if (auto keep = k.lock()) {
            if (std::shared_ptr<ScriptControl> control = keep->findHandle(handle))
                return {control, conversionTypeName(control->ControlKind())};
        }
        // A child window: its frame on the screen, as a form.
        QWidget *frame = window ? qobject_cast<QWidget *>(host.Client().WindowWidget(*window)) : nullptr;
        // Neither a control nor a window with a frame: an empty result.
        if (!frame)
            return {};
        // This control wraps a widget that belongs to the program. It is not put into the keeper,
        // so the end of the engine does not delete the widget, and its Handle stays 0.
        return {std::make_shared<ScriptControl>(host, Kind::Form, frame), QStringLiteral("TForm")};
    };
    host.Controls().EnableUtf8ListBox = [](const Variant &value) {
        ScriptControl *control = asControl(value);
        // The answer tells whether the value is a list box at all. A closed one still gives true,
        // after Live has written its line.
        if (!control || control->ControlKind() != Kind::ListBox)
            return false;
        if (auto *list = static_cast<QListWidget *>(control->Live("EnableUTF8onListBox")))
            Utf8ListBoxDelegate::Install(*list);
        return true;
    };
    ScriptControlStrings::Register(engine);
    // Registered ahead of the classes that name it as their base.
    registerControlBase(engine.registerClass("TControl", "TObject"));

    NativeClass &form = registerControl(engine, host, keeper, "TForm", Kind::Form);
    form.method("procedure Close;", [](NativeObject *o, NativeArgs &) {
        self(o)->CloseForm();
        return Variant();
    });
    form.method("procedure Release;", [](NativeObject *o, NativeArgs &) {
        // deleteLater leaves the deletion to the event loop, so a handler of the form or of one of
        // its buttons can call Release while its widget is still in use.
        if (QWidget *w = self(o)->Live("Release"))
            w->deleteLater();
        return Variant();
    });
    form.method("function ShowModal: Integer;",
                [](NativeObject *o, NativeArgs &) { return Variant(self(o)->ShowModal()); });
    form.property(
        "property ModalResult: Integer;",
        [](NativeObject *o, NativeArgs &) { return Variant(self(o)->ModalResult); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            // The value is kept in the control object, so it can be set and read after the form is
            // closed, with no error line. A value other than 0 hides a form that is running
            // modally; 0 leaves it open.
            self(o)->ModalResult = clampInt(v);
            if (QWidget *w = self(o)->Widget(); w && w->isModal() && self(o)->ModalResult != 0)
                w->hide();
        });
    // The same size as Width and Height, because QWidget's width and height leave out the window
    // frame.
    registerGeometry(
        form, "property ClientWidth: Integer;", "ClientWidth", [](QWidget *w) { return w->width(); },
        [](QWidget *w, int v) { w->resize(std::max(v, 0), w->height()); });
    registerGeometry(
        form, "property ClientHeight: Integer;", "ClientHeight", [](QWidget *w) { return w->height(); },
        [](QWidget *w, int v) { w->resize(w->width(), std::max(v, 0)); });

    NativeClass &button = registerControl(engine, host, keeper, "TButton", Kind::Button);
    // Only stores the number. It takes effect at the next click, in the handler made by
    // connectEvents.
    button.property(
        "property ModalResult: Integer;",
        [](NativeObject *o, NativeArgs &) { return Variant(self(o)->ModalResult); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { self(o)->ModalResult = clampInt(v); });
    registerControl(engine, host, keeper, "TLabel", Kind::Label);
    registerControl(engine, host, keeper, "TPanel", Kind::Panel);

    NativeClass &edit = registerControl(engine, host, keeper, "TEdit", Kind::Edit);
    registerEvent(edit, "property OnChange: TNotifyEvent;", Event::Change);
    edit.property(
        "property ReadOnly: Boolean;",
        [](NativeObject *o, NativeArgs &) {
            // The checked cast matters when a script has cast another control to TEdit: that
            // control has a live widget, but no QLineEdit, so the read gives False and the write
            // does nothing.
            auto *w = qobject_cast<QLineEdit *>(self(o)->Live("ReadOnly"));
            return Variant(w && w->isReadOnly());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (auto *w = qobject_cast<QLineEdit *>(self(o)->Live("ReadOnly")))
                w->setReadOnly(v.toBool());
        });

    NativeClass &memo = registerControl(engine, host, keeper, "TMemo", Kind::Memo);
    registerEvent(memo, "property OnChange: TNotifyEvent;", Event::Change);
    memo.property("property Lines: TControlStrings;",
                  [](NativeObject *o, NativeArgs &) { return Variant(stringsOf(o)); });
    memo.property(
        "property ReadOnly: Boolean;",
        [](NativeObject *o, NativeArgs &) {
            auto *w = qobject_cast<QPlainTextEdit *>(self(o)->Live("ReadOnly"));
            return Variant(w && w->isReadOnly());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (auto *w = qobject_cast<QPlainTextEdit *>(self(o)->Live("ReadOnly")))
                w->setReadOnly(v.toBool());
        });

    NativeClass &list = registerControl(engine, host, keeper, "TListBox", Kind::ListBox);
    registerEvent(list, "property OnDblClick: TNotifyEvent;", Event::DblClick);
    list.property("property Items: TControlStrings;",
                  [](NativeObject *o, NativeArgs &) { return Variant(stringsOf(o)); });
    list.property(
        "property ItemIndex: Integer;",
        [](NativeObject *o, NativeArgs &) {
            auto *w = qobject_cast<QListWidget *>(self(o)->Live("ItemIndex"));
            // -1 stands for no current row, a closed control and a control of another kind.
            return Variant(w ? w->currentRow() : -1);
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (auto *w = qobject_cast<QListWidget *>(self(o)->Live("ItemIndex")))
                w->setCurrentRow(clampInt(v) < w->count() ? clampInt(v) : -1);
        });

    NativeClass &combo = registerControl(engine, host, keeper, "TComboBox", Kind::ComboBox);
    registerEvent(combo, "property OnChange: TNotifyEvent;", Event::Change);
    combo.property("property Items: TControlStrings;",
                   [](NativeObject *o, NativeArgs &) { return Variant(stringsOf(o)); });
    combo.property(
        "property ItemIndex: Integer;",
        [](NativeObject *o, NativeArgs &) {
            auto *w = qobject_cast<QComboBox *>(self(o)->Live("ItemIndex"));
            return Variant(w ? w->currentIndex() : -1);
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            // The same limit as for the list box, here against the number of entries in the
            // drop-down list.
            if (auto *w = qobject_cast<QComboBox *>(self(o)->Live("ItemIndex")))
                w->setCurrentIndex(clampInt(v) < w->count() ? clampInt(v) : -1);
        });

    NativeClass &check = registerControl(engine, host, keeper, "TCheckBox", Kind::CheckBox);
    check.property(
        "property Checked: Boolean;",
        [](NativeObject *o, NativeArgs &) {
            auto *w = qobject_cast<QCheckBox *>(self(o)->Live("Checked"));
            return Variant(w && w->isChecked());
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            if (auto *w = qobject_cast<QCheckBox *>(self(o)->Live("Checked")))
                w->setChecked(v.toBool());
        });

    // The position in the array is the value: mrNone is 0, mrOk 1, mrCancel 2 and mrNo 7. mrNone
    // must stay first, since 0 means no result in the tests on ModalResult above.
    static const char *const results[] = {"mrNone",  "mrOk",     "mrCancel", "mrAbort",
                                          "mrRetry", "mrIgnore", "mrYes",    "mrNo"};
    // The bound must match the number of names in the array.
    for (int i = 0; i < 8; ++i)
        engine.registerConstant(results[i], i);
}

} // namespace kivo::script
