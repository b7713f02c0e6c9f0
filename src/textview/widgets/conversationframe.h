#pragma once

#include "textview/core/displaysettings.h"
#include "textview/widgets/tirctextbox.h"

#include <QFrame>

#include <memory>

namespace kivo {

// The frame every conversation window's widget embeds: one IRC text box filling it, in the fonts
// and colours of the settings. It draws; the window's conversation view (Tircrtfview) decides
// what goes into the box once the widget has handed the box over to it.
class ConversationFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ConversationFrame(QWidget *parent = nullptr);

    TIRCTextBox *IRCTextBox1 = nullptr;

    // Prepares a new text box: font, smooth scrolling, UTF-8, colours, the shared background
    // picture, then one empty line at the bottom.
    void ApplyDisplaySettings(const DisplaySettings &settings,
                              std::shared_ptr<const QPixmap> backgroundPicture = nullptr);
    // The settings or the colour scheme changed: font (fixed-pitch fallback), smooth
    // scrolling, UTF-8 and colours again; the lines stay.
    void ReapplyDisplaySettings(const DisplaySettings &settings);
    // The settings font (face, size, bold, italic, underline), falling back to a fixed-pitch
    // face where the named one is missing.
    static QFont DisplayFont(const DisplaySettings &settings);
    // The conversation font from its parts: a fixed-pitch fallback for a face Linux lacks, and
    // 10 points when no size is set.
    static QFont FixedPitchFont(const QString &face, int pointSize, bool bold, bool italic, bool underline);
    // Text colour of the box from the scheme's message colour.
    void ApplyTextColour(int cMsg);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FrameResize();
};

} // namespace kivo
