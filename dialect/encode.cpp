// Parsing and evaluating the expanded lines of the hills' dialect.
#include "dialect/encode.h"

#include <string>

#include "common/ascii.h"
#include "common/opcodes.h"
#include "dialect/token.h"

namespace brant::dialect {

namespace {

// Turns expanded lines into instructions. encode hands each line to one Encoder, whose parse walks
// the tokens through the At states and gathers modes, modifier and operand texts; value then
// evaluates the texts and field folds the results into the core. Names are replaced during the
// walk, with run and name calling each other, so an equate's text can move the parse state. Faults
// go to the Reports held by the Context, and once there is an error, later lines are parsed for
// their faults alone. The names here keep the order of Modifier's values, because the index found
// becomes the modifier.
constexpr std::string_view kModifierNames[] = {"A", "B", "AB", "BA", "F", "X", "I"};

// Where the parse of an instruction stands.
enum class At {
    opcode,
    modifier_or_a,  // after the opcode: a modifier, or the A operand's mode or value
    modifier,       // after the point
    a_operand,      // the A operand's mode or value
    a_value,        // inside the A operand's expression, until its comma
    b_operand,      // the B operand's mode or value
    b_value,        // inside the B (or a pseudo-op's) expression
};

// The mode a character names, as brant::Instruction numbers modes.
int mode_of(char c) {
    // Any character not listed comes out as the mode >, so only the text of a mode token may be
    // passed in.
    switch (c) {
    case '#': return IMMEDIATE;
    case '$': return DIRECT;
    case '@': return INDIRECT;
    case '<': return PREDECREMENT;
    case '*': return A_INDIRECT;
    case '{': return A_PREDECREMENT;
    case '}': return A_POSTINCREMENT;
    default: return B_POSTINCREMENT;  // '>'
    }
}

// The name an opcode is told by in a report.
std::string opcode_text(int op) {
    if (op == kOrg) return "ORG";
    if (op == kEnd) return "END";
    if (op == kPin) return "PIN";
    return mars_opcode_name(op);
}

// One Encoder serves the whole program: `line` carries over from line to line, while parse resets
// the fields of the line being parsed.
struct Encoder {
    explicit Encoder(Context& c) : ctx(c) {}
    Context& ctx;
    long line = 0;  // instructions encoded so far: the place labels are counted from
    long source_line = 0;

    // The line being parsed.
    int opcode = -1;
    int modifier = -1;  // -1: none written
    int amode = DIRECT, bmode = DIRECT;
    std::string a, b;
    bool complete = false;  // the parse stands where the line may end
    bool faulted = false;

    // Marks the line as well as reporting, so that parse does not add that the line ends too early
    // when it already knows why. The report names `source_line`, which parse sets first.
    void fault(Fault f, std::string text) {
        faulted = true;
        ctx.reports.add(f, source_line, std::move(text));
    }

    // Appends a piece of an operand, which may hold at most kMaxLineText - 1 characters. The limit
    // matters because equates can make an operand far longer than its source line. Any piece added
    // also marks the line as one that may end here.
    bool add_text(std::string& to, std::string_view s) {
        if (to.size() + s.size() >= kMaxLineText) {
            fault(Fault::line_too_long, "an operand grows past " + std::to_string(kMaxLineText) + " characters");
            return false;
        }
        to.append(s);
        complete = true;
        return true;
    }

    bool set_mode(int& mode, char c) {
        mode = mode_of(c);
        // Refusing these modes stops the parse at once; the mode > passes here and is reported by
        // check88 after the whole line is parsed.
        if (ctx.settings.icws88 && (c == '*' || c == '{' || c == '}')) {
            fault(Fault::not_in_88, std::string("the mode ") + c + " is not '88's");
            return false;
        }
        return true;
    }

