// A drawing window's colour cache: 401 x 401 entries, Cache[column][row]. It lives on the heap
// so that a closed window can give it back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "compute/picture_settings.h"

class TColourCache {
public:
    static constexpr int32_t Size = TPictureSettings::ReachableSide;  // columns and rows
    using TColumn = int32_t[Size];

    TColourCache() : columns_(new TColumn[Size]()) {}  // every entry 0

    TColumn& operator[](std::size_t x) { return columns_[x]; }
    const TColumn& operator[](std::size_t x) const { return columns_[x]; }
    TColumn* begin() { return columns_.get(); }
    TColumn* end() { return columns_ == nullptr ? nullptr : columns_.get() + Size; }
    const TColumn* begin() const { return columns_.get(); }
    const TColumn* end() const { return columns_ == nullptr ? nullptr : columns_.get() + Size; }

    // Sets every entry, taking the memory again when it was released.
    void Fill(int32_t value)
    {
        if (columns_ == nullptr)
            columns_.reset(new TColumn[Size]);
        std::fill_n(&columns_[0][0], std::size_t{Size} * Size, value);
    }
    // Gives the memory back; until the next Fill there are no entries.
    void Release() { columns_.reset(); }
    bool Released() const { return columns_ == nullptr; }

private:
    std::unique_ptr<TColumn[]> columns_;
};
