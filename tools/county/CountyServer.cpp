/*
 * Serves the generated county over HTTP and TLS on the loopback address, and can delay, damage or
 * withhold replies on demand. Both listeners lead to answer(), which normalises and logs the
 * request, takes a matching fault and reserves a slot in the socket's queue before the reply
 * exists. Services::route() then fills the slot, either directly or on the drawing pool, and
 * flush() writes slots from the head of the queue. The queues, faults and log are unlocked and
 * belong to the server's thread; pool threads only route and then post their result back.
 */
#include "CountyServer.h"

#include "Services.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

// Qt's HTTP server parses the requests; the replies are written here, on the socket, so that a
// reply can be late, cut short or never sent.
class HttpFront : public QAbstractHttpServer
{
public:
    // Must be set before the server listens, as calling an empty std::function throws. The
    // CountyServer constructor sets it for both listeners.
    std::function<void(const QHttpServerRequest &, QTcpSocket *)> onRequest;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // True tells Qt that the request is taken care of, though the reply may be written much
        // later.
        onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

QUrlQuery formQuery(QByteArray encoded)
{
    // Form encoding: '+' is a blank (a literal plus arrives as %2B).
    encoded.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(encoded));
}

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}

} // namespace

// Without regard to letter case; a pattern ending in '*' is a prefix.
static bool pathMatches(const QString &pattern, const QString &path)
{
    return pattern.endsWith('*') ? path.startsWith(pattern.chopped(1), Qt::CaseInsensitive)
                                 : path.compare(pattern, Qt::CaseInsensitive) == 0;
}

class CountyServer::Private
{
public:
    explicit Private(const Options &o) : county(generate(o)), services(county) {}

    static County::Data generate(const Options &o)
    {
        County::Data data = County::generate(o.parcels, o.seed);
        // A county generated without accounts has no first one to rename.
        if (!o.firstOwner.isEmpty() && !data.accounts.isEmpty())
            data.accounts.first().owner = o.firstOwner;
        return data;
    }

    // Must stay declared before `services`, which is constructed from it; members are initialised
    // in the order of declaration.
    County::Data county;
    Services services;

    // A reply waiting for its turn on a connection: HTTP/1.1 answers in the order asked.
    struct Outgoing
    {
        bool ready = false;
        bool send = true; // false: no answer at all
        HttpReply reply;
        bool head = false;
        bool keepAlive = true;
        bool cut = false;
    };
    // Slots are shared because a pending reply holds one too, and it may finish after the socket
    // and its queue are gone.
    QHash<QTcpSocket *, QList<std::shared_ptr<Outgoing>>> outgoing;

    std::shared_ptr<Outgoing> enqueue(QTcpSocket *socket)
    {
        // An emptied queue keeps its entry, so the cleanup is connected once per socket and not
        // once per request. `front` is the context because it is destroyed before `outgoing`, so
        // the lambda cannot run on a dead hash.
        if (!outgoing.contains(socket))
            QObject::connect(socket, &QObject::destroyed, &front,
                             [this, socket] { outgoing.remove(socket); });
        auto slot = std::make_shared<Outgoing>();
        outgoing[socket].append(slot);
        return slot;
    }
    // Writes the replies at the head of the socket's queue that are ready.
    void flush(QTcpSocket *socket);

    // Draws tiles and exported images, several at once, so that a large export holds up
    // neither the other drawings nor the quick replies. Declared after `services`: it is
    // gone, its drawings finished, before they are.
    QThreadPool drawing;
    HttpFront front;
    HttpFront tlsFront;
    quint16 port = 0;
    quint16 tlsPort = 0;
    QString certificateFile;
    QString keyFile;
    QList<QPair<QString, Fault>> faults;
    QList<Request> log;

    // The first matching entry wins, in the order the faults were set. With times = 2, the first
    // request lowers the stored count to 1, the second lowers it to 0 and removes the entry, and
    // the third finds nothing. A negative count is never lowered.
    Fault takeFault(const QString &path)
    {
        for (int i = 0; i < faults.size(); ++i) {
            if (!pathMatches(faults[i].first, path))
                continue;
            // A copy, since removeAt() destroys the entry before the fault is returned.
            Fault f = faults[i].second;
            if (f.times > 0 && --faults[i].second.times == 0)
                faults.removeAt(i);
            return f;
        }
        return {};
    }
};

