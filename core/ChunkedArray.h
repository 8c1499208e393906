#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// An array that grows a block at a time: a million appended values are never
// copied to a bigger buffer, and the memory held is what the values take.
template <typename T>
class ChunkedArray {
public:
    void push_back(T value)
    {
        if (m_size == m_blocks.size() * BlockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(BlockSize));
        m_blocks.back()[m_size % BlockSize] = value;
        ++m_size;
    }
    const T &operator[](size_t index) const { return m_blocks[index / BlockSize][index % BlockSize]; }
    size_t size() const { return m_size; }

private:
    static constexpr size_t BlockSize = 16384;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};
