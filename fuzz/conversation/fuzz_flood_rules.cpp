// The +f parameter of a channel as the server sends it in a MODE line, read by the channel
// mode editor when it opens, and the mode change OK sends with what was read.
//
// Checks: a parameter that reads fails without touching the rules or reads into rules whose
// composed parameter reads back to the same rules; a mode change text starts with its sign.
#include "conversation/core/channelmodechange.h"
#include "conversation/core/floodrules.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray parameter(reinterpret_cast<const char *>(data), qsizetype(size));
    FloodRules rules;
    const FloodRules before = rules;
    if (!rules.Read(parameter)) {
        check(rules == before);
        return 0;
    }
    const QByteArray composed = rules.Compose();
    FloodRules again;
    again.FloodSeconds = rules.FloodSeconds;
    check(again.Read(composed));
    if (!composed.isEmpty()) {
        for (int type = 0; type < FloodRules::TypeCount; ++type) {
            if (!rules.Rules[type].Enabled)
                continue;
            check(again.Rules[type].Enabled && again.Rules[type].Count == rules.Rules[type].Count);
        }
        check(again.FloodSeconds == rules.FloodSeconds);
    }

    ChannelModeState have;
    have.SetFlag('f', true);
    have.FloodRule = parameter;
    ChannelModeState want;
    want.SetFlag('f', true);
    want.FloodRule = composed;
    const QByteArray change = ChannelModeChange(have, want);
    check(change.isEmpty() || change.startsWith('-') || change.startsWith('+'));
    return 0;
}
