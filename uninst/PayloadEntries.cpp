#include "uninst/PayloadEntries.h"

namespace quillnest::uninst {
namespace {

constexpr PayloadEntry kEntries[] = {
#include "payload_entries.inc"
};

}  // namespace

std::span<const PayloadEntry> payloadEntries() {
    return kEntries;
}

}  // namespace quillnest::uninst
