/*
 * Painting does nothing by default, so subclasses override only what they can draw.
 */
#include "Symbol.h"

void Symbol::paintArea(QPainter *, const QPainterPath &) const {}

void Symbol::paintPoint(QPainter *, const QPointF &) const {}
