// Loading smiley packs: the console texts of broken packs, icons refused for their name, size or
// bytes, the limit of drawable codes, and the shipped pack.
#include "features/core/smileypack.h"
#include "textview/core/smileytable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class SmileyPackTest : public ::testing::Test
{
protected:
    void writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = program.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeIcon(const QString &relative, int size, QColor colour = Qt::red)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        QDir().mkpath(QFileInfo(program.filePath(relative)).path());
        ASSERT_TRUE(image.save(program.filePath(relative), "ico"));
    }
    SmileyPack load(const QString &name)
    {
        lines.clear();
        return LoadSmileyPack(program.path(), name, [this](const QString &line) { lines.append(line); });
    }

    QTemporaryDir program;
    QStringList lines;
};

// The five texts, one broken (or whole) pack each.
TEST_F(SmileyPackTest, ConsoleTextsOfBrokenPacks)
{
    const struct
    {
        const char *name;
        const char *ini; // nullptr: no smileydata.ini
        bool loaded;
        QStringList lines;
    } cases[] = {
        {"no file list", nullptr, false, {"Smileys (p.psm): Cannot load pack."}},
        {"missing icon",
         "[loader]\nfiles=a,gone\n[detection]\nsmiles=:),:(\n",
         true,
         {"Smileys (p.psm): Pack not valid. Unable to load gone.ico",
          "Smileys: pack p.psm successfully loaded"}},
        {"no detection line",
         "[loader]\nfiles=a\n",
         false,
         {"Smileys (p.psm): Detection line not found! aborting."}},
        {"more icons than codes",
         "[loader]\nfiles=a,a,a\n[detection]\nsmiles=:),:(\n",
         false,
         {"Smileys (p.psm): Detection line is not current with Loader-Files! aborting."}},
        {"whole pack",
         "[loader]\niconsize=16\nfiles=a\n[detection]\nsmiles=:)\n",
         true,
         {"Smileys: pack p.psm successfully loaded"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(program.filePath(QStringLiteral("p.psm"))).removeRecursively();
        writeIcon(QStringLiteral("p.psm/a.ico"), 16);
        if (c.ini)
            writeFile(QStringLiteral("p.psm/smileydata.ini"), c.ini);
        const SmileyPack pack = load(QStringLiteral("p.psm"));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(pack.loaded, c.loaded);
        EXPECT_EQ(pack.Table() != nullptr, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(pack.codes.size(), qsizetype(pack.icons.size()));
        }
    }
}

TEST_F(SmileyPackTest, AMissingIconKeepsItsPlaceWithThePreviousPicture)
{
    writeIcon(QStringLiteral("p.psm/a.ico"), 16, Qt::blue);
    writeFile(QStringLiteral("p.psm/smileydata.ini"), "[loader]\nfiles=a,gone\n[detection]\nsmiles=:),:(\n");
    const SmileyPack pack = load(QStringLiteral("p.psm"));
    ASSERT_EQ(pack.icons.size(), 2u);
    EXPECT_EQ(pack.icons[1].image.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(pack.Table()->Substitute("<bob> hi :("), QByteArray("<bob> hi \a1"));
}

TEST_F(SmileyPackTest, IconsThatCannotBeUsedAreRefused)
{
    writeIcon(QStringLiteral("x.ico"), 16); // beside the pack: reachable only by escaping
    writeIcon(QStringLiteral("p.psm/ok.ico"), 16);
    writeIcon(QStringLiteral("p.psm/huge.ico"), 128);
    writeFile(QStringLiteral("p.psm/fat.ico"), QByteArray((1 << 20) + 1, 'x'));
    writeFile(QStringLiteral("p.psm/text.ico"), "not an icon");
    writeFile(QStringLiteral("p.psm/smileydata.ini"),
              "[loader]\nfiles=ok,../x,huge,fat,text,sub/x\n[detection]\nsmiles=a,b,c,d,e,f\n");
    const SmileyPack pack = load(QStringLiteral("p.psm"));
    EXPECT_EQ(lines, (QStringList{
                         "Smileys (p.psm): Pack not valid. Unable to load ../x.ico",
                         "Smileys (p.psm): Pack not valid. Unable to load huge.ico",
                         "Smileys (p.psm): Pack not valid. Unable to load fat.ico",
                         "Smileys (p.psm): Pack not valid. Unable to load text.ico",
                         "Smileys (p.psm): Pack not valid. Unable to load sub/x.ico",
                         "Smileys: pack p.psm successfully loaded",
                     }));
    EXPECT_EQ(pack.icons.size(), 6u);
}

TEST_F(SmileyPackTest, APackNameThatIsNoPlainFolderNameIsNotOpened)
{
    writeIcon(QStringLiteral("a.ico"), 16);
    writeFile(QStringLiteral("smileydata.ini"), "[loader]\nfiles=a\n[detection]\nsmiles=:)\n");
    writeFile(QStringLiteral("p.psm/keep"), "");
    for (const char *name : {"..", "p.psm/..", "", "."}) {
        SCOPED_TRACE(name);
        const SmileyPack pack = load(QString::fromLatin1(name));
        EXPECT_FALSE(pack.loaded);
        EXPECT_EQ(lines,
                  QStringList{QStringLiteral("Smileys (%1): Cannot load pack.").arg(QLatin1String(name))});
    }
}

TEST_F(SmileyPackTest, CodesPastTheDrawableHundredAreDropped)
{
    writeIcon(QStringLiteral("p.psm/a.ico"), 16);
    QStringList files, codes;
    for (int i = 0; i < 103; ++i) {
        files.append(QStringLiteral("a"));
        codes.append(QStringLiteral(":%1:").arg(i));
    }
    writeFile(QStringLiteral("p.psm/smileydata.ini"),
              "[loader]\nfiles=" + files.join(u',').toUtf8() +
                  "\n[detection]\nsmiles=" + codes.join(u',').toUtf8());
    const SmileyPack pack = load(QStringLiteral("p.psm"));
    EXPECT_TRUE(pack.loaded);
    EXPECT_EQ(lines,
              (QStringList{"Smileys (p.psm): Only the first 100 smileys can be drawn; 3 codes ignored.",
                           "Smileys: pack p.psm successfully loaded"}));
    EXPECT_EQ(pack.codes.size(), 100);
    EXPECT_EQ(pack.Table()->Substitute("x :99: :100:"), QByteArray("x \a99 :100:"));
}

TEST_F(SmileyPackTest, IconSizeOutOfRangeFallsBackAndLargerPicturesAreScaled)
{
    const SmileyData d = SmileyData::parse("[loader]\niconsize=4000\nfiles=\"a b\",c\n[author]\nname=Jo\n");
    EXPECT_EQ(d.iconsize, 16);
    EXPECT_EQ(d.files, (QStringList{"a b", "c"}));
    EXPECT_EQ(d.name, QStringLiteral("Jo"));
    EXPECT_EQ(d.date, QStringLiteral("none specified"));
    writeIcon(QStringLiteral("big.ico"), 48);
    const auto icon = ReadSmileyIcon(program.filePath(QStringLiteral("big.ico")), 16);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->image.size(), QSize(16, 16));
    EXPECT_TRUE(icon->doubled.isNull());
}

TEST(ShippedSmileyPack, LoadsWithBothPictureSizes)
{
    const QString resources = qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") + QStringLiteral("/resources");
    QStringList lines;
    const SmileyPack pack = LoadSmileyPack(resources, QStringLiteral("Kivo.psm"),
                                           [&](const QString &line) { lines.append(line); });
    EXPECT_EQ(lines, QStringList{QStringLiteral("Smileys: pack Kivo.psm successfully loaded")});
    ASSERT_TRUE(pack.loaded);
    EXPECT_EQ(pack.codes.first(), QByteArray(":)"));
    for (const SmileyIcon &icon : pack.icons) {
        EXPECT_EQ(icon.image.size(), QSize(16, 16));
        EXPECT_EQ(icon.doubled.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(icon.image.pixel(0, 0)), 0);    // round face: corners clear
        EXPECT_EQ(qAlpha(icon.image.pixel(8, 12)), 255); // and the face drawn
    }
}

} // namespace
} // namespace kivo
