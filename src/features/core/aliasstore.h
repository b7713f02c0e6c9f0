#pragma once

#include "base/userlistchecks.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

// One alias: its name and its command lines.
struct Alias
{
    QString name;
    QStringList lines;

    bool operator==(const Alias &) const = default;
};

// The aliases, kept in aliases.dat in the data folder: one alias a line, each a delimited list
// text of the name and the command lines (j,"/join %1 %2"). Names are compared without
// regard to letter case; the first alias of a name wins.
//
// The file is written in UTF-8. Lines that are not valid UTF-8 are read as Windows-1252, as
// files of the Windows version of this client are.
//
// A missing file gives the four default aliases, which are written at once. A file that
// cannot be read (too large, no permission) gives the defaults too but is left as it is; so
// does a damaged one (lines with NUL bytes are left out) until the user changes the aliases.
// Every change is written at once.
//
// User-interface thread only.
class AliasStore : public AliasSource
{
public:
    explicit AliasStore(QString dataFolder);

    QString filePath() const { return m_path; }
    // Reads the file (see above); false when it could not be read whole.
    bool load();
    // Takes the aliases from the lines of a file (see above); false when some line was damage.
    bool loadLines(const QList<QByteArray> &lines);

    const QList<Alias> &aliases() const { return m_aliases; }
    static QList<Alias> defaultAliases();

    QStringList AliasNames() const override;
    bool AliasLines(const QString &name, QStringList &lines) const override;

    // Replaces the lines of the first alias of that name (which takes the name as given now)
    // or appends a new alias; writes the file. False when it could not be written, or when
    // the name is empty (nothing is stored). Line breaks in the name or lines become blanks.
    bool setAlias(const QString &name, const QStringList &lines);
    // The same with the command lines as one delimited list text.
    bool setAliasText(const QString &name, const QString &linesText);
    // Removes the first alias of that name and writes the file; an unknown name does nothing
    // (true).
    bool removeAlias(const QString &name);

private:
    qsizetype indexOf(const QString &name) const;
    bool save() const;

    QString m_path;
    QList<Alias> m_aliases;
};

} // namespace kivo
