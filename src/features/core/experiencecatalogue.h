#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kivo {

// One add-on of the catalogue: its files, the address of each and the folders to make.
struct ExperienceItem
{
    QString name;        // name<i>
    QString version;     // ver<i>
    QStringList lines;   // desc<i>: the description, one item per line
    QString author;      // auth<i>
    QStringList files;   // files<i>: targets, relative to the add-on folder (%NAME% allowed)
    QStringList uris;    // uri<i>: one address per file
    QStringList folders; // folder<i>: made before the download
    // sha256<i>: one hexadecimal SHA-256 per file; an empty item leaves that file unchecked.
    QStringList sha256;

    // "name (version)", as the list shows it.
    QString Caption() const { return name + QStringLiteral(" (") + version + u')'; }
    // The SHA-256 the file `index` must have (32 bytes), empty when the catalogue gives none,
    // nothing when what it gives is no SHA-256.
    std::optional<QByteArray> Digest(int index) const;
};

// The catalogue experience.ini, section [KivoExp]: Items, then name<i>, ver<i>, desc<i>,
// auth<i>, files<i>, uri<i>, folder<i> and sha256<i> for i from 0; lists are delimited list
// texts. Items is held to maxItems and every list to maxListItems; an item whose numbers of
// files and addresses differ is kept and refused when downloaded.
struct ExperienceCatalogue
{
    static constexpr qint64 maxBytes = 1024 * 1024;
    static constexpr int maxItems = 500;
    static constexpr int maxListItems = 200;

    std::vector<ExperienceItem> items;

    // The first maxBytes of `ini` are read.
    static ExperienceCatalogue parse(QByteArrayView ini);
};

// Where an add-on's files go: inside `base` (the data folder), nowhere else.
// Resolve expands the path variables of `target` (%USER% the data folder, %KIVO% the program
// folder, others from the environment), takes a relative result as relative to `base`,
// removes "." and "..", and follows the symbolic links of the part that exists. It answers
// the absolute path, or nothing when it would lie outside `base` or names `base` itself.
struct AddonTargets
{
    QString base;          // the data folder
    QString programFolder; // %KIVO%
    // Files that make the client load or run code at its next start (the boot scripts, the
    // list of plug-in modules, the settings with their script libraries): a download never
    // writes them, so nothing downloaded runs before the user chooses it.
    static bool runsAtStart(const QString &relativePath);

    std::optional<QString> Resolve(const QString &target) const;
    // The same, and refused when the file is one that runs at start.
    std::optional<QString> ResolveFile(const QString &target) const;
};

} // namespace kivo
