// The experience downloader against a real HTTPS server on loopback (its certificate made by
// openssl, trusted through the downloader's CA certificates): the catalogue, files stored with
// their progress, and every refusal (hash, targets, redirects, sizes, files that run at start).
#include "features/core/experiencedownloader.h"

#include "support/loopbackhttpsserver.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

class ExperienceDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        addons = root.path() + QStringLiteral("/Kivo");
        QDir().mkpath(addons);
        downloader = std::make_unique<ExperienceDownloader>(AddonTargets{addons, root.path()}, addons);
        downloader->setCaCertificates({server.certificate()});
        downloader->WriteLine = [this](const QString &line) { lines.append(line); };
        QObject::connect(downloader.get(), &ExperienceDownloader::downloadFinished,
                         [this](bool ok, const QString &reason) {
                             finished = true;
                             succeeded = ok;
                             failure = reason;
                         });
    }
    // Downloads the items and waits for the end.
    void download(const std::vector<ExperienceItem> &items)
    {
        finished = false;
        downloader->Download(items);
        ASSERT_TRUE(test::waitUntil([this] { return finished; }, 20000));
    }
    static ExperienceItem item(const QString &file, const QString &uri, const QString &sha256 = QString())
    {
        ExperienceItem i;
        i.name = QStringLiteral("Greeter");
        i.files = {file};
        i.uris = {uri};
        if (!sha256.isEmpty())
            i.sha256 = {sha256};
        return i;
    }
    static QString sha256(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    QByteArray addonFile(const QString &relative) const
    {
        QFile file(addons + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList leftovers() const
    {
        QStringList files;
        for (const QFileInfo &info :
             QDir(addons).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            files.append(info.fileName());
        return files;
    }

    test::LoopbackHttpsServer server;
    QTemporaryDir root; // root/Kivo is the add-on folder; root itself lies outside it
    QString addons;
    std::unique_ptr<ExperienceDownloader> downloader;
    QStringList lines;
    bool finished = false;
    bool succeeded = false;
    QString failure;
};

TEST_F(ExperienceDownloaderTest, TheCatalogueIsFetchedOverHttpsAndStored)
{
    const QByteArray ini = "[KivoExp]\r\nItems=2\r\n"
                           "name0=Greeter\r\nver0=1.2\r\ndesc0=Greets,\"on join\",everyone\r\nauth0=jane\r\n"
                           "files0=scripts/greet.ps\r\nuri0=https://127.0.0.1/greet.ps\r\nfolder0=scripts\r\n"
                           "name1=Smileys\r\nver1=2\r\n";
    server.route("/addons/Kivo/experience.ini", {"200 OK", {}, ini, 0});
    QSignalSpy ready(downloader.get(), &ExperienceDownloader::catalogueReady);
    downloader->GetCatalogue(server.url(QStringLiteral("/addons/")));
    ASSERT_TRUE(test::waitUntil([&] { return ready.count() == 1; }, 20000))
        << lines.join(u'\n').toStdString();
    const auto &items = downloader->Catalogue().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Caption(), QStringLiteral("Greeter (1.2)"));
    EXPECT_EQ(items[0].lines,
              (QStringList{QStringLiteral("Greets"), QStringLiteral("on join"), QStringLiteral("everyone")}));
    EXPECT_EQ(items[0].author, QStringLiteral("jane"));
    EXPECT_EQ(items[1].Caption(), QStringLiteral("Smileys (2)"));
    EXPECT_EQ(addonFile(QStringLiteral("experience.ini")), ini);
}

TEST_F(ExperienceDownloaderTest, ACatalogueThatCannotBeFetchedIsReported)
{
    const struct
    {
        const char *name;
        std::function<QString()> source;
        const char *reason;
    } cases[] = {
        {"not found", [this] { return server.url(QStringLiteral("/none")); }, "Not Found"},
        {"another scheme", [] { return QStringLiteral("ftp://127.0.0.1"); }, "not an http or https address"},
        {"too large",
         [this] {
             server.route("/big/Kivo/experience.ini",
                          {"200 OK", {}, QByteArray(ExperienceCatalogue::maxBytes + 10, 'x'), 0});
             return server.url(QStringLiteral("/big"));
         },
         "larger than"},
    };
    for (const auto &c : cases) {
        lines.clear();
        QSignalSpy failed(downloader.get(), &ExperienceDownloader::catalogueFailed);
        downloader->GetCatalogue(c.source());
        ASSERT_TRUE(test::waitUntil([&] { return failed.count() == 1; }, 20000)) << c.name;
        EXPECT_THAT(failed.at(0).at(0).toString().toStdString(), ::testing::HasSubstr(c.reason)) << c.name;
        ASSERT_EQ(lines.size(), 2) << c.name;
        EXPECT_EQ(lines.at(0), QStringLiteral("Kivo Experience.. experience.ini not found from URI"))
            << c.name;
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Reason: "))) << c.name;
    }
}

TEST_F(ExperienceDownloaderTest, AServerTheClientDoesNotTrustIsRefused)
{
    server.route("/Kivo/experience.ini", {"200 OK", {}, "[KivoExp]\r\nItems=0\r\n", 0});
    downloader->setCaCertificates({});
    QSignalSpy failed(downloader.get(), &ExperienceDownloader::catalogueFailed);
    downloader->GetCatalogue(server.url(QString()));
    ASSERT_TRUE(test::waitUntil([&] { return failed.count() == 1; }, 20000));
    EXPECT_THAT(failed.at(0).at(0).toString().toStdString(), ::testing::HasSubstr("certificate"));
}

TEST_F(ExperienceDownloaderTest, FilesAreStoredWithTheirProgressAndFoldersMade)
{
    const QByteArray script = QByteArray("begin writeln('hi'); end.\n").repeated(4000);
    const QByteArray smiley(3000, 's');
    server.route("/greet.ps", {"200 OK", {}, script, script.size() / 2});
    server.route("/smile.ico", {"200 OK", {}, smiley, 0});
    ExperienceItem greeter =
        item(QStringLiteral("scripts/greet.ps"), server.url(QStringLiteral("/greet.ps")), sha256(script));
    greeter.folders = {QStringLiteral("scripts"), QStringLiteral("%USER%/smileys.psm")};
    ExperienceItem icons =
        item(QStringLiteral("smileys.psm/smile.ico"), server.url(QStringLiteral("/smile.ico")));

    std::vector<std::pair<qint64, qint64>> steps;
    QObject::connect(downloader.get(), &ExperienceDownloader::progress,
                     [&](int index, int, qint64 received, qint64 total) {
                         if (index == 0)
                             steps.emplace_back(received, total);
                     });
    finished = false;
    downloader->Download({greeter, icons});
    // Half the script has come: the progress stands between the ends, nothing is in place.
    ASSERT_TRUE(
        test::waitUntil([&] { return !steps.empty() && steps.back().first >= script.size() / 2; }, 20000));
    EXPECT_EQ(steps.back().second, script.size());
    EXPECT_LT(steps.back().first, script.size());
    EXPECT_FALSE(QFile::exists(addons + QStringLiteral("/scripts/greet.ps")));
    server.release();
    ASSERT_TRUE(test::waitUntil([this] { return finished; }, 20000));
    EXPECT_TRUE(succeeded) << failure.toStdString();
    EXPECT_EQ(steps.back().first, script.size());
    EXPECT_EQ(addonFile(QStringLiteral("scripts/greet.ps")), script);
    EXPECT_EQ(addonFile(QStringLiteral("smileys.psm/smile.ico")), smiley);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Creating folder scripts"),
                           QStringLiteral("Creating folder %USER%/smileys.psm"),
                           QStringLiteral("Downloading ") + server.url(QStringLiteral("/greet.ps")),
                           QStringLiteral("Downloading ") + server.url(QStringLiteral("/smile.ico"))}));
    EXPECT_EQ(QDir(addons + QStringLiteral("/scripts")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("greet.ps")})
        << "no temporary file is left";
}

