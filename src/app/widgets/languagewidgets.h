#pragma once

#include "features/core/languagemodule.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace kivo {

// A language module on the widgets of one window. The window's key prefix is its object name
// (the class name the module uses, such as "TOptionWin"), each control's key its object name.
// The walk stops at other windows (top-level windows other than the window's own menus, the
// views of MDI sub-windows, widgets with the property "languageWindow").
//
// What is translated, by kind: labels (shown as plain text, never rich text), push, check,
// radio and tool buttons, group boxes, radio groups (a group box holding a QButtonGroup: its
// title, and its buttons' texts as its items), tab pages, menus and actions (caption and
// status tip as hint), and combo boxes and list widgets with the property "languageItems"
// (lists of the program's own choices; items are replaced by index, so a choice keeps its
// meaning). The property "languageData" marks what holds the user's or the network's data
// and is left alone: on a control the control, on a menu the actions it holds, on a window
// its caption. Edit fields and memos always hold data in this client and are not touched.
namespace language {

// Reads the window's translatable controls, applies the module to them and writes the
// replaced texts back.
void ApplyModule(QWidget *window, const LanguageModule &module);

// The translatable controls (and the window itself) that carry no object name, each as its
// class name and text: what a module could not key.
QStringList UnnamedControls(QWidget *window);

// What the module would see of the window (for tests).
LanguageWindow Read(QWidget *window);

// Applies the module in use to every window and dialog when it is first shown (the main
// window and the views of child windows apply it themselves when they are made). Installed
// on the application; `module` answers the module in use, or nothing while it is off.
class FirstShowApplier : public QObject
{
public:
    using ModuleSource = std::function<std::optional<LanguageModule>()>;
    FirstShowApplier(ModuleSource module, QObject *parent);
    ~FirstShowApplier() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModuleSource m_module;
};

} // namespace language
} // namespace kivo
