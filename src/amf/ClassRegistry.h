#pragma once

#include "RemoteClass.h"
#include "Value.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

namespace amf {

// Makes the object nodes of one decode's typed objects of one class, each with its empty
// record set (Object::instancePointer), for the decoder to fill straight from the wire.
class NodePool
{
public:
    virtual ~NodePool() = default;
    virtual std::shared_ptr<Object> make() = 0;
};

// Process-wide table of class aliases: alias -> factory of the typed record. The first
// registration of an alias stays for the whole run. Safe to use from several threads.
class ClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<RemoteClass>()>;
    using PoolFactory = std::function<std::unique_ptr<NodePool>()>;

    // False, and the table unchanged, when the alias is already registered. Without a pool
    // factory the decoder puts each record of the factory into a node of its own.
    static bool registerClassAlias(const QString &alias, Factory factory,
                                   PoolFactory poolFactory = {});
    // The factory registered under the alias, or an empty one.
    static Factory classByAlias(const QString &alias);
    static PoolFactory poolByAlias(const QString &alias);
    static bool isRegistered(const QString &alias) { return bool(classByAlias(alias)); }

private:
    struct Entry
    {
        Factory factory;
        PoolFactory pool;
    };
    static QHash<QString, Entry> &table();
};

// Nodes with their records R, many to an allocation: a reply of thousands of records costs a
// few dozen allocations besides their texts. A chunk goes with the last of its nodes, so R
// must hold no Value (a node it held could keep its own chunk alive).
template <class R> class RecordNodePool final : public NodePool
{
public:
    std::shared_ptr<Object> make() override
    {
        if (!m_chunk || m_chunk->used == m_chunk->capacity) {
            // Small at first: most replies hold a record or a few.
            m_capacity = std::min(m_capacity * 2, MaxChunk);
            m_chunk = std::make_shared<Chunk>(m_capacity);
        }
        Node *node = m_chunk->add();
        std::shared_ptr<Object> shared(m_chunk, node);
        node->setInstanceInside(&node->record, shared);
        return shared;
    }

private:
    static constexpr int MaxChunk = 64;

    struct Node final : Object
    {
        Node() {}
        R record;
    };

    struct Chunk
    {
        explicit Chunk(int n) : capacity(n), nodes(std::allocator<Node>().allocate(size_t(n))) {}
        Chunk(const Chunk &) = delete;
        Chunk &operator=(const Chunk &) = delete;
        ~Chunk()
        {
            for (int i = 0; i < used; ++i)
                nodes[i].~Node();
            std::allocator<Node>().deallocate(nodes, size_t(capacity));
        }
        Node *add()
        {
            Node *node = new (nodes + used) Node;
            ++used;
            return node;
        }
        int capacity;
        int used = 0;
        Node *nodes;
    };

    std::shared_ptr<Chunk> m_chunk;
    int m_capacity = 2;
};

} // namespace amf
