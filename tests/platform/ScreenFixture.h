/*
 * Gives screen tests a shown window with an overlay, a context on a fake platform, and three
 * screen classes that write their lifecycle calls to a shared log. The fixture's constructor
 * prepares all this and empties the log before a test makes its screens.
 */
#pragma once

#include "FakePlatform.h"
#include "View.h"
#include "ViewContext.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>

// Screens that write down their lifecycle, in a window with a popup layer.
class LoggingView : public View
{
    Q_OBJECT
public:
    // Static, so calls on different screens land in one list and their order can be compared.
    static inline QStringList log;
    int counter = 0; // state a covered screen must keep
    bool claimBack = false;

protected:
    void created() override { note("created"); }
    void activated(bool byPop) override { note(byPop ? "activated(pop)" : "activated"); }
    void deactivated() override { note("deactivated"); }
    void removedFromStage() override { note("removed"); }
    bool backKeyPressed() override
    {
        note("back");
        return claimBack;
    }

private:
    // className() puts the subclass's name in front, as in "StackTestView:created".
    void note(const char *what) { log << className() + ":" + QLatin1String(what); }
};

class StackTestView : public LoggingView
{
    Q_OBJECT
};
class OtherTestView : public LoggingView
{
    Q_OBJECT
};
class PlainTestView : public LoggingView
{
    Q_OBJECT
};

struct ScreenFixture
{
    ScreenFixture()
        : platform(*DeviceTable::find(QStringLiteral("ipad-2"))), context(&engine, &platform)
    {
        window.resize(800, 600);
        window.show();
        window.contentItem()->setSize(window.size());
        overlay.setParentItem(window.contentItem());
        overlay.setSize(window.size());
        overlay.setZ(10);
        context.setOverlay(&overlay);
        // Tests read the log straight after a push or pop, without waiting for a transition.
        context.setAnimations(false);
        context.setDeviceState(QStringLiteral("IOS_TABLET_LANDSCAPE"));
        context.setContentBase(QUrl::fromLocalFile(QStringLiteral(TEST_QML_DIR "/")));
        LoggingView::log.clear();
    }
    FakePlatform platform;
    QQuickWindow window;
    QQmlEngine engine;
    // Built from the engine and the platform, so it must stay declared after both.
    ViewContext context;
    QQuickItem overlay;
};
