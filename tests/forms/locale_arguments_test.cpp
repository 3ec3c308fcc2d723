// Arguments typed in the user's locale reach the program as UTF-8: a character set that is not
// UTF-8 is converted; UTF-8, ASCII and text the set cannot hold are left byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/params.h"

namespace {

struct Typed {
    const char* what;
    std::string text;
    const char* codeset;
    std::string expected;
};

TEST(LocaleArguments, ReadIntoUtf8)
{
    const Typed cases[] = {
        {"あ in EUC-JP", "\xa4\xa2", "EUC-JP", "あ"},
        {"あい0.5 in Shift_JIS", "\x82\xa0\x82\xa2" "0.5", "SHIFT_JIS", "あい0.5"},
        {"Grüße in ISO-8859-1", "Gr\xfc\xdf" "e", "ISO-8859-1", "Grüße"},
        {"digits in EUC-JP", "-0.74364388703715870475", "EUC-JP", "-0.74364388703715870475"},
        {"UTF-8 as it is", "あ", "UTF-8", "あ"},
        {"the C locale: bytes as they are", "\xa4\xa2", "ANSI_X3.4-1968", "\xa4\xa2"},
        {"no set named", "\xa4\xa2", "", "\xa4\xa2"},
        {"a set the system does not know", "\xa4\xa2", "NO-SUCH-SET", "\xa4\xa2"},
        {"not EUC-JP: bytes as they are", "\xa4", "EUC-JP", "\xa4"},
        {"empty", "", "EUC-JP", ""},
    };
    for (const Typed& c : cases)
        EXPECT_EQ(ToUtf8From(c.text, c.codeset), c.expected) << c.what;
}

}  // namespace
