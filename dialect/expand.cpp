// Expanding the lines of the hills' dialect: FOR, EQU, labels, CURLINE, and the comment lines.
#include "dialect/expand.h"

#include <cstdio>

#include "common/ascii.h"
#include "common/instruction.h"
#include "dialect/token.h"

namespace brant::dialect {

namespace {

// What a scan of text has seen so far, and what it returns; ordered as they compare (a scan
// before any value is at `nil` or `label`).
enum Seen : int {
    kError = -1,
    kNil = 0,       // nothing yet
    kLabel = 1,     // labels
    kValue = 2,     // an instruction's operands (labels read as distances)
    kComplete = 3,  // a whole instruction or pseudo-op
    kPseudo = 4,    // a pseudo-op's operand (labels read as their place)
    kForBlock = 5,  // a FOR block, expanded
    kRof = 6,       // a ROF
    kGoOn = 7,      // from word(): the scan goes on after the word
};

bool blank_at(std::string_view s, std::size_t pos) {
    return pos < s.size() && is_blank(static_cast<unsigned char>(s[pos]));
}

std::string two_digits(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02ld", v);
    return buf;
}

struct Expander {
    Context& ctx;
    Expansion& x;

    long here() const { return x.cursor.valid() ? x.cursor.current().line : 0; }
    void fault(Fault f, std::string text) { ctx.reports.add(f, here(), std::move(text)); }

    bool append(std::string& dest, std::string_view s) {
        if (dest.size() + s.size() >= kMaxLineText) {
            fault(Fault::line_too_long, "the line grows past " + std::to_string(kMaxLineText) + " characters");
            return false;
        }
        dest.append(s);
        return true;
    }

    void emit(const std::string& text, long line) {
        x.out.push_back({.text = text, .line = line, .traced = x.trace != Expansion::Trace::off});
        if (x.trace == Expansion::Trace::break_taken) x.trace = Expansion::Trace::off;
    }

    // One more level of nesting, or false (told) past kMaxNesting.
    bool nest() {
        if (x.nesting >= kMaxNesting) {
            fault(Fault::expansion_too_long, "equates and FOR blocks nest deeper than " + std::to_string(kMaxNesting));
            x.going = false;
            return false;
        }
        ++x.nesting;
        return true;
    }

    // ;debug, ;trace and ;break: which instructions a listing marks.
    void trace_switch(std::string_view text, std::size_t pos) {
        const std::string word = upper_case(std::string(next_token(text, pos).text));
        const std::string_view arg_raw = next_token(text, pos).text;
        const std::string arg = upper_case(std::string(arg_raw));
        if (word == "DEBUG") {
            x.debug = arg != "OFF";
            if (x.debug && arg != "STATIC" && !arg.empty()) fault(Fault::extra_token, quoted(arg) + " after ;debug means nothing");
        } else if (word == "TRACE") {
            if (!x.debug) return;
            x.trace = arg != "OFF" ? Expansion::Trace::on : Expansion::Trace::off;
            if (arg != "OFF" && !arg.empty()) fault(Fault::extra_token, quoted(arg) + " after ;trace means nothing");
        } else if (word == "BREAK") {
            if (!x.debug) return;
            x.trace = Expansion::Trace::break_next;
            if (!arg_raw.empty()) fault(Fault::extra_token, quoted(arg_raw) + " after ;break means nothing");
        }
    }

    void comment_line(std::string_view text, std::size_t pos) {
        std::size_t p = pos;
        const std::string word = upper_case(std::string(next_token(text, p).text));
        if (word != "ASSERT") {
            trace_switch(text, pos);
            return;
        }
        std::string expr;
        scan(text.substr(p), expr, kValue);
        const EvalResult r = evaluate(expr, ctx.registers);
        if (r.failed()) {
            fault(Fault::bad_assert, ";assert's expression \"" + expr + "\" does not evaluate: it is ignored");
            return;
        }
        if (r.status == EvalStatus::overflow) fault(Fault::overflow, "a value of ;assert's expression wraps around");
        x.asserted = true;
        if (r.value == 0) fault(Fault::assertion_failed, "the assertion \"" + expr + "\" is false for these settings");
    }

