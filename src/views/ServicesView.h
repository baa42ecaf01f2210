#pragma once

#include "IdentifyResult.h"
#include "View.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class Geometry;

// The public services at the parcel of the account shown: the parcel is buffered, the services
// map identified inside the buffer, and each feature found worded into rows by the service
// catalogue and its attribute templates.
class ServicesView : public View
{
    Q_OBJECT
    QML_ELEMENT
public:
    // One `service` element of the catalogue; a missing attribute reads as the empty text.
    struct ServiceEntry
    {
        QString layerId;
        QString title;
        QString labels; // ";"-separated templates
        QString urls;   // ";"-separated templates, by position of the labels
        QString category;
        friend bool operator==(const ServiceEntry &, const ServiceEntry &) = default;
    };

    // Request settings, in one place.
    static constexpr double kBufferDistance = 10;
    static constexpr int kBufferUnit = 9003; // US survey foot, the state plane's unit
    static constexpr int kStatePlaneWkid = 2264;

    Q_INVOKABLE explicit ServicesView(QQuickItem *parent = nullptr) : View(parent) {}

    Q_INVOKABLE void goBack();
    // A tap on a link row.
    Q_INVOKABLE void openLink(const QString &url);

    // ---- attribute templates: pure text operations
    static QString getLabel(const QString &tpl, const QVariantMap &attributes);
    static QString getFieldCase(const QString &token);
    static QString changeValueCase(const QString &value, const QString &fieldCase);
    static QString capitalize(const QString &text);
    static QString capitalizeWords(const QString &text);
    static QString setDevPlanUrl(const QString &text, const QString &caseNumber, qint64 year);
    static QString getFolderName(const QString &code);

    // ---- the catalogue and the rows
    static QList<ServiceEntry> readConfig(const QByteArray &xml);
    // The catalogue packaged with the app, read once.
    static const QList<ServiceEntry> &config();
    // The rows for an identify reply. A link template that comes out as a path ("/…") is an
    // address on the county web server.
    static QVariantList buildRows(const QList<IdentifyResult> &results,
                                  const QList<ServiceEntry> &catalogue, const QUrl &countyWeb);

protected:
    void created() override { setTitle(QStringLiteral("Services")); }
    void activated(bool returnedByPop) override;
};
