// Taking a line apart word by word, and the checks and record of its instruction.
#include "assembler/statement.h"

#include <string>

#include "assembler/evaluator.h"
#include "assembler/tokenizer.h"
#include "common/ascii.h"
#include "common/objectfile.h"

namespace brant {

namespace {

// Takes the addressing mode from the word's first character into ps.mode; returns the word
// past a mode character. A first character of no mode is error 3 in the first pass only, and
// leaves ps.mode as it was.
const char* take_mode(PassState& ps, Diagnostics& d, const char* operand) {
    unsigned char c = static_cast<unsigned char>(operand[0]);
    if (int mode = mode_of_char(c); mode >= 0) {
        ps.mode = static_cast<uint16_t>(mode);
        return operand + 1;
    }
    if (is_alnum(c) || c == '+' || c == '-' || c == '!')
        ps.mode = DIRECT;
    else if (ps.pass == 0)
        report(d, kBadMode);
    return operand;
}

// An operand word in the second pass: stored, or reported. `ok` is set once error 1 has been
// reported, so that a line draws it at most once. `word` is the word as written.
void take_operand(Statement& st, int& ok, uint16_t mode, const SymbolTable& t, Diagnostics& d,
                  const char* charptr, std::string_view word) {
    Evaluator e;
    int value = evaluate(e, t, charptr, st.wasloc);
    if (value == kUndefined && st.opc == NO_OPCODE) {
        if (ok != 1) report(d, kInvalidOpcode);
        ok = 1;
    } else if (value == kUndefined) {
        report(d, kBadExpression);
        note(d, "\"%s\" not evaluated.", charptr);
    } else if (st.curop >= 2) {
        report(d, kGarbledLine);
    } else {
        st.modes[st.curop] = mode;
        st.values[st.curop] = static_cast<uint16_t>(value);
        st.words[st.curop] = word;
        ++st.curop;
        if (e.out_of_range)
            warn(d, "\"%s\" does not fit in 16 bits: its value is taken as %04X (%d)", charptr,
                 static_cast<unsigned>(static_cast<uint16_t>(value)), value);
        if (e.early_equate >= 0) {
            const symbol& sym = t.symboltable[e.early_equate];
            warn(d,
                 "equate \"%s\" is used before its EQU line gives it a value: it stands for %u here, the location "
                 "of that line",
                 sym.name, static_cast<unsigned>(sym.value));
        }
    }
}

// The text of a word without its addressing-mode character, as the evaluator takes it.
std::string expression_of(std::string_view word) {
    if (!word.empty() && mode_of_char(static_cast<unsigned char>(word[0])) >= 0) word.remove_prefix(1);
    return std::string(word);
}

}  // namespace

Statement parse_line(const char* line, PassState& ps, SymbolTable& t, Diagnostics& d) {
    Statement st;
    st.wasloc = ps.curloc;
    int ok = 0;                   // 1 once an instruction was taken on the line, or error 1 reported
    const int lasterr = d.errors;  // the count before the line's first word
    int flag = 0;                 // separators skipped so far: 0 while the word began in column 0
    const char* lineptr = line;
    char operand[kWordSize];
    while (true) {
        const int skipped_before = flag;
        const int n = getword(flag, lineptr, operand);
        if (n == 0) break;
        const int skipped = flag - skipped_before;
        const std::string_view word(lineptr + skipped, static_cast<std::size_t>(n - skipped));
        lineptr += n;
        if (operand[0] == ';') {  // a comment: the rest of the line is not looked at
            st.comment = true;
            break;
        }
        ++st.scanned;
        const int before = d.errors;
        const bool opcode_place = ok == 0 && st.opc == NO_OPCODE;  // no opcode yet on the line
        const char* charptr = take_mode(ps, d, operand);
        int tmpop = recognize(charptr);
        if (tmpop != NO_OPCODE) {
            if (ok == 1) {
                if (ps.pass == 0) report(d, kGarbledLine);
            } else {
                // END and EQU take no location and leave `ok`: a later opcode word replaces them.
                st.opc = tmpop;
                if (is_instruction(tmpop)) {
                    if (ps.curloc == kMaxInstructions)
                        ps.too_many = true;  // the driver stops here
                    else
                        ++ps.curloc;
                    ok = 1;
                }
            }
        } else if (flag == 0) {
            if (ps.pass == 0) {
                const int symbols = t.symbols;
                define_label(t, d, operand, ps.curloc, evaluates);
                if (d.errors == before && t.symbols != symbols) warn_label(d, operand);
            }
            st.label = word;
        } else if (ps.pass == 1) {
            take_operand(st, ok, ps.mode, t, d, charptr, word);
        }
        if (ps.pass == 1 && d.warnings && tmpop == NO_OPCODE && opcode_place) {
            if (int meant = mnemonic_with_modifier(charptr); meant != NO_OPCODE) {
                const char* mnemonic = opcode_info(meant).mnemonic;
                warn(d,
                     "\"%s\" is %s with a modifier, and modifiers are not part of this dialect: only %s is an "
                     "opcode",
                     charptr, mnemonic, mnemonic);
            }
        }
        // A report cancels the line's opcode: the line then produces nothing, unless a later
        // word is still taken as an opcode (while `ok` is 0).
        if (d.errors != before) st.opc = NO_OPCODE;
    }
    st.reported = d.errors != lasterr;
    if (st.reported) {
        st.modes[0] = st.modes[1] = 0;
        st.values[0] = st.values[1] = 0;
    }
    return st;
}

void warn_line(const Statement& st, const SymbolTable& t, const Diagnostics& d) {
    if (!d.warnings || st.reported) return;
    auto text = [](std::string_view w) { return std::string(w); };
    if (st.opc == NO_OPCODE && st.curop > 0) {
        if (!st.label.empty())
            warn(d, "no opcode on the line: \"%s\" is taken as a label and \"%s\" is ignored", text(st.label).c_str(),
                 text(st.words[0]).c_str());
        else
            warn(d, "no opcode on the line: \"%s\" is ignored", text(st.words[0]).c_str());
    } else if (is_instruction(st.opc) && opcode_info(st.opc).operands == Operands::b_only && st.curop == 2) {
        warn(d, "%s takes one operand: \"%s\" is dropped", opcode_info(st.opc).mnemonic, text(st.words[1]).c_str());
    } else if (st.opc == END && st.curop > 0) {
        // The program starts at the symbol named start, as the end of the run takes it; the
        // operand names a start counted the same way, from the first instruction.
        int named = evaluate(t, expression_of(st.words[0]).c_str(), 0);
        int start = evaluate(t, "start", 0);
        if (start == kUndefined) start = 0;
        if (named != kUndefined && named != start)
            warn(d,
                 "the operand \"%s\" of END is ignored: the program starts at %d, not %d; a label named start "
                 "sets it",
                 text(st.words[0]).c_str(), start, named);
    }
}

void place_operands(Statement& st) {
    if (opcode_info(st.opc).operands == Operands::b_only) {
        st.modes[1] = st.modes[0];
        st.values[1] = st.values[0];
        st.modes[0] = st.values[0] = 0;
    }
}

void check_operands(Statement& st, Diagnostics& d) {
    const OpcodeInfo& info = opcode_info(st.opc);
    bool a_refused = info.immediate_a_refused && st.modes[0] == IMMEDIATE;
    bool b_refused = info.immediate_b_refused && st.modes[1] == IMMEDIATE;
    if (st.curop < operands_needed(st.opc)) {
        report(d, kTooFewOperands);
        st.stored = false;
    } else if (a_refused || b_refused) {
        report(d, kImmediateRefused);
        st.stored = false;
    } else {
        st.stored = true;
    }
}

Record encode(const Statement& st) { return make_record(st.opc, st.modes[0], st.modes[1], st.values[0], st.values[1]); }

}  // namespace brant
