/*
 * Serves both kinds of block from the C heap: a handle is the address malloc returns, and release
 * hands it back to free.
 */
#include "platform/os/Allocator.h"

#include <cstdlib>

namespace platform {

uintptr_t HeapAllocator::allocate(Kind, size_t bytes)
{
    return reinterpret_cast<uintptr_t>(std::malloc(bytes));
}

void HeapAllocator::release(uintptr_t handle)
{
    std::free(reinterpret_cast<void*>(handle));
}

Allocator& systemAllocator()
{
    static HeapAllocator allocator;
    return allocator;
}

} // namespace platform
