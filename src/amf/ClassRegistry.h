#pragma once

#include "RemoteClass.h"
#include "Value.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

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
// must hold no Value (a node it held could keep its own chunk alive). The pool holds each of
// its chunks until it goes, so that the decoder's object table needs no share per node. The
// nodes' class name is R::Alias, shared by all of them without counting.
template <class R> class RecordNodePool final : public NodePool
{
public:
    std::shared_ptr<Object> make() override
    {
        if (m_chunks.empty() || m_chunks.back()->used == m_chunks.back()->capacity) {
            // Small at first: most replies hold a record or a few.
            m_capacity = std::min(m_capacity * 2, MaxChunk);
            m_chunks.push_back(std::make_shared<Chunk>(m_capacity));
        }
        const std::shared_ptr<Chunk> &chunk = m_chunks.back();
        Node *node = chunk->add();
        node->setInstanceInside(&node->record, chunk.get());
        return std::shared_ptr<Object>(chunk, node);
    }

private:
    static constexpr int MaxChunk = 64;

    // The alias in UTF-16 in static storage, for class names that are never counted or freed.
    struct AliasText
    {
        char16_t text[sizeof R::Alias];
        constexpr AliasText()
        {
            for (size_t i = 0; i < sizeof R::Alias; ++i)
                text[i] = char16_t(static_cast<unsigned char>(R::Alias[i]));
        }
    };
    static constexpr AliasText Alias{};

    struct Node final : Object
    {
        Node()
        {
            className = QString::fromRawData(reinterpret_cast<const QChar *>(Alias.text),
                                             qsizetype(sizeof R::Alias) - 1);
        }
        R record;
    };

    struct Chunk final : NodeOwner, std::enable_shared_from_this<Chunk>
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
        std::shared_ptr<const void> share() const override { return this->shared_from_this(); }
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

    std::vector<std::shared_ptr<Chunk>> m_chunks;
    int m_capacity = 2;
};

} // namespace amf
