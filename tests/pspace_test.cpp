// P-space: its default size, which programs share a space, and what a round leaves in cell 0.
#include "mars/engine/pspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pspace_test {

using namespace brant;

namespace {

// The core size over its largest divisor up to 16: a sixteenth where there is one.
TEST(PSpace, DefaultSize) {
    struct Row {
        uint32_t coresize, size;
    };
    const Row rows[] = {{8000, 500}, {80, 5}, {800, 50}, {55440, 3465}, {7919, 7919}, {15, 1}, {30, 2}, {2, 1}, {65535, 4369}};
    for (const Row& r : rows) EXPECT_EQ(default_pspace_size(r.coresize), r.size) << r.coresize;
}

// Programs of one PIN share a space; others have their own; a PIN of 0 takes in the programs
// after it that have none, as the reference simulator does.
TEST(PSpace, SpacesSharedByPin) {
    using Pins = std::vector<std::optional<int64_t>>;
    struct Row {
        Pins pins;
        std::vector<uint32_t> space_of;
    };
    const Row rows[] = {
        {{std::nullopt, std::nullopt}, {0, 1}},
        {{7, 7}, {0, 0}},
        {{7, 8, 7}, {0, 1, 0}},
        {{std::nullopt, 7, std::nullopt, 7}, {0, 1, 2, 1}},
        {{0, std::nullopt, 3}, {0, 0, 1}},
        {{std::nullopt, 0}, {0, 1}},
    };
    for (const Row& r : rows) {
        PSpace p;
        begin_pspace_battle(p, 10, r.pins, 8000);
        EXPECT_EQ(p.space_of, r.space_of);
        uint32_t spaces = 0;
        for (uint32_t s : r.space_of) spaces = std::max(spaces, s + 1);
        EXPECT_EQ(p.cells.size(), spaces * 10u);
        EXPECT_EQ(p.result, std::vector<uint16_t>(r.pins.size(), 7999));
    }
}

// Cell 0 is each program's own; the other cells are the space's, taken modulo its size.
TEST(PSpace, CellZeroIsPrivate) {
    PSpace p;
    begin_pspace_battle(p, 10, {std::optional<int64_t>{4}, std::optional<int64_t>{4}}, 8000);
    p.at(0, 0) = 11;
    p.at(0, 13) = 22;
    EXPECT_EQ(p.at(1, 0), 7999);
    EXPECT_EQ(p.at(1, 3), 22);
    EXPECT_EQ(p.at(0, 20), 11);
}

// A round's result: the survivors' count for each survivor, 0 for the dead; a new battle starts
// afresh.
TEST(PSpace, RoundResults) {
    PSpace p;
    begin_pspace_battle(p, 5, 3, 80);
    EXPECT_EQ(p.result, (std::vector<uint16_t>{79, 79, 79}));
    end_pspace_round(p, {0, 3, 0}, 2);
    EXPECT_EQ(p.result, (std::vector<uint16_t>{2, 0, 2}));
    end_pspace_round(p, {0, 0, 0}, 3);
    EXPECT_EQ(p.result, (std::vector<uint16_t>{3, 3, 3}));
    p.at(0, 1) = 9;
    begin_pspace_battle(p, 5, 3, 80);
    EXPECT_EQ(p.at(0, 1), 0);
    EXPECT_EQ(p.result, (std::vector<uint16_t>{79, 79, 79}));
}

}  // namespace

}  // namespace pspace_test
