/*
 * Sends every operation through one remoting channel that the constructor sets up. The public
 * methods only fix the operation's name, its record type and the order of its arguments. The
 * private invoke does the rest: it converts the arguments, starts the call, hooks up a debug log
 * for faults and returns a ServiceCall through which the caller receives records or a fault.
 */
#include "PropertyService.h"

#include "RemotingChannel.h"
#include "ServerAddresses.h"
#include "ServicesLogging.h"

PropertyService::PropertyService(QNetworkAccessManager *network, const QUrl &mapServer,
                                 QObject *parent)
    : QObject(parent), m_channel(new amf::RemotingChannel(network, this))
{
    // Every alias is in place before the first call can be sent, so each reply decodes into
    // its records whichever types the app has touched so far.
    BrisvelAddress::_initRemoteClassAlias();
    ReaAccount::_initRemoteClassAlias();
    TarvAddress::_initRemoteClassAlias();
    ReaDetails::_initRemoteClassAlias();
    Deed::_initRemoteClassAlias();
    Photo::_initRemoteClassAlias();

    // Read by the assertion in invoke. A new operation needs an entry here besides its method, or
    // its first call stops a debug build.
    m_operations = {
        {QStringLiteral("SearchRealEstateAccounts"), QString::fromLatin1(ReaAccount::Alias)},
        {QStringLiteral("GetRealEstateDetails"), QString::fromLatin1(ReaDetails::Alias)},
        {QStringLiteral("GetDeeds"), QString::fromLatin1(Deed::Alias)},
        {QStringLiteral("GetPhotos"), QString::fromLatin1(Photo::Alias)},
        {QStringLiteral("GetBrisvelAddresses"), QString::fromLatin1(BrisvelAddress::Alias)},
        {QStringLiteral("GetTarvAddresses"), QString::fromLatin1(TarvAddress::Alias)},
    };

    m_channel->setTypedReplies(true);

    m_channel->setEndpoint(ServerAddresses::remoting(mapServer));

    m_channel->setDestination(QString::fromLatin1(DestinationName));
}

QUrl PropertyService::endpoint() const
{
    return m_channel->endpoint();
}

QString PropertyService::destination() const
{
    return m_channel->destination();
}

// Defined here rather than in the header because it is private and instantiated by the methods
// below; a use from another source file would not link.
template <class T>
ServiceCall<T> PropertyService::invoke(const char *operation, const QStringList &arguments)
{
    const QString name = QString::fromLatin1(operation);
    // Catches an operation paired with the wrong record type during development, before a reply
    // fails to convert. A name absent from the table gives an empty string and so does not match a
    // record's alias either.
    Q_ASSERT(m_operations.value(name) == QLatin1String(T::Alias));
    QList<amf::Value> values;
    values.reserve(arguments.size());
    for (const QString &a : arguments)
        values.append(amf::Value(a.isNull() ? QStringLiteral("") : a)); // never null on the wire
    amf::PendingCall *call = m_channel->call(name, values);
    // The screens show no message for a failed call; the developer gets one.
    connect(call, &amf::PendingCall::faultReceived, this,
            [name, url = endpoint()](const amf::Fault &fault) {
                // The name and address were copied when the call started, so the log line does not
                // depend on the channel's later state.
                qCDebug(lcServices)
                    << name << "failed at" << url << fault.faultCode << fault.faultString;
            });
    // The handle does not keep a reply for handlers added later, so the caller must set them at
    // once, before the reply arrives. Being connected after the log, its fault handler runs after
    // the log line is written.
    return ServiceCall<T>::attach(call);
}

ServiceCall<ReaAccount> PropertyService::SearchRealEstateAccounts(const QString &whereClause,
                                                                  const QString &sortField,
                                                                  const QString &searchType)
{
    // Arguments are matched by position, and all three are strings, so a swapped pair would still
    // compile.
    return invoke<ReaAccount>("SearchRealEstateAccounts", {whereClause, sortField, searchType});
}

ServiceCall<ReaDetails> PropertyService::GetRealEstateDetails(const QString &reid)
{
    return invoke<ReaDetails>("GetRealEstateDetails", {reid});
}

ServiceCall<Deed> PropertyService::GetDeeds(const QString &reid)
{
    return invoke<Deed>("GetDeeds", {reid});
}

ServiceCall<Photo> PropertyService::GetPhotos(const QString &reid)
{
    return invoke<Photo>("GetPhotos", {reid});
}

ServiceCall<BrisvelAddress> PropertyService::GetBrisvelAddresses(const QString &pin)
{
    // Looked up by PIN, while the call below takes the REID; both are plain strings, so the
    // compiler cannot tell them apart.
    return invoke<BrisvelAddress>("GetBrisvelAddresses", {pin});
}

ServiceCall<TarvAddress> PropertyService::GetTarvAddresses(const QString &reid)
{
    return invoke<TarvAddress>("GetTarvAddresses", {reid});
}
