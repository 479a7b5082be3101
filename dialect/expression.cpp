// The evaluator of the hills' dialect's expressions, by recursive descent over the text.
#include "dialect/expression.h"

#include <limits>

#include "common/ascii.h"

namespace brant::dialect {

namespace {

// The longest run of digits read as one number; a longer one leaves digits where an operator
// should stand, and the expression is refused.
constexpr int kMaxNumberDigits = 20;

enum class Op { none, add, sub, mul, div, mod, lt, gt, le, ge, eq, ne, land, lor, bad };

int precedence(Op op) {
    switch (op) {
    case Op::mul: case Op::div: case Op::mod: return 5;
    case Op::add: case Op::sub: return 4;
    case Op::lt: case Op::gt: case Op::le: case Op::ge: case Op::eq: case Op::ne: return 3;
    case Op::land: return 2;
    case Op::lor: return 1;
    default: return 0;
    }
}

struct Parser {
    std::string_view text;
    std::size_t pos = 0;
    Registers& regs;
    EvalStatus status = EvalStatus::ok;
    int depth = 0;

    void fail(EvalStatus why) {
        if (status != EvalStatus::bad) status = why;
    }
    void wrapped() {
        if (status == EvalStatus::ok) status = EvalStatus::overflow;
    }
    void blanks() {
        while (pos < text.size() && is_blank(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    bool at_end_of_term() const { return pos >= text.size() || text[pos] == ')'; }

    // The binary operator at pos, and its length; Op::bad when something else stands there.
    Op peek_op(std::size_t& len) const {
        len = 1;
        const char c = text[pos];
        const char d = pos + 1 < text.size() ? text[pos + 1] : '\0';
        switch (c) {
        case '+': return Op::add;
        case '-': return Op::sub;
        case '*': return Op::mul;
        case '/': return Op::div;
        case '%': return Op::mod;
        case '<': if (d == '=') { len = 2; return Op::le; } return Op::lt;
        case '>': if (d == '=') { len = 2; return Op::ge; } return Op::gt;
        case '=': len = 2; return d == '=' ? Op::eq : Op::bad;
        case '!': len = 2; return d == '=' ? Op::ne : Op::bad;
        case '&': len = 2; return d == '&' ? Op::land : Op::bad;
        case '|': len = 2; return d == '|' ? Op::lor : Op::bad;
        default: return Op::bad;
        }
    }

    int64_t apply(int64_t x, int64_t y, Op op) {
        int64_t z = 0;
        switch (op) {
        case Op::add: if (__builtin_add_overflow(x, y, &z)) wrapped(); return z;
        case Op::sub: if (__builtin_sub_overflow(x, y, &z)) wrapped(); return z;
        case Op::mul: if (__builtin_mul_overflow(x, y, &z)) wrapped(); return z;
        case Op::div:
        case Op::mod:
            if (y == 0) {
                fail(EvalStatus::divide_by_zero);
                return 0;
            }
            if (x == std::numeric_limits<int64_t>::min() && y == -1) {
                wrapped();
                return op == Op::div ? x : 0;
            }
            return op == Op::div ? x / y : x % y;
        case Op::lt: return x < y;
        case Op::gt: return x > y;
        case Op::le: return x <= y;
        case Op::ge: return x >= y;
        case Op::eq: return x == y;
        case Op::ne: return x != y;
        case Op::land: return x && y;
        case Op::lor: return x || y;
        default: fail(EvalStatus::bad); return 0;
        }
    }

    // An operand: a number, a register (or its assignment), a parenthesised expression, or a
    // unary operator before an operand.
    int64_t operand() {
        Nesting nest(*this);
        if (nest.too_deep) return 0;
        blanks();
        if (pos >= text.size()) {
            fail(EvalStatus::bad);
            return 0;
        }
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c == '(') {
            ++pos;
            const int64_t v = expression(0);
            if (pos < text.size() && text[pos] == ')') ++pos;
            else fail(EvalStatus::bad);
            return v;
        }
        if (c == '-') {
            ++pos;
            const int64_t v = operand();
            int64_t z = 0;
            if (__builtin_mul_overflow(v, int64_t{-1}, &z)) return v;
            return z;
        }
        if (c == '!') {
            ++pos;
            return operand() ? 0 : 1;
        }
        if (c == '+') {
            ++pos;
            return operand();
        }
        if (is_letter(c)) {
            ++pos;
            int64_t& reg = regs[to_upper(c) - 'A'];
            blanks();
            if (pos < text.size() && text[pos] == '=' && (pos + 1 >= text.size() || text[pos + 1] != '=')) {
                ++pos;
                reg = expression(0);
            }
            return reg;
        }
        int64_t v = 0;
        int digits = 0;
        bool saturated = false;
        while (pos < text.size() && is_digit(static_cast<unsigned char>(text[pos])) && digits < kMaxNumberDigits) {
            const int d = text[pos] - '0';
            if (!saturated && (v > (std::numeric_limits<int64_t>::max() - d) / 10)) saturated = true;
            if (!saturated) v = v * 10 + d;
            ++pos, ++digits;
        }
        if (digits == 0) fail(EvalStatus::bad);
        return saturated ? std::numeric_limits<int64_t>::max() : v;
    }

    // The operands and operators from pos whose operators bind tighter than `floor`.
    int64_t expression(int floor) {
        Nesting nest(*this);
        if (nest.too_deep) return 0;
        int64_t left = operand();
        for (;;) {
            blanks();
            if (at_end_of_term() || status == EvalStatus::bad) break;
            std::size_t len = 0;
            const Op op = peek_op(len);
            if (op == Op::bad) {
                fail(EvalStatus::bad);
                pos = text.size();
                break;
            }
            const int prec = precedence(op);
            if (prec <= floor) break;
            pos += len;
            const int64_t right = expression(prec);
            left = apply(left, right, op);
        }
        return left;
    }

    // Parentheses and unary operators nested deeper than this refuse the expression.
    static constexpr int kMaxDepth = 2000;

    // One level of the descent, counted while it runs; too deep a one refuses the expression.
    struct Nesting {
        Parser& p;
        bool too_deep;
        explicit Nesting(Parser& parser) : p(parser), too_deep(++p.depth > kMaxDepth) {
            if (too_deep) {
                p.fail(EvalStatus::bad);
                p.pos = p.text.size();
            }
        }
        ~Nesting() { --p.depth; }
    };
};

}  // namespace

EvalResult evaluate(std::string_view text, Registers& registers) {
    Parser p{.text = text, .regs = registers};
    const int64_t v = p.expression(0);
    p.blanks();
    if (p.pos < text.size()) p.fail(EvalStatus::bad);
    return {.status = p.status, .value = v};
}

}  // namespace brant::dialect
