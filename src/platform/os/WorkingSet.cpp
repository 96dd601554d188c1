/*
 * Returns free heap memory to the system through malloc_trim, keeping no padding.
 */
#include "platform/os/WorkingSet.h"

#include <malloc.h>

namespace platform {

void releaseFreeHeap()
{
    ::malloc_trim(0);
}

} // namespace platform
