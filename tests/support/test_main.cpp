#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Core and integration tests: an event loop without a display.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