    void define_pending() {
        if (x.pending.empty()) return;
        ctx.symbols.add({.kind = EntryKind::label, .names = x.pending, .lines = {}, .value = x.line});
        x.pending.clear();
    }

    // An opcode or pseudo-op in a line's opcode place: it and its operands go into `dest`.
    int statement(int op, const std::string& upper, std::string_view text, std::size_t pos, std::string& dest) {
        std::string piece = upper;
        while (pos < text.size() && !is_blank(static_cast<unsigned char>(text[pos]))) piece += text[pos++];
        if (blank_at(text, pos)) piece += ' ';
        if (!append(dest, piece)) return kError;
        const bool instruction = op < kOrg;
        if (scan(text.substr(pos), dest, instruction ? kValue : kPseudo) == kError) return kError;
        define_pending();
        if (instruction) {
            ++x.line;
            if (x.trace == Expansion::Trace::break_next) x.trace = Expansion::Trace::break_taken;
            if (x.line > kMaxInstructions) {
                fault(Fault::too_many_instructions, "more than " + std::to_string(kMaxInstructions) + " instructions");
                x.going = false;
            }
        } else if (op == kEnd) {
            x.going = false;
        }
        return kComplete;
    }

    // EQU after its labels: the rest of the line, and each next line that begins with EQU, are
    // the equate's lines.
    int equate(std::string_view rest) {
        if (x.pending.empty()) {
            fault(Fault::label_without_equate, "EQU without a label before it");
            return kValue;
        }
        Entry e{.kind = EntryKind::text, .names = x.pending, .lines = {}};
        e.lines.push_back({std::string(rest), here()});
        x.pending.clear();
        while (x.cursor.has_next()) {
            const SourceLine& next = (*x.cursor.lines)[x.cursor.at + 1];
            std::size_t p = 0;
            const Token t = next_token(next.text, p);
            if (t.kind == TokenKind::word && upper_case(std::string(t.text)) == "EQU") {
                ++x.cursor.at;
                e.lines.push_back({next.text.substr(p), next.line});
            } else if (t.kind == TokenKind::comment) {
                ++x.cursor.at;
                trace_switch(next.text, p);
            } else {
                break;
            }
        }
        ctx.symbols.add(std::move(e));
        return kValue;
    }

    // An equate named where the scan stands, in the state `seen`: its lines in place of its name.
    int substitute(Entry& e, std::string_view rest, std::string& dest, int seen) {
        if (!nest()) return kError;
        e.visiting = true;
        const Cursor saved = x.cursor;
        // A predefined constant has no line of its own: its faults are the line's that names it.
        if (e.lines[0].line != 0) x.cursor = {&e.lines, 0};
        seen = scan(e.lines[0].text, dest, seen);
        while (x.cursor.lines == &e.lines && x.cursor.has_next() && x.going) {
            if (x.skipping == 0 && seen == kComplete) emit(dest, here());
            ++x.cursor.at;
            dest.clear();
            seen = scan(x.cursor.current().text, dest, kNil);
        }
        x.cursor = saved;
        if (blank_at(rest, 0) && !append(dest, " ")) seen = kError;
        e.visiting = false;
        --x.nesting;
        return seen == kError && !x.going ? kError : scan(rest, dest, seen);
    }