namespace {

void writeReply(QTcpSocket *socket, const HttpReply &reply, bool head, bool keepAlive, bool cut)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    // The length is that of the full body even when the reply is cut or answers HEAD. For a cut
    // reply this is how the client can tell that bytes are missing.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += keepAlive && !cut ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head)
        out += cut ? reply.body.left(reply.body.size() / 2) : reply.body;
    socket->write(out);
    // disconnectFromHost() still sends what is waiting in the write buffer before it closes.
    if (cut || !keepAlive)
        socket->disconnectFromHost();
}

// Keeps the headers and content type but replaces the status and spoils the body: 300 bytes become
// the first 100 plus 26 of junk. The length is computed later from this new body, so the transfer
// itself is complete.
HttpReply malformed(const HttpReply &reply)
{
    HttpReply r = reply;
    r.status = 200;
    r.body =
        reply.body.left(reply.body.size() / 3) + QByteArray("\x01\xff<<not what you asked for", 26);
    return r;
}

} // namespace

void CountyServer::Private::flush(QTcpSocket *socket)
{
    const auto queue = outgoing.find(socket);
    if (queue == outgoing.end())
        return;
    // Stops at the first slot that is not ready. If a slow image was asked for before a quick
    // reply, the quick one waits and both go out once the image is done.
    while (!queue->isEmpty() && queue->first()->ready) {
        const std::shared_ptr<Outgoing> next = queue->takeFirst();
        // A slot with `send` off leaves the queue without a byte, so it does not hold up the ones
        // behind it. Replies for a closing socket are dropped the same way.
        if (next->send && socket->state() == QAbstractSocket::ConnectedState)
            writeReply(socket, next->reply, next->head, next->keepAlive, next->cut);
    }
}

CountyServer::CountyServer(const Options &options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(options))
{
    // A client opens six connections to a host; a few more serve a second client.
    d->drawing.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 8));
    d->certificateFile = options.certificateFile;
    d->keyFile = options.keyFile;
    d->front.onRequest = [this](const QHttpServerRequest &request, QTcpSocket *socket) {
        answer(request, socket, false);
    };
    d->tlsFront.onRequest = [this](const QHttpServerRequest &request, QTcpSocket *socket) {
        answer(request, socket, true);
    };
}

void CountyServer::answer(const QHttpServerRequest &request, QTcpSocket *socket, bool tls)
{
    HttpRequest req;
    req.method = methodName(request.method());
    req.path = request.url().path(QUrl::FullyDecoded);
    // The query stays encoded until it has been split, so an encoded '&' inside a value does not
    // start a new parameter.
    req.query = formQuery(request.url().query(QUrl::FullyEncoded).toUtf8());
    req.body = request.body();
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    const QByteArray host = req.header("host");
    // Addresses built from baseUrl use the host name the client itself used; without a Host header
    // the listener's own address stands in.
    req.baseUrl = host.isEmpty() ? (tls ? tlsBaseUrl() : baseUrl()).toString()
                                 : (tls ? QStringLiteral("https://") : QStringLiteral("http://")) +
                                       QString::fromLatin1(host);
    // Form fields are added behind those of the address. HttpRequest::param() returns the first
    // match, so the address wins when both carry the same name.
    if (req.method == "POST" &&
        req.header("content-type").startsWith("application/x-www-form-urlencoded"))
        for (const auto &[k, v] : formQuery(req.body).queryItems(QUrl::FullyEncoded))
            req.query.addQueryItem(k, v);

    // Logged before any fault applies, so requests that get no answer are counted too.
    d->log << Request{req.method, req.path, req.query.toString(QUrl::FullyDecoded), req.body,
                      QDateTime::currentDateTimeUtc()};
    if (d->log.size() > 10000)
        d->log.removeFirst();

    const Fault fault = d->takeFault(req.path);
    // Reserved before the reply is computed, which fixes its place in the order of the requests.
    const std::shared_ptr<Private::Outgoing> slot = d->enqueue(socket);
    slot->head = req.method == "HEAD";
    slot->keepAlive = req.header("connection").toLower() != "close";
    slot->cut = fault.kind == Fault::Cut;
    // The client may disconnect while the reply is drawn or delayed; the guarded pointer is then
    // null and nothing is flushed.
    const QPointer<QTcpSocket> guarded(socket);
    auto send = [this, guarded, slot, fault](HttpReply reply) {
        slot->reply = fault.kind == Fault::Malformed ? malformed(reply) : std::move(reply);
        auto ready = [this, guarded, slot] {
            slot->ready = true;
            if (guarded)
                d->flush(guarded);
        };
        if (fault.delayMs > 0)
            QTimer::singleShot(fault.delayMs, this, ready);
        else
            ready();
    };
    // The slot is marked ready at once, so a delay set on this fault has no effect.
    if (fault.kind == Fault::NoAnswer) {
        slot->send = false;
        slot->ready = true;
        d->flush(socket);
    } else if (fault.kind == Fault::Status) {
        send(HttpReply::withStatus(fault.status));
    } else if (Services::drawsOnly(req)) {
        // The reply is written on this thread; one that comes as the server goes is dropped.
        d->drawing.start([this, services = &d->services, req, send]() mutable {
            HttpReply reply = services->route(req);
            QMetaObject::invokeMethod(
                this, [send = std::move(send), reply = std::move(reply)] { send(reply); });
        });
    } else {
        send(d->services.route(req));
    }
}

