#pragma once

#include <chrono>
#include <functional>

// Seconds per pass: the pass repeated until at least the given time has passed.
inline double timePerPass(const std::function<void()> &pass, double atLeast)
{
    using Clock = std::chrono::steady_clock;
    int passes = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> spent{};
    do {
        pass();
        ++passes;
        spent = Clock::now() - start;
    } while (spent.count() < atLeast);
    return spent.count() / passes;
}
