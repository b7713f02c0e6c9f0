#include "features/core/smileypack.h"

#include "base/delimitedtext.h"
#include "base/inidocument.h"
#include "textview/core/smileytable.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace kivo {

namespace {

constexpr qint64 maxIniBytes = 1 << 20;
constexpr qint64 maxIconBytes = 1 << 20;
constexpr int maxImagesPerIcon = 16;
constexpr int drawableSmileys = 100; // a line draws at most two digits after the code byte

QStringList nonEmpty(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

QImage fitted(const QImage &image, int size)
{
    if (image.width() == size && image.height() == size)
        return image;
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

SmileyData SmileyData::parse(QByteArrayView iniText)
{
    const IniDocument ini = IniDocument::parse(iniText);
    SmileyData d;
    const int size = ini.readInteger(u"loader", u"iconsize", defaultIconSize);
    d.iconsize = size >= 1 && size <= maxIconSize ? size : defaultIconSize;
    d.files = nonEmpty(splitDelimited(ini.readString(u"loader", u"files")));
    d.smiles = nonEmpty(splitDelimited(ini.readString(u"detection", u"smiles")));
    const QString unknown = d.name;
    d.name = ini.readString(u"author", u"name", unknown);
    d.packname = ini.readString(u"author", u"packname", unknown);
    d.date = ini.readString(u"author", u"date", unknown);
    return d;
}

bool SmileyData::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

std::shared_ptr<const SmileyTable> SmileyPack::Table() const
{
    if (!loaded)
        return nullptr;
    return std::make_shared<const SmileyTable>(codes);
}

std::optional<SmileyIcon> ReadSmileyIcon(const QString &file, int iconsize)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > maxIconBytes)
        return std::nullopt;
    QImageReader reader(file, "ico");
    reader.setAllocationLimit(4); // MiB: the size checks below come first anyway
    const int count = reader.imageCount();
    if (count < 1 || count > maxImagesPerIcon)
        return std::nullopt;
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            return std::nullopt;
        const QSize declared = reader.size();
        if (declared.width() > SmileyData::maxIconSize || declared.height() > SmileyData::maxIconSize)
            return std::nullopt;
        QImage image = reader.read();
        if (image.isNull() || image.width() > SmileyData::maxIconSize ||
            image.height() > SmileyData::maxIconSize)
            return std::nullopt;
        images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // The picture of the pack's size (else the largest one, scaled smoothly) and, when the file
    // has one, the picture of twice that size.
    SmileyIcon icon;
    const QImage *largest = nullptr;
    for (const QImage &image : images) {
        if (image.width() == iconsize && image.height() == iconsize && icon.image.isNull())
            icon.image = image;
        if (image.width() == 2 * iconsize && image.height() == 2 * iconsize && icon.doubled.isNull())
            icon.doubled = image;
        if (!largest || image.width() * image.height() > largest->width() * largest->height())
            largest = &image;
    }
    if (icon.image.isNull())
        icon.image = fitted(*largest, iconsize);
    return icon;
}

SmileyPack LoadSmileyPack(const QString &programFolder, const QString &name,
                          const std::function<void(const QString &line)> &writeLine)
{
    const auto say = [&](const QString &text) {
        if (writeLine)
            writeLine(text);
    };
    const QString prefix = QStringLiteral("Smileys (") + name + QStringLiteral("): ");

    SmileyPack pack;
    pack.name = name;
    QByteArray iniText;
    if (SmileyData::isPlainName(name)) {
        QFile file(programFolder + u'/' + name + QStringLiteral("/smileydata.ini"));
        if (file.open(QIODevice::ReadOnly) && file.size() <= maxIniBytes)
            iniText = file.read(maxIniBytes);
    }
    const SmileyData data = SmileyData::parse(iniText);
    pack.iconsize = data.iconsize;
    if (data.files.isEmpty()) {
        say(prefix + QStringLiteral("Cannot load pack."));
        return pack;
    }
    const QString folder = programFolder + u'/' + name + u'/';
    SmileyIcon previous;
    previous.image = QImage(data.iconsize, data.iconsize, QImage::Format_ARGB32_Premultiplied);
    previous.image.fill(Qt::transparent);
    for (const QString &file : data.files) {
        const QString fileName = file + QStringLiteral(".ico");
        std::optional<SmileyIcon> icon;
        if (SmileyData::isPlainName(fileName))
            icon = ReadSmileyIcon(folder + fileName, data.iconsize);
        if (icon)
            previous = *icon;
        else
            say(prefix + QStringLiteral("Pack not valid. Unable to load ") + fileName);
        pack.icons.push_back(previous);
    }
    if (data.smiles.isEmpty()) {
        say(prefix + QStringLiteral("Detection line not found! aborting."));
        return pack;
    }
    if (data.smiles.size() != qsizetype(pack.icons.size())) {
        say(prefix + QStringLiteral("Detection line is not current with Loader-Files! aborting."));
        return pack;
    }
    for (const QString &code : data.smiles)
        pack.codes.append(code.toUtf8());
    if (pack.codes.size() > drawableSmileys) {
        say(prefix + QStringLiteral("Only the first %1 smileys can be drawn; %2 codes ignored.")
                         .arg(drawableSmileys)
                         .arg(pack.codes.size() - drawableSmileys));
        pack.codes.resize(drawableSmileys);
    }
    pack.loaded = true;
    say(QStringLiteral("Smileys: pack ") + name + QStringLiteral(" successfully loaded"));
    return pack;
}

} // namespace kivo
