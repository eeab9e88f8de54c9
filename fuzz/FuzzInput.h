#pragma once
// The fuzz targets' reader of their input: bytes taken in order, zeros once it runs out, so a
// target never reads past what libFuzzer gave it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::fuzz {

struct FuzzInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    /// The next `n` bytes, or as many as are left.
    std::vector<uint8_t> Take(std::size_t n) {
        n = std::min(n, size - std::min(at, size));
        std::vector<uint8_t> b(data + at, data + at + n);
        at += n;
        return b;
    }
};

}  // namespace kv::fuzz
