// ZIP archives built by hand in memory, so that their headers can say what a
// crafted archive would: names the payload would never contain, sizes that
// lie. Names are passed as stored (GBK).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qn::test {

struct ZipFile {
    std::string name;
    std::string content;
    bool deflated = false;
    std::optional<std::uint32_t> declaredSize;  // the unpacked size the headers claim; the real one when absent
};

std::vector<std::uint8_t> zipArchive(const std::vector<ZipFile>& files);

// Every entry stored (not deflated): (name, content) pairs.
std::vector<std::uint8_t> storedArchive(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace qn::test
