/*
 * Turns the files of a folder into menu captions, and a chosen caption back into console commands.
 */
#include "app/core/languagemenu.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

QStringList languageMenuItems(const QString &folder)
{
    QStringList items;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Only the last extension goes: "a.b.lng" gives "a.b". A missing folder gives an empty list.
    for (const QFileInfo &file : files)
        items.append(file.completeBaseName());
    return items;
}

QStringList languageMenuCommands(const QString &caption, bool moduleEnabled)
{
    QStringList commands;
    if (!moduleEnabled)
        commands.append(QStringLiteral("/LANGMODULE ENABLE"));
    commands.append(u"/LANGMODULE LOADMODULE " + caption);
    commands.append(QStringLiteral("/LANGMODULE LOCK"));
    return commands;
}

} // namespace kivo
