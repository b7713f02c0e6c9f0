#pragma once

#include "textview/core/conversationview.h"

#include <QByteArray>

namespace kivo {

// What a new conversation view takes from the settings and the colour scheme.
struct DisplaySettings
{
    QByteArray font = QByteArrayLiteral("Lucida Console");
    int fontsize = 10;
    bool font_bold = false;
    bool font_italic = false;
    bool font_underline = false;
    bool smoothScrolling = false;
    bool parseutf8 = false;
    int cWinBack = 0;
    int cMsg = 1;
    int backgroundOrientation = -1; // background/orientation; 0..3 draw the shared picture
    ConversationSettings conversation;
};

} // namespace kivo