TEST_F(ExperienceDownloaderTest, RefusedDownloadsStoreNothing)
{
    const QByteArray body = "payload";
    server.route("/file", {"200 OK", {}, body, 0});
    const QByteArray httpTarget =
        QStringLiteral("http://127.0.0.1:%1/file").arg(server.serverPort()).toLatin1();
    server.redirect("/to-http", httpTarget);
    server.redirect("/to-other-host",
                    "https://localhost:" + QByteArray::number(server.serverPort()) + "/file");
    server.redirect("/same-host", "/file");
    server.route("/big", {"200 OK", {}, QByteArray(5000, 'b'), 0});
    QDir().mkpath(root.path() + QStringLiteral("/outside"));
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/outside"), addons + QStringLiteral("/link")));

    const auto url = [this](const char *path) { return server.url(QLatin1String(path)); };
    const struct
    {
        const char *name;
        ExperienceItem item;
        const char *reason; // empty: stored
        const char *stored; // where the file lands (or would)
    } cases[] = {
        {"right hash", item(QStringLiteral("ok.txt"), url("/file"), sha256(body)), "", "ok.txt"},
        {"hash mismatch", item(QStringLiteral("bad.txt"), url("/file"), sha256("other")),
         "does not have the SHA-256", "bad.txt"},
        {"no SHA-256 at all", item(QStringLiteral("bad.txt"), url("/file"), QStringLiteral("abc")),
         "is no SHA-256", "bad.txt"},
        {"dot dot", item(QStringLiteral("../escape.txt"), url("/file")), "is refused", "../escape.txt"},
        {"variable then dot dot", item(QStringLiteral("%USER%/../escape.txt"), url("/file")), "is refused",
         "../escape.txt"},
        {"absolute path", item(root.path() + QStringLiteral("/escape.txt"), url("/file")), "is refused",
         "../escape.txt"},
        {"through a link", item(QStringLiteral("link/escape.txt"), url("/file")), "is refused",
         "../outside/escape.txt"},
        {"boot script", item(QStringLiteral("scripts/boot.ps"), url("/file")), "runs at start",
         "scripts/boot.ps"},
        {"redirect to http", item(QStringLiteral("r1.txt"), url("/to-http")), "redirect", "r1.txt"},
        {"redirect to another host", item(QStringLiteral("r2.txt"), url("/to-other-host")), "redirect",
         "r2.txt"},
        {"redirect on the same host", item(QStringLiteral("r3.txt"), url("/same-host")), "", "r3.txt"},
        {"plain http address", item(QStringLiteral("h.txt"), QString::fromLatin1(httpTarget)),
         "an https address", "h.txt"},
        {"too large", item(QStringLiteral("big.txt"), url("/big")), "larger than", "big.txt"},
    };
    downloader->setLimits({ExperienceCatalogue::maxBytes, 4096});
    for (const auto &c : cases) {
        lines.clear();
        download({c.item});
        const bool stored = QFile::exists(addons + u'/' + QLatin1String(c.stored));
        if (*c.reason == 0) {
            EXPECT_TRUE(succeeded) << c.name << ": " << failure.toStdString();
            EXPECT_EQ(addonFile(QLatin1String(c.stored)), body) << c.name;
        } else {
            EXPECT_FALSE(succeeded) << c.name;
            EXPECT_THAT(failure.toStdString(), ::testing::HasSubstr(c.reason)) << c.name;
            EXPECT_FALSE(stored) << c.name;
            EXPECT_EQ(lines.last(), QStringLiteral("Reason: ") + failure) << c.name;
        }
    }
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/escape.txt")));
    EXPECT_EQ(QDir(root.path() + QStringLiteral("/outside")).entryList(QDir::Files), QStringList());
    for (const QString &file : leftovers())
        EXPECT_TRUE(file == u"ok.txt" || file == u"r3.txt") << file.toStdString();
}

TEST(AddonTargetsTest, ResolvesInsideTheAddonFolderOnly)
{
    QTemporaryDir root;
    const QString base = root.path() + QStringLiteral("/Kivo");
    QDir().mkpath(base);
    const AddonTargets targets{base, QStringLiteral("/opt/kivo")};
    const struct
    {
        const char *target;
        const char *resolved; // relative to base; null: refused
    } cases[] = {
        {"a.txt", "a.txt"},
        {"sub/dir/a.txt", "sub/dir/a.txt"},
        {"sub/../a.txt", "a.txt"},
        {"sub\\a.txt", "sub/a.txt"},
        {"%USER%/a.txt", "a.txt"},
        {"%KIVO%/a.txt", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"../Kivo2/a.txt", nullptr},
        {"a\nb", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> r = targets.Resolve(QString::fromUtf8(c.target));
        if (c.resolved)
            EXPECT_EQ(r, QDir(base).canonicalPath() + u'/' + QLatin1String(c.resolved)) << c.target;
        else
            EXPECT_EQ(r, std::nullopt) << c.target;
    }
}

} // namespace
} // namespace kivo
