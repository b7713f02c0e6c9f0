// ESIMODS.DAT, the plug-in modules the user enabled, and the library names scripts give to
// `external` declarations. Any file gives upper-cased names without blanks around them that
// read back the same once written; a library name never resolves outside the program folder
// unless it is one the user chose.
#include "script/host/esimodules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <stdlib.h>

using namespace kivo::script;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A program folder with a library, a folder below it, and a link to a file outside; a chosen
// library outside it and one that is not chosen.
struct Folders
{
    QString root;
    QString program;
    QString chosen;
    Folders()
    {
        char name[] = "/tmp/kivo-fuzz-esi-XXXXXX";
        root = QString::fromLocal8Bit(mkdtemp(name));
        program = root + QStringLiteral("/program");
        QDir().mkpath(program + QStringLiteral("/sub"));
        QDir().mkpath(root + QStringLiteral("/lib"));
        for (const QString &file :
             {program + QStringLiteral("/libok.so"), program + QStringLiteral("/sub/libdeep.so"),
              root + QStringLiteral("/lib/libchosen.so"), root + QStringLiteral("/lib/libother.so")}) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        QFile::link(root + QStringLiteral("/lib/libother.so"), program + QStringLiteral("/liblink.so"));
        chosen = root + QStringLiteral("/lib/libchosen.so");
    }
    ~Folders() { QDir(root).removeRecursively(); }
};

const Folders &folders()
{
    static const Folders f;
    return f;
}

EsiModules &modules()
{
    static Engine engine;
    static EsiModules modules = [] {
        EsiModules::Environment environment;
        environment.ScriptEngine = &engine;
        environment.WriteLine = [](const QString &) {};
        environment.ExecuteError = [](const QString &) {};
        environment.ProgramFolder = folders().program;
        environment.DataFolder = QStringLiteral("/nonexistent");
        return EsiModules(std::move(environment));
    }();
    return modules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = EsiModules::ParseEnabled(bytes);
    QByteArray written;
    for (const QString &name : names) {
        check(!name.isEmpty() && !name.contains(u'\n'));
        check(name == name.toUpper());
        written += name.toLocal8Bit() + "\r\n";
    }
    check(EsiModules::ParseEnabled(written) == names);

    EsiModules &esi = modules();
    esi.SetChosenLibraries({folders().chosen});
    for (const QByteArray &line : bytes.split('\n')) {
        const std::optional<std::string> path = esi.ResolveLibrary(line.toStdString());
        if (!path)
            continue;
        const QString resolved = QString::fromStdString(*path);
        check(resolved == folders().chosen || QFileInfo(resolved).absolutePath() == folders().program);
        check(!resolved.endsWith(u"libother.so") && !resolved.endsWith(u"libdeep.so"));
    }
    return 0;
}
