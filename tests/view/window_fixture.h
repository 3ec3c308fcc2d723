// A fixture for drawing-window tests: an owner for the windows, the errors that reached the
// application, and helpers that compare the canvas and cache with a fresh computation.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "compute/extended_iteration.h"
#include "tests/reference/extended_reference.h"
#include "compute/palette.h"
#include "compute/pixel_count.h"
#include "platform/forms/application.h"
#include "tests/support/synthetic_input.h"
#include "view/drawing_window.h"

struct ReportedError {
    const std::type_info* type;
    std::string message;
};

// Sign-and-exponent word and significand of an Extended, as "3FFE 999999999999999A".
inline std::string Hex(Extended v)
{
    unsigned char bytes[10];
    std::memcpy(bytes, &v, sizeof bytes);
    uint64_t significand;
    uint16_t signExponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04X %016llX", signExponent,
                  static_cast<unsigned long long>(significand));
    return text;
}

// Posts a call that runs at the n-th yield from now: each yield runs the events posted before
// it, and an event posted while they run waits for the next yield.
inline void AtYield(int n, std::function<void()> action)
{
    if (n <= 1) {
        PostCall(std::move(action));
        return;
    }
    PostCall([n, action = std::move(action)]() mutable { AtYield(n - 1, std::move(action)); });
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner_ = std::make_unique<TComponent>(nullptr);
        Application->OnException = [this](TObject*, const Exception& e) {
            errors.push_back({&typeid(e), e.Message()});
        };
    }

    void TearDown() override
    {
        Application->OnException = nullptr;
        owner_.reset();
    }

    TForm2* NewWindow() { return new TForm2(owner_.get()); }

    // A window opened on a view as Start opens it; its first pass has run when this returns.
    TForm2* Open(Extended xHi, Extended yHi, Extended xLen, Extended yLen, int32_t lim = 1000,
                 int32_t prec = 64, Extended xLo = 0, Extended yLo = 0)
    {
        TForm2* window = NewWindow();
        window->InitView(lim, prec, 20, 20, xHi, xLo, yHi, yLo, xLen, yLen);
        return window;
    }

    TForm2* OpenDefault(int32_t lim = 1000) { return Open(-0.5L, -1.2L, 2.4L, 2.4L, lim); }

    // A window whose render pass does nothing, for tests of the settings alone.
    TForm2* OpenWithoutPass(Extended xHi, Extended yHi, Extended xLen, Extended yLen,
                            int32_t lim = 1000, int32_t prec = 64, Extended xLo = 0,
                            Extended yLo = 0)
    {
        TForm2* window = NewWindow();
        window->OnPaint = [](TObject*) {};
        window->InitView(lim, prec, 20, 20, xHi, xLo, yHi, yLo, xLen, yLen);
        return window;
    }

    // The colour of pixel (x, y) computed afresh from the window's view with the 64-bit path.
    static TColor Fresh(const TForm2& w, int x, int y)
    {
        const Extended X =
            PixelCoordinate(x, w.Settings().Step, w.Settings().XPosHi, w.Settings().XPosLo);
        const Extended Y =
            PixelCoordinate(y, w.Settings().Step, w.Settings().YPosHi, w.Settings().YPosLo);
        return EscapeColour(ExtendedIteratePlain(X, Y, w.Settings().Lim));
    }

    static void ExpectCacheMatchesFreshPicture(const TForm2& w)
    {
        for (int x = 0; x <= w.Settings().PixW; ++x)
            for (int y = 0; y <= w.Settings().PixH; ++y)
                ASSERT_EQ(w.Cache[x][y], Fresh(w, x, y)) << "pixel " << x << "," << y;
    }

    static void ExpectCanvasShowsCache(TForm2& w)
    {
        for (int x = 0; x <= std::min(w.Settings().PixW, 399); ++x)
            for (int y = 0; y <= std::min(w.Settings().PixH, 399); ++y)
                ASSERT_EQ(w.Canvas()->Pixel(x, y), w.Cache[x][y]) << "pixel " << x << "," << y;
    }

    // A colour of its own for every cache entry, which a pixel computed again would replace.
    static TColor Mark(int x, int y) { return x * TForm2::CacheSize + y + 1; }
    static void MarkTheCache(TForm2& w)
    {
        for (int x = 0; x < TForm2::CacheSize; ++x)
            for (int y = 0; y < TForm2::CacheSize; ++y)
                w.Cache[x][y] = Mark(x, y);
    }
    // The cache and the canvas still hold the marks: nothing was computed again.
    static void ExpectTheMarksShown(TForm2& w)
    {
        for (int x = 0; x <= std::min(w.Settings().PixW, 399); ++x)
            for (int y = 0; y <= std::min(w.Settings().PixH, 399); ++y) {
                ASSERT_EQ(w.Cache[x][y], Mark(x, y)) << "pixel " << x << "," << y;
                ASSERT_EQ(w.Canvas()->Pixel(x, y), Mark(x, y)) << "pixel " << x << "," << y;
            }
    }

    static std::vector<TColor> Snapshot(TForm2& w)
    {
        std::vector<TColor> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                pixels.push_back(w.Canvas()->Pixel(x, y));
        return pixels;
    }

    std::vector<ReportedError> errors;

private:
    std::unique_ptr<TComponent> owner_;
};
