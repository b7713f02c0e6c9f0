#include "features/core/experiencedownloader.h"

#include "base/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>

namespace kivo {
namespace {

constexpr int maxRedirects = 5;

bool usableScheme(const QString &scheme)
{
    return scheme == u"https" || scheme == u"http";
}

} // namespace

ExperienceDownloader::ExperienceDownloader(AddonTargets targets, QString dataFolder, QObject *parent)
    : QObject(parent), m_targets(std::move(targets)), m_dataFolder(std::move(dataFolder)),
      m_network(new QNetworkAccessManager(this))
{}

ExperienceDownloader::~ExperienceDownloader()
{
    Abort();
}

std::optional<QUrl> ExperienceDownloader::CatalogueUrl(const QString &source)
{
    QString text = source.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text + QStringLiteral("/Kivo/experience.ini"), QUrl::StrictMode);
    if (!url.isValid() || !usableScheme(url.scheme()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void ExperienceDownloader::say(const QString &line)
{
    if (WriteLine)
        WriteLine(line);
}

QNetworkReply *ExperienceDownloader::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_caCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::redirected, this, [this, reply, from = url](const QUrl &to) {
        if (redirectAllowed(from, to)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty("kivoReason",
                           QString(QStringLiteral("the redirect to ") + to.toString() +
                                   QStringLiteral(" is refused: another scheme, host or port")));
        reply->abort();
    });
    return reply;
}

bool ExperienceDownloader::redirectAllowed(const QUrl &from, const QUrl &to) const
{
    return to.scheme() == from.scheme() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(from.scheme() == u"https" ? 443 : 80) == from.port(from.scheme() == u"https" ? 443 : 80);
}

void ExperienceDownloader::GetCatalogue(const QString &source)
{
    Abort();
    m_failed = false;
    const std::optional<QUrl> url = CatalogueUrl(source);
    if (!url) {
        const QString reason = QStringLiteral("not an http or https address: ") + source;
        say(QStringLiteral("Kivo Experience.. experience.ini not found from URI"));
        say(QStringLiteral("Reason: ") + reason);
        emit catalogueFailed(reason);
        return;
    }
    m_sourceScheme = url->scheme();
    QNetworkReply *reply = get(*url);
    m_reply = reply;
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, body] {
        body->append(reply->readAll());
        if (body->size() > m_limits.catalogueBytes) {
            reply->setProperty(
                "kivoReason",
                QStringLiteral("the catalogue is larger than %1 bytes").arg(m_limits.catalogueBytes));
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        QString reason = reply->property("kivoReason").toString();
        if (reason.isEmpty())
            body->append(reply->readAll());
        if (reason.isEmpty() && reply->error() != QNetworkReply::NoError)
            reason = reply->errorString();
        if (reason.isEmpty() && body->size() > m_limits.catalogueBytes)
            reason = QStringLiteral("the catalogue is larger than %1 bytes").arg(m_limits.catalogueBytes);
        QString writeError;
        if (reason.isEmpty() &&
            !(QDir().mkpath(m_dataFolder) &&
              writeFileAtomically(QDir(m_dataFolder).filePath(QStringLiteral("experience.ini")), *body,
                                  &writeError)))
            reason = QStringLiteral("experience.ini could not be written: ") + writeError;
        if (!reason.isEmpty()) {
            say(QStringLiteral("Kivo Experience.. experience.ini not found from URI"));
            say(QStringLiteral("Reason: ") + reason);
            emit catalogueFailed(reason);
            return;
        }
        m_catalogue = ExperienceCatalogue::parse(*body);
        emit catalogueReady();
    });
}

void ExperienceDownloader::Download(const std::vector<ExperienceItem> &items)
{
    Abort();
    m_failed = false;
    m_jobs.clear();
    m_next = 0;
    // Every file is checked before anything is made or fetched.
    for (const ExperienceItem &item : items) {
        if (item.files.size() != item.uris.size()) {
            fail(item.name + QStringLiteral(": ") + QString::number(item.files.size()) +
                 QStringLiteral(" files but ") + QString::number(item.uris.size()) +
                 QStringLiteral(" addresses"));
            return;
        }
        for (int k = 0; k < item.files.size(); ++k) {
            const std::optional<QString> target = m_targets.ResolveFile(item.files.at(k));
            if (!target) {
                fail(QStringLiteral("the target ") + item.files.at(k) +
                     QStringLiteral(" is refused: outside ") + m_targets.base +
                     QStringLiteral(" or a file that runs at start"));
                return;
            }
            const QUrl url(item.uris.at(k).trimmed(), QUrl::StrictMode);
            if (!url.isValid() || url.host().isEmpty() ||
                !(url.scheme() == u"https" || url.scheme() == m_sourceScheme)) {
                fail(QStringLiteral("the address ") + item.uris.at(k) +
                     QStringLiteral(
                         " is refused: an https address (or one of the source's scheme) is needed"));
                return;
            }
            const std::optional<QByteArray> digest = item.Digest(k);
            if (!digest) {
                fail(item.name + QStringLiteral(": the SHA-256 of ") + item.files.at(k) +
                     QStringLiteral(" is no SHA-256"));
                return;
            }
            m_jobs.push_back({*target, url, *digest});
        }
        for (const QString &folder : item.folders) {
            if (!m_targets.Resolve(folder)) {
                fail(QStringLiteral("the folder ") + folder + QStringLiteral(" is refused: outside ") +
                     m_targets.base);
                return;
            }
        }
    }
    for (const ExperienceItem &item : items) {
        for (const QString &folder : item.folders) {
            say(QStringLiteral("Creating folder ") + folder);
            QDir().mkpath(*m_targets.Resolve(folder));
        }
    }
    startNext();
}

void ExperienceDownloader::startNext()
{
    if (m_failed)
        return;
    if (m_next >= m_jobs.size()) {
        emit downloadFinished(true, QString());
        return;
    }
    const Job &job = m_jobs[m_next];
    say(QStringLiteral("Downloading ") + job.url.toString());
    emit fileStarted(int(m_next), int(m_jobs.size()), job.url.toString());
    QDir().mkpath(QFileInfo(job.target).path());
    // The target may have become a link since it was checked.
    if (m_targets.ResolveFile(job.target) != job.target) {
        fail(QStringLiteral("the target ") + job.target + QStringLiteral(" is refused: outside ") +
             m_targets.base);
        return;
    }
    m_file = std::make_unique<QSaveFile>(job.target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(job.target + QStringLiteral(" could not be written: ") + m_file->errorString());
        return;
    }
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    m_received = 0;
    QNetworkReply *reply = get(job.url);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &ExperienceDownloader::fileReadyRead);
    connect(reply, &QNetworkReply::finished, this, &ExperienceDownloader::fileFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64, qint64 total) {
        if (total > m_limits.fileBytes && !m_failed) {
            reply->setProperty("kivoReason",
                               QStringLiteral("the file is larger than %1 bytes").arg(m_limits.fileBytes));
            reply->abort();
        }
    });
}