CountyServer::~CountyServer() = default;

quint16 CountyServer::listen(quint16 port)
{
    d->port = d->front.listen(QHostAddress::LocalHost, port);
    return d->port;
}

// The files are read and checked before anything is changed, so a missing file or a key that is
// not RSA in PEM form returns 0 and leaves the listener alone. sslSetup() applies to the next
// listen() and must precede it.
quint16 CountyServer::listenTls(quint16 port)
{
    QFile certFile(d->certificateFile);
    QFile keyFile(d->keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return 0;
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return 0;
    d->tlsFront.sslSetup(certificate, key);
    d->tlsPort = d->tlsFront.listen(QHostAddress::LocalHost, port);
    return d->tlsPort;
}

QUrl CountyServer::tlsBaseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(d->tlsPort));
}

quint16 CountyServer::port() const
{
    return d->port;
}

QUrl CountyServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}

const County::Data &CountyServer::county() const
{
    return d->county;
}

void CountyServer::setFault(const QString &path, const Fault &fault)
{
    clearFault(path);
    d->faults << qMakePair(path, fault);
}

void CountyServer::clearFault(const QString &path)
{
    d->faults.removeIf(
        [&](const auto &f) { return f.first.compare(path, Qt::CaseInsensitive) == 0; });
}

void CountyServer::clearFaults()
{
    d->faults.clear();
}

QList<CountyServer::Request> CountyServer::requests() const
{
    return d->log;
}

// Counts within the bounded log, so requests already pushed out of it are missing.
int CountyServer::requestCount(const QString &path) const
{
    int n = 0;
    for (const Request &r : d->log)
        n += pathMatches(path, r.path) ? 1 : 0;
    return n;
}

void CountyServer::clearRequests()
{
    d->log.clear();
}

// `fault` is written only on success. "status:503+delay:200*2" first loses "*2", which sets times
// to 2 for the whole, and then splits at '+' into status 503 and a delay of 200 ms. When several
// kinds are given, the last one stands.
bool CountyServer::parseFault(const QString &text, Fault *fault)
{
    Fault f;
    QString faultText = text.trimmed().toLower();
    static const QRegularExpression times(QStringLiteral("\\*(\\d+)$"));
    const auto m = times.match(faultText);
    if (m.hasMatch()) {
        f.times = m.captured(1).toInt();
        faultText.chop(m.capturedLength());
    }
    for (const QString &part : faultText.split('+', Qt::SkipEmptyParts)) {
        const QString kind = part.section(':', 0, 0);
        const QString arg = part.section(':', 1);
        bool ok = true;
        if (kind == "delay")
            f.delayMs = arg.toInt(&ok);
        else if (kind == "status") {
            f.kind = Fault::Status;
            f.status = arg.toInt(&ok);
            ok = ok && f.status >= 100 && f.status <= 599;
        } else if (kind == "cut")
            f.kind = Fault::Cut;
        else if (kind == "malformed")
            f.kind = Fault::Malformed;
        else if (kind == "noanswer")
            f.kind = Fault::NoAnswer;
        else
            ok = false;
        if (!ok)
            return false;
    }
    // Text without a kind must at least bring a positive delay, so an empty text and "delay:0" are
    // refused.
    if (f.kind == Fault::None && f.delayMs <= 0)
        return false;
    *fault = f;
    return true;
}
