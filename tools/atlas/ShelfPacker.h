#pragma once
#include <vector>

// Places square-ish images on pages of a fixed width, in rows ("shelves"), tallest first.
// A page is only as tall as its rows; a new page starts when one is full.
class ShelfPacker {
public:
    struct Place {
        int page = 0, x = 0, y = 0;
    };
    ShelfPacker(int pageSize, int gap) : size_(pageSize), gap_(gap) {}
    // Places of images of the given sizes (same order); sizes larger than a page are refused
    // by the caller.
    std::vector<Place> pack(const std::vector<std::pair<int, int>>& sizes);
    // Height used on each page (page count = its size).
    const std::vector<int>& pageHeights() const { return heights_; }
    int pageWidth() const { return size_; }

private:
    int size_, gap_;
    std::vector<int> heights_;
};
