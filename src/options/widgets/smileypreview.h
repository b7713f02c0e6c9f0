#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

namespace kivo {

// The "&Toys" page's preview of a smiley pack: every icon in a grid.
class SmileyPreview : public QWidget
{
    Q_OBJECT
public:
    explicit SmileyPreview(QWidget *parent = nullptr);

    // The icon files of the pack (none: an empty preview).
    void SetIcons(const QStringList &files);
    int IconCount() const { return int(m_icons.size()); }
    // Whether icon i could be read (a refused or missing file leaves its place empty).
    bool HasIcon(int i) const { return i >= 0 && i < m_icons.size() && !m_icons[i].isNull(); }
    QSize sizeHint() const override { return {240, 80}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QImage> m_icons;
};

} // namespace kivo
