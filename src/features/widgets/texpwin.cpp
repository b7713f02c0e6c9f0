#include "features/widgets/texpwin.h"

#include "features/core/experiencedownloader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {
namespace {

constexpr int stepsPerFile = 1000;

template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TExpWin::TExpWin(ExperienceDownloader &downloader, QWidget *parent)
    : QDialog(parent), m_downloader(downloader)
{
    setObjectName(QStringLiteral("TExpWin"));
    setWindowTitle(QStringLiteral("Kivo Experience Center"));
    ShowMessage = [this](const QString &title, const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    SourceLabel = named(new QLabel(QStringLiteral("Source URI:"), this), "SourceLabel");
    SourceEdit = named(new QLineEdit(DefaultSource(), this), "SourceEdit");
    SourceLabel->setBuddy(SourceEdit);
    GetButton = named(new QPushButton(QStringLiteral("&Get"), this), "GetButton");
    UpdatesLabel = named(new QLabel(QStringLiteral("Kivo Experience Updates:"), this), "UpdatesLabel");
    Updates = named(new QListWidget(this), "Updates");
    AboutLabel = named(new QLabel(QStringLiteral("About this Experience:"), this), "AboutLabel");
    About = named(new QPlainTextEdit(this), "About");
    About->setReadOnly(true);
    FilesLabel = named(new QLabel(QStringLiteral("Files:"), this), "FilesLabel");
    Files = named(new QListWidget(this), "Files");
    AuthorLabel = named(new QLabel(QStringLiteral("Author: "), this), "AuthorLabel");
    AuthorLabel->setTextFormat(Qt::PlainText);
    AuthorLabel->setProperty("languageData", true); // the catalogue's author
    Progress = named(new QProgressBar(this), "Progress");
    Progress->setRange(0, stepsPerFile);
    Progress->setValue(0);
    DownloadButton = named(new QPushButton(QStringLiteral("&Download"), this), "DownloadButton");
    DownloadButton->setEnabled(false);
    CloseButton = named(new QPushButton(QStringLiteral("&Close"), this), "CloseButton");

    auto *source = new QHBoxLayout;
    source->addWidget(SourceLabel);
    source->addWidget(SourceEdit, 1);
    source->addWidget(GetButton);
    auto *lists = new QGridLayout;
    lists->addWidget(UpdatesLabel, 0, 0);
    lists->addWidget(Updates, 1, 0, 3, 1);
    lists->addWidget(AboutLabel, 0, 1);
    lists->addWidget(About, 1, 1);
    lists->addWidget(FilesLabel, 2, 1);
    lists->addWidget(Files, 3, 1);
    lists->addWidget(AuthorLabel, 4, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addWidget(DownloadButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(GetButton, &QPushButton::clicked, this, &TExpWin::get);
    connect(DownloadButton, &QPushButton::clicked, this, &TExpWin::download);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Updates, &QListWidget::currentRowChanged, this, &TExpWin::showItem);
    connect(&m_downloader, &ExperienceDownloader::catalogueReady, this, &TExpWin::fill);
    connect(&m_downloader, &ExperienceDownloader::catalogueFailed, this, [this] {
        GetButton->setEnabled(true);
        ShowMessage(windowTitle(), QStringLiteral("Unable to get Experience updates from that server"));
    });
    connect(&m_downloader, &ExperienceDownloader::fileStarted, this, [this](int index, int count) {
        Progress->setRange(0, count * stepsPerFile);
        Progress->setValue(index * stepsPerFile);
    });
    connect(&m_downloader, &ExperienceDownloader::progress, this,
            [this](int index, int, qint64 received, qint64 total) {
                const int part =
                    total > 0 ? int(std::min<qint64>(received * stepsPerFile / total, stepsPerFile)) : 0;
                Progress->setValue(index * stepsPerFile + part);
            });
    connect(&m_downloader, &ExperienceDownloader::downloadFinished, this, [this](bool ok) { finished(ok); });
}

void TExpWin::get()
{
    DownloadButton->setEnabled(false);
    GetButton->setEnabled(false);
    m_downloader.GetCatalogue(SourceEdit->text());
}

void TExpWin::fill()
{
    GetButton->setEnabled(true);
    Updates->clear();
    for (const ExperienceItem &item : m_downloader.Catalogue().items) {
        auto *row = new QListWidgetItem(item.Caption(), Updates);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    DownloadButton->setEnabled(Updates->count() > 0);
    if (Updates->count() > 0)
        Updates->setCurrentRow(0);
}

void TExpWin::showItem(int row)
{
    const auto &items = m_downloader.Catalogue().items;
    About->clear();
    Files->clear();
    AuthorLabel->setText(QStringLiteral("Author: "));
    if (row < 0 || row >= int(items.size()))
        return;
    const ExperienceItem &item = items[size_t(row)];
    About->setPlainText(item.lines.join(u'\n'));
    Files->addItems(item.files);
    AuthorLabel->setText(QStringLiteral("Author: ") + item.author);
}

std::vector<ExperienceItem> TExpWin::TickedItems() const
{
    std::vector<ExperienceItem> ticked;
    const auto &items = m_downloader.Catalogue().items;
    for (int row = 0; row < Updates->count() && row < int(items.size()); ++row) {
        if (Updates->item(row)->checkState() == Qt::Checked)
            ticked.push_back(items[size_t(row)]);
    }
    return ticked;
}

void TExpWin::download()
{
    const std::vector<ExperienceItem> items = TickedItems();
    if (items.empty())
        return;
    DownloadButton->setEnabled(false);
    GetButton->setEnabled(false);
    Progress->setValue(0);
    m_downloader.Download(items);
}

void TExpWin::finished(bool ok)
{
    GetButton->setEnabled(true);
    DownloadButton->setEnabled(true);
    if (ok) {
        Progress->setValue(Progress->maximum());
        accept();
        return;
    }
    ShowMessage(
        windowTitle(),
        QStringLiteral("Download of one of the components failed! please restart Kivo\r\nand try again."));
}

} // namespace kivo
