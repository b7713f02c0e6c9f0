#pragma once

#include <QString>

namespace kivo {

// What opening an entry of "Completed Downloads" opens. A received file is opened with the
// desktop's handler only when that cannot run it: a program, a script or a desktop entry (by
// its permission bits, its name or its content) opens the folder it lies in instead, and so
// does anything that is no longer a plain file there.
struct DownloadOpening
{
    enum class Target { Nothing, File, Folder };
    Target What = Target::Nothing;
    QString Path; // the file, or the folder to open
};

// The path of an entry's "Filename" text: the text without the note an incomplete download
// carries (" (incomplete: X of Y bytes)"), unless a file of the whole text exists.
QString CompletedDownloadPath(const QString &entry);

// Decides from the file as it is on disk now.
DownloadOpening OpeningFor(const QString &path);

} // namespace kivo
