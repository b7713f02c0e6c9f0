#pragma once

#include "textview/core/tircrtfview.h"

#include <QString>

namespace kivo {

// What a new conversation view takes from the settings and the colour scheme.
struct DisplaySettings
{
    QString font = QStringLiteral("Lucida Console"); // face name as the user chose it, any script
    int fontsize = 10;
    bool font_bold = false;
    bool font_italic = false;
    bool font_underline = false;
    bool smoothScrolling = false;
    bool parseutf8 = true;
    int cWinBack = 0;
    int cMsg = 1;
    int backgroundOrientation = -1; // background/orientation; 0..3 draw the shared picture
    ConversationSettings conversation;
};

} // namespace kivo
