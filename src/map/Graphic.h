#pragma once

#include "Geometry.h"
#include "Symbol.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

// A geometry with attributes and a symbol, shown in a GraphicsLayer. Graphics are shared
// (std::shared_ptr): a graphic held elsewhere outlives its removal from a layer.
class Graphic : public QObject
{
    Q_OBJECT
public:
    explicit Graphic(const Geometry &geometry = {}, const QVariantMap &attributes = {},
                     std::shared_ptr<const Symbol> symbol = {}, QObject *parent = nullptr);

    Geometry geometry() const { return m_geometry; }
    void setGeometry(const Geometry &geometry);
    QVariantMap attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap &attributes);
    QVariant attribute(const QString &name) const { return m_attributes.value(name); }
    std::shared_ptr<const Symbol> symbol() const { return m_symbol; }
    void setSymbol(std::shared_ptr<const Symbol> symbol);

signals:
    void changed();

private:
    Geometry m_geometry;
    QVariantMap m_attributes;
    std::shared_ptr<const Symbol> m_symbol;
};
