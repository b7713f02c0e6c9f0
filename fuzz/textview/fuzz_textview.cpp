// Arbitrary bytes through everything that reads conversation text: styled runs of both
// renderers, StripCodes, the decoders, smiley substitution and the time stamp format.
#include "textview/core/formatcodes.h"
#include "textview/core/smileytable.h"
#include "textview/core/styledruns.h"
#include "textview/core/textdecoding.h"
#include "textview/core/timeformat.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    for (RunFlavour flavour : {RunFlavour::TextBox, RunFlavour::SingleLine}) {
        struct Check
        {
            QByteArrayView line;
            qsizetype covered = 0;
            void text(qsizetype start, qsizetype length, const RunState &s)
            {
                if (start < 0 || length <= 0 || start + length > line.size())
                    std::abort();
                if (s.foreground > 15 || s.background > 15 || s.foreground < -2 || s.background < -2)
                    std::abort();
                covered += length;
            }
            void smiley(int index, const RunState &)
            {
                if (index < 0 || index > 99)
                    std::abort();
            }
            void tab(const RunState &) {}
        } check{bytes};
        RunState state;
        WalkStyledRuns(bytes, flavour, RunState{}, state, check);
        if (check.covered > bytes.size())
            std::abort();
    }
    (void)ParseStyledRuns(bytes, RunFlavour::SingleLine);

    const QByteArray plain = StripCodes(bytes);
    for (char c : plain)
        if (static_cast<unsigned char>(c) < 0x20)
            std::abort();
    if (plain.size() > bytes.size())
        std::abort();

    const QString wide = Utf8ToWide(bytes);
    if (wide.size() > bytes.size())
        std::abort();
    // Text that went through the lenient decoder comes back the same when encoded again and
    // decoded once more.
    const QByteArray utf8 = WideToUtf8(wide);
    if (Utf8ToWide(utf8) != wide)
        std::abort();

    const QByteArray jp = DecodeIso2022Jp(bytes);
    if (QString::fromUtf8(jp).toUtf8() != jp)
        std::abort();
    (void)LooksLikeIso2022Jp(bytes);
    (void)SystemCodePageToWide(bytes);

    // The first bytes (up to a NUL) as smiley texts, the rest as the line.
    const qsizetype split = bytes.indexOf('\0');
    if (split > 0) {
        const SmileyTable table(bytes.first(split).split(' '));
        (void)table.Substitute(bytes.sliced(split + 1));
    }
    if (size < 64)
        (void)FormatDateTime(bytes, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    return 0;
}
