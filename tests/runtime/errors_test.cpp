/*
 * Holds the error classes to their exact Japanese messages, to the quoting of the offending text,
 * and to a common base through which they can be caught and read.
 */
#include "platform/runtime/errors.h"

#include <gtest/gtest.h>

#include "tests/reference/raised_error.h"

namespace {

TEST(Errors, MessagesAreExact)
{
    EXPECT_EQ(EIntOverflow().Message(), "整数のオーバーフロー");
    EXPECT_EQ(ERangeError().Message(), "範囲チェックエラー");
    EXPECT_EQ(EInvalidOp().Message(), "不正な浮動小数点数演算命令");
    EXPECT_EQ(EZeroDivide().Message(), "0 による浮動小数点数除算");
    EXPECT_EQ(EOverflow().Message(), "浮動小数点数のオーバーフロー");
    EXPECT_EQ(EStackOverflow().Message(), "スタックオーバーフロー");
    EXPECT_EQ(EOutOfMemory().Message(), "メモリが不足しています");
    EXPECT_EQ(EForeignError().Message(), "予期しないエラーが発生しました");
}

TEST(Errors, ConvertErrorsNameTheText)
{
    EXPECT_EQ(EConvertError::NotInteger("1.2").Message(), "'1.2' は整数ではありません");
    EXPECT_EQ(EConvertError::NotFloat("abc").Message(), "'abc' は浮動小数点数ではありません");
    // An empty text still gets its pair of quotes.
    EXPECT_EQ(EConvertError::NotInteger("").Message(), "'' は整数ではありません");
}

TEST(Errors, AllShareTheBaseAndWhat)
{
    EXPECT_TRUE(reference::Raises<Exception>([] { throw EZeroDivide(); }));
    const EZeroDivide error;
    // Read through std::exception, what() must give the same text as Message().
    const std::exception& base = error;
    EXPECT_STREQ(base.what(), "0 による浮動小数点数除算");
}

}  // namespace
