#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class View;

// Screens by class name, so that a screen can push another by name. Each screen's .cpp
// registers itself with TALVO_REGISTER_VIEW(ClassName).
namespace ViewRegistry {
using Factory = std::function<View *()>;
bool add(const QString &className, Factory factory);
// nullptr (and a warning) for an unknown name.
View *create(const QString &className);
bool contains(const QString &className);
QStringList names();
} // namespace ViewRegistry

#define TALVO_REGISTER_VIEW(ClassName)                                                             \
    namespace {                                                                                    \
    [[maybe_unused]] const bool talvoViewRegistered_##ClassName =                                  \
        ViewRegistry::add(QStringLiteral(#ClassName), [] { return new ClassName; });               \
    }
