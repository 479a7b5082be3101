// Reading load files line by line into the instructions and records of a program.
#include "mars/battle/loadtext.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "common/ascii.h"
#include "common/opcodes.h"

namespace brant {

namespace {

constexpr char kComment = ';';
constexpr char kModifierPoint = '.';
constexpr char kOperandComma = ',';
constexpr long kMinValue = std::numeric_limits<int16_t>::min();
constexpr long kMaxValue = std::numeric_limits<int16_t>::max();
// Characters of a line shown in a message, at most.
constexpr std::size_t kShownChars = 24;

unsigned char byte_of(char c) { return static_cast<unsigned char>(c); }

// Text of the file quoted in a message: control characters and bytes past ASCII as '?', and a
// long text cut short.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShownChars; ++i) {
        unsigned char c = byte_of(text[i]);
        out += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
    }
    return out + (text.size() > kShownChars ? "...\"" : "\"");
}

// "A, B, ..." from the names the project's tables hold.
std::string instruction_names() {
    std::string out;
    for (const OpcodeInfo& info : kOpcodeInfo) out += std::string(out.empty() ? "" : ", ") + info.mnemonic;
    return out;
}
std::string modifier_names() {
    std::string out;
    for (int m = 0; m < kModifierCount; ++m)
        out += std::string(out.empty() ? "" : ", ") + modifier_name(static_cast<Modifier>(m));
    return out;
}
std::string mode_chars() {
    std::string out;
    for (int m = 0; m < kModeCount; ++m) out += std::string(out.empty() ? "" : " ") + kModeChars[m];
    return out;
}

std::optional<int> opcode_named(std::string_view word) {
    const std::string w(word);
    for (const OpcodeInfo& info : kOpcodeInfo)
        if (same_ignoring_case(w.c_str(), info.mnemonic)) return info.opcode;
    return std::nullopt;
}

std::optional<Modifier> modifier_named(std::string_view word) {
    const std::string w(word);
    for (int m = 0; m < kModifierCount; ++m)
        if (same_ignoring_case(w.c_str(), modifier_name(static_cast<Modifier>(m)))) return static_cast<Modifier>(m);
    return std::nullopt;
}

