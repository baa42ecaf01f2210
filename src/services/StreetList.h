#pragma once

#include "Settings.h"

#include <QObject>

#include <functional>

class QNetworkAccessManager;

// The street-name list of the map server: the streets that start with a text, as the
// server's JSON array. Requests still on their way go with this object, unanswered.
class StreetList : public QObject
{
    Q_OBJECT

public:
    StreetList(QNetworkAccessManager *network, const Settings &settings, QObject *parent = nullptr);

    // Exactly one of the two runs, unless this object goes first.
    void fetch(const QString &requestText, std::function<void(const QByteArray &)> onBody,
               std::function<void()> onFailure);

private:
    QNetworkAccessManager *m_network;
    Settings m_settings;
};
