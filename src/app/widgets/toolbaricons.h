#pragma once

#include <QIcon>

namespace kivo {

// The toolbar's pictures, drawn as shapes at whatever size and pixel ratio they are shown:
// nothing to decode at start-up, and sharp on a high-density screen.
enum class ToolbarIcon {
    Serverbook,
    Options,
    Colors,
    Font,
    RunScript,
    Tracer,
    Editor,
    Profiler,
    NewFavorite,
    Favorites,
    Background,
    Urls,
};

QIcon toolbarIcon(ToolbarIcon which);

} // namespace kivo
