#include "support/fakedesktop.h"

#include <QDir>
#include <QFile>

namespace kivo::test {
namespace {

// A single zero byte marks a variable that was not set. An environment value cannot contain one,
// so this stays distinct from a variable set to an empty string.
const QByteArray unset("\0", 1);

const char fakeXdgMime[] = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >> "$dir/calls"
if [ "$1" = default ]; then
  printf '%s\n' "$2" > "$dir/default"
elif [ "$1" = query ] && [ "$2" = default ]; then
  [ -f "$dir/default" ] && cat "$dir/default"
fi
exit 0
)";

} // namespace

FakeDesktop::FakeDesktop(bool withXdgMime)
{
    const QString root = m_dir.path();
    for (const char *sub : {"data", "config", "runtime", "bin"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    // The XDG rules require the runtime folder to be accessible by its owner alone.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    set("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    set("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    const QByteArray bin = QFile::encodeName(root + QStringLiteral("/bin"));
    if (withXdgMime) {
        QFile script(root + QStringLiteral("/bin/xdg-mime"));
        if (script.open(QIODevice::WriteOnly))
            script.write(fakeXdgMime);
        // Closed before it is used: Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        set("PATH", bin + ':' + qgetenv("PATH"));
    } else {
        // Nothing on PATH at all, so a real xdg-mime of the machine is not found either.
        set("PATH", bin);
    }
}

FakeDesktop::~FakeDesktop()
{
    // Undone newest first, so a name that was set twice ends up with its earliest value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second == unset)
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
}

void FakeDesktop::set(const char *name, const QByteArray &value)
{
    m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : unset});
    qputenv(name, value);
}

QString FakeDesktop::dataHome() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString FakeDesktop::runtimeDir() const
{
    return m_dir.path() + QStringLiteral("/runtime");
}

QStringList FakeDesktop::xdgMimeCalls() const
{
    QFile file(m_dir.path() + QStringLiteral("/bin/calls"));
    // The file appears with the first call, so a missing one means an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void FakeDesktop::setDefaultHandler(const QByteArray &entry) const
{
    QFile file(m_dir.path() + QStringLiteral("/bin/default"));
    if (file.open(QIODevice::WriteOnly))
        file.write(entry + '\n');
}

} // namespace kivo::test
