#include "textview/widgets/conversationframe.h"

#include "textview/core/ircpalette.h"

#include <QVBoxLayout>

namespace kivo {

ConversationFrame::ConversationFrame(QWidget *parent) : QFrame(parent), IRCTextBox1(new TIRCTextBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(IRCTextBox1);
    IRCTextBox1->PictureOrientation = 0;
    IRCTextBox1->Mark2Color = QColor(0, 255, 0);
}

void ConversationFrame::ApplyDisplaySettings(const DisplaySettings &s,
                                             std::shared_ptr<const QPixmap> backgroundPicture)
{
    QFont font(s.font);
    font.setPointSize(s.fontsize > 0 ? s.fontsize : 10);
    font.setBold(s.font_bold);
    font.setItalic(s.font_italic);
    font.setUnderline(s.font_underline);
    IRCTextBox1->SetFont(font);
    IRCTextBox1->UseSmoothScrolling = s.smoothScrolling;
    IRCTextBox1->SetUseUTF8(s.parseutf8);
    IRCTextBox1->SetBackGroundColor(QColor::fromRgb(PaletteRgb(s.cWinBack)));
    IRCTextBox1->SetFontColor(QColor::fromRgb(PaletteRgb(s.cMsg)));
    IRCTextBox1->ClearLines();
    if (s.backgroundOrientation >= 0) {
        IRCTextBox1->PictureOrientation = s.backgroundOrientation;
        IRCTextBox1->SetSharedPicture(std::move(backgroundPicture));
    }
    IRCTextBox1->AppendLine(QByteArray());
    IRCTextBox1->ScrollToBottom();
}

QFont ConversationFrame::DisplayFont(const DisplaySettings &s)
{
    return FixedPitchFont(s.font, s.fontsize, s.font_bold, s.font_italic, s.font_underline);
}

QFont ConversationFrame::FixedPitchFont(const QString &face, int pointSize, bool bold, bool italic,
                                        bool underline)
{
    // The face is usually a fixed-pitch one that Linux lacks: the fallback is fixed-pitch too,
    // the same as the input's and the nick list's.
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(pointSize > 0 ? pointSize : 10);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void ConversationFrame::ReapplyDisplaySettings(const DisplaySettings &s)
{
    const QFont font = DisplayFont(s);
    TIRCTextBox *box = IRCTextBox1;
    if (font != box->Font())
        box->SetFont(font);
    box->UseSmoothScrolling = s.smoothScrolling;
    if (box->UseUTF8() != s.parseutf8)
        box->SetUseUTF8(s.parseutf8);
    box->SetBackGroundColor(QColor::fromRgb(PaletteRgb(s.cWinBack)));
    box->SetFontColor(QColor::fromRgb(PaletteRgb(s.cMsg)));
    box->Paint();
}

void ConversationFrame::ApplyTextColour(int cMsg)
{
    IRCTextBox1->SetFontColor(QColor::fromRgb(PaletteRgb(cMsg)));
}

void ConversationFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

void ConversationFrame::FrameResize()
{
    IRCTextBox1->ScrollToBottom();
}

} // namespace kivo
