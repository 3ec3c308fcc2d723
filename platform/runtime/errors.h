// The platform's error kinds. Every failure of the program is one of these exceptions. Each
// travels up to the handler that was running (platform/forms/handler.h), whose box shows it,
// except in two places that keep it as a result: a pixel counted ahead on a worker keeps only
// that it failed (Guarded, compute/pixel_count.cpp), and the render pass meets the error when
// it counts that pixel itself; an orbit of a pair keeps its EIntOverflow (IterateTested,
// fixed/fix_iteration.cpp), so that it cannot cut the other orbit short.
#pragma once

#include <exception>
#include <string>

// Base of every platform error: carries the user-visible message (UTF-8).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A tested signed 32-bit addition, subtraction, negation or multiplication left its range.
class EIntOverflow : public Exception {
public:
    EIntOverflow();
};

// Out of line, so that the checked arithmetic inlined on hot paths stays small.
[[noreturn]] void RaiseIntOverflow();

// An index outside its declared bounds, or an integer conversion that does not fit.
class ERangeError : public Exception {
public:
    ERangeError();
};

[[noreturn]] void RaiseRangeError();

// An invalid floating-point operation: 0/0, a logarithm of a negative number,
// a truncation whose integral part does not fit even 64 bits, a NaN.
class EInvalidOp : public Exception {
public:
    EInvalidOp();
};

// A floating-point division of a non-zero value by zero.
class EZeroDivide : public Exception {
public:
    EZeroDivide();
};

// A floating-point result beyond the Extended range.
class EOverflow : public Exception {
public:
    EOverflow();
};

// A handler nested deeper than the stack of the thread that runs the windows safely holds.
class EStackOverflow : public Exception {
public:
    EStackOverflow();
};

// An allocation failed: the box tells the user in Japanese, never as "std::bad_alloc".
class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};

// An error of a kind the program does not raise itself (a std::exception from a library):
// the box shows a Japanese text, and the English detail goes to standard error.
class EForeignError : public Exception {
public:
    EForeignError();
};

// A text that the integer or floating-point conversion does not accept.
class EConvertError : public Exception {
public:
    static EConvertError NotInteger(const std::string& text);
    static EConvertError NotFloat(const std::string& text);

private:
    using Exception::Exception;
};