// One line, its comment cut off, read from left to right. Blanks may stand between any two parts.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    void skip_blanks() {
        while (at < text.size() && is_blank(byte_of(text[at]))) ++at;
    }
    bool at_end() {
        skip_blanks();
        return at == text.size();
    }
    std::string_view rest() {
        skip_blanks();
        return text.substr(at);
    }
    // The letters and digits from here on (none when another character stands here).
    std::string_view word() {
        skip_blanks();
        const std::size_t from = at;
        while (at < text.size() && is_alnum(byte_of(text[at]))) ++at;
        return text.substr(from, at - from);
    }
    bool take(char c) {
        skip_blanks();
        if (at == text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
};

// Reads a value: an optional sign and decimal digits, from kMinValue to kMaxValue. `what` names
// it in the reasons.
bool read_value(Cursor& c, const std::string& what, int16_t& value, std::string& reason) {
    c.skip_blanks();
    const std::size_t from = c.at;
    bool negative = false;
    if (c.at < c.text.size() && (c.text[c.at] == '-' || c.text[c.at] == '+')) negative = c.text[c.at++] == '-';
    long v = 0;
    std::size_t digits = 0;
    for (; c.at < c.text.size() && is_digit(byte_of(c.text[c.at])); ++c.at, ++digits)
        if (v <= kMaxValue + 1) v = v * 10 + (c.text[c.at] - '0');  // beyond that it only stays too large
    if (digits == 0) {
        reason = what + " has no value" + (c.at_end() ? "" : ", found " + shown(c.rest()));
        return false;
    }
    if (negative) v = -v;
    if (v < kMinValue || v > kMaxValue) {
        reason = what + " " + std::string(c.text.substr(from, c.at - from)) + " is outside " +
                 std::to_string(kMinValue) + ".." + std::to_string(kMaxValue);
        return false;
    }
    value = static_cast<int16_t>(v);
    return true;
}

// Reads one operand: its mode character, then its value.
bool read_operand(Cursor& c, const std::string& what, uint8_t& mode, int16_t& value, std::string& reason) {
    if (c.at_end()) {
        reason = "the " + what + " operand is missing";
        return false;
    }
    const unsigned char m = byte_of(c.text[c.at]);
    const int found = mode_of_char(m);
    if (found < 0) {
        if (is_digit(m) || m == '-' || m == '+')
            reason = "the " + what + " operand has no mode character (" + mode_chars() + ")";
        else
            reason = shown(c.text.substr(c.at, 1)) + " is no addressing mode this simulator runs (it runs " +
                     mode_chars() + ")";
        return false;
    }
    ++c.at;
    mode = static_cast<uint8_t>(found);
    return read_value(c, "the " + what + " operand " + std::string(1, kModeChars[found]), value, reason);
}

// Reads an instruction line whose opcode word is `word`.
bool read_instruction(Cursor& c, std::string_view word, const RuleSet& rules, Instruction& in, std::string& reason) {
    const std::optional<int> opcode = opcode_named(word);
    if (!opcode) {
        reason = shown(word) + " is no instruction this simulator runs (it runs " + instruction_names() + ")";
        return false;
    }
    in.opcode = static_cast<uint8_t>(*opcode);
    const std::string op(word);
    if (!c.take(kModifierPoint)) {
        reason = op + " has no modifier: a point and one of " + modifier_names() + " follow the opcode";
        return false;
    }
    const std::string_view mod = c.word();
    const std::optional<Modifier> modifier = modifier_named(mod);
    if (!modifier) {
        reason = op + "." + std::string(mod) + ": " + (mod.empty() ? shown(c.rest()) : shown(mod)) +
                 " is no modifier (" + modifier_names() + ")";
        return false;
    }
    in.modifier = *modifier;
    if (!read_operand(c, "A", in.amode, in.a, reason)) return false;
    if (!c.take(kOperandComma)) {
        reason = c.at_end() ? "the B operand is missing" : "a comma should follow the A operand, not " + shown(c.rest());
        return false;
    }
    if (!read_operand(c, "B", in.bmode, in.b, reason)) return false;
    if (!c.at_end()) {
        reason = shown(c.rest()) + " follows the B operand";
        return false;
    }
    if (!rules.instruction_to_cell) {
        // These rules run the record; the one modifier its line may carry is the one it implies.
        Instruction implied;
        to_instruction(record_of(in), implied);
        if (implied.modifier != in.modifier) {
            reason = op + "." + std::string(mod) + ": under the '86 rules, which run records as they stand, this "
                     "instruction's modifier is ." + modifier_name(implied.modifier);
            return false;
        }
    }
    return true;
}

}  // namespace

bool read_load_text(std::string_view text, const RuleSet& rules, LoadText& out, LoadTextError& error) {
    LoadText program;
    std::size_t start_line = 0;  // the line that gave the start, or 0
    std::size_t line = 0;
    auto refuse = [&](std::string reason) {
        error.line = line;
        error.reason = std::move(reason);
        return false;
    };
    // Reads the start's offset after ORG or END.
    auto read_start = [&](Cursor& c, const std::string& directive) {
        if (start_line != 0)
            return refuse(directive + " gives a second start: line " + std::to_string(start_line) + " gave one");
        int16_t start = 0;
        std::string reason;
        if (!read_value(c, directive, start, reason)) return refuse(reason);
        if (!c.at_end()) return refuse(shown(c.rest()) + " follows " + directive + "'s offset");
        program.start = static_cast<uint16_t>(start);
        start_line = line;
        return true;
    };
    bool ended = false;
    while (!text.empty() && !ended) {
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view whole = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        Cursor c{whole.substr(0, whole.find(kComment))};
        if (c.at_end()) continue;
        const std::string_view word = c.word();
        if (word.empty()) return refuse("an instruction, ORG or END should begin the line, not " + shown(c.rest()));
        const std::string w(word);
        if (same_ignoring_case(w.c_str(), "ORG")) {
            if (!read_start(c, "ORG")) return false;
        } else if (same_ignoring_case(w.c_str(), "END")) {
            if (!c.at_end() && !read_start(c, "END")) return false;
            ended = true;
        } else {
            Instruction in;
            std::string reason;
            if (!read_instruction(c, word, rules, in, reason)) return refuse(reason);
            program.instructions.push_back(in);
            program.records.push_back(record_of(in));
        }
    }
    out = std::move(program);
    return true;
}

}  // namespace brant
