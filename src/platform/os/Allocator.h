#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Two kinds of memory blocks, as the optimisation claims them. On this platform both
// kinds are plain heap blocks; a handle is the block's address, 0 when refused.
class Allocator {
public:
    enum class Kind { Moveable, Fixed };
    virtual ~Allocator() = default;
    virtual uintptr_t allocate(Kind kind, size_t bytes) = 0;
    // Releasing 0 is harmless.
    virtual void release(uintptr_t handle) = 0;
};

class HeapAllocator : public Allocator {
public:
    uintptr_t allocate(Kind kind, size_t bytes) override;
    void release(uintptr_t handle) override;
};

Allocator& systemAllocator();

} // namespace platform
