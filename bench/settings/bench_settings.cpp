// LoadSettings + SaveSettings of a full Kivo.ini (every key, 20 highlight rules, 20
// favorites), each save replacing the file. Reference in the same run: QSettings reading
// every key of the same file and writing it back.
#include "base/inifile.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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
            highlights << QStringLiteral("word%1,0,%2").arg(i).arg(i % 16);
            favorites << QStringLiteral("\"Channel %1\",irc.example%1.net:+6697/chan%1").arg(i);
        }
        store.saveHighlights(highlights);
        store.saveFavorites(favorites);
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
    store.LoadSettings();
    int i = 0;
    for (auto _ : state) {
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
        for (const QString &key : in.allKeys())
            values.append({key, in.value(key)});
        QSettings out(path, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            out.setValue(key, value);
        out.setValue(QStringLiteral("general/nick"),
                     (++i & 1) ? QStringLiteral("alice") : QStringLiteral("bob"));
        out.sync();
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_QSettingsReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
