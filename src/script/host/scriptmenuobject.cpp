/*
 * Exposes menu items to scripts as TMenuItem objects and runs their OnClick handlers. Register
 * installs the members; reads go through item and writes through update, and both pass the Live
 * check before they reach the ScriptMenus table. All lasting state, the click handler included,
 * sits in that table, so several script objects can stand for one item and agree. FireClick goes
 * the other way, from a chosen handle back into the script.
 */
#include "script/host/scriptmenuobject.h"

#include "script/host/scripthost.h"

namespace kivo::script {

namespace {

// The object a TMenuItem member was called on; a script may hard-cast any object to TMenuItem,
// so anything else is refused by the member's Live check.
ScriptMenuObject *self(NativeObject *o)
{
    return dynamic_cast<ScriptMenuObject *>(o);
}

ScriptMenuObject *asMenuItem(const Variant &v)
{
    // A value of another kind, or an object of another class, gives null without an error line;
    // callers decide what that means.
    return v.kind() == Variant::Kind::Object ? dynamic_cast<ScriptMenuObject *>(v.toObject().get()) : nullptr;
}

// The object when it is a TMenuItem whose item still exists; null after the error line.
ScriptMenuObject *live(NativeObject *o, const char *member)
{
    ScriptMenuObject *m = self(o);
    return m && m->Live(member) ? m : nullptr;
}

// The item, or null after the error line.
const ScriptMenuItem *item(NativeObject *o, const char *member)
{
    ScriptMenuObject *m = live(o, member);
    // The pointer leads into the ScriptMenus table and dies with the item, so callers use it at
    // once and do not keep it.
    return m ? m->Host().Menus().Find(m->Handle()) : nullptr;
}

// Runs change on the stored item and lets ScriptMenus::Update report the redraw. The change is
// made before this returns, so callers may capture locals by reference. Nothing happens when the
// item is gone.
void update(NativeObject *o, const char *member, const std::function<void(ScriptMenuItem &)> &change)
{
    if (ScriptMenuObject *m = live(o, member))
        m->Host().Menus().Update(m->Handle(), change);
}

// A boolean property of the item.
void registerFlag(NativeClass &cls, const char *declaration, const char *member, bool ScriptMenuItem::*flag)
{
    // The member pointer lets one getter and setter pair serve Visible, Enabled and Checked. Both
    // lambdas keep member as a bare pointer, so it must outlive the registration, as the string
    // literals passed in do.
    cls.property(
        declaration,
        [member, flag](NativeObject *o, NativeArgs &) {
            const ScriptMenuItem *i = item(o, member);
            // A missing item reads as false.
            return Variant(i && i->*flag);
        },
        [member, flag](NativeObject *o, NativeArgs &, const Variant &v) {
            update(o, member, [flag, on = v.toBool()](ScriptMenuItem &i) { i.*flag = on; });
        });
}

} // namespace

bool ScriptMenuObject::Live(const char *member) const
{
    // Looked up afresh on each call, since a handler or a menu reset may have removed the item
    // since the last use.
    if (m_host.Menus().Find(m_handle))
        return true;
    m_host.ExecuteError(QStringLiteral("TMenuItem.") + QLatin1String(member) +
                        QStringLiteral(" invoked @ removed menu item"));
    return false;
}

void ScriptMenuObject::Register(ScriptHost &host, Engine &engine)
{
    NativeClass &cls = engine.registerClass("TMenuItem", "TObject");
    cls.constructor("constructor Create(AOwner: TObject);", [&host](NativeArgs &a) {
        // Under the owner when it is a menu item; else a detached item for a later Add.
        std::int32_t handle = -1;
        // An owner whose item was removed writes the error line and leaves handle at -1, so the
        // script still gets a usable item, only a detached one.
        if (ScriptMenuObject *owner = asMenuItem(a[0]); owner && owner->Live("Create"))
            handle = host.Menus().CreateEntry(owner->Handle(), QString());
        if (handle < 0)
            handle = host.Menus().CreateDetached(QString());
        return std::static_pointer_cast<NativeObject>(std::make_shared<ScriptMenuObject>(host, handle));
    });
    cls.property(
        "property Caption: string;",
        [&host](NativeObject *o, NativeArgs &) {
            const ScriptMenuItem *i = item(o, "Caption");
            // A missing item reads as an empty string.
            return Variant(i ? host.ToScriptBytes(i->Caption).toStdString() : std::string());
        },
        [&host](NativeObject *o, NativeArgs &, const Variant &v) {
            const QString caption = host.FromScriptBytes(QByteArray::fromStdString(v.toString()));
            update(o, "Caption", [&caption](ScriptMenuItem &i) { i.Caption = caption; });
        });
    registerFlag(cls, "property Visible: Boolean;", "Visible", &ScriptMenuItem::Visible);
    registerFlag(cls, "property Enabled: Boolean;", "Enabled", &ScriptMenuItem::Enabled);
    registerFlag(cls, "property Checked: Boolean;", "Checked", &ScriptMenuItem::Checked);
    cls.property("property Count: Integer;", [](NativeObject *o, NativeArgs &) {
        const ScriptMenuItem *i = item(o, "Count");
        // Counts direct children only, not the entries below them.
        return Variant(static_cast<std::int64_t>(i ? i->Children.size() : 0));
    });
    cls.property("property Handle: Integer;", [](NativeObject *o, NativeArgs &) {
        ScriptMenuObject *m = live(o, "Handle");
        return Variant(static_cast<std::int64_t>(m ? m->Handle() : 0));
    });
    cls.property("property Items[Index: Integer]: TMenuItem; default;",
                 [&host](NativeObject *o, NativeArgs &a) {
                     const ScriptMenuItem *i = item(o, "Items");
                     const std::int64_t index = a.empty() ? -1 : a[0].toInt();
                     // Valid indexes run from 0 to Count - 1: with three children, 3 and -1 are
                     // both refused.
                     if (!i || index < 0 || index >= static_cast<std::int64_t>(i->Children.size())) {
                         // For a removed item the Live check has already written its line, so a
                         // second one is avoided.
                         if (i)
                             host.ExecuteError(QStringLiteral("TMenuItem.Items: index out of range"));
                         return Variant();
                     }
                     // Each read makes a new object around the same handle, so two reads of
                     // Items[0] are different objects that act on one item.
                     return Variant(std::static_pointer_cast<NativeObject>(
                         std::make_shared<ScriptMenuObject>(host, i->Children[size_t(index)])));
                 });
    cls.method("procedure Add(Item: TMenuItem);", [&host](NativeObject *o, NativeArgs &a) {
        ScriptMenuObject *parent = live(o, "Add");
        ScriptMenuObject *child = asMenuItem(a[0]);
        // Both ends must exist before the tree is touched; Live on the child writes the line when
        // its item was removed.
        if (!parent || !child || !child->Live("Add"))
            return Variant();
        // Adopt takes only detached items, so an item can be added once and does not move from one
        // menu to another.
        if (!host.Menus().Adopt(parent->Handle(), child->Handle()))
            host.ExecuteError(QStringLiteral("TMenuItem.Add: the item already belongs to a menu"));
        return Variant();
    });
    cls.method("procedure Clear;", [&host](NativeObject *o, NativeArgs &) {
        if (ScriptMenuObject *m = live(o, "Clear"))
            host.Menus().Clear(m->Handle());
        return Variant();
    });
    cls.property(
        "property OnClick: TNotifyEvent;",
        [](NativeObject *o, NativeArgs &) {
            const ScriptMenuItem *i = item(o, "OnClick");
            return i && i->OnClick.valid() ? Variant(i->OnClick) : Variant();
        },
        [&host](NativeObject *o, NativeArgs &, const Variant &v) {
            // Anything that is not callable becomes an empty callable, which is how a script takes
            // its handler away.
            const ScriptCallable fn = v.kind() == Variant::Kind::Callable ? v.toCallable() : ScriptCallable();
            update(o, "OnClick", [&](ScriptMenuItem &i) {
                i.OnClick = fn;
                // Stored together with the handler, so FireClick can tell CallHandler which
                // compiled script the callable belongs to.
                i.OnClickGeneration = host.CompileGeneration();
            });
        });
}

void ScriptMenuObject::FireClick(ScriptHost &host, std::int32_t handle)
{
    // Declared first and therefore destroyed last, after fn and sender.
    ScriptHost::GateHold hold(host); // held until the copies below are gone
    const ScriptMenuItem *i = host.Menus().Find(handle);
    // A click on an item that is gone or has no handler is ignored without an error line, unlike a
    // script's own use of it.
    if (!i || !i->OnClick.valid())
        return;
    // Copies: the handler may clear this very menu.
    const ScriptCallable fn = i->OnClick;
    const std::uint64_t generation = i->OnClickGeneration;
    // Sender is a new object made from the handle; if the handler removes the item, later uses of
    // Sender fail the Live check instead of reaching freed data.
    auto sender = std::make_shared<ScriptMenuObject>(host, handle);
    host.CallHandler(QStringLiteral("TMenuItem.OnClick"), fn, generation,
                     {Variant(std::static_pointer_cast<NativeObject>(sender))});
}

} // namespace kivo::script
