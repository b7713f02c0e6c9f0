#pragma once

#include "script/engine/scriptengine.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace kivo::script {

class ScriptHost;

// One form or control a script made (TForm, TButton, TEdit ...): the script's handle on a Qt
// widget. The widget is held through a QPointer and checked before every call: once the user
// closed the form (which destroys it and its controls), every use writes
// "[Execute Error]: KSI: <Class>.<Member> invoked @ closed control" and gives an empty or zero
// result; nothing raises into the script and nothing touches a dead widget.
// Events (OnClick, OnChange, OnDblClick) call the script's handler through the host, with the
// control as Sender; a handler belongs to the script that assigned it and is never called into a
// script loaded later. User-interface thread only.
class ScriptControl : public NativeObject, public std::enable_shared_from_this<ScriptControl>
{
public:
    enum class Kind { Form, Button, Label, Edit, Memo, ListBox, ComboBox, CheckBox, Panel };
    enum class Event { Click, DblClick, Change };

    ScriptControl(ScriptHost &host, Kind kind, QWidget *widget);
    ~ScriptControl() override;

    Kind ControlKind() const { return m_kind; }
    QString ClassName() const;
    // The number scripts name the control by (its Handle property, ObjectConvert); 0 for a
    // window's frame handed out by ObjectConvert.
    std::int32_t Handle = 0;
    // The widget, or null after the error line (member names the script's call).
    QWidget *Live(const char *member) const;
    QWidget *Widget() const { return m_widget.data(); }
    ScriptHost &Host() const { return m_host; }

    QString Caption(const char *member) const;
    void SetCaption(const char *member, const QString &text);
    void SetParentControl(const char *member, ScriptControl *parent);
    void SetVisible(const char *member, bool visible);
    // The lines of a memo, list box or combo box.
    QStringList Items() const;
    void SetItems(const QStringList &items);

    Variant Handler(Event event) const;
    void SetHandler(Event event, const Variant &handler);
    // The widget's signal: calls the script's handler, if one is set.
    void Fire(Event event);

    // TButton.ModalResult, TForm.ModalResult.
    int ModalResult = 0;
    // ShowModal: runs until the form is closed or a button with a ModalResult is clicked.
    int ShowModal();
    // Closes the form: destroyed, or only hidden while ShowModal runs.
    void CloseForm();

private:
    struct Assigned
    {
        Variant fn;
        std::uint64_t generation = 0;
    };
    Assigned &slot(Event event) const;

    ScriptHost &m_host;
    Kind m_kind;
    QPointer<QWidget> m_widget;
    bool m_visible = true; // what the script asked for; shown once the control has a parent
    bool m_modal = false;
    mutable Assigned m_onClick, m_onDblClick, m_onChange;
};

} // namespace kivo::script
