// Compiled into every program that loads the app's QML: the static QML modules' plugins.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Talvo_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Talvo_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Talvo_ModelPlugin)
Q_IMPORT_QML_PLUGIN(TalvoPlugin)