    // FOR after its labels (the last one its counter): the lines up to its ROF, as many times as
    // the count says; none, and the block is read as a comment, for a count of 0 or less.
    int for_block(std::string_view rest, std::string& dest) {
        std::vector<std::string> counter;
        if (!x.pending.empty()) {
            counter.push_back(x.pending.back());
            x.pending.pop_back();
            define_pending();
        }
        dest.clear();
        scan(rest, dest, kValue);
        const EvalResult r = evaluate(dest, ctx.registers);
        if (r.failed()) {
            if (r.status == EvalStatus::divide_by_zero) fault(Fault::divide_by_zero, "FOR's count divides by zero");
            else fault(Fault::bad_expression, "FOR's count \"" + dest + "\" is not an expression");
            return kForBlock;
        }
        if (r.status == EvalStatus::overflow) fault(Fault::overflow, "a value of FOR's count wraps around");
        if (r.value <= 0) {
            ++x.skipping;
            return kForBlock;
        }
        if (!nest()) return kError;
        Entry& c = ctx.symbols.add({.kind = EntryKind::counter, .names = counter, .lines = {}, .value = 1});
        const Cursor start = x.cursor;
        for (long n = 1; x.going && n <= r.value; ++n) {
            c.value = n;
            x.cursor = start;
            while (x.going) {
                if (!x.cursor.has_next()) {
                    ctx.reports.add(Fault::for_without_rof, 0, "a FOR block has no ROF");
                    x.going = false;
                    break;
                }
                ++x.cursor.at;
                std::string line;
                const int seen = scan(x.cursor.current().text, line, kNil);
                if (seen == kRof) break;
                if (seen == kComplete) emit(line, here());
            }
        }
        ctx.symbols.remove(c);
        --x.nesting;
        return kForBlock;
    }

    // The name at the scan, with the counters that `&` joins to it.
    std::string joined_name(std::string_view text, std::size_t& pos, std::string_view first) {
        std::string name(first);
        while (pos + 1 < text.size() && text[pos] == '&' && is_letter(static_cast<unsigned char>(text[pos + 1]))) {
            ++pos;
            const Token part = next_token(text, pos);
            const Entry* c = ctx.symbols.find(part.text);
            if (c == nullptr || c->kind != EntryKind::counter) {
                fault(Fault::bad_append, quoted(part.text) + " after & is not a FOR counter");
                break;
            }
            name += two_digits(c->value);
        }
        return name;
    }

    int word(std::string_view text, std::size_t& pos, const Token& t, std::string& dest, int& seen) {
        const std::string upper = upper_case(std::string(t.text));
        const bool at_start = seen <= kLabel;
        if (upper == "ROF") {
            if (x.skipping) {
                --x.skipping;
                return kError;
            }
            if (at_start) return kRof;
        } else if (upper == "FOR") {
            if (x.skipping) {
                ++x.skipping;
                return kError;
            }
            if (at_start) return for_block(text.substr(pos), dest);
        } else if (t.text == "CURLINE") {
            if (x.skipping) return kNil;
            if (at_start) {
                fault(Fault::curline_as_label, "CURLINE cannot be a label");
                return kError;
            }
            std::string v = std::to_string(x.line);
            if (blank_at(text, pos)) v += ' ';
            return append(dest, v) ? kGoOn : kError;
        } else if (upper == "EQU") {
            if (x.skipping) return kNil;
            if (at_start) return equate(text.substr(pos));
        } else if (const int op = opcode_named(upper); op >= 0) {
            if (x.skipping) return kNil;
            if (at_start) return statement(op, upper, text, pos, dest);
        } else if (x.skipping) {
            seen = kNil;
            return kGoOn;
        } else {
            const std::string name = joined_name(text, pos, t.text);
            Entry* e = ctx.symbols.find(name);
            if (e != nullptr && e->kind == EntryKind::text) {
                if (e->visiting) {
                    fault(Fault::recursive, "the equate \"" + name + "\" is used inside itself");
                    return kError;
                }
                return substitute(*e, text.substr(pos), dest, seen);
            }
            if (e != nullptr) {
                if (at_start) {
                    fault(Fault::redefined, quoted(name) + " is defined again: its line is left out");
                    return kError;
                }
                std::string v = e->kind == EntryKind::counter ? two_digits(e->value)
                                : seen == kPseudo             ? std::to_string(e->value)
                                                              : std::to_string(e->value - x.line);
                if (blank_at(text, pos)) v += ' ';
                return append(dest, v) ? kGoOn : kError;
            }
            if (at_start) {
                if (x.pending.size() < kMaxLabelsPerLine) x.pending.push_back(name);
                else fault(Fault::too_many_labels, "more than " + std::to_string(kMaxLabelsPerLine) + " labels on one line");
                if (pos < text.size() && text[pos] == ':') ++pos;
                seen = kLabel;
                return kGoOn;
            }
            std::string v = name;
            if (blank_at(text, pos)) v += ' ';
            return append(dest, v) ? kGoOn : kError;
        }
        fault(Fault::misplaced, quoted(t.text) + " cannot stand here");
        return kError;
    }

