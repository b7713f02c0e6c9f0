#pragma once

#include <QString>

namespace kivo::script {

// A compiler message as the editor lists it (row and column counted from 1).
struct EditorMessage
{
    QString fileName;
    int row = 0;
    int column = 0;
    QString text;
};

} // namespace kivo::script
