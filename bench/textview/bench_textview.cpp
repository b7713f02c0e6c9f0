// Conversation view speed: a flood of lines through AddLine with the burst timer running, a
// full repaint of a full buffer, a re-wrap after a width change, and the memory a buffered
// line costs. Offscreen, a 1280x800 view in the settings' default font.
#include "textview/core/displaysettings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/smileytable.h"
#include "textview/core/tircrtfview.h"
#include "textview/widgets/conversationframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace kivo;

const QList<QByteArray> SmileyTexts = {":)", ":(", ";)",  ":D", ":P", ":-)", ":-(", ":O", "<3",  ":|",
                                       "8)", ":S", ":'(", "xD", ":*", "^^",  "o_O", ":3", ">:(", ":/"};

// Words, some coloured, some bold, some smileys; `minBytes`..`maxBytes` per line.
QList<QByteArray> makeLines(int count, int minBytes, int maxBytes, quint32 seed)
{
    static const char *words[] = {"hello", "there",  "channel", "network", "message", "flood",  "quite",
                                  "a",     "longer", "word",    "irc",     "server",  "client", "text"};
    QRandomGenerator rng(seed);
    QList<QByteArray> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int target = minBytes + int(rng.bounded(maxBytes - minBytes + 1));
        QByteArray line = ColourPrefix(int(rng.bounded(16)));
        line.append("<nick");
        line.append(QByteArray::number(i % 50));
        line.append(">");
        line.append(ColourPrefix(1));
        while (line.size() < target) {
            line.append(' ');
            const quint32 r = rng.bounded(20);
            if (r == 0) {
                line.append(SmileyTexts[int(rng.bounded(SmileyTexts.size()))]);
            } else if (r == 1) {
                line.append('\003');
                line.append(QByteArray::number(rng.bounded(16)));
                line.append(',');
                line.append(QByteArray::number(rng.bounded(16)));
            } else if (r == 2) {
                line.append('\002');
            }
            line.append(words[rng.bounded(int(sizeof words / sizeof *words))]);
        }
        line.truncate(target);
        lines.append(line);
    }
    return lines;
}

// Mixed scripts in UTF-8: Latin with combining accents, Arabic and Hebrew with numbers,
// Devanagari, Thai, CJK and emoji sequences (ZWJ families, skin tones, flags, keycaps), some
// coloured or bold, `minBytes`..`maxBytes` per line (cut at a character boundary).
QList<QByteArray> makeMixedLines(int count, int minBytes, int maxBytes, quint32 seed)
{
    static const char *words[] = {"hello",
                                  "channel",
                                  "caf\u00e9",
                                  "cafe\u0301",
                                  "na\u00efve",
                                  "\u0645\u0631\u062d\u0628\u0627",
                                  "\u0627\u0644\u0639\u0631\u0628\u064a\u0629 123",
                                  "\u05e9\u05dc\u05d5\u05dd",
                                  "\u05e2\u05d1\u05e8\u05d9\u05ea 42",
                                  "\u0928\u092e\u0938\u094d\u0924\u0947",
                                  "\u0939\u093f\u0928\u094d\u0926\u0940",
                                  "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
                                  "\u4f60\u597d\u4e16\u754c",
                                  "\u65e5\u672c\u8a9e\u306e\u6587",
                                  "\U0001F44D\U0001F3FD",
                                  "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                  "\U0001F1E9\U0001F1EA",
                                  "1\uFE0F\u20E3",
                                  "\u2764\uFE0F",
                                  "\U0001F600",
                                  "text",
                                  "server"};
    QRandomGenerator rng(seed);
    QList<QByteArray> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int target = minBytes + int(rng.bounded(maxBytes - minBytes + 1));
        QByteArray line = ColourPrefix(int(rng.bounded(16)));
        line.append("<nick");
        line.append(QByteArray::number(i % 50));
        line.append(">");
        line.append(ColourPrefix(1));
        while (line.size() < target) {
            line.append(' ');
            const quint32 r = rng.bounded(20);
            if (r == 1) {
                line.append('\003');
                line.append(QByteArray::number(rng.bounded(16)));
            } else if (r == 2) {
                line.append('\002');
            }
            line.append(QString::fromUtf8(words[rng.bounded(int(sizeof words / sizeof *words))]).toUtf8());
        }
        // Cut at a character boundary.
        qsizetype cut = qMin<qsizetype>(target, line.size());
        while (cut > 0 && cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.truncate(cut);
        lines.append(line);
    }
    return lines;
}

// The application object the widgets need, made on first use and kept to the end.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_textview";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

DisplaySettings benchSettings()
{
    ensureApplication();
    DisplaySettings s; // the settings' default font and colours
    s.conversation.smileysEnabled = true;
    s.conversation.smileyPackLoaded = true;
    s.conversation.smileys = std::make_shared<SmileyTable>(SmileyTexts);
    return s;
}

// A conversation window's text as the program shows it: the frame's text box handed over to
// a conversation view, and the window's 300 ms burst timer.
struct WindowText
{
    ConversationFrame frame;
    Tircrtfview view;
    QTimer rndropti;
    explicit WindowText(const DisplaySettings &s)
    {
        frame.ApplyDisplaySettings(s);
        view.setSettings(s.conversation);
        view.ViewKind = Tircrtfview::KindConversation;
        view.attachTextBox(frame.IRCTextBox1, &frame.IRCTextBox1->Buffer());
        rndropti.setInterval(300);
        QObject::connect(&rndropti, &QTimer::timeout, [this] { view.rndroptiTimer(); });
        rndropti.start();
    }
};

