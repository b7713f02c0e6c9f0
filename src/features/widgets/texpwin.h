#pragma once

#include "features/core/experiencecatalogue.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kivo {

class ExperienceDownloader;

// "Kivo Experience Center": the catalogue of add-ons from "Source URI:" ("&Get"), the list
// "Kivo Experience Updates:" with a box to tick per add-on, what the selected one is ("About
// this Experience:", "Files:", "Author: "), and "&Download" with a progress bar. A finished
// download closes the dialog with OK. Nothing here waits in a nested event loop: the network
// answers later, and the messages are shown without blocking.
class TExpWin : public QDialog
{
    Q_OBJECT
public:
    // Where the catalogue is looked for until the user names another server.
    static QString DefaultSource() { return QStringLiteral("https://kivo.example"); }

    explicit TExpWin(ExperienceDownloader &downloader, QWidget *parent = nullptr);

    // A message (title, text); a non-blocking message box unless replaced.
    std::function<void(const QString &title, const QString &text)> ShowMessage;

    // The add-ons ticked in the list, in list order.
    std::vector<ExperienceItem> TickedItems() const;

    QLabel *SourceLabel = nullptr;
    QLineEdit *SourceEdit = nullptr;
    QPushButton *GetButton = nullptr;
    QLabel *UpdatesLabel = nullptr;
    QListWidget *Updates = nullptr;
    QLabel *AboutLabel = nullptr;
    QPlainTextEdit *About = nullptr;
    QLabel *FilesLabel = nullptr;
    QListWidget *Files = nullptr;
    QLabel *AuthorLabel = nullptr;
    QProgressBar *Progress = nullptr;
    QPushButton *DownloadButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    void get();
    void fill();
    void showItem(int row);
    void download();
    void finished(bool ok);

    ExperienceDownloader &m_downloader;
};

} // namespace kivo
