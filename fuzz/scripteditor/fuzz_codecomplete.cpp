// codecomplete.ini texts: any bytes parse without trouble, every entry read has its two items,
// and the parameter-hint scan of any line at any caret stays inside its lists.
#include "script/editor/core/codecompletion.h"
#include "script/editor/core/paramhint.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kivo::script;
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    const CodeCompletion completion = CodeCompletion::Parse(text);
    if (completion.HintNames().size() != completion.HintTexts().size())
        std::abort();
    const QString line = QString::fromUtf8(text.first(qMin<qsizetype>(text.size(), 512)));
    for (qsizetype caret = 0; caret <= line.size(); caret += 7) {
        const ParamHint hint = FindParamHint(line, caret, completion.HintNames());
        if (hint.hintIndex >= completion.HintNames().size() || hint.argument < 0)
            std::abort();
    }
    return 0;
}
