#pragma once

#include "textview/core/conversationview.h"
#include "textview/core/displaysettings.h"
#include "textview/widgets/irctextbox.h"

#include <QFrame>
#include <QTimer>

#include <memory>

namespace kivo {

// The frame every conversation window embeds: one IRC text box filling it, the one entry for
// new lines (AddLine: smileys, time stamp, log, console link) and the 300 ms burst timer that
// paints a flood of lines once per tick.
class Tircrtfview : public QFrame
{
    Q_OBJECT
public:
    explicit Tircrtfview(QWidget *parent = nullptr);

    TIRCTextBox *IRCTextBox1 = nullptr;
    QTimer *rndropti = nullptr;

    // Prepares a new view: font, smooth scrolling, UTF-8, colours, the shared background
    // picture, then one empty line at the bottom. ViewKind is back to none.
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

    void AddLine(const QByteArray &line) { m_view.AddLine(line); }
    void WriteLogLine(const QByteArray &line) { m_view.WriteLogLine(line); }
    void rndroptiTimer() { m_view.rndroptiTimer(); }

    ConversationView &View() { return m_view; }
    int ViewKind() const { return m_view.ViewKind; }
    void SetViewKind(int kind) { m_view.ViewKind = kind; }
    QByteArray LogFileName() const { return m_view.LogFileName; }
    void SetLogFileName(const QByteArray &name) { m_view.LogFileName = name; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FrameResize();
    ConversationView m_view;
};

} // namespace kivo
