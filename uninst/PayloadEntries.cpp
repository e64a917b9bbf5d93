#include "uninst/PayloadEntries.h"

namespace quillnest::uninst {
namespace {

constexpr const char* kEntries[] = {
#include "payload_entries.inc"
};

}  // namespace

std::span<const char* const> payloadEntries() {
    return kEntries;
}

}  // namespace quillnest::uninst
