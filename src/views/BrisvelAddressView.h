#pragma once

#include "PropertyRecord.h"
#include "View.h"

class BrisvelAddress;

// The city's address points on the parcel (the hand-over list), one row per point in reply
// order. Back pops the screen.
class BrisvelAddressView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList rows READ rows NOTIFY rowsChanged)
public:
    Q_INVOKABLE explicit BrisvelAddressView(QQuickItem *parent = nullptr) : View(parent) {}

    QStringList rows() const { return m_rows; }

    Q_INVOKABLE void goBack();

    // Two lines: the address with ", Suite " and the suite when it is not blank, then the
    // address type in parentheses.
    static QString myLabelFunction(const BrisvelAddress &point);
    // None, or nothing left once blanks, tabs, line ends and form feeds are cut from both ends.
    static bool isBlank(const Text &text);

signals:
    void rowsChanged();

protected:
    void created() override;

private:
    QStringList m_rows;
};
