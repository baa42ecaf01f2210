#include "BrisvelAddressView.h"

#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(BrisvelAddressView)

void BrisvelAddressView::goBack()
{
    if (navigator())
        navigator()->popView();
}
