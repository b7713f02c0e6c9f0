#pragma once

#include "features/core/experiencecatalogue.h"

#include <QCryptographicHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

class QSaveFile;

namespace kivo {

// The experience downloader's work: the catalogue from the source the user names, then the
// files of the add-ons the user ticks, into the add-on folder (the data folder).
//
// Safety: a source without a scheme is read over HTTPS; only http and https are used, and a
// file's address must use HTTPS or the source's own scheme. A redirect is followed only to
// the same scheme, host and port. The catalogue and each file are held to a size. A file is
// written to a temporary file beside its target and renamed into place only when it is
// complete and, when the catalogue gives one, has the right SHA-256. Targets and folders
// outside the add-on folder, and the files that run at start, are refused. Nothing
// downloaded is loaded or run here.
//
// User-interface thread only; everything answers later through the signals.
class ExperienceDownloader : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 catalogueBytes = ExperienceCatalogue::maxBytes;
        qint64 fileBytes = 64 * 1024 * 1024;
    };

    // `targets.base` is the add-on folder; experience.ini is kept in `dataFolder`.
    ExperienceDownloader(AddonTargets targets, QString dataFolder, QObject *parent = nullptr);
    ~ExperienceDownloader() override;

    // Console lines ("Creating folder ...", "Downloading ...", the reasons of failures).
    std::function<void(const QString &line)> WriteLine;

    void setLimits(Limits limits) { m_limits = limits; }
    // Certificates trusted besides the system's (a private catalogue server).
    void setCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates = certificates; }

    // The catalogue's address for a source: source + "/Kivo/experience.ini", HTTPS when the
    // source names no scheme; nothing for another scheme or no host.
    static std::optional<QUrl> CatalogueUrl(const QString &source);

    // Fetches the catalogue into dataFolder/experience.ini; catalogueReady or catalogueFailed.
    void GetCatalogue(const QString &source);
    const ExperienceCatalogue &Catalogue() const { return m_catalogue; }

    // Makes the folders of the items, then downloads their files in order; the first failure
    // ends it. downloadFinished(true) when every file is in place.
    void Download(const std::vector<ExperienceItem> &items);
    bool IsBusy() const { return m_reply != nullptr; }
    void Abort();

signals:
    void catalogueReady();
    void catalogueFailed(const QString &reason);
    // One file of `count` (from 0) begins; then its bytes as they arrive (total -1: unknown).
    void fileStarted(int index, int count, const QString &address);
    void progress(int index, int count, qint64 received, qint64 total);
    void downloadFinished(bool ok, const QString &reason);

private:
    struct Job
    {
        QString target; // resolved
        QUrl url;
        QByteArray digest; // empty: not checked
    };
    QNetworkReply *get(const QUrl &url);
    bool redirectAllowed(const QUrl &from, const QUrl &to) const;
    void startNext();
    QString consume(QNetworkReply *reply);
    void fileReadyRead();
    void fileFinished();
    void fail(const QString &reason);
    void say(const QString &line);

    AddonTargets m_targets;
    QString m_dataFolder;
    Limits m_limits;
    QList<QSslCertificate> m_caCertificates;
    QNetworkAccessManager *m_network;
    ExperienceCatalogue m_catalogue;
    QString m_sourceScheme = QStringLiteral("https");
    QPointer<QNetworkReply> m_reply;
    std::vector<Job> m_jobs;
    size_t m_next = 0;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
    qint64 m_received = 0;
    bool m_failed = false;
};

} // namespace kivo
