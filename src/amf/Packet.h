#pragma once

#include "Value.h"

#include <QList>
#include <QString>

namespace amf {

// The AMF 0 envelope of one HTTP request or reply.
struct Header
{
    QString name;
    bool mustUnderstand = false;
    Value value;
};

struct Body
{
    QString targetUri;
    QString responseUri;
    Value value;
};

struct Packet
{
    quint16 version = 3;
    QList<Header> headers;
    QList<Body> bodies;

    Value header(const QString &name) const
    {
        for (const auto &h : headers) {
            if (h.name == name)
                return h.value;
        }
        return {};
    }
};

} // namespace amf
