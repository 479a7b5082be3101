// The evaluator of the hills' dialect's expressions. It climbs precedence as the reference MARS
// does, operator by operator, handing an operator of lower precedence back to the level that
// takes it; so that it refuses what that MARS refuses, an equality `==` handed back is lost
// there and leaves the rest of the text unread (`2+3*4==5` is refused, `(2+3*4)==5` is 0).
#include "dialect/expression.h"

#include <limits>

#include "common/ascii.h"

namespace brant::dialect {

namespace {

// The longest run of digits read as one number; a longer one leaves digits where an operator
// should stand, and the expression is refused.
constexpr int kMaxNumberDigits = 20;

// Parentheses, unary operators and operands nested deeper than this refuse the expression.
constexpr int kMaxDepth = 2000;

// The binary operators, and `start`, the right identity that begins an evaluation.
enum class Op { none, start, add, sub, mul, div, mod, lt, gt, le, ge, eq, ne, land, lor, bad };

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

struct Evaluator {
    std::string_view text;
    std::size_t pos = 0;
    Registers& regs;
    EvalStatus status = EvalStatus::ok;
    Op handed_back = Op::none;  // an operator that a level of higher precedence stopped at
    int depth = 0;

    void bad() { status = EvalStatus::bad; }
    void wrapped() {
        if (status == EvalStatus::ok) status = EvalStatus::overflow;
    }
    void blanks() {
        while (pos < text.size() && is_blank(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    bool at_end_of_term() const { return pos >= text.size() || text[pos] == ')'; }
    char at(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }

    // The operator at pos, which it passes; Op::bad for what is none.
    Op take_op() {
        const char c = at(pos), d = at(pos + 1);
        ++pos;
        switch (c) {
        case '+': return Op::add;
        case '-': return Op::sub;
        case '*': return Op::mul;
        case '/': return Op::div;
        case '%': return Op::mod;
        case '<': if (d == '=') { ++pos; return Op::le; } return Op::lt;
        case '>': if (d == '=') { ++pos; return Op::ge; } return Op::gt;
        case '=': ++pos; return d == '=' ? Op::eq : Op::bad;
        case '!': ++pos; return d == '=' ? Op::ne : Op::bad;
        case '&': ++pos; return d == '&' ? Op::land : Op::bad;
        case '|': ++pos; return d == '|' ? Op::lor : Op::bad;
        default: return Op::bad;
        }
    }

    int64_t apply(int64_t x, int64_t y, Op op) {
        int64_t z = 0;
        switch (op) {
        case Op::start: return y;
        case Op::add: if (__builtin_add_overflow(x, y, &z)) wrapped(); return z;
        case Op::sub: if (__builtin_sub_overflow(x, y, &z)) wrapped(); return z;
        case Op::mul: if (__builtin_mul_overflow(x, y, &z)) wrapped(); return z;
        case Op::div:
        case Op::mod:
            if (y == 0) {
                status = EvalStatus::divide_by_zero;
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
        default: bad(); return 0;
        }
    }

    // One level deeper, or false (the expression refused) past kMaxDepth.
    bool deeper() {
        if (depth >= kMaxDepth) {
            bad();
            pos = text.size();
            return false;
        }
        ++depth;
        return true;
    }

    // An operand: a number, a register (or its assignment, which takes the rest of the
    // expression), a parenthesised expression, or a unary operator before an operand.
    int64_t operand() {
        if (!deeper()) return 0;
        const int64_t v = operand_here();
        --depth;
        return v;
    }

    int64_t operand_here() {
        blanks();
        const unsigned char c = static_cast<unsigned char>(at(pos));
        if (c == '(') {
            ++pos;
            const int64_t v = climb(-1, 0, Op::start);
            if (at(pos) != ')') bad();
            ++pos;
            return v;
        }
        if (c == '-') {
            ++pos;
            const int64_t v = operand();
            int64_t z = 0;
            return __builtin_mul_overflow(v, int64_t{-1}, &z) ? v : z;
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
            if (at(pos) == '=' && at(pos + 1) != '=') {
                ++pos;
                reg = climb(-1, 0, Op::start);
            }
            return reg;
        }
        int64_t v = 0;
        int digits = 0;
        bool saturated = false;
        while (is_digit(static_cast<unsigned char>(at(pos))) && digits < kMaxNumberDigits) {
            const int d = text[pos] - '0';
            if (!saturated && v > (std::numeric_limits<int64_t>::max() - d) / 10) saturated = true;
            if (!saturated) v = v * 10 + d;
            ++pos, ++digits;
        }
        if (digits == 0) bad();
        return saturated ? std::numeric_limits<int64_t>::max() : v;
    }

    // `left op1` and what follows, down to the operators of precedence `floor` or less: those
    // are handed back (in handed_back) to the level that called with a lower floor.
    int64_t climb(int floor, int64_t left, Op op1) {
        if (!deeper()) return 0;
        const int64_t v = climb_here(floor, left, op1);
        --depth;
        return v;
    }

    int64_t climb_here(int floor, int64_t left, Op op1) {
        handed_back = Op::none;
        const int64_t right = operand();
        blanks();
        if (at_end_of_term()) return apply(left, right, op1);
        const Op op2 = take_op();
        if (op2 == Op::bad) {
            bad();
            pos = text.size();
            return 0;
        }
        if (precedence(op1) >= precedence(op2)) {
            if (precedence(op2) > floor) return climb(floor, apply(left, right, op1), op2);
            const int64_t done = apply(left, right, op1);
            handed_back = op2;
            return done;
        }
        const int64_t tighter = climb(precedence(op1), right, op2);
        int64_t result = apply(left, tighter, op1);
        // An equality handed back is lost, as the reference MARS loses it.
        if (handed_back != Op::none && handed_back != Op::eq && precedence(handed_back) >= floor)
            result = climb(floor, result, handed_back);
        return result;
    }
};

}  // namespace

EvalResult evaluate(std::string_view text, Registers& registers) {
    Evaluator e{.text = text, .regs = registers};
    const int64_t v = e.climb(-1, 0, Op::start);
    if (e.pos < text.size()) e.bad();
    return {.status = e.status, .value = v};
}

}  // namespace brant::dialect
