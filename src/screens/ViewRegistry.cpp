/*
 * Keeps one shared table from class name to factory, filled by static initializers and read when a
 * screen is wanted by name.
 */
#include "ViewRegistry.h"

#include "View.h"

#include <QHash>
#include <QtDebug>

namespace ViewRegistry {

static QHash<QString, Factory> &factories()
{
    // Built on first use, so registrations from other source files find it ready whatever order
    // their initializers run in.
    static QHash<QString, Factory> table;
    return table;
}

bool add(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
    return true;
}

View *create(const QString &className)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd()) {
        qWarning("ViewRegistry: no screen named %s", qPrintable(className));
        return nullptr;
    }
    return (*it)();
}

bool contains(const QString &className)
{
    return factories().contains(className);
}

QStringList names()
{
    QStringList list = factories().keys();
    list.sort();
    return list;
}

} // namespace ViewRegistry
