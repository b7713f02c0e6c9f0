/*
 * Loads a pack's icons once, scaled to fit 16 by 16 pixels, and paints them in rows. The positions
 * are computed anew at each paint from the current width, so the icons flow into other rows when
 * the widget is resized.
 */
#include "options/widgets/smileypreview.h"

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
        QImage icon(file);
        // An icon that cannot be loaded stays in the list as a null image; paintEvent skips it,
        // which leaves a gap in its place in the grid.
        m_icons.append(icon.isNull() ? icon
                                     : icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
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
