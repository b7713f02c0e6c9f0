#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kivo::test {

// The user's desktop settings, made up for one test: XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR point into a temporary folder, and a fake "xdg-mime" comes first on PATH.
// The fake records each call's arguments (one line per call) and answers "query default"
// with what "default" set last, as the real one does. Everything comes back afterwards.
class FakeDesktop
{
public:
    // `withXdgMime` false: PATH holds only an empty folder, so no xdg-mime is found.
    explicit FakeDesktop(bool withXdgMime = true);
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    QString dataHome() const;
    QString applicationsFolder() const { return dataHome() + QStringLiteral("/applications"); }
    QString runtimeDir() const;
    // The recorded calls of xdg-mime, each "arg1 arg2 ...".
    QStringList xdgMimeCalls() const;
    // Makes the fake answer "query default" with this entry.
    void setDefaultHandler(const QByteArray &entry) const;

private:
    void set(const char *name, const QByteArray &value);
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved; // name, previous value ("\0" unset)
};

} // namespace kivo::test
