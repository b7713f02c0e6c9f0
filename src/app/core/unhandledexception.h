#pragma once

#include <QString>

#include <functional>

namespace kivo {

// The message of the exception being handled (inside a catch block): what() of a standard
// exception, else a fixed text.
QString currentExceptionMessage();

// Delivers one event through `deliver`. An exception that escapes the handler stops there:
// `report` gets its message and the event counts as not handled. The application objects
// (headless and windowed) call this from notify(), so no exception ever crosses the event loop.
template<class Deliver>
bool deliverGuarded(Deliver &&deliver, const std::function<void(const QString &)> &report)
{
    try {
        return deliver();
    } catch (...) {
        const QString message = currentExceptionMessage();
        if (report)
            report(message);
        return false;
    }
}

} // namespace kivo
