/*
 * Times a span on the steady clock in milliseconds and reduces a bench's samples to their median.
 */
#pragma once
// What the benches report of their samples.
#include <algorithm>
#include <chrono>
#include <vector>

inline double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Sorts its own copy; {4, 1, 3, 2} gives 2.5.
inline double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}
