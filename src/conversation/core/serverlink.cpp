#include "conversation/core/serverlink.h"

#include "irc/tidirc.h"

namespace kivo {

QByteArray ServerLink::OwnNick()
{
    return engine().CurrentNick();
}

} // namespace kivo
