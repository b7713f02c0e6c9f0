// Test helper: writes Kivo.ini over and over through SaveSettings until it is killed. Every
// generation g sets every text field to "gen<g>" and every integer field to g, and reports
// "saved <g>" on stdout once the file holds it.
#include "settings/settingsstore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    kivo::AppFolders folders;
    folders.program = QString::fromLocal8Bit(argv[1]);
    folders.data = QString::fromLocal8Bit(argv[1]);
    kivo::SettingsStore store(folders);
    store.LoadSettings();
    for (int generation = 1;; ++generation) {
        kivo::settings &r = store.record();
        for (const kivo::SettingsField &field : kivo::settingsFields()) {
            std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(r.*member)>;
                    if constexpr (std::is_same_v<T, QString>)
                        r.*member = QStringLiteral("gen") + QString::number(generation);
                    else if constexpr (std::is_same_v<T, int>)
                        r.*member = generation;
                },
                field.member);
        }
        if (!store.SaveSettings())
            return 1;
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
