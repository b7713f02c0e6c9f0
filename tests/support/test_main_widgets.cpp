#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Widget tests: ctest sets QT_QPA_PLATFORM=offscreen; default to it when run by hand too.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
