#include "app_wiring.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv); // the client is a widgets application (tray)
    QApplication::setOrganizationName(QStringLiteral("Trevo"));
    QApplication::setApplicationName(QStringLiteral("trevo-tests"));
    wireServices(); // as the client does at start
    return RUN_ALL_TESTS();
}
