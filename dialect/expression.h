// The expressions of the hills' dialect: C-like arithmetic, comparisons and logic on 64-bit
// integers, with the registers a..z that `=` assigns to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace brant::dialect {

enum class EvalStatus {
    ok,
    overflow,        // a sum, difference, product or quotient wrapped: a warning, the value stands
    bad,             // not an expression
    divide_by_zero,  // a division or remainder by zero
};

// The 26 registers, a..z (and A..Z, the same ones), which keep their values from one expression
// of a program to the next.
using Registers = std::array<int64_t, 26>;

struct EvalResult {
    EvalStatus status = EvalStatus::ok;
    int64_t value = 0;
    bool failed() const { return status == EvalStatus::bad || status == EvalStatus::divide_by_zero; }
};

// Evaluates the whole of `text`. Precedence, from the loosest: `||`, `&&`, the comparisons
// (`==` `!=` `<` `>` `<=` `>=`, all of one level), `+ -`, `* / %`; unary `- + !` and a register's
// assignment `x=...` (which takes the rest of the enclosing expression) bind to one operand.
// Division truncates toward zero. As in the reference MARS, an `==` that a level of tighter
// operators stops at, inside a looser one (`2+3*4==5`), is not taken: the expression is refused.
EvalResult evaluate(std::string_view text, Registers& registers);

}  // namespace brant::dialect