void BM_AddLineFlood(benchmark::State &state)
{
    ensureApplication();
    const QList<QByteArray> lines = makeLines(100000, 80, 300, 1);
    qint64 bytes = 0;
    for (const QByteArray &l : lines)
        bytes += l.size();
    for (auto _ : state) {
        WindowText text(benchSettings());
        Tircrtfview &view = text.view;
        text.frame.resize(1280, 800);
        text.frame.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < lines.size(); ++i) {
            view.AddLine(lines[i]);
            // Lines arrive through the event loop: let the 300 ms timer and paints run.
            if ((i & 63) == 0)
                QApplication::processEvents();
        }
        view.rndroptiTimer();
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(text.frame.IRCTextBox1->MaxScroll());
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(lines.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["avg_bytes"] = double(bytes) / double(lines.size());
}
BENCHMARK(BM_AddLineFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference for the flood: the same lines only appended to a bounded list.
void BM_ReferenceListAppend(benchmark::State &state)
{
    const QList<QByteArray> lines = makeLines(100000, 80, 300, 1);
    for (auto _ : state) {
        QList<QByteArray> list;
        for (const QByteArray &l : lines) {
            list.append(l);
            if (list.size() > 600)
                list.removeFirst();
        }
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(lines.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceListAppend)->Unit(benchmark::kMillisecond);

struct FullView
{
    bool applicationReady = (ensureApplication(), true); // before the first widget
    ConversationFrame view;
    // mixed: the mixed-script corpus with UTF-8 on, else Latin text in the system code page.
    explicit FullView(bool mixed = false)
    {
        ensureApplication();
        DisplaySettings s = benchSettings();
        s.parseutf8 = mixed;
        view.ApplyDisplaySettings(s);
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();
        for (const QByteArray &l : mixed ? makeMixedLines(600, 300, 300, 2) : makeLines(600, 300, 300, 2))
            view.IRCTextBox1->AppendNoScroll(l);
        view.IRCTextBox1->ScrollToBottom();
    }
};

void BM_FullRepaint(benchmark::State &state)
{
    FullView f(state.range(0) != 0);
    TIRCTextBox &box = *f.view.IRCTextBox1;
    box.Paint();
    for (auto _ : state) {
        box.Paint();
        benchmark::DoNotOptimize(box.BackBuffer().constBits());
    }
    state.counters["rows"] = box.MaxScroll() + 1;
    state.counters["lines"] = double(box.Lines().size());
}
BENCHMARK(BM_FullRepaint)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Second argument: how far the width changes; by one pixel most rows stay as they were, by half
// the width every line wraps anew.
void BM_RewrapAfterWidthChange(benchmark::State &state)
{
    FullView f(state.range(0) != 0);
    TIRCTextBox &box = *f.view.IRCTextBox1;
    box.Paint();
    // The box itself is resized: resizing the view would scroll to the bottom, which paints,
    // and so the wrap would happen before the timed paint.
    const int full = box.width();
    const int other = full - int(state.range(1));
    int w = full;
    for (auto _ : state) {
        w = w == full ? other : full;
        state.PauseTiming();
        box.resize(w, box.height()); // the next paint finds the width changed and wraps again
        state.ResumeTiming();
        box.Paint();
        benchmark::DoNotOptimize(box.MaxScroll());
    }
    state.counters["rows"] = box.MaxScroll() + 1;
}
BENCHMARK(BM_RewrapAfterWidthChange)
    ->ArgNames({"mixed", "step"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 640})
    ->Args({1, 640})
    ->Unit(benchmark::kMillisecond);

// A font change: every line is measured and wrapped anew and the rows on screen drawn from
// nothing (no word widths or shaped rows kept).
void BM_FontChange(benchmark::State &state)
{
    FullView f(state.range(0) != 0);
    TIRCTextBox &box = *f.view.IRCTextBox1;
    box.Paint();
    QFont fonts[2] = {box.Font(), box.Font()};
    fonts[1].setPointSize(fonts[0].pointSize() + 1);
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        box.SetFont(fonts[k]); // paints
        benchmark::DoNotOptimize(box.MaxScroll());
    }
    state.counters["rows"] = box.MaxScroll() + 1;
}
BENCHMARK(BM_FontChange)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MemoryPerBufferedLine(benchmark::State &state)
{
    ensureApplication();
    const QList<QByteArray> lines = makeLines(600, 80, 300, 3);
    double perLine = 0, avgBytes = 0;
    {
        // Warm-up: the font engine's glyph caches are shared by all views; fill them first.
        WindowText warm(benchSettings());
        warm.view.ViewKind = Tircrtfview::KindNone;
        warm.frame.resize(1280, 800);
        warm.frame.show();
        for (const QByteArray &l : lines)
            warm.view.AddLine(l);
        warm.view.rndroptiTimer();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        WindowText text(benchSettings());
        Tircrtfview &view = text.view;
        text.frame.resize(1280, 800);
        text.frame.show();
        QApplication::processEvents();
        // 600 lines, each a copy of its own as a line read from the network would be; what the
        // heap holds more once the view has them (and the copies are let go) is their cost,
        // wrap rows and list slots included.
        const size_t before = mallinfo2().uordblks;
        QList<QByteArray> copies;
        qint64 bytes = 0;
        for (const QByteArray &l : lines) {
            copies.append(QByteArray(l.constData(), l.size()));
            bytes += l.size();
        }
        for (const QByteArray &l : copies)
            view.AddLine(l);
        view.rndroptiTimer();
        copies = QList<QByteArray>();
        const size_t after = mallinfo2().uordblks;
        perLine = (double(after) - double(before)) / double(lines.size());
        avgBytes = double(bytes) / double(lines.size());
    }
    state.counters["bytes_per_line"] = perLine;
    state.counters["avg_line_bytes"] = avgBytes;
    state.counters["aim_bytes"] = 2 * avgBytes + 64;
}
BENCHMARK(BM_MemoryPerBufferedLine)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