    // Scans `text`, in the state `seen`, appending what it becomes to `dest`; returns what it saw.
    // A word that the scan goes on after returns kGoOn from word() (with `seen` kept or set).
    int scan(std::string_view text, std::string& dest, int seen) {
        std::size_t pos = 0;
        for (;;) {
            if (!ctx.spend()) {
                x.going = false;
                return kError;
            }
            const Token t = next_token(text, pos);
            switch (t.kind) {
            case TokenKind::none:
                return seen;
            case TokenKind::comment:
                if (seen == kNil && x.skipping == 0) comment_line(text, pos);
                return seen;
            case TokenKind::word: {
                const int r = word(text, pos, t, dest, seen);
                if (r != kGoOn) return r;
                break;
            }
            default:
                if (x.skipping) return kNil;
                if (seen <= kLabel) {
                    fault(Fault::bad_token, quoted(t.text) + " cannot begin an instruction");
                    return kError;
                }
                if (!append(dest, t.text)) return kError;
            }
        }
    }
};

}  // namespace

bool Context::spend() {
    if (reports.stopped) return false;
    if (++steps == kMaxExpansionSteps)
        reports.add(Fault::expansion_too_long,
                    0, "the program expands past " + std::to_string(kMaxExpansionSteps) + " tokens");
    return steps < kMaxExpansionSteps;
}

int opcode_named(const std::string& upper) {
    static const std::unordered_map<std::string, int> kNames = [] {
        std::unordered_map<std::string, int> m;
        for (int op = 0; op < kMarsOpcodeCount; ++op) m[mars_opcode_name(op)] = op;
        m["ORG"] = kOrg;
        m["END"] = kEnd;
        m["PIN"] = kPin;
        return m;
    }();
    const auto it = kNames.find(upper);
    return it == kNames.end() ? -1 : it->second;
}

void add_predefined(Context& ctx) {
    const Settings& s = ctx.settings;
    const std::pair<const char*, long> constants[] = {
        {"CORESIZE", s.core_size},       {"MAXPROCESSES", s.max_processes}, {"MAXCYCLES", s.max_cycles},
        {"MAXLENGTH", s.max_length},     {"MINDISTANCE", s.min_distance},   {"VERSION", kDialectVersion},
        {"WARRIORS", s.warriors},        {"ROUNDS", s.rounds},              {"READLIMIT", read_limit(s)},
        {"WRITELIMIT", write_limit(s)},  {"PSPACESIZE", pspace_size(s)},
    };
    for (const auto& [name, value] : constants)
        ctx.symbols.add({.kind = EntryKind::text, .names = {name}, .lines = {{std::to_string(value), 0}}});
}

void expand(const Source& source, Context& ctx, Expansion& x) {
    Expander e{ctx, x};
    x.cursor = {&source.lines, 0};
    while (x.cursor.valid() && x.going && !ctx.reports.stopped) {
        std::string line;
        const int seen = e.scan(x.cursor.current().text, line, kNil);
        if (seen == kComplete) e.emit(line, e.here());
        else if (seen == kRof) e.fault(Fault::rof_without_for, "ROF without a FOR");
        ++x.cursor.at;
    }
    if (!x.pending.empty()) {
        std::string names;
        for (auto it = x.pending.rbegin(); it != x.pending.rend(); ++it) names += (names.empty() ? "" : " ") + *it;
        ctx.reports.add(Fault::labels_discarded, 0, "no instruction after the labels " + names + ": they are dropped");
        x.pending.clear();
    }
    if (!x.asserted) ctx.reports.add(Fault::no_assert, 0, "no ;assert: the program does not say which settings it is for");
}

long pspace_size(const Settings& s) {
    if (s.pspace_size) return s.pspace_size;
    for (long d = 16; d > 0; --d)
        if (s.core_size % d == 0) return s.core_size / d;
    return s.core_size;
}

}  // namespace brant::dialect
