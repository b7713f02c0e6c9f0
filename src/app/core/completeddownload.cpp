#include "app/core/completeddownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <array>

namespace kivo {

namespace {

// Types a desktop's handler runs rather than shows (and everything derived from them).
constexpr std::array runnableTypes = {
    u"application/x-executable",        u"application/x-pie-executable",
    u"application/x-sharedlib",         u"application/x-shellscript",
    u"application/x-desktop",           u"application/x-ms-dos-executable",
    u"application/x-msdownload",        u"application/x-msi",
    u"application/x-java-archive",      u"application/vnd.appimage",
    u"application/x-executable-script",
};

bool hasExecuteBit(const QFileInfo &info)
{
    return info.permissions() &
           (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// A desktop entry by its name, or by a "[Desktop Entry]" group near its start; or a script by
// its "#!" line, whatever its name says.
bool isDesktopEntryOrScript(const QFileInfo &info)
{
    if (info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0)
        return true;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable: not opened
    const QByteArray head = file.read(4096);
    if (head.startsWith("#!"))
        return true;
    for (const QByteArray &line : head.split('\n')) {
        if (line.trimmed() == "[Desktop Entry]")
            return true;
    }
    return false;
}

bool isRunnableType(const QFileInfo &info)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault);
    for (QStringView name : runnableTypes) {
        if (type.inherits(name.toString()))
            return true;
    }
    return false;
}

} // namespace

QString CompletedDownloadPath(const QString &entry)
{
    static const QRegularExpression note(QStringLiteral(" \\(incomplete: \\d+ of \\d+ bytes\\)$"));
    const QRegularExpressionMatch m = note.match(entry);
    if (!m.hasMatch() || QFileInfo::exists(entry))
        return entry;
    return entry.left(m.capturedStart());
}

DownloadOpening OpeningFor(const QString &path)
{
    DownloadOpening opening;
    if (path.isEmpty())
        return opening;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const bool plainFile = info.exists() && info.isFile() && !info.isSymLink();
    if (!plainFile || hasExecuteBit(info) || isDesktopEntryOrScript(info) || isRunnableType(info)) {
        if (QFileInfo(folder).isDir()) {
            opening.What = DownloadOpening::Target::Folder;
            opening.Path = folder;
        }
        return opening;
    }
    opening.What = DownloadOpening::Target::File;
    opening.Path = info.absoluteFilePath();
    return opening;
}

} // namespace kivo
