#pragma once

#include "irc/irctags.h"

#include <QByteArray>

#include <array>

namespace kivo::irc {

// The current-message fields of the engine: one received line split into sender, command
// and parameter slots. The engine owns one instance; every line overwrites it, and the
// dispatcher and the CTCP/DCC decoders read it while that line is handled.
//
// The buffers are reused from line to line, so a steady stream of lines does not allocate
// once the slots have grown to the usual sizes.
class IrcLine
{
public:
    static constexpr int kSlotCount = 30; // slot 0 prefix, 1 command, 2..29 parameters
    static constexpr int kCut = 512;      // "cut to 512": a copy keeps at most this many bytes

    QByteArray CurrentLine;   // the line as received, terminator and tags part removed
    QByteArray RawTags;       // the tags part without its '@' (empty when the line has none)
    IrcTags Tags;             // RawTags parsed and unescaped
    QByteArray WorkText;      // scratch copy the tokenizer consumes from the front
    QByteArray SenderNick;    // prefix before its first '!'; empty without '!' or prefix
    QByteArray SenderAddress; // prefix after its first '!'; the whole prefix without '!'
    QByteArray Command;       // command word or numeric, as received
    QByteArray RawParams;     // everything after the command word and its blank
    std::array<QByteArray, kSlotCount> Params;

    // Parses WorkText into the fields above. Parameters past slot 29 are dropped (they
    // stay in WorkText); every slot after the last parameter becomes empty.
    void Tokenize();

    // Params[n], or an empty array for a slot number outside 0..29.
    const QByteArray &Param(int n) const
    {
        static const QByteArray empty;
        return (n >= 0 && n < kSlotCount) ? Params[n] : empty;
    }

    // Copies `line` into CurrentLine and WorkText, reusing their buffers. A tags part in
    // front ("@a=b;c :prefix ...") goes to RawTags and Tags first, together with the blanks
    // after it, so the tokenizer sees the line as a server without tags would send it.
    void SetLine(const char *data, qsizetype size);
};

// Sets `dst` to the bytes [data, data+size), reusing its buffer when it is not shared.
void assignBytes(QByteArray &dst, const char *data, qsizetype size);

} // namespace kivo::irc
