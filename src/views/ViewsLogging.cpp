/*
 * Defines the category once, for all files that include the header.
 */
#include "ViewsLogging.h"

Q_LOGGING_CATEGORY(lcViews, "talvo.views", QtWarningMsg)
