#pragma once

#include <QString>

// Folders and files only their owner may read: logs, kept text, the data folder, the runtime
// folder of the single-instance socket.
namespace kivo {

// Creates `path` and its missing parents with mode 0700 (the umask can only take more away).
// Folders that already exist are left as they are. Returns whether `path` is a folder now.
bool makePrivateFolder(const QString &path);

// `path` is a folder (not a link to one) that this user owns and nobody else may enter; one
// that is ours but open to others is closed (mode 0700). False for anything else, or when it
// cannot be made so; `problem` then says why.
bool ensurePrivateFolder(const QString &path, QString *problem = nullptr);

} // namespace kivo
