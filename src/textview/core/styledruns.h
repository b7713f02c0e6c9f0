#pragma once

#include "textview/core/formatcodes.h"
#include "textview/core/ircpalette.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Styled runs: a line walked byte by byte, consecutive text bytes gathered into runs that
// share one formatting state. A code byte (with the digits and commas the colour grammar takes
// with it) ends the run in progress and then changes the state. Runs keep the order of the line.
namespace kivo {

// Two renderers read the codes slightly differently: the text box of the conversation views
// and the single-line renderer of list columns.
enum class RunFlavour { TextBox, SingleLine };

// Colours of a state: a palette index 0..15, or one of these two.
inline constexpr int BaseForeground = -1; // the base font colour (the canvas colour on entry)
inline constexpr int BaseBackground = -2; // the background colour (the brush colour on entry)

struct RunState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false; // single-line renderer only
    int foreground = BaseForeground;
    int background = BaseBackground;
    bool backgroundOpaque = false; // false: nothing is filled behind the text

    friend bool operator==(const RunState &, const RunState &) = default;
};

// Applies one colour code to a state. `base` is the state the line started from (text box:
// the base font's flags).
inline void ApplyColourCode(const ColourCode &code, RunFlavour flavour, const RunState &base, RunState &s)
{
    if (code.reset) {
        if (flavour == RunFlavour::TextBox) {
            s.bold = base.bold;
            s.italic = base.italic;
            s.underline = base.underline;
        }
        s.foreground = BaseForeground;
        s.background = BaseBackground;
        s.backgroundOpaque = false;
        return;
    }
    if (code.background >= 0) {
        s.background = PaletteIndexFor(code.background);
        s.backgroundOpaque = true;
    }
    if (code.foreground >= 0)
        s.foreground = PaletteIndexFor(code.foreground);
    if (code.clearBackground) {
        s.background = BaseBackground;
        s.backgroundOpaque = false;
    }
}

// Walks `line` and calls, in order of the line:
//   v.text(start, length, state)   a run of bytes of `line` drawn as text
//   v.smiley(index, state)         text box: 0x07 followed by one or two digits
//   v.tab(state)                   single line: a TAB, drawn as three spaces
// `state` starts as `base` and is left as the line's final state.
template<class Visitor>
void WalkStyledRuns(QByteArrayView line, RunFlavour flavour, const RunState &base, RunState &state,
                    Visitor &&v)
{
    const char *d = line.data();
    const qsizetype n = line.size();
    const bool textBox = flavour == RunFlavour::TextBox;
    qsizetype runStart = 0;
    qsizetype i = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            v.text(runStart, end - runStart, static_cast<const RunState &>(state));
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(d[i]);
        if (c >= 0x20) {
            ++i;
            continue;
        }
        switch (c) {
        case IrcCode::Bold:
            flush(i);
            state.bold = !state.bold;
            ++i;
            break;
        case IrcCode::Italic:
        case IrcCode::Italic2:
            flush(i);
            state.italic = !state.italic;
            ++i;
            break;
        case IrcCode::Underline:
            flush(i);
            state.underline = !state.underline;
            ++i;
            break;
        case IrcCode::Colour: {
            flush(i);
            const ColourCode code = ReadColourCode(line.sliced(i + 1));
            ApplyColourCode(code, flavour, base, state);
            i += 1 + code.consumed;
            break;
        }
        case IrcCode::Reset:
            flush(i);
            if (textBox) {
                state = base;
            } else {
                state = RunState{};
            }
            ++i;
            break;
        case IrcCode::Dropped04:
            flush(i);
            ++i;
            break;
        case IrcCode::Tab:
            flush(i);
            if (!textBox)
                v.tab(static_cast<const RunState &>(state));
            ++i;
            break;
        case IrcCode::FixedPitch:
            flush(i);
            if (!textBox)
                state.fixedPitch = !state.fixedPitch;
            ++i;
            break;
        case IrcCode::Reverse:
            flush(i);
            if (!textBox) {
                std::swap(state.foreground, state.background);
                state.backgroundOpaque = true;
            }
            ++i;
            break;
        case IrcCode::Smiley:
            if (!textBox) {
                ++i; // drawn as text
                continue;
            }
            flush(i);
            ++i;
            if (i < n && IsDigitByte(d[i])) {
                int index = d[i++] - '0';
                if (i < n && IsDigitByte(d[i]))
                    index = index * 10 + (d[i++] - '0');
                v.smiley(index, static_cast<const RunState &>(state));
            }
            break;
        default:
            if (!textBox) {
                ++i; // drawn as text
                continue;
            }
            flush(i);
            ++i;
            break;
        }
        runStart = i;
    }
    flush(n);
}

// One piece of a walked line, for callers that want a list (tests, the channel list column).
struct StyledRun
{
    enum Kind { Text, Smiley, Tab };
    Kind kind = Text;
    QByteArray text; // Text: the bytes; Smiley: empty; Tab: three spaces
    int smiley = -1;
    RunState state;

    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

QList<StyledRun> ParseStyledRuns(QByteArrayView line, RunFlavour flavour, const RunState &base = {});

} // namespace kivo
