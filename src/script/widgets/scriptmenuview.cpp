/*
 * Rebuilds a QMenu from one root of the script menu tree. Rebuild() empties the menu, looks up the
 * root and sets its visibility, then fill() walks the child handles recursively. Each leaf action
 * carries just its handle back to the callback.
 */
#include "script/widgets/scriptmenuview.h"

#include "script/host/scriptmenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace kivo::script {

namespace {

void fill(QMenu &menu, const ScriptMenus &menus, const ScriptMenuItem &item,
          const ScriptMenuView::Clicked &clicked)
{
    // Handles that Find() does not know are skipped. An entry with children becomes a submenu and
    // gets no triggered handler, so only leaves report clicks.
    for (std::int32_t handle : item.Children) {
        const ScriptMenuItem *entry = menus.Find(handle);
        if (!entry)
            continue;
        if (!entry->Children.empty()) {
            QMenu *sub = menu.addMenu(entry->Caption);
            sub->menuAction()->setVisible(entry->Visible);
            sub->menuAction()->setEnabled(entry->Enabled);
            fill(*sub, menus, *entry, clicked);
            continue;
        }
        QAction *action = menu.addAction(entry->Caption);
        action->setVisible(entry->Visible);
        action->setEnabled(entry->Enabled);
        // Only ticked entries are checkable, so Qt cannot tick an unticked one by itself when it
        // is clicked.
        action->setCheckable(entry->Checked);
        action->setChecked(entry->Checked);
        // The script runs after the menu has closed: it may clear this very menu.
        QObject::connect(action, &QAction::triggered, action, [clicked, handle] {
            // With qApp as context the delayed call outlives the action, and callback and handle
            // are captured by value.
            QTimer::singleShot(0, qApp, [clicked, handle] {
                if (clicked)
                    clicked(handle);
            });
        });
    }
}

} // namespace

void ScriptMenuView::Rebuild(QMenu &menu, const ScriptMenus &menus, std::int32_t root, const Clicked &clicked)
{
    menu.clear();
    const ScriptMenuItem *item = menus.Find(root);
    if (!item) {
        menu.menuAction()->setVisible(false);
        return;
    }
    menu.menuAction()->setVisible(item->Visible);
    fill(menu, menus, *item, clicked);
}

} // namespace kivo::script
