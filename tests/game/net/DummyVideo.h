// Whole-program tests run on SDL's dummy video driver: the offscreen one loads EGL libraries whose allocations show as
// leaks in the sanitizer build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace netgame {

class DummyVideoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};
// Registered once in each test program that includes this.
inline const auto* const g_dummyVideo = ::testing::AddGlobalTestEnvironment(new DummyVideoEnvironment);

} // namespace netgame
