#pragma once

#include <QString>

namespace kivo {

// One file or folder name made from a name the network chose (a channel, a nick, a host):
// it always names an entry directly inside its folder. Separators ('/', '\\') and control
// characters (NUL included) become '_'; a name that is empty, "." or ".." becomes one more
// '_' than it has characters. Everything else is kept as it is, so "#chat.log" stays
// "#chat.log" and "/etc/passwd" becomes "_etc_passwd".
QString SafeFileName(const QString &name);

} // namespace kivo
