// The emulated device's choice of renderer: software where no GPU is there to draw, Qt's own
// choice with a GPU or when the user set the renderer.
#include "Rendering.h"

#include <QtTest>

using Rendering::Renderer;

namespace {
// Setting one of these to a non-empty value leaves the choice to Qt, as the last rows of
// rule_data() show.
constexpr const char *kVariables[] = {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND",
                                      "QT_XCB_GL_INTEGRATION"};
} // namespace

class tst_Rendering : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every row, since a value set on the developer's machine or left by the row
    // before would turn an expected Software into Default. cleanup() repeats it so that nothing
    // remains after the last test.
    void init()
    {
        for (const char *name : kVariables)
            qunsetenv(name);
    }
    void cleanup() { init(); }
    void rule_data();
    void rule();
    void startedProgramsGetTheUsersEnvironment();
};

void tst_Rendering::rule_data()
{
    QTest::addColumn<QStringList>("nodes"); // device nodes, as files under a /dev of the test
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<Renderer>("expected");
    QTest::newRow("no GPU") << QStringList{"null", "tty0"} << QByteArray() << QByteArray()
                            << Renderer::Software;
    // A card node alone can belong to a driver that only displays. It takes a render node, as in
    // the next row, to count as a GPU that draws.
    QTest::newRow("display-only driver")
        << QStringList{"dri/card0"} << QByteArray() << QByteArray() << Renderer::Software;
    QTest::newRow("render node") << QStringList{"dri/card0", "dri/renderD128"} << QByteArray()
                                 << QByteArray() << Renderer::Default;
    QTest::newRow("NVIDIA's own driver")
        << QStringList{"nvidiactl", "nvidia0"} << QByteArray() << QByteArray() << Renderer::Default;
    // The control nodes can exist without a card; a numbered node such as nvidia0 is what makes
    // the difference.
    QTest::newRow("NVIDIA control node alone")
        << QStringList{"nvidiactl", "nvidia-modeset"} << QByteArray() << QByteArray()
        << Renderer::Software;
    QTest::newRow("user's Qt Quick backend") << QStringList{} << QByteArray("QT_QUICK_BACKEND")
                                             << QByteArray("software") << Renderer::Default;
    QTest::newRow("user's graphics API") << QStringList{} << QByteArray("QSG_RHI_BACKEND")
                                         << QByteArray("vulkan") << Renderer::Default;
    QTest::newRow("user's X11 GL") << QStringList{} << QByteArray("QT_XCB_GL_INTEGRATION")
                                   << QByteArray("xcb_egl") << Renderer::Default;
    QTest::newRow("an empty variable is no choice")
        << QStringList{} << QByteArray("QT_QUICK_BACKEND") << QByteArray() << Renderer::Software;
}

void tst_Rendering::rule()
{
    QFETCH(QStringList, nodes);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(Renderer, expected);
    QTemporaryDir dev;
    for (const QString &node : nodes) {
        // A node may lie in a subdirectory: "dri/card0" needs "dri" made first, while "null" gives
        // ".", which is already there. Empty ordinary files are enough, so the probe goes by which
        // names exist.
        QVERIFY(QDir(dev.path()).mkpath(QFileInfo(node).path()));
        QFile f(dev.filePath(node));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Tests the name, not the value, so the last row really sets its variable to an empty text.
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    QCOMPARE(Rendering::choose(Rendering::probe(dev.path())), expected);
}

void tst_Rendering::startedProgramsGetTheUsersEnvironment()
{
    // This looks at the real machine, with the variables already cleared by init(), so only a
    // computer without a usable GPU gets past the skip.
    if (Rendering::setUp() != Renderer::Software)
        QSKIP("a GPU or the environment chooses the renderer here");
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none")); // for the app's own start
    // The variable was unset before setUp(), so restoring the user's environment means removing it
    // again. Otherwise every program the app starts later would inherit "none".
    Rendering::started();
    QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
}

QTEST_GUILESS_MAIN(tst_Rendering)
#include "tst_rendering.moc"
