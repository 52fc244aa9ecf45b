#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Tests must never depend on the player's data folder or on the clock-seeded shuffler.
    setenv("SPIDER_SEED", "12345", 0);
    return RUN_ALL_TESTS();
}
