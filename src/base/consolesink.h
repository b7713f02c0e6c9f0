#pragma once

#include <QByteArray>

namespace kivo {

// Where subsystems write their status and error lines: the console. The text is display
// bytes (UTF-8 when parseutf8 is on, else Windows-1252), one line without its line end.
// User-interface thread only.
class ConsoleSink
{
public:
    virtual ~ConsoleSink() = default;
    virtual void WriteLine(const QByteArray &text) = 0;
};

} // namespace kivo