    // A name inside an operand: an equate's or a constant's text, a label's distance, or a register.
    // Returns false when the line cannot go on.
    bool name(std::string_view word, At& at) {
        // The table is searched first, so a defined one-letter name wins over the register of that
        // letter.
        Entry* e = ctx.symbols.find(word);
        if (e == nullptr) {
            if (word.size() != 1) {
                fault(Fault::undefined_symbol, quoted(word) + " is not defined");
                return false;
            }
            // A register: the operand's expression begins here.
            if (at == At::a_operand || at == At::modifier_or_a) at = At::a_value;
            else if (at == At::b_operand) at = At::b_value;
            return add_text(at == At::a_value ? a : b, word);
        }
        // The mark is set only while this entry's own text is being parsed. With x standing for
        // y+1 and y for x, the second visit to x ends here instead of recursing without end. It is
        // cleared afterwards, even on failure, so x+x on one line is no recursion.
        if (e->visiting) {
            fault(Fault::recursive, "the equate \"" + std::string(word) + "\" is used inside itself");
            return false;
        }
        e->visiting = true;
        bool ok;
        // The text continues from the current state and may carry it across operands: for MOV T
        // with T standing for "#1, 2", it sets the A mode, fills `a`, passes the comma and leaves
        // the parse in b_value.
        if (e->kind == EntryKind::text) {
            ok = run(e->lines[0].text, at);
        } else {
            // In an instruction a label counts from the instruction itself: label 5 used in
            // instruction 3 becomes 2, and used in instruction 7 becomes -2. ORG, END and PIN get
            // the value unchanged.
            const bool absolute = at == At::b_value && opcode >= kOrg;
            ok = run(std::to_string(absolute ? e->value : e->value - line), at);
        }
        e->visiting = false;
        return ok;
    }

    // Parses `text` from the state `at`, which it leaves where the text ends; false after a fault.
    bool run(std::string_view text, At& at) {
        std::size_t pos = 0;
        for (;;) {
            // Asked for every token, those of nested texts included. Equates that each name the
            // one before twice double the work per level, over a million tokens after twenty
            // levels, so the depth of nesting alone is no bound.
            if (!ctx.spend()) return false;
            // Kept so that a token can be handed back to the state that follows.
            const std::size_t before = pos;
            const Token t = next_token(text, pos);
            if (t.kind == TokenKind::none) {
                if (at == At::opcode) {
                    // A line that an equate's later lines emptied.
                    fault(Fault::expected, "an opcode is missing");
                    return false;
                }
                // Only inside an expression may the line end.
                if (at != At::a_value && at != At::b_value) complete = false;
                return true;
            }
            switch (at) {
            case At::opcode: {
                complete = false;
                const int op = t.kind == TokenKind::word ? opcode_named(upper_case(std::string(t.text))) : -1;
                if (op < 0) {
                    fault(Fault::expected, "an opcode is missing");
                    return false;
                }
                opcode = op;
                // A pseudo-op goes straight to the B expression: its operand takes no mode, and
                // its text is gathered in `b`.
                at = op < kOrg ? At::modifier_or_a : At::b_value;
                break;
            }
            case At::modifier:
                complete = false;
                if (t.kind == TokenKind::word) {
                    const std::string m = upper_case(std::string(t.text));
                    for (int i = 0; i < kModifierCount; ++i)
                        if (m == kModifierNames[i]) modifier = i;
                    if (modifier >= 0) {
                        at = At::a_operand;
                        break;
                    }
                }
                fault(Fault::expected, "a modifier is missing after the point");
                return false;
            case At::modifier_or_a:
            case At::a_operand:
            case At::b_operand: {
                complete = false;
                const bool b_side = at == At::b_operand;
                // The point counts only directly after the opcode; once a modifier has been read
                // the state is a_operand, where a second point is a fault.
                if (t.kind == TokenKind::point && at == At::modifier_or_a) {
                    at = At::modifier;
                } else if (t.kind == TokenKind::mode) {
                    if (!set_mode(b_side ? bmode : amode, t.text[0])) return false;
                    at = b_side ? At::b_value : At::a_value;
                } else if (t.kind == TokenKind::number || t.kind == TokenKind::oper) {
                    // No mode was written, so the default stays. The token already belongs to the
                    // expression and is read again in the value state.
                    pos = before;
                    at = b_side ? At::b_value : At::a_value;
                } else if (t.kind == TokenKind::word) {
                    if (!name(t.text, at)) return false;
                } else {
                    if (at == At::modifier_or_a) fault(Fault::misplaced, quoted(t.text) + " cannot stand here");
                    else fault(Fault::expected, b_side ? "the B operand is missing" : "the A operand is missing");
                    return false;
                }
                break;
            }
            case At::a_value:
            case At::b_value: {
                std::string& to = at == At::a_value ? a : b;
                // Only the A expression ends at a comma; a comma in B, or in a pseudo-op's
                // expression, falls through to the misplaced fault.
                if (t.kind == TokenKind::comma && at == At::a_value) {
                    at = At::b_operand;
                } else if (t.kind == TokenKind::mode) {
                    const char c = t.text[0];
                    // The tokenizer gives these characters as modes wherever they stand, but
                    // inside an expression they are operators and join its text: 2*3 is gathered
                    // as "2 *3 ".
                    if (c != '<' && c != '>' && c != '*') {
                        fault(Fault::misplaced, quoted(t.text) + " cannot stand inside an expression");
                        return false;
                    }
                    if (!add_text(to, t.text)) return false;
                } else if (t.kind == TokenKind::number) {
                    // The space keeps neighbouring numbers apart: an equate for 1 followed by a 2
                    // gives "1 2 " and not 12.
                    if (!add_text(to, t.text) || !add_text(to, " ")) return false;
                } else if (t.kind == TokenKind::oper) {
                    if (!add_text(to, t.text)) return false;
                } else if (t.kind == TokenKind::word) {
                    if (!name(t.text, at)) return false;
                } else {
                    fault(Fault::misplaced, quoted(t.text) + " cannot stand here");
                    return false;
                }
                break;
            }
            }
        }
    }

