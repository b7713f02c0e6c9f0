#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The "&Language" menu: one item per language module ("*.lng") of a folder, captioned with
// the file name without its extension. Choosing an item runs these console commands.
QStringList languageMenuItems(const QString &folder);
// "/LANGMODULE ENABLE" (only while the language module is off), "/LANGMODULE LOADMODULE " +
// caption and "/LANGMODULE LOCK".
QStringList languageMenuCommands(const QString &caption, bool moduleEnabled);

} // namespace kivo
