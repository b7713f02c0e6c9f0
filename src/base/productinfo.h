#pragma once

namespace kivo {

// Where users get the client: named in the default quit messages. One place, so the main
// window's shutdown and the server windows' own quit say the same.
inline constexpr char productDownloadAddress[] = "https://kivo.example/download";

} // namespace kivo
