#include "Rendering.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>
#include <iterator>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

// Variables with which a user picks Qt Quick's backend or the X11 GL integration.
constexpr const char *kUserChoices[] = {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND",
                                        "QT_XCB_GL_INTEGRATION"};

QtMessageHandler g_nextHandler = nullptr;
bool g_setGlIntegration = false;

// What Qt says of a choice made here, and what it means.
constexpr const char *kExpected[] = {
    // No GL on X11: every OpenGL context fails (WebEngine and the shared context ask for one).
    "QXcbIntegration: Cannot create platform OpenGL context",
    // No GL to share: WebEngine starts with the first web view, after the application.
    "QtWebEngineQuick::initialize() called with QCoreApplication object already created",
    // WebEngine without GL: it hands its frames over as pictures.
    "No suitable graphics backend found",
};

// A note for the developer only: the user sees nothing wrong.
void quietExpected(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const auto expected = [&message](const char *start) {
        return message.startsWith(QLatin1String(start));
    };
    if (type == QtWarningMsg && std::any_of(std::begin(kExpected), std::end(kExpected), expected)) {
        // Straight to the next handler: a message logged from inside a handler loses its form.
        if (lcApp().isDebugEnabled()) {
            const QMessageLogContext note(context.file, context.line, context.function,
                                          lcApp().categoryName());
            g_nextHandler(QtDebugMsg, note, QStringLiteral("as chosen: ") + message);
        }
        return;
    }
    g_nextHandler(type, context, message);
}

} // namespace

namespace Rendering {

Facts probe(const QString &devices)
{
    const auto any = [](const QString &folder, const QString &pattern) {
        return !QDir(folder).entryList({pattern}, QDir::System | QDir::Files).isEmpty();
    };
    Facts facts;
    // A render node is what a GPU driver offers for drawing; a display-only driver (simpledrm)
    // has a card node alone. NVIDIA's own driver may come without render nodes.
    facts.gpu = any(devices + QStringLiteral("/dri"), QStringLiteral("renderD*")) ||
                any(devices, QStringLiteral("nvidia[0-9]*"));
    for (const char *name : kUserChoices)
        facts.userChose = facts.userChose || !qEnvironmentVariableIsEmpty(name);
    return facts;
}

Renderer choose(const Facts &facts)
{
    return facts.gpu || facts.userChose ? Renderer::Default : Renderer::Software;
}

Renderer setUp()
{
    const Facts facts = probe();
    const Renderer renderer = choose(facts);
    if (renderer == Renderer::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Else the X11 platform still loads GLX, and with it Mesa and LLVM, at start-up.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        g_setGlIntegration = true;
        if (!g_nextHandler)
            g_nextHandler = qInstallMessageHandler(quietExpected);
    }
    qCDebug(lcApp) << "renderer:"
                   << (renderer == Renderer::Software ? "software (no GPU device)"
                       : facts.userChose              ? "as the environment sets it"
                                                      : "hardware (a GPU device)");
    return renderer;
}

void started()
{
    // The X11 platform settled its GL integration as the application started (the shared
    // context asked for it); a Qt Quick program started with the variable would find no
    // OpenGL and stop.
    if (std::exchange(g_setGlIntegration, false))
        qunsetenv("QT_XCB_GL_INTEGRATION");
}

} // namespace Rendering
