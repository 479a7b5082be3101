// Evaluating operand expressions with a value stack and an operator stack.
#include "assembler/evaluator.h"

#include "assembler/tokenizer.h"

namespace brant {

namespace {

// Values are 16-bit two's complement numbers held in an int.
int wrap(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

int goback(int, int) { return kUndefined; }

const oprec olist[5] = {
    {1, '+', add}, {1, '-', subtract}, {2, '*', multiply}, {2, '/', divide}, {0, '\0', goback},
};

// Longest term that fits the term buffer.
constexpr int kTermSize = 32;

void reduce(Assembler& a) {
    int right = pop(a);
    char o = a.opstk[--a.opsptr];
    int left = pop(a);
    push(a, operate(left, o, right));
}

}  // namespace

int add(int a, int b) { return (a == kUndefined || b == kUndefined) ? kUndefined : wrap(long(a) + b); }
int subtract(int a, int b) { return (a == kUndefined || b == kUndefined) ? kUndefined : wrap(long(a) - b); }
int multiply(int a, int b) { return (a == kUndefined || b == kUndefined) ? kUndefined : wrap(long(a) * b); }
int divide(int a, int b) {
    if (a == kUndefined || b == kUndefined || b == 0) return kUndefined;
    return wrap(long(a) / b);  // -32768 / -1 wraps to -32768
}

const oprec* vop(char o) {
    const oprec* p = olist;
    while (p->type != '\0' && p->type != o) ++p;
    return p;
}

int priory(char v) { return vop(v)->priority; }

int operate(int left, char o, int right) { return vop(o)->handler(left, right); }

void push(Assembler& a, int v) {
    if (a.stackptr < 256) a.stack[a.stackptr++] = v;
}

int pop(Assembler& a) { return a.stackptr > 0 ? a.stack[--a.stackptr] : 0; }

int getexp(Assembler& a, const char* source, int offset) {
    a.unary = 1;
    a.len = 0;
    const char* p = source;
    while (!is_alnum(static_cast<unsigned char>(*p))) {
        char c = *p;
        if (c == '\0') return kUndefined;
        ++p;
        ++a.len;
        if (c == '!') return wrap(offset);
        if (c == '-') {
            if (a.unary != 2) a.unary = -a.unary;
        } else if (c != '+') {
            a.unary = 2;
        }
    }
    if (a.unary == 2) return kUndefined;

    char s[kTermSize];
    int n = 0;
    while (is_alnum(static_cast<unsigned char>(p[n]))) {
        if (n < kTermSize - 1) s[n] = p[n];
        ++n;
    }
    a.len += n;
    if (n > kTermSize - 1) return kUndefined;  // longer than any name or useful number
    s[n] = '\0';

    if (is_letter(static_cast<unsigned char>(s[0]))) {
        for (int i = 0; i < a.symbols; ++i) {
            const symbol& sym = a.symboltable[i];
            if (!same_ignoring_case(sym.name, s)) continue;
            long v = is_upper(static_cast<unsigned char>(sym.name[0])) ? long(sym.value) : long(sym.value) - offset;
            return wrap(wrap(v) * a.unary);
        }
        return kUndefined;
    }
    long number = 0;
    int i = 0;
    for (; is_digit(static_cast<unsigned char>(s[i])); ++i) number = (number * 10 + (s[i] - '0')) & 0xFFFF;
    if (s[i] != '\0') return kUndefined;
    return wrap(wrap(number) * a.unary);
}

int evaluate(Assembler& a, const char* expression, int offset) {
    const char* p = expression;
    bool term = false;
    while (*p != '\0' && !is_blank(static_cast<unsigned char>(*p))) {
        if (term) {
            char c = *p;
            while (a.opsptr > 0 && priory(c) <= priory(a.opstk[a.opsptr - 1])) reduce(a);
            if (a.opsptr < 256) a.opstk[a.opsptr++] = c;
            ++p;
        }
        push(a, getexp(a, p, offset));
        p += a.len;
        term = true;
    }
    while (a.opsptr > 0) reduce(a);
    return pop(a);
}

}  // namespace brant
