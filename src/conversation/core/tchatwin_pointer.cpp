#include "conversation/core/tchatwin.h"

namespace kivo {

Tchatwin::PointerState Tchatwin::PointerMoved(const QByteArray &)
{
    return {};
}
Tchatwin::PointerState Tchatwin::PointerPressed(const QByteArray &, Button)
{
    return {};
}
QString Tchatwin::SelectionReleased(const QByteArray &) const
{
    return {};
}
void Tchatwin::NickListMenuOpened(int) {}
void Tchatwin::NickMenuCommand(NickMenuItem) {}

} // namespace kivo
