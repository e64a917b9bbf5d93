// The progress arithmetic of the installation: random advances after each
// step, then a fill in steps of two, with a pause after each, that always ends
// exactly at 100.
//
// The bar itself is reached through ProgressHooks, so the arithmetic runs
// against a plain counter in tests and against the wizard's Ex_ProgressBar in
// the product.
#pragma once

#include <functional>
#include <vector>

namespace quillnest {

inline constexpr int kProgressMaximum = 100;
inline constexpr int kFillStep = 2;
inline constexpr int kFillPauseMs = 100;

struct ProgressHooks {
    std::function<int()> position;
    std::function<void(int)> setPosition;
    std::function<void(int ms)> pause;
    // A uniformly drawn integer from low to high inclusive.
    std::function<int(int low, int high)> random;
};

// A uniform generator seeded once per process; any sequence will do.
int randomBetween(int low, int high);

// `count` times: position += random(low, high).
void advanceProgress(const ProgressHooks& progress, int count, int low, int high);

// One change of the final fill: the position to set and whether a pause
// follows it.
struct FillStep {
    int position;
    bool pauseAfter;
};

// The fill from `position` to 100: steps of two, each followed by a pause,
// and a last single step without a pause when the distance is odd. Nothing
// when the position is already 100 or beyond.
std::vector<FillStep> fillPlan(int position);

// Plays fillPlan(position()) on the bar.
void fillProgress(const ProgressHooks& progress);

}  // namespace quillnest
