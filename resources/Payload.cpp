/*
 * Links payload.zip into the program and hands it out as a byte span.
 */
#include "resources/Payload.h"

#include "resources/Embed.h"

QN_GENERATED(payload, "payload.zip")

namespace quillnest::resources {

using Bytes = std::span<const std::uint8_t>;

QN_ACCESSOR(payloadArchive, payload)

}  // namespace quillnest::resources
