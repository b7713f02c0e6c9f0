#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// A temporary data folder for one test: APPDATA points at it while the object lives (the
// client then keeps its files in <dir>/Kivo), and the previous value comes back afterwards.
class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    QString path() const { return m_dir.path(); } // the APPDATA value
    QString dataFolder() const;                   // <APPDATA>/Kivo, created
    QString filePath(const QString &name) const;  // a file inside the data folder
    void writeFile(const QString &name, const QByteArray &content) const;
    QByteArray readFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace kivo::test
