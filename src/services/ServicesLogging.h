#pragma once

#include <QLoggingCategory>

// Failures of the property service and the street list that the screens swallow on purpose
// (silent for the user): "talvo.services", warnings and above unless QT_LOGGING_RULES asks for
// more.
Q_DECLARE_LOGGING_CATEGORY(lcServices)
