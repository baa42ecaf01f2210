#pragma once

#include "BrisvelAddress.h"
#include "Deed.h"
#include "Photo.h"
#include "ReaAccount.h"
#include "ReaDetails.h"
#include "ServiceCall.h"
#include "TarvAddress.h"

#include <QHash>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace amf {
class RemotingChannel;
}

// Client of the property service: six operations of the destination "PropertyService" at
// "/blazeds/messagebroker/amf" on the map server, each answered by a list of records of one
// type. It keeps no state between calls; several calls may be pending at once.
class PropertyService : public QObject
{
    Q_OBJECT

public:
    static constexpr char DestinationName[] = "PropertyService";

    PropertyService(QNetworkAccessManager *network, const QUrl &mapServer,
                    QObject *parent = nullptr);

    ServiceCall<ReaAccount> SearchRealEstateAccounts(const QString &whereClause,
                                                     const QString &sortField,
                                                     const QString &searchType);
    ServiceCall<ReaDetails> GetRealEstateDetails(const QString &reid);
    ServiceCall<Deed> GetDeeds(const QString &reid);
    ServiceCall<Photo> GetPhotos(const QString &reid);
    ServiceCall<BrisvelAddress> GetBrisvelAddresses(const QString &pin);
    ServiceCall<TarvAddress> GetTarvAddresses(const QString &reid);

    QUrl endpoint() const;
    QString destination() const;

private:
    template <class T> ServiceCall<T> invoke(const char *operation, const QStringList &arguments);

    amf::RemotingChannel *m_channel;
    // Operation name -> class alias of its reply's elements.
    QHash<QString, QString> m_operations;
};
