/*
 * Pulls two statically linked QML plugins into the test program.
 */
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Talvo_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Talvo_ScreensPlugin)
