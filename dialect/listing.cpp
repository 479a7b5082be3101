// Printing a program of the hills' dialect as a listing and as a load file.
#include "dialect/listing.h"

#include <cinttypes>
#include <cstdio>

namespace brant::dialect {

namespace {

// One instruction: opcode, modifier (none under '88), and each operand's mode and value in six
// columns; a T after it when traced.
std::string cell(const Instruction& in, bool traced, bool icws88) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%3s%c%-2s %c%6d, %c%6d %4s", mars_opcode_name(in.opcode), icws88 ? ' ' : '.',
                  icws88 ? "  " : modifier_name(in.modifier), kMarsModeChars[in.amode], in.a,
                  kMarsModeChars[in.bmode], in.b, traced ? "T" : "");
    return buf;
}

std::string line_of(const char* label, const std::string& text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%-6s ", label);
    return buf + text + "\n";
}

// "ORG" or "END" with its operand, in the columns of an instruction.
std::string pseudo(const char* op, const std::string& operand) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-6s %3s%3s  %6s\n", "", op, "", operand.c_str());
    return buf;
}

bool start_inside(const Program& p) {
    return p.start >= 0 && p.start < static_cast<long>(p.instructions.size());
}

std::string body(const Program& p, const Settings& s, bool mark_start) {
    std::string out;
    for (std::size_t i = 0; i < p.instructions.size(); ++i) {
        const bool traced = i < p.traced.size() && p.traced[i];
        out += line_of(mark_start && static_cast<long>(i) == p.start ? "START" : "",
                       cell(p.instructions[i], traced, s.icws88));
    }
    if (s.icws88 && start_inside(p)) out += pseudo("END", "START");
    return out;
}

}  // namespace

std::string listing(const Program& p, const Settings& s) {
    std::string out = "Program \"" + p.name + "\" (length " + std::to_string(p.instructions.size()) + ") by \"" +
                      p.author + "\"\n\n";
    if (!s.icws88 && start_inside(p)) out += pseudo("ORG", "START");
    out += body(p, s, true);
    out += "\n";
    return out;
}

std::string load_text(const Program& p, const Settings& s) {
    std::string out = pseudo("ORG", std::to_string(p.start));
    out += body(p, s, false);
    if (p.pin) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "       PIN     %6" PRId64 "\n", *p.pin);
        out += buf;
    }
    out += "       END\n";
    return out;
}

}  // namespace brant::dialect
