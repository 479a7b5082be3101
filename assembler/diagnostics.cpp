// The thirteen error messages and the one way of reporting them; the form of a warning.
#include "assembler/diagnostics.h"

#include <cstdarg>

namespace brant {

namespace {

// Each message beside its number, so that the table cannot drift from enum Error.
struct Message {
    Error number;
    const char* text;
};
constexpr Message kMessages[] = {
    {kLineTooLong, "Line too long"},
    {kInvalidOpcode, "Invalid opcode"},
    {kBadExpression, "Invalid expression or label not found"},
    {kBadMode, "Invalid addressing mode"},
    {kDoubleDefinition, "Double definition of label"},
    {kStartMissing, "Start indicator misspelled or missing"},
    {kOutOfSpace, "Out of stack space"},
    {kTooManyErrors, "Too many errors"},
    {kTooFewOperands, "Too few operands"},
    {kImmediateRefused, "Immediate addressing not allowed here"},
    {kGarbledLine, "Garbled line or too many operands"},
    {kEquateWithoutLabel, "Equate directive has no label"},
    {kNoPromises, "Heaven sends you no promises"},
};

constexpr std::array<const char*, kErrorCount> texts() {
    static_assert(std::size(kMessages) == kErrorCount, "one message for each error number");
    std::array<const char*, kErrorCount> t{};
    for (int i = 0; i < kErrorCount; ++i) t[i] = kMessages[i].text;
    return t;
}

constexpr bool in_number_order() {
    for (int i = 0; i < kErrorCount; ++i)
        if (kMessages[i].number != i) return false;
    return true;
}
static_assert(in_number_order(), "the messages must follow the order of enum Error");

}  // namespace

const std::array<const char*, kErrorCount> errormsg = texts();

void report(Diagnostics& d, Error n) {
    std::fprintf(d.console, "Error %d in %s line %ld : %s\n", static_cast<int>(n), d.ipfile.c_str(), d.curline,
                 errormsg[n]);
    ++d.errors;
}

void warn(const Diagnostics& d, const char* format, ...) {
    if (!d.warnings) return;
    std::fprintf(d.console, "Warning in %s line %ld : ", d.ipfile.c_str(), d.curline);
    va_list args;
    va_start(args, format);
    std::vfprintf(d.console, format, args);
    va_end(args);
    std::fputc('\n', d.console);
}

}  // namespace brant
