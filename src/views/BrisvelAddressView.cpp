/*
 * Turns the address points handed over by the previous screen into label strings once, in
 * created(), and announces them with rowsChanged.
 */
#include "BrisvelAddressView.h"

#include "BrisvelAddress.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(BrisvelAddressView)

void BrisvelAddressView::created()
{
    setTitle(QStringLiteral("Addresses"));
    const auto points =
        handOver().value(QStringLiteral("list")).value<QList<std::shared_ptr<BrisvelAddress>>>();
    // A null point still yields an empty row, so row numbers keep matching the list.
    for (const auto &point : points)
        m_rows << (point ? myLabelFunction(*point) : QString());
    emit rowsChanged();
}

void BrisvelAddressView::goBack()
{
    if (navigator())
        navigator()->popView();
}

bool BrisvelAddressView::isBlank(const Text &text)
{
    if (!text)
        return true;
    // Only these count as blank; other white space (a vertical tab, say) is text.
    static const QString blanks = QStringLiteral(" \t\r\n\f");
    for (const QChar c : *text) {
        if (!blanks.contains(c))
            return false;
    }
    return true;
}

QString BrisvelAddressView::myLabelFunction(const BrisvelAddress &point)
{
    QString label = point.address().value_or(QString());
    // The blank test also guards the dereference, since an absent suite counts as blank. "12 Oak
    // St" with suite "4B" and type "Main" gives "12 Oak St, Suite 4B", then "(Main)".
    if (!isBlank(point.suite()))
        label += QStringLiteral(", Suite ") + *point.suite();
    return label + QStringLiteral("\n(") + point.addressType().value_or(QString()) +
           QLatin1Char(')');
}
