#pragma once

namespace kivo {

// What a place on the road of a typed command did with it. The road runs from the server
// window's keywords to the console's words, from a console word to the script function of the
// same name, and from there to the server as a raw line: each place either takes the command
// (Handled: the road ends there) or lets it go on to the next place (PassOn). A place may
// act and still pass the command on, as "/HELP" writes the help and then offers the word to
// the script.
enum class CommandResult { Handled, PassOn };

} // namespace kivo
