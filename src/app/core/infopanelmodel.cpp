#include "app/core/infopanelmodel.h"

#include "settings/settingsstore.h"
#include "textview/core/textdecoding.h"

#include <algorithm>

namespace kivo {

namespace {

struct ListDefinition
{
    InfoList list;
    QStringView title;
    bool selectAdded;
    int columns;
    // Sized for the widest list; columns tells how many are used, so a list with three leaves the
    // last one empty.
    QStringView headers[4];
};

// Title uses the InfoList value as an index into this table, so the entries must stand in the
// order of the enum. Cells are added in the order of the headers here, so a changed column needs
// the matching Add method changed too.
constexpr ListDefinition listDefinitions[] = {
    {InfoList::Highlights, u"Highlight messages", true, 4, {u"Time", u"From", u"Highlight on", u"Message"}},
    {InfoList::Notices, u"Notices", false, 3, {u"Time", u"From", u"Message"}},
    {InfoList::DccMessages, u"DCC Messages", true, 3, {u"Time", u"From", u"Message"}},
    {InfoList::Urls, u"URLs", true, 3, {u"Time", u"From", u"Message"}},
    {InfoList::CompletedDownloads, u"Completed Downloads", true, 3, {u"Time", u"From", u"Filename"}},
};

} // namespace

InfoPanelModel::InfoPanelModel()
{
    for (const ListDefinition &d : listDefinitions) {
        QStringList headers;
        for (int i = 0; i < d.columns; ++i)
            headers << d.headers[i].toString();
        m_lists[size_t(d.list)] = std::make_unique<InfoPanelList>(headers, d.selectAdded, maxEntries);
    }
}

InfoPanelModel::~InfoPanelModel() = default;

QStringView InfoPanelModel::Title(InfoList list)
{
    return listDefinitions[size_t(list)].title;
}

QString InfoPanelModel::decode(const QByteArray &bytes) const
{
    // The setting is read for each text, so a change affects only rows added later; with no store
    // the flag is false.
    return DecodeDisplayText(bytes, m_store && m_store->record().parseutf8);
}

void InfoPanelModel::AddHighlight(const QString &time, const QByteArray &from, const QByteArray &highlightOn,
                                  const QByteArray &message)
{
    List(InfoList::Highlights).Add({time, decode(from), decode(highlightOn), decode(message)});
}

void InfoPanelModel::AddNotice(const QString &time, const QByteArray &from, const QByteArray &message)
{
    List(InfoList::Notices).Add({time, decode(from), decode(message)});
}

void InfoPanelModel::AddDccMessage(const QString &time, const QByteArray &from, const QByteArray &message)
{
    List(InfoList::DccMessages).Add({time, decode(from), decode(message)});
}

void InfoPanelModel::AddUrl(const QString &time, const QByteArray &from, const QByteArray &message)
{
    List(InfoList::Urls).Add({time, decode(from), decode(message)});
}

void InfoPanelModel::AddCompletedDownload(const QString &time, const QByteArray &from,
                                          const QString &filePath)
{
    // The path is already a QString and goes in undecoded, unlike the sender's name.
    List(InfoList::CompletedDownloads).Add({time, decode(from), filePath});
}

int InfoPanelModel::HoldHeight(int height)
{
    return std::clamp(height, minHeight, maxHeight);
}

int InfoPanelModel::Resized(int height)
{
    const int held = HoldHeight(height);
    // The limited height is what gets saved, and the caller gets the same value back to apply.
    if (m_store)
        m_store->saveInfobarHeight(held);
    return held;
}

int InfoPanelModel::StoredHeight() const
{
    // Limited again on reading, since the stored number may lie outside the range.
    return HoldHeight(m_store ? m_store->kept().infobarHeight : SettingsKeptValues().infobarHeight);
}

} // namespace kivo
