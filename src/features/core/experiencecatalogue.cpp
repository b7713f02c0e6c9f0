#include "features/core/experiencecatalogue.h"

#include "base/delimitedtext.h"
#include "base/inidocument.h"
#include "base/pathvariables.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {
namespace {

QStringList list(const IniDocument &ini, const QString &key)
{
    QStringList items = splitDelimited(ini.readString(u"KivoExp", key));
    if (items.size() == 1 && items.front().isEmpty())
        items.clear();
    if (items.size() > ExperienceCatalogue::maxListItems)
        items.resize(ExperienceCatalogue::maxListItems);
    return items;
}

// `path` with the links of its longest existing beginning followed; the rest is kept as it
// is (it is made later, inside what was checked).
QString canonical(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (info.exists() || info.isSymLink()) {
            QString real = info.canonicalFilePath();
            if (real.isEmpty()) // a dangling link: where it points is not known
                return QString();
            rest.prepend(real);
            return QDir::cleanPath(rest.join(u'/'));
        }
        const QString parent = info.path();
        if (parent == existing)
            break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    return QDir::cleanPath(path);
}

} // namespace

std::optional<QByteArray> ExperienceItem::Digest(int index) const
{
    if (index < 0 || index >= sha256.size() || sha256.at(index).trimmed().isEmpty())
        return QByteArray();
    const QByteArray hex = sha256.at(index).trimmed().toLatin1();
    if (hex.size() != 64)
        return std::nullopt;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return QByteArray::fromHex(hex);
}

ExperienceCatalogue ExperienceCatalogue::parse(QByteArrayView ini)
{
    const IniDocument doc = IniDocument::parse(ini.first(std::min<qsizetype>(ini.size(), maxBytes)));
    ExperienceCatalogue catalogue;
    const int count = std::clamp(doc.readInteger(u"KivoExp", u"Items", 0), 0, maxItems);
    catalogue.items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto key = [i](const char *name) { return QString(QLatin1String(name) + QString::number(i)); };
        ExperienceItem item;
        item.name = doc.readString(u"KivoExp", key("name"));
        item.version = doc.readString(u"KivoExp", key("ver"));
        item.lines = list(doc, key("desc"));
        item.author = doc.readString(u"KivoExp", key("auth"));
        item.files = list(doc, key("files"));
        item.uris = list(doc, key("uri"));
        item.folders = list(doc, key("folder"));
        item.sha256 = list(doc, key("sha256"));
        catalogue.items.push_back(std::move(item));
    }
    return catalogue;
}

bool AddonTargets::runsAtStart(const QString &relativePath)
{
    static const QStringList files = {
        QStringLiteral("scripts/boot.ps"),
        QStringLiteral("scripts/boot.cps"),
        QStringLiteral("ESIMODS.DAT"),
        QStringLiteral("Kivo.ini"),
    };
    for (const QString &file : files) {
        if (relativePath.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> AddonTargets::Resolve(const QString &target) const
{
    if (base.isEmpty() || target.trimmed().isEmpty())
        return std::nullopt;
    for (QChar c : target) {
        if (c.unicode() < 0x20)
            return std::nullopt;
    }
    PathVariableContext context{programFolder, base, {}};
    QString expanded = expandPathVariables(target, context);
    expanded.replace(u'\\', u'/');
    const QString root = canonical(base);
    if (root.isEmpty())
        return std::nullopt;
    const QString absolute = QDir::isAbsolutePath(expanded) ? expanded : base + u'/' + expanded;
    const QString resolved = canonical(absolute);
    if (resolved.isEmpty() || !resolved.startsWith(root + u'/'))
        return std::nullopt;
    return resolved;
}

std::optional<QString> AddonTargets::ResolveFile(const QString &target) const
{
    std::optional<QString> path = Resolve(target);
    if (!path)
        return std::nullopt;
    const QString relative = path->mid(canonical(base).size() + 1);
    if (runsAtStart(relative))
        return std::nullopt;
    return path;
}

} // namespace kivo
