#pragma once

#include "View.h"

// The county's addresses of the account (the hand-over list), one row per address in reply
// order. Back pops the screen.
class TarvAddressView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList rows READ rows NOTIFY rowsChanged)
public:
    Q_INVOKABLE explicit TarvAddressView(QQuickItem *parent = nullptr) : View(parent) {}

    QStringList rows() const { return m_rows; }

    Q_INVOKABLE void goBack();

signals:
    void rowsChanged();

protected:
    void created() override;

private:
    QStringList m_rows;
};
