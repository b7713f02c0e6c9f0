/*
 * Gives TIdIRCTransport's defaulted destructor its definition outside the header.
 */
#include "tidirctransport.h"

namespace kivo::irc {

TIdIRCTransport::~TIdIRCTransport() = default;

} // namespace kivo::irc
