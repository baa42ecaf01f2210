/*
 * Defines the category that the property service and street list log their failures to.
 */
#include "ServicesLogging.h"

Q_LOGGING_CATEGORY(lcServices, "talvo.services", QtWarningMsg)
