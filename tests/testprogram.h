// Test programs made from object records, loaded as BRANTM loads an object file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/objectfile.h"
#include "mars/battle/loader.h"

namespace testutil {

// The program of `records` starting at `start`, through the object bytes BRANTA would write.
inline brant::LoadedProgram code_of(const std::vector<brant::Record>& records, uint16_t start = 0) {
    std::string bytes;
    brant::append_word(bytes, start);
    for (const brant::Record& r : records) brant::append_record(bytes, r);
    brant::LoadedProgram p;
    std::string error;
    EXPECT_TRUE(brant::load_program(bytes, 100, p, error)) << error;
    return p;
}

}  // namespace testutil
