/*
 * Rethrows the current exception to find its type; with none being handled, the bare throw ends
 * the program.
 */
#include "app/core/unhandledexception.h"

#include <exception>

namespace kivo {

QString currentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace kivo
