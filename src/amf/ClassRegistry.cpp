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

QHash<QString, ClassRegistry::Entry> &ClassRegistry::table()
{
    static QHash<QString, Entry> aliases;
    return aliases;
}

bool ClassRegistry::registerClassAlias(const QString &alias, Factory factory,
                                       NodeFactory nodeFactory)
{
    if (alias.isEmpty() || !factory)
        return false;
    if (!nodeFactory) {
        nodeFactory = [factory] {
            auto node = std::make_shared<Object>();
            node->setInstance(factory());
            return node;
        };
    }
    QWriteLocker locker(&registryLock());
    auto &aliases = table();
    if (aliases.contains(alias))
        return false;
    aliases.insert(alias, {std::move(factory), std::move(nodeFactory)});
    return true;
}

ClassRegistry::Factory ClassRegistry::classByAlias(const QString &alias)
{
    QReadLocker locker(&registryLock());
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? Factory() : it->factory;
}

ClassRegistry::NodeFactory ClassRegistry::nodeByAlias(const QString &alias)
{
    QReadLocker locker(&registryLock());
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? NodeFactory() : it->node;
}

} // namespace amf
