#pragma once

#include <QFont>

namespace kivo::test {

// Widget tests measure with one fixed font so widths are whole character cells.
inline QFont fixedFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    f.setKerning(false);
    return f;
}

} // namespace kivo::test
