/*
 * Lets a script use the lines of a memo, list box or combo box as an indexed list of strings. The
 * list itself stays in the widget: each call fetches it whole through items(), which also checks
 * that the control is still open, and a call that changes something edits this copy and hands it
 * back with SetItems. An index out of range is ignored or gives an empty string, without a script
 * error.
 */
#include "script/widgets/scriptcontrolstrings.h"

#include "script/host/scripthost.h"
#include "script/widgets/scriptcontrol.h"

#include <stdexcept>

namespace kivo::script {

namespace {

// A script may hard-cast any object to TControlStrings: anything else is refused with a script
// error (the engine raises it as such).
ScriptControl &control(NativeObject *o)
{
    auto *strings = dynamic_cast<ScriptControlStrings *>(o);
    if (!strings)
        throw std::runtime_error("Invalid class typecast: the object is no control's strings");
    return strings->Control();
}

// Converts through the control's host, so list entries use the same encoding as the captions;
// bytesOf is the way back.
QString textOf(ScriptControl &c, const Variant &v)
{
    return c.Host().FromScriptBytes(QByteArray::fromStdString(v.toString()));
}

Variant bytesOf(ScriptControl &c, const QString &s)
{
    return Variant(c.Host().ToScriptBytes(s).toStdString());
}

// The items, or nothing after the closed-control line.
bool items(NativeObject *o, const char *member, QStringList &out)
{
    // On false, out is left as it was. The callers pass an empty list, so they can treat a closed
    // control as one without items.
    ScriptControl &c = control(o);
    if (!c.Live(member))
        return false;
    out = c.Items();
    return true;
}

} // namespace

void ScriptControlStrings::Register(Engine &engine)
{
    auto &cls = engine.registerClass("TControlStrings", "TObject");
    cls.method("function Add(const S: string): Integer;", [](NativeObject *o, NativeArgs &a) {
        QStringList list;
        if (!items(o, "Add", list))
            return Variant(-1);
        list.append(textOf(control(o), a[0]));
        control(o).SetItems(list);
        // The index of the new entry: adding to a list of 2 gives 3 entries and returns 2.
        return Variant(static_cast<std::int64_t>(list.size() - 1));
    });
    cls.method("procedure Insert(Index: Integer; const S: string);", [](NativeObject *o, NativeArgs &a) {
        QStringList list;
        // items() must stand first, as it fills the list whose size the other tests use. An index
        // equal to the size is allowed and appends: with 3 entries, 0 to 3 are valid.
        if (items(o, "Insert", list) && a[0].toInt() >= 0 && a[0].toInt() <= list.size()) {
            list.insert(qsizetype(a[0].toInt()), textOf(control(o), a[1]));
            control(o).SetItems(list);
        }
        return Variant();
    });
    cls.method("procedure Delete(Index: Integer);", [](NativeObject *o, NativeArgs &a) {
        QStringList list;
        // Here the index must name an existing entry, so with 3 entries 0 to 2 are valid.
        if (items(o, "Delete", list) && a[0].toInt() >= 0 && a[0].toInt() < list.size()) {
            list.removeAt(qsizetype(a[0].toInt()));
            control(o).SetItems(list);
        }
        return Variant();
    });
    cls.method("procedure Clear;", [](NativeObject *o, NativeArgs &) {
        QStringList list;
        // The list is fetched just for the check that comes with it.
        if (items(o, "Clear", list))
            control(o).SetItems({});
        return Variant();
    });
    cls.method("function IndexOf(const S: string): Integer;", [](NativeObject *o, NativeArgs &a) {
        QStringList list;
        if (!items(o, "IndexOf", list))
            return Variant(-1);
        const QString s = textOf(control(o), a[0]);
        // Returns the first match and ignores case, so "ABC" finds "abc". The result is -1 both
        // for no match and for a closed control.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].compare(s, Qt::CaseInsensitive) == 0)
                return Variant(static_cast<std::int64_t>(i));
        return Variant(-1);
    });
    cls.property("property Count: Integer;", [](NativeObject *o, NativeArgs &) {
        QStringList list;
        // The result can be ignored: for a closed control the list stays empty and the count is 0.
        items(o, "Count", list);
        return Variant(static_cast<std::int64_t>(list.size()));
    });
    cls.property(
        "property Strings[Index: Integer]: string; default;",
        [](NativeObject *o, NativeArgs &i) {
            QStringList list;
            if (!items(o, "Strings", list) || i[0].toInt() < 0 || i[0].toInt() >= list.size())
                return Variant(std::string());
            return bytesOf(control(o), list[qsizetype(i[0].toInt())]);
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            QStringList list;
            // Assigning replaces an existing entry and does not extend the list; Add and Insert do
            // that.
            if (!items(o, "Strings", list) || i[0].toInt() < 0 || i[0].toInt() >= list.size())
                return;
            list[qsizetype(i[0].toInt())] = textOf(control(o), v);
            control(o).SetItems(list);
        });
    cls.property(
        "property Text: string;",
        [](NativeObject *o, NativeArgs &) {
            QStringList list;
            if (!items(o, "Text", list))
                return Variant(std::string());
            QString text;
            // Each line gets a line end, the last one too: the entries a and b give "a\r\nb\r\n".
            for (const QString &line : list)
                text += line + QStringLiteral("\r\n");
            return bytesOf(control(o), text);
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            QStringList list;
            if (!items(o, "Text", list))
                return;
            QString text = textOf(control(o), v);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Drops one final line end, so text read from this property splits into the same
            // number of lines: "a\nb\n" gives a and b, without an empty third entry.
            if (text.endsWith(u'\n'))
                text.chop(1);
            // Splitting an empty text would give one empty entry, so it is turned into an empty
            // list instead.
            control(o).SetItems(text.isEmpty() ? QStringList() : text.split(u'\n'));
        });
}

} // namespace kivo::script
