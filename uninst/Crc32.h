// CRC-32 as ZIP archives record it (the reflected polynomial 0xEDB88320),
// computed piece by piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillnest::uninst {

namespace crc32_detail {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace crc32_detail

class Crc32 {
public:
    void add(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            state_ = crc32_detail::kTable[(state_ ^ data[i]) & 0xFF] ^ (state_ >> 8);
    }
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFF;
};

}  // namespace quillnest::uninst
