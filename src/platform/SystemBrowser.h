/*
 * Lets callers open an address through an interface, which a fake can record.
 */
#pragma once

#include <QObject>
#include <QUrl>

class SystemBrowser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void openUrl(const QUrl &url) = 0;
};
