// The .incbin embedding shared by the resource translation units.
#pragma once

#include <cstdint>
#include <span>

// Each resource is a pair of labels around an .incbin in .rdata. The labels are
// given assembler names explicitly so that the same spelling works on i686 (where
// C symbols get a leading underscore) and on x86_64. The build passes the two
// folders the files come from and makes this object depend on every file.
#define QN_STR2(x) #x
#define QN_STR(x) QN_STR2(x)
// clang-format off
#define QN_EMBED(name, path)                              \
    __asm__(".section .rdata,\"dr\"\n"                    \
            ".balign 16\n"                                \
            "qn_res_" #name "_begin:\n"                   \
            ".incbin \"" path "\"\n"                      \
            "qn_res_" #name "_end:\n"                     \
            ".byte 0\n"                                   \
            ".text\n");                                   \
    extern "C" const std::uint8_t qn_res_##name##_begin[] __asm__("qn_res_" #name "_begin"); \
    extern "C" const std::uint8_t qn_res_##name##_end[] __asm__("qn_res_" #name "_end");
// clang-format on

#define QN_IMAGE(name, file) QN_EMBED(name, QN_STR(QN_RESOURCE_SOURCE_DIR) "/images/" file)
#define QN_GENERATED(name, file) QN_EMBED(name, QN_STR(QN_RESOURCE_BINARY_DIR) "/" file)

namespace quillnest::resources {

inline std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace quillnest::resources

#define QN_ACCESSOR(function, name)                                 \
    Bytes function() {                                              \
        return between(qn_res_##name##_begin, qn_res_##name##_end); \
    }

// A picture's three versions (QN_SCALED_IMAGE): NAME, NAME_15 and NAME_2.
#define QN_SCALED_IMAGE(name, stem, extension)  \
    QN_IMAGE(name, stem extension)              \
    QN_IMAGE(name##_15, stem "@1.5x" extension) \
    QN_IMAGE(name##_2, stem "@2x" extension)
#define QN_IMAGES_ACCESSOR(function, name)                                 \
    Images function() {                                                    \
        return {between(qn_res_##name##_begin, qn_res_##name##_end),       \
                between(qn_res_##name##_15_begin, qn_res_##name##_15_end), \
                between(qn_res_##name##_2_begin, qn_res_##name##_2_end)};  \
    }
