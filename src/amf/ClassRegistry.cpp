#include "ClassRegistry.h"

#include <QReadWriteLock>

namespace amf {

namespace {
// Decoding may run off the UI thread (the map client) while a screen registers aliases.
QReadWriteLock &registryLock()
{
    static QReadWriteLock lock;
    return lock;
}
} // namespace

QHash<QString, ClassRegistry::Factory> &ClassRegistry::table()
{
    static QHash<QString, Factory> aliases;
    return aliases;
}

bool ClassRegistry::registerClassAlias(const QString &alias, Factory factory)
{
    if (alias.isEmpty() || !factory)
        return false;
    QWriteLocker locker(&registryLock());
    auto &aliases = table();
    if (aliases.contains(alias))
        return false;
    aliases.insert(alias, std::move(factory));
    return true;
}

ClassRegistry::Factory ClassRegistry::classByAlias(const QString &alias)
{
    QReadLocker locker(&registryLock());
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? Factory() : it.value();
}

} // namespace amf
