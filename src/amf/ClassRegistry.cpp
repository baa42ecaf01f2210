#include "ClassRegistry.h"

namespace amf {

QHash<QString, ClassRegistry::Factory> &ClassRegistry::table()
{
    static QHash<QString, Factory> aliases;
    return aliases;
}

bool ClassRegistry::registerClassAlias(const QString &alias, Factory factory)
{
    if (alias.isEmpty() || !factory)
        return false;
    auto &aliases = table();
    if (aliases.contains(alias))
        return false;
    aliases.insert(alias, std::move(factory));
    return true;
}

ClassRegistry::Factory ClassRegistry::classByAlias(const QString &alias)
{
    const auto &aliases = table();
    const auto it = aliases.constFind(alias);
    return it == aliases.cend() ? Factory() : it.value();
}

} // namespace amf
