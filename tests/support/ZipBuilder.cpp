#include "tests/support/ZipBuilder.h"

#include <zlib.h>

namespace qn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes rawDeflate(const std::string& content) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(content.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

// A ZIP archive of the given files, built by hand so that its headers can
// say what a crafted archive would.
std::vector<std::uint8_t> zipArchive(const std::vector<ZipFile>& files) {
    Bytes out, central;
    auto put16 = [](Bytes& b, unsigned v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
    auto put32 = [&](Bytes& b, std::uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
    for (const ZipFile& file : files) {
        const std::string& content = file.content;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        const Bytes data = file.deflated ? rawDeflate(content) : Bytes(content.begin(), content.end());
        const unsigned method = file.deflated ? 8 : 0;
        const unsigned version = file.deflated ? 20 : 10;
        const auto size = file.declaredSize.value_or(static_cast<std::uint32_t>(content.size()));
        const auto packed = static_cast<std::uint32_t>(data.size());
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034B50), put16(out, version), put16(out, 0), put16(out, method), put32(out, 0), put32(out, crc);
        put32(out, packed), put32(out, size);
        put16(out, static_cast<unsigned>(file.name.size())), put16(out, 0);
        out.insert(out.end(), file.name.begin(), file.name.end());
        out.insert(out.end(), data.begin(), data.end());
        put32(central, 0x02014B50), put16(central, version), put16(central, version), put16(central, 0);
        put16(central, method), put32(central, 0), put32(central, crc), put32(central, packed), put32(central, size);
        put16(central, static_cast<unsigned>(file.name.size()));
        put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0), put32(central, 0);
        put32(central, offset);
        central.insert(central.end(), file.name.begin(), file.name.end());
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054B50), put16(out, 0), put16(out, 0), put16(out, static_cast<unsigned>(files.size()));
    put16(out, static_cast<unsigned>(files.size())), put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset), put16(out, 0);
    return out;
}

std::vector<std::uint8_t> storedArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<ZipFile> stored;
    for (const auto& [name, content] : files)
        stored.push_back({name, content});
    return zipArchive(stored);
}

}  // namespace qn::test
