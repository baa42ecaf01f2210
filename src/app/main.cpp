// talvo-mobile: the app on an emulated device.
#include "DeviceFacts.h"
#include "DeviceWindow.h"
#include "Memory.h"
#include "Platform.h"
#include "QtWebViews.h"
#include "Rendering.h"
#include "TalvoMobile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Talvo_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Talvo_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Talvo_ModelPlugin)
Q_IMPORT_QML_PLUGIN(TalvoPlugin)

namespace {

// Adds the file's certificates to the CA list of the process-wide default TLS configuration,
// beside those already there. A missing file gives an empty list and leaves the default as it was.
// It has to run before the first request, which TalvoMobile's constructor may already send through
// its probe.
void trustCertificate(const QString &file)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    if (certificates.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace

int main(int argc, char *argv[])
{
    Memory::tuneAllocator();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "TALVO Mobile on an emulated device. Ctrl+R rotates, Escape is BACK on Android devices, "
        "Ctrl+B sends the app to the background and back, Home is the keyboard's Home key."));
    parser.addHelpOption();
    QCommandLineOption deviceOption(QStringLiteral("device"),
                                    QStringLiteral("The device to emulate."),
                                    QStringLiteral("NAME"), QStringLiteral("ipad-pro-12.9"));
    QCommandLineOption nmeaOption(QStringLiteral("nmea"),
                                  QStringLiteral("A recorded GPS track (NMEA) for the location."),
                                  QStringLiteral("FILE"));
    QCommandLineOption quitOption(QStringLiteral("quit-after"),
                                  QStringLiteral("Quit after MS milliseconds (scripts, tests)."),
                                  QStringLiteral("MS"));
    parser.addOptions({deviceOption, nmeaOption, quitOption});
    // Parsed before the application exists, so that a wrong device needs no display.
    QStringList arguments;
    // Starts at 0 because the parser takes the first entry for the program's name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // parse() neither prints nor exits as process() would, so messages and exit codes are made
    // here: 2 for a bad command line or device, 0 for help.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "talvo-mobile: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s\nDevices:\n%s", qPrintable(parser.helpText()),
                    qPrintable(DeviceTable::names()));
        return 0;
    }
    const DeviceFacts *device = DeviceTable::find(parser.value(deviceOption));
    if (!device) {
        std::fprintf(stderr, "talvo-mobile: unknown device \"%s\"; the devices are:\n%s",
                     qPrintable(parser.value(deviceOption)), qPrintable(DeviceTable::names()));
        return 2;
    }

    // Comes before WebEngine and the application object: the X11 platform reads the variable set
    // here while QGuiApplication is constructed, and started() removes it right after.
    Rendering::setUp();
    // The emulated device trusts the local county services' own certificate, and no other
    // that no authority signed: its web views by the key's hash, its requests below.
    QtWebViews::initialize(QByteArrayLiteral(TALVO_TLS_KEY_HASH));
    QGuiApplication app(argc, argv);
    Rendering::started();
    QGuiApplication::setApplicationName(QStringLiteral("talvo-mobile"));
    trustCertificate(QStringLiteral(TALVO_TLS_CERT));

    // Declaration order matters: locals are destroyed in reverse, so talvo goes first, while the
    // engine, platform and window it points to still exist. It is also a child of the window's
    // content item, which would otherwise delete an object on the stack.
    DeviceWindow window(*device);
    QtPlatformOptions options;
    options.nmeaFile = parser.value(nmeaOption);
    options.window = &window;
    options.orientation = window.orientationControl();
    options.lifecycle = window.lifecycle();
    std::unique_ptr<Platform> platform = createQtPlatform(Settings::defaults(), *device, options);

    // The stage must have its size before the app works out the device facts.
    window.show();
    // Set by hand rather than left to a later resize event. With a stage of 0 x 0, CheckTablet
    // would get 0 inches and answer PHONE, and later resizes update only the orientation.
    window.contentItem()->setSize(window.size());
    QQmlEngine engine;
    TalvoMobile talvo(platform.get(), &engine, window.contentItem());
    talvo.start();

    // Text that is no number becomes 0, which quits as soon as the event loop runs.
    if (parser.isSet(quitOption))
        QTimer::singleShot(parser.value(quitOption).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
