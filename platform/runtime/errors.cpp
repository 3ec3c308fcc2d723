/*
 * Gives each error kind its fixed Japanese message, handed to the Exception base as UTF-8, and
 * builds the two conversion errors around the text that was rejected.
 */
#include "platform/runtime/errors.h"

EIntOverflow::EIntOverflow() : Exception("整数のオーバーフロー") {}
ERangeError::ERangeError() : Exception("範囲チェックエラー") {}
EInvalidOp::EInvalidOp() : Exception("不正な浮動小数点数演算命令") {}
EZeroDivide::EZeroDivide() : Exception("0 による浮動小数点数除算") {}
EOverflow::EOverflow() : Exception("浮動小数点数のオーバーフロー") {}
EStackOverflow::EStackOverflow() : Exception("スタックオーバーフロー") {}
// Without a closing "。": the box appends "." as it does to every other message.
EOutOfMemory::EOutOfMemory() : Exception("メモリが不足しています") {}
EForeignError::EForeignError() : Exception("予期しないエラーが発生しました") {}

void RaiseIntOverflow() { throw EIntOverflow(); }
void RaiseRangeError() { throw ERangeError(); }

EConvertError EConvertError::NotInteger(const std::string& text)
{
    // The rejected text is quoted whole: StrToInt("12x") reports '12x' は整数ではありません, and an empty
    // text shows as a bare pair of quotes.
    return EConvertError("'" + text + "' は整数ではありません");
}

EConvertError EConvertError::NotFloat(const std::string& text)
{
    return EConvertError("'" + text + "' は浮動小数点数ではありません");
}
