// LoadSettings + SaveSettings of a full Kivo.ini (every key, 20 highlight rules, 20
// favorites), each save replacing the file. Reference in the same run: QSettings reading
// every key of the same file and writing it back. And a long numbered list written, against
// reading it.
#include "base/inifile.h"
#include "settings/keptvalues.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Benchmarks reading and writing a settings file on disk, each on a private copy in a temporary
// folder. A Fixture prepares that file before the timed loop, and the benchmark then opens its own
// store or QSettings on the same path, so the fixture's work stays out of the timing. The folder
// is deleted with the Fixture, which therefore has to outlive everything that uses the path.
struct Fixture
{
    QTemporaryDir dir;
    kivo::AppFolders folders;

    Fixture()
    {
        folders.program = dir.path();
        folders.data = dir.path();
        kivo::SettingsStore store(folders);
        store.LoadSettings();
        store.SaveSettings();
        QStringList highlights;
        QStringList favorites;
        for (int i = 0; i < 20; ++i) {
            // The last field wraps to stay within 0..15: i = 17 gives "word17,0,1".
            highlights << QStringLiteral("word%1,0,%2").arg(i).arg(i % 16);
            // One arg() call fills all three %1 places: i = 3 gives "Channel
            // 3",irc.example3.net:+6697/chan3.
            favorites << QStringLiteral("\"Channel %1\",irc.example%1.net:+6697/chan%1").arg(i);
        }
        store.saveHighlights(highlights);
        store.saveFavorites(favorites);
        // Edits the file directly, after the store's last save here, so no later save from this
        // store's record can replace these values.
        kivo::IniFile(store.iniPath()).update([](kivo::IniDocument &d) {
            d.writeInteger(u"transparency", u"level", 200);
            d.writeBool(u"transparency", u"enabled", true);
            d.writeInteger(u"Infobar", u"height", 170);
        });
    }
};

void BM_LoadAndSaveSettings(benchmark::State &state)
{
    Fixture f;
    kivo::SettingsStore store(f.folders);
    int i = 0;
    for (auto _ : state) {
        store.LoadSettings();
        store.record().nick =
            (++i & 1) ? QStringLiteral("alice") : QStringLiteral("bob"); // a real write each time
        store.SaveSettings();
    }
    state.SetLabel(QStringLiteral("%1 bytes").arg(QFile(store.iniPath()).size()).toStdString());
}
BENCHMARK(BM_LoadAndSaveSettings)->Unit(benchmark::kMicrosecond);

void BM_LoadSettings(benchmark::State &state)
{
    Fixture f;
    kivo::SettingsStore store(f.folders);
    for (auto _ : state)
        store.LoadSettings();
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State &state)
{
    Fixture f;
    kivo::SettingsStore store(f.folders);
    // Loaded once, outside the timing, so that the saves start from the file's values.
    store.LoadSettings();
    int i = 0;
    for (auto _ : state) {
        // The name alternates (i = 1 alice, i = 2 bob), so the record differs from the one saved
        // in the pass before.
        store.record().nick = (++i & 1) ? QStringLiteral("alice") : QStringLiteral("bob");
        store.SaveSettings();
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

// Reference: QSettings reads every key of the same file and writes them all back.
void BM_QSettingsReference(benchmark::State &state)
{
    Fixture f;
    const QString path = f.folders.dataFile(u"Kivo.ini");
    int i = 0;
    for (auto _ : state) {
        QSettings in(path, QSettings::IniFormat);
        QList<std::pair<QString, QVariant>> values;
        // All values are collected before the first setValue, so reading and writing stay separate
        // steps.
        for (const QString &key : in.allKeys())
            values.append({key, in.value(key)});
        QSettings out(path, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            out.setValue(key, value);
        out.setValue(QStringLiteral("general/nick"),
                     (++i & 1) ? QStringLiteral("alice") : QStringLiteral("bob"));
        // Pushes the pending changes to the file at this point instead of leaving that to the
        // destructor.
        out.sync();
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_QSettingsReference)->Unit(benchmark::kMicrosecond);

// A numbered list of n entries written into a Kivo.ini whose list section ends in a blank
// line before the next section (as saved files do); reference in the same run: reading the
// written file. Writing grows as reading does, about linearly in n.
QByteArray listFile()
{
    return "[general]\nnick=bob\n\n[favorites]\ncount=0\n\n[highlights]\ncount=0\n";
}

QStringList listEntries(int n)
{
    QStringList entries;
    for (int i = 0; i < n; ++i)
        entries << QStringLiteral("\"Channel %1\",irc.example%1.net:+6697/chan%1").arg(i);
    return entries;
}

void BM_WriteNumberedList(benchmark::State &state)
{
    const QStringList entries = listEntries(int(state.range(0)));
    for (auto _ : state) {
        kivo::IniDocument doc = kivo::IniDocument::parse(listFile());
        kivo::writeFavorites(doc, entries);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_WriteNumberedList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadNumberedListReference(benchmark::State &state)
{
    kivo::IniDocument written = kivo::IniDocument::parse(listFile());
    kivo::writeFavorites(written, listEntries(int(state.range(0))));
    const QByteArray bytes = written.toBytes();
    for (auto _ : state) {
        const kivo::IniDocument doc = kivo::IniDocument::parse(bytes);
        benchmark::DoNotOptimize(kivo::readKeptValues(doc).favorites.size());
    }
}
BENCHMARK(BM_ReadNumberedListReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
