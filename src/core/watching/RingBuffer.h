#pragma once

#include <cstddef>
#include <memory>

// A fixed number of the newest items, oldest first. Its storage is taken once, when
// it is made, and left untouched until items are pushed: pushing never allocates.
// T is a plain record (its default construction does nothing).
template <typename T, std::size_t Capacity> class RingBuffer {
public:
    RingBuffer()
        : items_(new T[Capacity])
    {
    }

    static constexpr std::size_t capacity() { return Capacity; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Adds item as the newest; when full, the oldest makes room.
    void push(const T& item)
    {
        items_[(start_ + size_) % Capacity] = item;
        if (size_ < Capacity)
            ++size_;
        else
            start_ = (start_ + 1) % Capacity;
    }

    // index 0 is the oldest item kept, size() - 1 the newest.
    const T& at(std::size_t index) const { return items_[(start_ + index) % Capacity]; }
    const T& newest() const { return at(size_ - 1); }
    T& newest() { return items_[(start_ + size_ - 1) % Capacity]; }

private:
    std::unique_ptr<T[]> items_;
    std::size_t start_ = 0;
    std::size_t size_ = 0;
};
