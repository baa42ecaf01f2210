#pragma once

#include "RemoteClass.h"
#include "Value.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace amf {

// Process-wide table of class aliases: alias -> factory of the typed record. The first
// registration of an alias stays for the whole run. Safe to use from several threads.
class ClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<RemoteClass>()>;
    // The object node of a typed object with its record set (Object::instance), for the
    // decoder to fill straight from the wire. Each call makes a record of the same type.
    using NodeFactory = std::function<std::shared_ptr<Object>()>;

    // False, and the table unchanged, when the alias is already registered. Without a node
    // factory the decoder puts the factory's record into a node of its own.
    static bool registerClassAlias(const QString &alias, Factory factory,
                                   NodeFactory nodeFactory = {});
    // The factory registered under the alias, or an empty one.
    static Factory classByAlias(const QString &alias);
    static NodeFactory nodeByAlias(const QString &alias);
    static bool isRegistered(const QString &alias) { return bool(classByAlias(alias)); }

private:
    struct Entry
    {
        Factory factory;
        NodeFactory node;
    };
    static QHash<QString, Entry> &table();
};

// A node and its record R in one allocation: a NodeFactory for record types.
template <class R> std::shared_ptr<Object> makeRecordNode()
{
    struct Node : Object
    {
        Node() {} // not value-initialised: make_shared would zero it all first
        R record;
    };
    auto node = std::make_shared<Node>();
    node->setInstanceInside(std::shared_ptr<RemoteClass>(node, &node->record));
    return node;
}

} // namespace amf
