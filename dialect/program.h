// A program of the hills' dialect as assembled for a battle's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/instruction.h"

namespace brant::dialect {

struct Program {
    std::vector<Instruction> instructions;  // fields in (-CORESIZE/2, CORESIZE/2]
    std::vector<bool> traced;               // one a instruction: marked by ;trace or ;break
    std::vector<long> lines;                // one a instruction: the file's line it was written on
    long start = 0;                         // from ORG or END, in [0, CORESIZE): 0 when neither gives it
    std::string name = "Unknown";
    std::string author = "Anonymous";
    std::optional<int64_t> pin;             // PIN's P-space identity, when given
};

}  // namespace brant::dialect
