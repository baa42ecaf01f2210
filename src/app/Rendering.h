#pragma once

#include <QString>

// How the emulated device draws its window.
namespace Rendering {

enum class Renderer
{
    Default,  // Qt's own choice: the GPU's graphics API, or what the environment sets
    Software, // Qt Quick's software renderer, and no OpenGL library in the process
};

// What the choice depends on.
struct Facts
{
    bool gpu = false;       // a GPU's device node exists
    bool userChose = false; // the user set the renderer or the window system's GL themselves
};

// devices: the folder of device nodes.
Facts probe(const QString &devices = QStringLiteral("/dev"));

// Where the only OpenGL is a CPU rasterizer (no GPU: Mesa's llvmpipe), it draws nothing the
// software renderer cannot, for several times the memory (libLLVM, a second copy of every
// texture); with a GPU, or when the user chose, Qt's own choice stays.
Renderer choose(const Facts &facts);

// Before the application object exists: applies the choice for this machine and logs it.
Renderer setUp();

// Once the application object exists: the programs the app starts (the system browser) get the
// environment the user gave it.
void started();

} // namespace Rendering
