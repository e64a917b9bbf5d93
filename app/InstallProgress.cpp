#include "app/InstallProgress.h"

#include <windows.h>

#include <random>

namespace quillnest {

int randomBetween(int low, int high) {
    // The advances only have to look uneven from run to run: the performance
    // counter at the first draw seeds well enough, and std::random_device would
    // link the library's string and exception code into the installer.
    static std::mt19937 generator{[] {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return static_cast<std::uint32_t>(now.QuadPart ^ (now.QuadPart >> 32));
    }()};
    return std::uniform_int_distribution<int>(low, high)(generator);
}

void advanceProgress(const ProgressHooks& progress, int count, int low, int high) {
    for (int i = 0; i < count; ++i)
        progress.setPosition(progress.position() + progress.random(low, high));
}

std::vector<FillStep> fillPlan(int position) {
    std::vector<FillStep> plan;
    const int remaining = kProgressMaximum - position;
    if (remaining <= 0)
        return plan;
    for (int i = 0; i < remaining / kFillStep; ++i) {
        position += kFillStep;
        plan.push_back({position, true});
    }
    if (remaining % kFillStep != 0)
        plan.push_back({position + 1, false});
    return plan;
}

void fillProgress(const ProgressHooks& progress) {
    for (const FillStep& step : fillPlan(progress.position())) {
        progress.setPosition(step.position);
        if (step.pauseAfter)
            progress.pause(kFillPauseMs);
    }
}

}  // namespace quillnest