QString ExperienceDownloader::consume(QNetworkReply *reply)
{
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty() || !m_file)
        return {};
    m_received += bytes.size();
    if (m_received > m_limits.fileBytes)
        return QStringLiteral("the file is larger than %1 bytes").arg(m_limits.fileBytes);
    m_hash->addData(bytes);
    if (m_file->write(bytes) != bytes.size())
        return m_file->errorString();
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    emit progress(int(m_next), int(m_jobs.size()), m_received, length > 0 ? length : -1);
    return {};
}

void ExperienceDownloader::fileReadyRead()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (const QString reason = consume(reply); !reason.isEmpty()) {
        reply->setProperty("kivoReason", reason);
        reply->abort();
    }
}

void ExperienceDownloader::fileFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_failed)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    QString reason = reply->property("kivoReason").toString();
    if (reason.isEmpty() && reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    if (reason.isEmpty())
        reason = consume(reply);
    const Job &job = m_jobs[m_next];
    if (reason.isEmpty() && !job.digest.isEmpty() && m_hash->result() != job.digest)
        reason =
            job.url.toString() + QStringLiteral(" does not have the SHA-256 the catalogue gives; not stored");
    if (reason.isEmpty() && !m_file->commit())
        reason = job.target + QStringLiteral(" could not be written: ") + m_file->errorString();
    if (!reason.isEmpty()) {
        fail(reason);
        return;
    }
    m_file.reset();
    ++m_next;
    startNext();
}

void ExperienceDownloader::fail(const QString &reason)
{
    m_failed = true;
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    say(QStringLiteral("Reason: ") + reason);
    emit downloadFinished(false, reason);
}

void ExperienceDownloader::Abort()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

} // namespace kivo