    // The checks of the '88 subset on a parsed instruction.
    void check88() {
        // These checks see the modes as parse completed them, not as written: DAT 5 has become DAT
        // #0, $5 by now and is refused for its direct B mode. One line can collect several faults,
        // for its opcode, modifier and modes.
        auto refuse = [&](const std::string& what) { fault(Fault::not_88_operands, what); };
        switch (opcode) {
        case DAT:
            if ((amode != IMMEDIATE && amode != PREDECREMENT) || (bmode != IMMEDIATE && bmode != PREDECREMENT))
                refuse("'88's DAT takes only # and < modes");
            break;
        case MOV:
        case ADD:
        case SUB:
        case CMP:
            if (bmode == IMMEDIATE) refuse("'88's " + opcode_text(opcode) + " takes no immediate B operand");
            break;
        case JMP:
        case JMZ:
        case JMN:
        case DJN:
        case SPL:
            if (amode == IMMEDIATE) refuse("'88's " + opcode_text(opcode) + " takes no immediate A operand");
            break;
        case MUL:
        case DIV:
        case MOD:
        case SEQ:
        case SNE:
        case NOP:
        case LDP:
        case STP:
            fault(Fault::not_in_88, opcode_text(opcode) + " is not an '88 opcode");
            break;
        default:
            break;
        }
        if (modifier >= 0) fault(Fault::not_in_88, "'88 has no modifiers");
        if (amode == B_POSTINCREMENT || bmode == B_POSTINCREMENT) fault(Fault::not_in_88, "the mode > is not '88's");
    }

    // Parses one expanded line; for an instruction, completes its operands and modifier.
    void parse(const ExpandedLine& l) {
        source_line = l.line;
        opcode = -1;
        modifier = -1;
        amode = bmode = DIRECT;
        a.clear();
        b.clear();
        complete = faulted = false;
        At at = At::opcode;
        run(l.text, at);
        // Pseudo-ops have no operands to complete and no modifier; encode itself refuses ORG and
        // PIN under '88.
        if (opcode < 0 || opcode >= kOrg) return;
        if (!complete && !faulted) {
            fault(Fault::syntax, opcode_text(opcode) + " ends where an operand should stand");
        } else if (b.empty()) {
            // DAT's single operand belongs in B, with its mode, and A becomes #0: DAT #7 turns
            // into DAT #0, #7. The jumps and NOP below keep theirs in A and get $0 as B.
            if (opcode == DAT) {
                bmode = amode;
                b = a;
                amode = IMMEDIATE;
                a.assign(1, '0');  // not = "0", which g++ 12 wrongly warns of (-Wrestrict)
            } else if (opcode == SPL || opcode == JMP || opcode == NOP) {
                bmode = DIRECT;
                b.assign(1, '0');
            } else {
                fault(Fault::missing_operand, opcode_text(opcode) + " needs two operands");
            }
        }
        // The check comes before the default is filled in, because it takes any modifier other
        // than -1 as one that was written. The default in turn needs the final modes, after DAT's
        // operand has moved.
        if (ctx.settings.icws88) check88();
        if (modifier < 0) modifier = static_cast<int>(default_modifier(opcode, amode, bmode));
    }

