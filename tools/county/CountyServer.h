#pragma once

#include "County.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <memory>

class QHttpServerRequest;
class QTcpSocket;

// The local county services: one HTTP server on 127.0.0.1 that answers every address the app
// uses (layer configuration, property service, street list, map services, geometry service,
// street imagery, county pages, probe), from a county generated from (parcels, seed).
//
//     CountyServer county({.parcels = 2000});
//     const quint16 port = county.listen(); // a free port
//     county.setFault("/php/android/GetStreets.php", {CountyServer::Fault::Status, 500});
class CountyServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int parcels = 3000;
        quint64 seed = 4417;
        QString firstOwner; // when set, the owner of the first account (e.g. one with markup)
        // PEM files of the TLS listener: by default the certificate made by the build.
        QString certificateFile = QStringLiteral(TALVO_TLS_CERT);
        QString keyFile = QStringLiteral(TALVO_TLS_KEY);
    };

    // What a path answers instead of its reply. `delayMs` applies to every kind (alone: a slow
    // reply); `times` < 0 keeps the fault until it is cleared, otherwise it ends after so many
    // requests.
    struct Fault
    {
        enum Kind
        {
            None,      // the reply itself (with `delayMs`: late)
            Status,    // an HTTP status (`status`) with a short text body
            Cut,       // the headers and half of the body, then the connection closes
            Malformed, // status 200 and a body that does not parse as what the path serves
            NoAnswer,  // nothing at all; the connection stays open
        };
        Kind kind = None;
        int status = 500;
        int delayMs = 0;
        int times = -1;
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QString query; // decoded
        QByteArray body;
        QDateTime at;
    };

    explicit CountyServer(const Options &options, QObject *parent = nullptr);
    CountyServer() : CountyServer(Options{}) {}
    ~CountyServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one. Returns the port, 0 when it failed.
    quint16 listen(quint16 port = 0);
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>
    // The same services over TLS on 127.0.0.1 (the certificate of Options); 0 when it failed.
    quint16 listenTls(quint16 port = 0);
    QUrl tlsBaseUrl() const; // https://127.0.0.1:<port>

    const County::Data &county() const;

    // Paths are compared without regard to letter case; a path ending in "*" is a prefix.
    void setFault(const QString &path, const Fault &fault);
    void clearFault(const QString &path);
    void clearFaults();

    // Every request received, oldest first (bounded to the last 10000).
    QList<Request> requests() const;
    int requestCount(const QString &path) const; // path as for setFault, "*" included
    void clearRequests();

    // Parses "delay:MS", "status:CODE", "cut", "malformed", "noanswer", optionally followed by
    // "+delay:MS" or "*N" (N times), e.g. "status:503*2". Returns false for an unknown text.
    static bool parseFault(const QString &text, Fault *fault);

private:
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, bool tls);

    class Private;
    std::unique_ptr<Private> d;
};
