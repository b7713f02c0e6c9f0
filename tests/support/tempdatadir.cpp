#include "support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo::test {

TempDataDir::TempDataDir() : m_hadPrevious(qEnvironmentVariableIsSet("APPDATA"))
{
    m_previous = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(m_dir.path()));
}

TempDataDir::~TempDataDir()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so the flag
    // decides between restoring and removing it.
    if (m_hadPrevious)
        qputenv("APPDATA", m_previous);
    else
        qunsetenv("APPDATA");
}

QString TempDataDir::dataFolder() const
{
    const QString folder = m_dir.path() + QStringLiteral("/Kivo");
    QDir().mkpath(folder);
    return folder;
}

QString TempDataDir::filePath(const QString &name) const
{
    return dataFolder() + QLatin1Char('/') + name;
}

void TempDataDir::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = filePath(name);
    // name may hold subfolders, as in a/b.ini.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray TempDataDir::readFile(const QString &name) const
{
    QFile f(filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kivo::test
