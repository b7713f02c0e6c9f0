/*
 * Collects a line's runs by handing WalkStyledRuns a visitor that stores each piece with the state
 * in force.
 */
#include "textview/core/styledruns.h"

namespace kivo {

QList<StyledRun> ParseStyledRuns(QByteArrayView line, RunFlavour flavour, const RunState &base)
{
    struct Collector
    {
        QByteArrayView line;
        QList<StyledRun> runs;
        void text(qsizetype start, qsizetype length, const RunState &s)
        {
            // Copies the bytes, so a run stays valid after the viewed line is gone.
            runs.append(StyledRun{StyledRun::Text, line.sliced(start, length).toByteArray(), -1, s});
        }
        void smiley(int index, const RunState &s) { runs.append(StyledRun{StyledRun::Smiley, {}, index, s}); }
        void tab(const RunState &s) { runs.append(StyledRun{StyledRun::Tab, QByteArray(3, ' '), -1, s}); }
    } collector{line, {}};
    // The walk changes this copy; base must stay intact for resets.
    RunState state = base;
    WalkStyledRuns(line, flavour, base, state, collector);
    return collector.runs;
}

} // namespace kivo
