// The assembler of the hills' dialect: a program's text assembled for a battle's settings, with
// its reports. It never prints and never exits; a run holds all its state.
#pragma once

#include <string_view>
#include <vector>

#include "dialect/program.h"
#include "dialect/report.h"
#include "dialect/settings.h"

namespace brant::dialect {

struct Assembly {
    bool ok = false;  // no error (warnings may stand): `program` is the program
    Program program;
    std::vector<Report> reports;  // in the order they were found
};

// Assembles `text` for `settings`: the three phases (read_source, expand, encode) in turn.
Assembly assemble(std::string_view text, const Settings& settings);

// Why `settings` cannot be assembled for ("" when they can): a core of 1..kMaxCoreSize cells.
std::string settings_fault(const Settings& settings);

}  // namespace brant::dialect
