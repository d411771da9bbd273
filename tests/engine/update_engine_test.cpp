/*
 * Only checks that a test including the engine header builds.
 */
#include <gtest/gtest.h>

#include "engine/update_engine.h"

TEST(UpdateEngineSmoke, Builds) { SUCCEED(); }
