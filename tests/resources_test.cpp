// The agreement text as the viewer's text box receives it: GBK, CR LF line
// breaks, a NUL right after the text, in numbered sections.
#include "base/Text.h"
#include "resources/Artwork.h"
#include "ui/core/Gdiplus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AgreementText, IsNulTerminatedGbkWithCrLfLines) {
    const std::string_view text = quillnest::resources::agreementText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.data()[text.size()], '\0');
    EXPECT_EQ(text.find('\0'), std::string_view::npos);
    ASSERT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0),
              0);

    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
            ++lines;
        } else if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    EXPECT_EQ(lines, 38);
    const std::wstring wide = ex::toWide(text);
    EXPECT_GT(wide.size(), 1100u);
    EXPECT_LT(wide.size(), 1300u);

    EXPECT_NE(text.find("澄岚"), std::string_view::npos) << "names the publisher";
    for (const char* section : {"\r\n一、", "\r\n二、", "\r\n三、", "\r\n四、", "\r\n五、", "\r\n六、", "\r\n七、"}) {
        EXPECT_NE(text.find(section), std::string_view::npos) << section;
    }
}

}  // namespace
