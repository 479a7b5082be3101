// Taking a line apart word by word and producing its symbols, listing line and object record.
#include "assembler/statement.h"

#include "assembler/diagnostics.h"
#include "assembler/evaluator.h"
#include "assembler/listing.h"
#include "assembler/symbols.h"
#include "assembler/tokenizer.h"
#include "common/objectfile.h"
#include "common/opcodes.h"

namespace brant {

namespace {

void start_line(Assembler& a) {
    a.wasloc = a.curloc;
    a.opc = kNone;
    a.ok = 0;
    a.lasterr = a.errors;
    a.curop = 0;
    a.modes[0] = a.modes[1] = 0;
    a.values[0] = a.values[1] = 0;
    a.flag = 0;
}

// Takes the addressing mode from the word's first character; returns the word past it.
const char* take_mode(Assembler& a, const char* operand) {
    unsigned char c = static_cast<unsigned char>(operand[0]);
    switch (c) {
        case '#': a.mode = IMMEDIATE; return operand + 1;
        case '$': a.mode = DIRECT; return operand + 1;
        case '@': a.mode = INDIRECT; return operand + 1;
        case '<': a.mode = PREDECREMENT; return operand + 1;
        default: break;
    }
    if (is_alnum(c) || c == '+' || c == '-' || c == '!')
        a.mode = DIRECT;
    else if (a.pass == 0)
        report(a, 3);
    return operand;
}

void take_operand(Assembler& a, const char* charptr) {
    int value = evaluate(a, charptr, a.wasloc);
    if (value == kUndefined && a.opc == kNone) {
        if (a.ok != 1) report(a, 1);
        a.ok = 1;
    } else if (value == kUndefined) {
        report(a, 2);
        std::fprintf(a.console, "\"%s\" not evaluated.\n", charptr);
    } else if (a.curop >= 2) {
        report(a, 10);
    } else {
        a.modes[a.curop] = a.mode;
        a.values[a.curop] = static_cast<uint16_t>(value);
        ++a.curop;
    }
}

void word_loop(Assembler& a) {
    const char* lineptr = a.line;
    char operand[kWordSize];
    while (int n = getword(a, lineptr, operand)) {
        lineptr += n;
        if (operand[0] == ';') break;
        const char* charptr = take_mode(a, operand);
        int tmpop = recognize(charptr);
        if (tmpop != kNone) {
            if (a.ok == 1) {
                if (a.pass == 0) report(a, 10);
            } else {
                a.opc = tmpop;
                if (a.opc < kEnd) {
                    if (a.curloc == kMaxInstructions)
                        a.too_many = true;  // the driver stops here
                    else
                        ++a.curloc;
                    a.ok = 1;
                }
            }
        } else if (a.flag == 0) {
            if (a.pass == 0) define_label(a, operand, a.curloc);
        } else if (a.pass == 1) {
            take_operand(a, charptr);
        }
    }
    if (a.errors != a.lasterr) {
        a.modes[0] = a.modes[1] = 0;
        a.values[0] = a.values[1] = 0;
    }
}

// Writes the address and code fields of an instruction line, then checks its operands.
void list_instruction(Assembler& a) {
    std::string& l = a.listline;
    l.push_back(' ');
    itoh(l, a.wasloc, 4, 2);
    itoh(l, static_cast<uint16_t>(a.opc), 1, 1);
    if (a.opc == DAT || a.opc == SPL) {
        l += "0-0000 ";
        a.modes[1] = a.modes[0];
        a.values[1] = a.values[0];
        a.modes[0] = a.values[0] = 0;
    } else {
        itoh(l, a.modes[0], 1, 101);
        itoh(l, a.values[0], 4, 1);
    }
    if (a.opc == JMP) {
        l += "0-0000 ";
    } else {
        itoh(l, a.modes[1], 1, 101);
        itoh(l, a.values[1], 4, 1);
    }
    unsigned needed = (a.opc == DAT || a.opc == JMP || a.opc == SPL) ? 1 : 2;
    if (a.curop < needed) {
        report(a, 8);
    } else if (((a.opc == MOV || a.opc == ADD || a.opc == SUB) && a.modes[1] == IMMEDIATE) ||
               ((a.opc >= JMP && a.opc <= DJN) && a.modes[0] == IMMEDIATE)) {
        report(a, 9);
    }
}

void append_instruction(Assembler& a) {
    if (a.progptr + 3 > a.program.size()) return;  // past 65536 locations the counter has wrapped
    a.program[a.progptr++] = pack_word0(a.opc, a.modes[0], a.modes[1]);
    a.program[a.progptr++] = a.values[0];
    a.program[a.progptr++] = a.values[1];
}

}  // namespace

void skip_to_end(Assembler& a) {
    a.src_eof = true;
    a.pushback = -1;
}

void assemble_line(Assembler& a) {
    start_line(a);
    word_loop(a);
    if (a.pass == 0) {
        if (a.opc == kEqu) mark_equate(a, a.wasloc);
        if (a.opc == kEnd) skip_to_end(a);
        return;
    }
    begin_listing_line(a);
    if (a.opc < kEnd) {
        list_instruction(a);
    } else if (a.opc == kEnd || a.opc == kEqu) {
        a.listline.push_back('(');
        if (a.opc == kEqu) {
            give_equate(a, a.values[0]);
            itoh(a.listline, a.values[0], 4, 0);
        } else {
            skip_to_end(a);
            itoh(a.listline, 0, 4, 0);
        }
        a.listline += ") ";
    }
    if (a.opc < kEnd) append_instruction(a);
    end_listing_line(a);
}

}  // namespace brant
