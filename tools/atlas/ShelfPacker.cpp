/*
 * Visits images from tallest to shortest, filling rows left to right and pages top to bottom,
 * while each place is written at its image's original index.
 */
#include "ShelfPacker.h"

#include <algorithm>
#include <numeric>

std::vector<ShelfPacker::Place> ShelfPacker::pack(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    std::vector<Place> out(sizes.size());
    heights_.clear();
    int page = -1, x = 0, y = 0, rowH = 0;
    for (size_t i : order) {
        auto [w, h] = sizes[i];
        if (page >= 0 && x + w > size_) {  // next row
            y += rowH + gap_;
            x = 0;
            rowH = 0;
        }
        // With page starting at -1, the first image opens page 0 here; later, the row break above
        // may have just moved y too far down for h.
        if (page < 0 || y + h > size_) {  // next page
            ++page;
            heights_.push_back(0);
            x = y = rowH = 0;
        }
        out[i] = {page, x, y};
        x += w + gap_;
        rowH = std::max(rowH, h);
        heights_[size_t(page)] = std::max(heights_[size_t(page)], y + h);
    }
    return out;
}
