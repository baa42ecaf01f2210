#include "TarvAddressView.h"

#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(TarvAddressView)

void TarvAddressView::goBack()
{
    if (navigator())
        navigator()->popView();
}
