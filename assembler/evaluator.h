// Operand expressions: decimal numbers, names and '!' joined by + - * / with two priorities.
#pragma once

#include "assembler/state.h"

namespace brant {

// One record of the operator table.
struct oprec {
    int priority;
    char type;
    int (*handler)(int, int);
};

// The value, in 16 bits, of `expression` as seen from location `offset`, or kUndefined.
int evaluate(Assembler& a, const char* expression, int offset);

// Reads one term at `source` (signs, then a number, a name or '!'); sets a.len to the
// number of characters consumed.
int getexp(Assembler& a, const char* source, int offset);

// Applies operator character `o` to two operands.
int operate(int left, char o, int right);

// The operator record for `o`; the last record (priority 0) for any other character.
const oprec* vop(char o);
int priory(char v);

void push(Assembler& a, int v);
int pop(Assembler& a);

int add(int a, int b);
int subtract(int a, int b);
int multiply(int a, int b);
int divide(int a, int b);

}  // namespace brant
