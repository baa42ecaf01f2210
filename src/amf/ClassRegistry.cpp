/*
 * Maps class aliases to factories in one process-wide hash guarded by one read-write lock.
 * Registration stores both a record factory and a pool factory, and the lookups return copies, so
 * callers run them after the lock is released.
 */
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

// Each record made by the factory in a node of its own.
class SeparateNodes final : public NodePool
{
public:
    explicit SeparateNodes(ClassRegistry::Factory factory) : m_factory(std::move(factory)) {}
    std::shared_ptr<Object> make() override
    {
        auto node = std::make_shared<Object>();
        node->setInstance(m_factory());
        return node;
    }

private:
    ClassRegistry::Factory m_factory;
};
} // namespace

// Takes no lock itself: callers must hold registryLock() for as long as they use the reference.
QHash<QString, ClassRegistry::Entry> &ClassRegistry::table()
{
    static QHash<QString, Entry> aliases;
    return aliases;
}

bool ClassRegistry::registerClassAlias(const QString &alias, Factory factory,
                                       PoolFactory poolFactory)
{
    if (alias.isEmpty() || !factory)
        return false;
    if (!poolFactory) {
        // Captures a copy of the factory, because the original is moved into the table below.
        poolFactory = [factory]() -> std::unique_ptr<NodePool> {
            return std::make_unique<SeparateNodes>(factory);
        };
    }
    // One write lock spans the check and the insert, so of two threads registering the same alias
    // exactly one gets true.
    QWriteLocker locker(&registryLock());
    auto &aliases = table();
    if (aliases.contains(alias))
        return false;
    aliases.insert(alias, {std::move(factory), std::move(poolFactory)});
    return true;
}

ClassRegistry::Factory ClassRegistry::classByAlias(const QString &alias)
{
    QReadLocker locker(&registryLock());
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? Factory() : it->factory;
}

ClassRegistry::PoolFactory ClassRegistry::poolByAlias(const QString &alias)
{
    QReadLocker locker(&registryLock());
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? PoolFactory() : it->pool;
}

} // namespace amf
