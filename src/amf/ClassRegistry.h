#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace amf {

class RemoteClass;

// Process-wide table of class aliases: alias -> factory of the typed record. The first
// registration of an alias stays for the whole run. Safe to use from several threads.
class ClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<RemoteClass>()>;

    // False, and the table unchanged, when the alias is already registered.
    static bool registerClassAlias(const QString &alias, Factory factory);
    // The factory registered under the alias, or an empty one.
    static Factory classByAlias(const QString &alias);
    static bool isRegistered(const QString &alias) { return bool(classByAlias(alias)); }

private:
    static QHash<QString, Factory> &table();
};

} // namespace amf