    // The value of an operand's text (empty: 0), or false after telling why it has none.
    bool value(const std::string& text, int64_t& out) {
        const EvalResult r = evaluate(text.empty() ? "0" : text, ctx.registers);
        if (r.status == EvalStatus::divide_by_zero) {
            fault(Fault::divide_by_zero, "a division by zero");
            return false;
        }
        if (r.status == EvalStatus::bad) {
            fault(Fault::bad_expression, quoted(text) + " is not an expression");
            return false;
        }
        // Added directly rather than through fault: the wrapped value is still used and the line
        // is not marked as faulted.
        if (r.status == EvalStatus::overflow) ctx.reports.add(Fault::overflow, source_line, "a value wraps around");
        out = r.value;
        return true;
    }

    // Brings a value into 0..core_size - 1. The remainder in C++ keeps the sign of the dividend,
    // so in a core of 8000 the value -3 gives -3 first and 7997 after the correction.
    long reduce(int64_t v) const {
        const long size = ctx.settings.core_size;
        long r = static_cast<long>(v % size);
        if (r < 0) r += size;
        return r;
    }
    // Stores a field as the shorter way round the core: of 8000 cells, 4000 stays 4000, 4001
    // becomes -3999 and 7997 becomes -3. The narrowing relies on half the core size fitting an
    // int16_t.
    int16_t field(int64_t v) const {
        const long r = reduce(v);
        return static_cast<int16_t>(r > ctx.settings.core_size / 2 ? r - ctx.settings.core_size : r);
    }
};

}  // namespace

void encode(const Expansion& x, Context& ctx, Program& program) {
    const long count = x.line;
    if (count > ctx.settings.max_length) {
        ctx.reports.add(Fault::too_long, 0,
                        "the program has " + std::to_string(count) + " instructions, " +
                            std::to_string(count - ctx.settings.max_length) + " more than MAXLENGTH (" +
                            std::to_string(ctx.settings.max_length) + ")");
    }
    // Returning here also spares an empty program the check of its start at the end, which would
    // fail for every start when the count is 0.
    if (count == 0) {
        ctx.reports.add(Fault::no_instructions, 0, "the program has no instructions");
        return;
    }
    Encoder e(ctx);
    for (const ExpandedLine& l : x.out) {
        if (ctx.reports.stopped) return;
        e.parse(l);
        // The errors counted include those of the expansion. From the first one on nothing is
        // evaluated or stored and e.line stands still, so label distances are no longer right, but
        // the lines still show their own faults.
        if (ctx.reports.errors != 0 || e.opcode < 0) continue;
        if (e.opcode >= kOrg) {
            int64_t v = 0;
            // END without an operand has an empty text, which evaluates to 0 and leaves the start
            // alone.
            if (!e.value(e.b, v)) continue;
            if (e.opcode != kEnd && ctx.settings.icws88) {
                e.fault(Fault::not_in_88, opcode_text(e.opcode) + " is not '88's");
                continue;
            }
            if (e.opcode == kOrg) {
                // A negative start wraps to the far end of the core: ORG -1 gives 7999 in a core
                // of 8000, which the last check then finds outside the program.
                program.start = e.reduce(v);
            } else if (e.opcode == kPin) {
                program.pin = v;
            } else if (v != 0) {
                if (program.start != 0) e.fault(Fault::end_ignored, "END's operand is ignored: ORG gave the start");
                else program.start = e.reduce(v);
            }
            continue;
        }
        int64_t av = 0, bv = 0;
        if (!e.value(e.a, av) || !e.value(e.b, bv)) continue;
        program.instructions.push_back({.opcode = static_cast<uint8_t>(e.opcode),
                                        .modifier = static_cast<Modifier>(e.modifier),
                                        .amode = static_cast<uint8_t>(e.amode),
                                        .bmode = static_cast<uint8_t>(e.bmode),
                                        .a = e.field(av),
                                        .b = e.field(bv)});
        // `traced` and `lines` run parallel to `instructions`, so each stored instruction adds one
        // entry to all three.
        program.traced.push_back(l.traced);
        program.lines.push_back(l.line);
        // Moves on only after the line is parsed and stored, since name measures label distances
        // from this count.
        ++e.line;
    }
    if (program.start < 0 || program.start >= count)
        ctx.reports.add(Fault::start_outside, 0, "the start is not one of the program's instructions");
}

}  // namespace brant::dialect
