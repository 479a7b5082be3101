// The thirteen error messages and the one way of reporting them; the form of a warning.
#include "assembler/diagnostics.h"

#include <cstdarg>
#include <cstdio>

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

namespace {

// Writes `line` on the console, and keeps it as a new report or as a line of the last one.
void put(const Diagnostics& d, const std::string& line, bool starts_report, bool error) {
    std::fputs(line.c_str(), d.console);
    if (!d.kept) return;
    if (starts_report || d.kept->empty()) d.kept->push_back(Report{error, line});
    else d.kept->back().text += line;
}

// The text printf makes of `format` and `args`, whatever its length, and a newline.
std::string format_line(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text + "\n";
}

std::string format_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = format_line(format, args);
    va_end(args);
    return line;
}

}  // namespace

void report(Diagnostics& d, Error n) {
    put(d, format_line("Error %d in %s line %ld : %s", static_cast<int>(n), d.ipfile.c_str(), d.curline, errormsg[n]),
        true, true);
    ++d.errors;
}

void note(Diagnostics& d, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = format_line(format, args);
    va_end(args);
    put(d, line, false, true);
}

void run_warning(Diagnostics& d, const char* text) { put(d, std::string(text) + "\n", true, false); }

void warn(const Diagnostics& d, const char* format, ...) {
    if (!d.warnings) return;
    std::string line = format_line("Warning in %s line %ld : ", d.ipfile.c_str(), d.curline);
    line.pop_back();  // its newline: the message follows on the same line
    va_list args;
    va_start(args, format);
    line += format_line(format, args);
    va_end(args);
    put(d, line, true, false);
}

}  // namespace brant
