// The assembler's facade: a source's text in, its object and its reports out, with nothing read
// from or written to the disk. The one way into the assembler for anything but BRANTA's own main:
// BRANTM reaches it from one file, mars/api/sources.cpp.
#pragma once

#include <string>
#include <vector>

#include "assembler/diagnostics.h"
#include "assembler/image.h"

namespace brant {

// What one assembly gives.
struct Assembly {
    // The bytes of the object file BRANTA writes of the source; empty when there is none (errors,
    // or a run stopped early).
    std::string object;
    // Every error and warning, in the order the console shows them; each marked which it is.
    std::vector<Report> reports;
    int errors = 0;
    // The run stopped before its end: more instructions than an object holds, which is
    // kMaxInstructions (assembler/image.h). No object, and no error counted for it.
    bool stopped_early = false;
};

// Assembles `text` as BRANTA assembles a file, the reports naming the source `name`. Warnings
// (BRANTA's -w) are among the reports when `warnings` is set. Throws std::bad_alloc when memory
// runs out.
Assembly assemble_source(const std::string& text, const std::string& name, bool warnings = false);

}  // namespace brant
