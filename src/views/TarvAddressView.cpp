/*
 * Fills the rows from the handed-over list when the screen is created, and announces them with one
 * signal.
 */
#include "TarvAddressView.h"

#include "TarvAddress.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(TarvAddressView)

void TarvAddressView::created()
{
    setTitle(QStringLiteral("Addresses"));
    const auto addresses =
        handOver().value(QStringLiteral("list")).value<QList<std::shared_ptr<TarvAddress>>>();
    // A missing address still adds an empty row, keeping row positions equal to list positions.
    for (const auto &address : addresses)
        m_rows << (address ? address->address().value_or(QString()) : QString());
    emit rowsChanged();
}

void TarvAddressView::goBack()
{
    if (navigator())
        navigator()->popView();
}
