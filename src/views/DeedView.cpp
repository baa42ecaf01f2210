#include "DeedView.h"

#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(DeedView)

void DeedView::goBack()
{
    // Back opens the details screen again, without a record: it shows the rows it had.
    if (navigator())
        navigator()->pushView(QStringLiteral("PropertyInfoView"), {}, ViewNavigator::SlideRight);
}
