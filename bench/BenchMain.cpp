// The main() of the benchmarks that need a GUI application: offscreen unless told otherwise,
// with the software scene graph that offscreen Qt Quick draws with here.
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
