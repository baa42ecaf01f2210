#include "PhotoView.h"

#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(PhotoView)

void PhotoView::goBack()
{
    // Back opens the details screen again, without a record: it shows the rows it had.
    if (navigator())
        navigator()->pushView(QStringLiteral("PropertyInfoView"), {}, ViewNavigator::SlideRight);
}
