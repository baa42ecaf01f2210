#pragma once

#include <QString>
#include <QStringList>

// Why a request failed: an HTTP status, a GeoServices error body (code and message, often sent
// with HTTP 200), a network error (code 0) or a reply that could not be read.
struct TaskError
{
    int code = 0;
    QString message;
    QStringList details;
};
