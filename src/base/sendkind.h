#pragma once

namespace kivo {

// What a paced or delayed send becomes: a raw line (no target), a message or an action to a
// target. The numbers are the ones scripts and the output queue use (1, 2, 3).
enum class SendKind { Raw = 1, Message = 2, Action = 3 };

} // namespace kivo
