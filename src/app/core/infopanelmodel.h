#pragma once

#include "app/core/infopanellist.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

namespace kivo {

class SettingsStore;

// The lists of the info panel (TInfoBar), in tab order.
enum class InfoList { Highlights, Notices, DccMessages, Urls, CompletedDownloads };
inline constexpr int infoListCount = 5;

// What the info panel does, without the panel: five lists with the newest entry on top, the
// add operation of each, and the height rule of the panel.
//
// Texts arrive as conversation bytes (UTF-8 when parseutf8 is on, else Windows-1252) with
// their formatting codes already removed, and are decoded for display here by the record's
// parseutf8 at the time of the add; time texts ("hh:mm:ss") and file paths arrive as text.
//
// Each list holds at most maxEntries rows; adding to a full list drops its oldest row.
// User-interface thread only.
class InfoPanelModel
{
public:
    static constexpr int maxEntries = 1000;
    static constexpr int minHeight = 75;
    static constexpr int maxHeight = 300;

    InfoPanelModel();
    InfoPanelModel(const InfoPanelModel &) = delete;
    InfoPanelModel &operator=(const InfoPanelModel &) = delete;
    ~InfoPanelModel();

    // The tab caption of a list ("Highlight messages", "Notices", ...).
    static QStringView Title(InfoList list);
    InfoPanelList &List(InfoList list) { return *m_lists[size_t(list)]; }
    const InfoPanelList &List(InfoList list) const { return *m_lists[size_t(list)]; }

    // The settings store, once the data folder is known: parseutf8 is read from its record and
    // the panel height is written to it. Without one, texts decode as Windows-1252 and heights
    // are held but not stored.
    void SetStore(SettingsStore *store) { m_store = store; }

    // "Highlight messages": time, sender, the highlight word that matched, and the message
    // (channel name + "> " + plain text).
    void AddHighlight(const QString &time, const QByteArray &from, const QByteArray &highlightOn,
                      const QByteArray &message);
    // "Notices": inserted without being selected.
    void AddNotice(const QString &time, const QByteArray &from, const QByteArray &message);
    void AddDccMessage(const QString &time, const QByteArray &from, const QByteArray &message);
    void AddUrl(const QString &time, const QByteArray &from, const QByteArray &message);
    // "Completed Downloads": the received file's path in the "Filename" column.
    void AddCompletedDownload(const QString &time, const QByteArray &from, const QString &filePath);

    // The panel's height held between minHeight and maxHeight.
    static int HoldHeight(int height);
    // The panel was resized to `height`: returns the held height and, with a store, writes it
    // to Infobar/height when it changed.
    int Resized(int height);
    // The height the panel should take: Infobar/height of the store (held), else the default.
    int StoredHeight() const;

private:
    QString decode(const QByteArray &bytes) const;
    SettingsStore *m_store = nullptr;
    std::array<std::unique_ptr<InfoPanelList>, infoListCount> m_lists;
};

} // namespace kivo
