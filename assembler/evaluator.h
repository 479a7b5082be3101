// Operand expressions: decimal numbers, names and '!' joined by + - * / with two priorities.
#pragma once

#include "assembler/symbols.h"

namespace brant {

// The value of an expression that cannot be evaluated. A genuine 32767 is taken as it.
constexpr int kUndefined = 0x7FFF;

// One record of the operator table.
struct oprec {
    int priority;
    char type;
    int (*handler)(int, int);
};

// Room of each stack. An operator goes on only after those of equal or higher priority came
// off, so no more than three operators and four values are ever held.
constexpr int kStackSize = 256;

// The working state of evaluation. Every evaluation leaves both stacks as it found them.
struct Evaluator {
    char opstk[kStackSize];  // operator characters; only the first `opsptr` are in use
    int opsptr = 0;
    int stack[kStackSize];   // values; only the first `stackptr` are in use
    int stackptr = 0;
    int len = 0;    // characters consumed by the last getexp
    int unary = 1;  // sign of the term being read: 1, -1, or 2 when the term is invalid
    // What the evaluations on this evaluator met, for the warnings of the caller; never reset.
    bool out_of_range = false;  // a number, or a result of + - *, outside -32768..65535: it wrapped
    int early_equate = -1;      // the entry of the first equate used before its EQU line gave it a value
};

// The values a 16-bit word holds, read as signed or as unsigned; anything outside wraps.
constexpr long kLeastWord = -32768;
constexpr long kGreatestWord = 65535;

// The value, in 16 bits, of `expression` as seen from location `offset`, or kUndefined.
// A label yields its location less `offset`, an equate its value, '!' the offset itself.
int evaluate(const SymbolTable& t, const char* expression, int offset);

// Whether `expression` has a value, as a label's word is checked before it is defined.
bool evaluates(const SymbolTable& t, const char* expression);

// The same on a given evaluator, whose stacks it leaves as it found them.
int evaluate(Evaluator& e, const SymbolTable& t, const char* expression, int offset);

// Reads one term at `source` (signs, then a number, a name or '!'); sets e.len to the
// number of characters consumed.
int getexp(Evaluator& e, const SymbolTable& t, const char* source, int offset);

// Applies operator character `o` to two operands.
int operate(int left, char o, int right);

// The operator record for `o`; the last record (priority 0) for any other character.
const oprec* vop(char o);
int priory(char v);

void push(Evaluator& e, int v);
int pop(Evaluator& e);

int add(int a, int b);
int subtract(int a, int b);
int multiply(int a, int b);
int divide(int a, int b);

}  // namespace brant
