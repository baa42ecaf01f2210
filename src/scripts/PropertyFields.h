#pragma once

#include <QList>
#include <QString>

// One detail field of an account: which ReaDetails field it reads, its label,
// how its value is shown ("String", "Currency" or "Date") and its column name.
struct PropertyField
{
    QString name;
    QString alias;
    QString type;
    QString gis;
};

// The fixed, ordered table of the 27 detail fields. It alone decides which
// fields the details screen shows, in which order and under which label.
class PropertyFields : public QList<PropertyField>
{
public:
    PropertyFields();
};
