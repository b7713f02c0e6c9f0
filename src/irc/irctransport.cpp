/*
 * Gives the transport interface's virtual destructor its single out-of-line definition.
 */
#include "irc/irctransport.h"

namespace kivo::irc {

IrcTransport::~IrcTransport() = default;

} // namespace kivo::irc
