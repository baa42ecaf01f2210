/*
 * Holds the geometry, attributes and symbol of one graphic and emits changed() when a setter
 * replaces one of them.
 */
#include "Graphic.h"

Graphic::Graphic(const Geometry &geometry, const QVariantMap &attributes,
                 std::shared_ptr<const Symbol> symbol, QObject *parent)
    : QObject(parent), m_geometry(geometry), m_attributes(attributes), m_symbol(std::move(symbol))
{}

void Graphic::setGeometry(const Geometry &geometry)
{
    if (m_geometry == geometry)
        return;
    m_geometry = geometry;
    emit changed();
}

// Unlike the other two setters this one does not compare, so setting equal attributes also emits
// changed().
void Graphic::setAttributes(const QVariantMap &attributes)
{
    m_attributes = attributes;
    emit changed();
}

void Graphic::setSymbol(std::shared_ptr<const Symbol> symbol)
{
    // Compares pointers, not contents.
    if (m_symbol == symbol)
        return;
    m_symbol = std::move(symbol);
    emit changed();
}
