#include "platform/server/EmbeddedServer.h"
#include "session/Deployment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("R08_SOURCE_DIR"))
        qputenv("R08_SOURCE_DIR", R08_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("R08_BINARY_DIR"))
        qputenv("R08_BINARY_DIR", R08_BINARY_DIR_DEFAULT);
    // The user's settings (remembered choices) and folders of this run alone:
    // tests run side by side and must not see each other's, nor the machine's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    r08::platform::server::install();
    r08::session::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
