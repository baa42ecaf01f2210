// talvo-county: the local county services, for the demo and for trying the app by hand.
#include "CountyServer.h"
#include "Nmea.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

// Returns 2 for an unusable option value and 1 when the track cannot be written or a port cannot
// be opened; otherwise the event loop's exit code.
int main(int argc, char **argv)
{
    // Tiles, photos and PDFs are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the environment variable
    // has to be set before it. A platform already set by the user is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvo-county"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Local county services for TALVO Mobile"));
    cli.addHelpOption();
    const QCommandLineOption port({"p", "port"}, "Port on 127.0.0.1 (0: any free port).", "port",
                                  "8417");
    const QCommandLineOption tlsPort(
        "tls-port", "Port on 127.0.0.1 for the same services over TLS (the street imagery).",
        "port", "8418");
    const QCommandLineOption parcels("parcels", "Number of parcels of the county.", "n", "3000");
    const QCommandLineOption seed("seed", "Seed of the generated county.", "seed", "4417");
    const QCommandLineOption fault(
        "fault",
        "Fault for a path: PATH=KIND, KIND one of delay:MS, status:CODE, "
        "cut, malformed, noanswer, joined by '+', '*N' for N times. Repeatable.",
        "path=kind");
    const QCommandLineOption nmea(
        "nmea", "Write a GPS track (NMEA) along the county's streets to FILE.", "file");
    const QCommandLineOption firstOwner(
        "first-owner", "Owner name of the first account, as given (markup included).", "name");
    cli.addOptions({port, tlsPort, parcels, seed, fault, nmea, firstOwner});
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    cli.process(app);

    bool ok = true;
    CountyServer::Options options;
    options.parcels = cli.value(parcels).toInt(&ok);
    if (!ok || options.parcels < 1) {
        std::fprintf(stderr, "talvo-county: --parcels takes a positive number\n");
        return 2;
    }
    options.seed = cli.value(seed).toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "talvo-county: --seed takes a number\n");
        return 2;
    }
    options.firstOwner = cli.value(firstOwner);
    // Read as a wider type and range-checked before the cast to 16 bits, which would otherwise
    // turn 65536 into 0, meaning any free port.
    const uint wantedPort = cli.value(port).toUInt(&ok);
    if (!ok || wantedPort > 65535) {
        std::fprintf(stderr, "talvo-county: --port takes a port number\n");
        return 2;
    }
    const uint wantedTlsPort = cli.value(tlsPort).toUInt(&ok);
    if (!ok || wantedTlsPort > 65535) {
        std::fprintf(stderr, "talvo-county: --tls-port takes a port number\n");
        return 2;
    }

    QElapsedTimer timer;
    // Started before the server is constructed so that the ready line includes the time that
    // takes.
    timer.start();
    CountyServer server(options);
    for (const QString &f : cli.values(fault)) {
        CountyServer::Fault parsed;
        // Splitting at the last '=' lets the path contain one itself: "/a=b=cut" gives path "/a=b"
        // and kind "cut". A result of -1 (no '=') or 0 (empty path) is refused.
        const int eq = f.lastIndexOf('=');
        if (eq <= 0 || !CountyServer::parseFault(f.mid(eq + 1), &parsed)) {
            std::fprintf(stderr, "talvo-county: cannot read the fault %s\n", qPrintable(f));
            return 2;
        }
        server.setFault(f.left(eq), parsed);
    }
    // The track is written from the server's own county, so it follows the streets of the given
    // seed and parcel count. The program then goes on to serve.
    if (cli.isSet(nmea)) {
        QString error;
        if (!Nmea::writeTrack(server.county(), cli.value(nmea), &error)) {
            std::fprintf(stderr, "talvo-county: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The result is the port actually opened, which differs from the wanted one when that was 0; a
    // result of 0 means failure.
    const quint16 listening = server.listen(quint16(wantedPort));
    if (!listening) {
        std::fprintf(stderr, "talvo-county: cannot listen on 127.0.0.1:%u\n", wantedPort);
        return 1;
    }
    const quint16 listeningTls = server.listenTls(quint16(wantedTlsPort));
    if (!listeningTls) {
        std::fprintf(stderr, "talvo-county: cannot listen with TLS on 127.0.0.1:%u\n",
                     wantedTlsPort);
        return 1;
    }
    std::printf("talvo-county: %lld parcels, %lld accounts, %lld streets; ready in %lld ms on "
                "http://127.0.0.1:%u and https://127.0.0.1:%u\n",
                qlonglong(server.county().parcels.size()),
                qlonglong(server.county().accounts.size()),
                qlonglong(server.county().streets.size()), qlonglong(timer.elapsed()), listening,
                listeningTls);
    // Output to a pipe or file is buffered, and `exec` blocks until the program quits. Without the
    // flush, a script waiting for the ready line and its port numbers would not see them.
    std::fflush(stdout);
    return app.exec();
}
