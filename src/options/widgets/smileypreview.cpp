#include "options/widgets/smileypreview.h"

#include "features/core/smileypack.h"
#include "options/core/smileypackinfo.h"

#include <QPainter>

namespace kivo {

SmileyPreview::SmileyPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName("SmileyPreview");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void SmileyPreview::SetIcons(const QStringList &files)
{
    m_icons.clear();
    for (const QString &file : files) {
        // Read as the loader reads icons (size limits included), at 16 pixels.
        const std::optional<SmileyIcon> icon =
            file.isEmpty() ? std::nullopt : ReadSmileyIcon(file, SmileyData::defaultIconSize);
        QImage image;
        if (icon) {
            image = icon->doubled.isNull() ? icon->image : icon->doubled;
            image.setDevicePixelRatio(icon->doubled.isNull() ? 1.0 : 2.0);
        }
        m_icons.append(image);
    }
    update();
}

void SmileyPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QList<QPoint> positions = SmileyPackInfo::previewPositions(int(m_icons.size()), width());
    for (int i = 0; i < m_icons.size(); ++i) {
        if (!m_icons[i].isNull())
            painter.drawImage(positions[i], m_icons[i]);
    }
}

} // namespace kivo
