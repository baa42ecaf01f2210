#pragma once

// How the app's process keeps its memory.
namespace Memory {

// Before anything is allocated: pictures (tiles, export images, decoded photos) are large and
// short-lived, and come and go on several threads. glibc would otherwise raise its mmap
// threshold after the first such picture is freed and keep the later ones in its arenas, where
// their freed pages stay resident (tens of MB after a minute of panning the map).
void tuneAllocator();

} // namespace Memory
