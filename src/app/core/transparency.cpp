/*
 * Maps a stored alpha level to an opacity factor: 240 gives about 0.94.
 */
#include "app/core/transparency.h"

#include <QtGlobal>

namespace kivo {

double windowOpacity(int level, bool enabled)
{
    if (!enabled)
        return 1.0;
    return qBound(0, level, 255) / 255.0;
}

} // namespace kivo
