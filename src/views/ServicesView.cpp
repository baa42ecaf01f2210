#include "ServicesView.h"

#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(ServicesView)

void ServicesView::goBack()
{
    if (navigator())
        navigator()->popView();
}
