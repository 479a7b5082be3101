// Evaluating operand expressions with a value stack and an operator stack.
#include "assembler/evaluator.h"

#include <algorithm>

#include "common/ascii.h"

namespace brant {

namespace {

// Values are 16-bit two's complement numbers held in an int.
int wrap(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

int goback(int, int) { return kUndefined; }

const oprec olist[5] = {
    {1, '+', add}, {1, '-', subtract}, {2, '*', multiply}, {2, '/', divide}, {0, '\0', goback},
};

// Room of the term buffer: the longest name (16) and any useful number fit.
constexpr int kTermSize = 32;

bool fits_word(long v) { return v >= kLeastWord && v <= kGreatestWord; }

// The result of + - * before it wraps (a quotient always fits).
long exact(int left, char o, int right) {
    switch (o) {
        case '+': return long(left) + right;
        case '-': return long(left) - right;
        case '*': return long(left) * right;
        default: return 0;
    }
}

void reduce(Evaluator& e) {
    int right = pop(e);
    char o = e.opstk[--e.opsptr];
    int left = pop(e);
    if (left != kUndefined && right != kUndefined && !fits_word(exact(left, o, right))) e.out_of_range = true;
    push(e, operate(left, o, right));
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

void push(Evaluator& e, int v) {
    if (e.stackptr < kStackSize) e.stack[e.stackptr++] = v;
}

int pop(Evaluator& e) { return e.stackptr > 0 ? e.stack[--e.stackptr] : 0; }

int getexp(Evaluator& e, const SymbolTable& t, const char* source, int offset) {
    e.unary = 1;
    e.len = 0;
    const char* p = source;
    while (!is_alnum(static_cast<unsigned char>(*p))) {
        char c = *p;
        if (c == '\0') return kUndefined;
        ++p;
        ++e.len;
        if (c == '!') return wrap(offset);
        if (c == '-') {
            if (e.unary != 2) e.unary = -e.unary;
        } else if (c != '+') {
            e.unary = 2;
        }
    }
    if (e.unary == 2) return kUndefined;

    char s[kTermSize];
    int n = 0;
    while (is_alnum(static_cast<unsigned char>(p[n]))) {
        if (n < kTermSize - 1) s[n] = p[n];
        ++n;
    }
    e.len += n;
    if (n > kTermSize - 1) return kUndefined;  // longer than any name or useful number
    s[n] = '\0';

    if (is_letter(static_cast<unsigned char>(s[0]))) {
        int i = find_symbol(t, s);
        if (i < 0) return kUndefined;
        // An equate's value is absolute; a label is taken relative to the offset.
        const symbol& sym = t.symboltable[i];
        bool equate = is_equate(sym);
        if (equate && !t.valued[i] && e.early_equate < 0) e.early_equate = i;
        long v = equate ? long(sym.value) : long(sym.value) - offset;
        return wrap(wrap(v) * e.unary);
    }
    long number = 0;
    long written = 0;  // the number as written, held at just past the word's range once beyond it
    int i = 0;
    for (; is_digit(static_cast<unsigned char>(s[i])); ++i) {
        number = (number * 10 + (s[i] - '0')) & 0xFFFF;
        written = std::min(written * 10 + (s[i] - '0'), kGreatestWord + 1);
    }
    if (s[i] != '\0') return kUndefined;
    if (!fits_word(written * e.unary)) e.out_of_range = true;
    return wrap(wrap(number) * e.unary);
}

int evaluate(Evaluator& e, const SymbolTable& t, const char* expression, int offset) {
    const char* p = expression;
    bool term = false;
    while (*p != '\0' && !is_blank(static_cast<unsigned char>(*p))) {
        if (term) {
            // Whatever follows a term is taken as an operator; any other character has
            // priority 0 and reduces to the undefined value.
            char c = *p;
            while (e.opsptr > 0 && priory(c) <= priory(e.opstk[e.opsptr - 1])) reduce(e);
            if (e.opsptr < kStackSize) e.opstk[e.opsptr++] = c;
            ++p;
        }
        push(e, getexp(e, t, p, offset));
        p += e.len;
        term = true;
    }
    while (e.opsptr > 0) reduce(e);
    return pop(e);
}

bool evaluates(const SymbolTable& t, const char* expression) { return evaluate(t, expression, 0) != kUndefined; }

int evaluate(const SymbolTable& t, const char* expression, int offset) {
    Evaluator e;
    return evaluate(e, t, expression, offset);
}

}  // namespace brant
