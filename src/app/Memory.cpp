#include "Memory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Memory {

void tuneAllocator()
{
#ifdef __GLIBC__
    // A fixed threshold: a block of 128 KiB or more (a 256-pixel tile is 256 KiB) is mapped
    // on its own and given back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace Memory
