#pragma once

#include <QLoggingCategory>

// Failures the screens swallow on purpose (silent for the user): "talvo.views", warnings and
// above unless QT_LOGGING_RULES asks for more.
Q_DECLARE_LOGGING_CATEGORY(lcViews)
