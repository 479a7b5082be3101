// Tests of the hills' dialect's assembler: a table of its features, each source's listing as the
// reference MARS printed it (pMARS 0.9.4, `-r 0`, one file); a table of the sources pMARS refuses,
// with the line of its first error; the settings a program is assembled for; and the bounds that
// end a runaway expansion with an error.
#include "dialect/assemble.h"

#include <gtest/gtest.h>

#include <string>

#include "dialect/listing.h"

namespace dialect_assemble_test {

namespace {

using brant::dialect::Assembly;
using brant::dialect::Settings;
using brant::dialect::Severity;

// The settings pMARS lists one file for with `-r 0` at its defaults (and -8 when asked).
Settings listed(bool icws88) {
    // Settings not assigned here keep their defaults, and the tables rest on those: the expected
    // listings fit a core of 8000, where 4001 prints as -3999, and a MAXLENGTH of 100. A changed
    // default would therefore shift expected values in both tables.
    Settings s;
    s.rounds = 0;
    // One program alone makes an assert on WARRIORS==1 hold and the constant WARRIORS print as 1.
    // Tests about a pair raise this themselves after the call.
    s.warriors = 1;
    // The flag changes both what is accepted and how the listing looks: '88 output drops the
    // modifiers and the ORG line, and puts END START after the instructions.
    s.icws88 = icws88;
    return s;
}

// The first error of an assembly, or nullptr.
const brant::dialect::Report* first_error(const Assembly& a) {
    // Reports are searched in their stored order, and those of another severity are passed over.
    // The result points into the assembly's own reports, so it must not be used after that
    // assembly is destroyed or assigned anew.
    for (const auto& r : a.reports)
        if (r.severity == Severity::error) return &r;
    // An assembly without errors lands here, so callers test the pointer before reading a line or
    // text through it.
    return nullptr;
}

// Sources listed at the '94 settings and refused under '88: every default modifier, every mode.
const char* const kDefaults = ";assert 1\n"
    "mov #1, 2\n"
    "mov 1, #2\n"
    "mov 1, 2\n"
    "add 1, 2\n"
    "slt 1, 2\n"
    "slt #1, 2\n"
    "jmp 1\n"
    "spl 1\n"
    "nop 1\n"
    "dat 1\n"
    "djn 1, 2\n"
    "seq 1, 2\n"
    "cmp 1,2\n"
    "ldp 1,2\n"
    "stp #1,2\n"
    "mul #1,#2\n";
const char* const kModes = ";assert 1\n"
    "mov #1, $2\n"
    "mov @1, <2\n"
    "mov >1, *2\n"
    "mov {1, }2\n";

// One source that must assemble, with the exact text its listing must have. The same source may
// stand again in the table of refusals with the '88 flag set, which pins down both sides of a
// rule.
struct Listed {
    // The name serves failure messages and has no effect on the settings. For example, astar88 is
    // assembled with the '88 flag off, while its refused counterpart is astar88_88.
    const char* name;
    const char* source;
    bool icws88;
    // Spaces count, including those that end an instruction line, because the whole text is
    // compared. The last column holds T for a traced instruction and a space otherwise, and a
    // blank line closes the listing.
    const char* listing;  // what pMARS printed for it
};

// Fields print as signed distances in the core: -4000 comes out as 4000 and 4001 as -3999. Labels
// are relative to the instruction using them, so in concat the jump at address 2 to l02 at address
// 1 prints -1. Equates replace text before arithmetic: with x as 1+2, x*2 is 1+2*2, or 5. Division
// and remainder go toward zero, so -7/2 gives -3 and -7%2 gives -1. Registers are set from left to
// right: (b=3)+b gives 6, and the next operand still finds 3.
const Listed kListed[] = {
    {"assert_bad", ";assert 1+\n"
         "dat 0\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  #     0, $     0     \n"
         "\n"},
    {"assert_warriors", ";assert WARRIORS==1\n"
         "mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"assert_warriors_88", ";assert WARRIORS==1\n"
         "mov 0, 1\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
    {"astar88", ";assert 1\n"
         "mov *0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  *     0, $     1     \n"
         "\n"},
    {"bigfor", ";assert 1\n"
         "for 70000\n"
         "rof\n"
         "dat 0\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  #     0, $     0     \n"
         "\n"},
    {"colon_label", ";assert 1\n"
         "x: mov 0, x\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     0     \n"
         "\n"},
    {"colon_label_88", ";assert 1\n"
         "x: mov 0, x\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     0     \n"
         "       END      START\n"
         "\n"},
    {"compare", ";assert 1\n"
         "dat 1<2, 2<=1\n"
         "dat 3==3, 3!=3\n"
         "dat 1&&0, 1||0\n"
         "dat !0, -7/2\n"
         "dat -7%2, 2+3*4\n", false,
     "Program \"Unknown\" (length 5) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     1, $     0     \n"
         "       DAT.F  $     1, $     0     \n"
         "       DAT.F  $     0, $     1     \n"
         "       DAT.F  $     1, $    -3     \n"
         "       DAT.F  $    -1, $    14     \n"
         "\n"},
    {"concat", ";assert 1\n"
         "i for 2\n"
         "l&i dat i, 0\n"
         "rof\n"
         "jmp l02\n", false,
     "Program \"Unknown\" (length 3) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     1, $     0     \n"
         "       DAT.F  $     2, $     0     \n"
         "       JMP.B  $    -1, $     0     \n"
         "\n"},
    {"continuation", ";assert 1\n"
         "mov 0, \\\n"
         " 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"continuation_88", ";assert 1\n"
         "mov 0, \\\n"
         " 1\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
    {"curline", ";assert 1\n"
         "for 3\n"
         "dat CURLINE, 0\n"
         "rof\n", false,
     "Program \"Unknown\" (length 3) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     0, $     0     \n"
         "       DAT.F  $     1, $     0     \n"
         "       DAT.F  $     2, $     0     \n"
         "\n"},
    {"dat_direct88", ";assert 1\n"
         "dat 0, 0\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     0, $     0     \n"
         "\n"},
    {"defaults", kDefaults, false,
     "Program \"Unknown\" (length 16) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.AB #     1, $     2     \n"
         "       MOV.B  $     1, #     2     \n"
         "       MOV.I  $     1, $     2     \n"
         "       ADD.F  $     1, $     2     \n"
         "       SLT.B  $     1, $     2     \n"
         "       SLT.AB #     1, $     2     \n"
         "       JMP.B  $     1, $     0     \n"
         "       SPL.B  $     1, $     0     \n"
         "       NOP.F  $     1, $     0     \n"
         "       DAT.F  #     0, $     1     \n"
         "       DJN.B  $     1, $     2     \n"
         "       SEQ.I  $     1, $     2     \n"
         "       CMP.I  $     1, $     2     \n"
         "       LDP.B  $     1, $     2     \n"
         "       STP.AB #     1, $     2     \n"
         "       MUL.AB #     1, #     2     \n"
         "\n"},
    {"empty_prog", ";assert 1\n", false,
     "Program \"Unknown\" (length 0) by \"Anonymous\"\n"
         "\n"
         "\n"},
    {"empty_prog_88", ";assert 1\n", true,
     "Program \"Unknown\" (length 0) by \"Anonymous\"\n"
         "\n"
         "\n"},
    {"end_label", ";assert 1\n"
         "x mov 0, 1\n"
         "y dat 0\n"
         "end y\n", false,
     "Program \"Unknown\" (length 2) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "       MOV.I  $     0, $     1     \n"
         "START  DAT.F  #     0, $     0     \n"
         "\n"},
    {"end_stops", ";assert 1\n"
         "dat 0\n"
         "end\n"
         "this is junk\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  #     0, $     0     \n"
         "\n"},
    {"equ_text", ";assert 1\n"
         "x equ 1+2\n"
         "dat x*2, 0\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     5, $     0     \n"
         "\n"},
    {"for0", ";assert 1\n"
         "for 0\n"
         "this is junk ( \n"
         "rof\n"
         "dat 1, 2\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     1, $     2     \n"
         "\n"},
    {"fornest", ";assert 1\n"
         "i for 2\n"
         "j for 2\n"
         "dat i, j\n"
         "rof\n"
         "rof\n", false,
     "Program \"Unknown\" (length 4) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     1, $     1     \n"
         "       DAT.F  $     1, $     2     \n"
         "       DAT.F  $     2, $     1     \n"
         "       DAT.F  $     2, $     2     \n"
         "\n"},
    {"imm_a_jmp88", ";assert 1\n"
         "jmp #0\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  JMP.B  #     0, $     0     \n"
         "\n"},
    {"imm_b88", ";assert 1\n"
         "mov 0, #1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.B  $     0, #     1     \n"
         "\n"},
    {"minus_line", ";assert 1\n"
         "dat 1 2, 3\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $    12, $     3     \n"
         "\n"},
    {"modes", kModes, false,
     "Program \"Unknown\" (length 4) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.AB #     1, $     2     \n"
         "       MOV.I  @     1, <     2     \n"
         "       MOV.I  >     1, *     2     \n"
         "       MOV.I  {     1, }     2     \n"
         "\n"},
    {"modifier88", ";assert 1\n"
         "mov.i 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"mul88", ";assert 1\n"
         "mul 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MUL.F  $     0, $     1     \n"
         "\n"},
    {"multiequ", ";assert 1\n"
         "x equ mov 0, 1\n"
         " equ dat 2, 3\n"
         "x\n"
         "x\n", false,
     "Program \"Unknown\" (length 4) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "       DAT.F  $     2, $     3     \n"
         "       MOV.I  $     0, $     1     \n"
         "       DAT.F  $     2, $     3     \n"
         "\n"},
    {"neg_fields", ";assert 1\n"
         "dat -4000, 4000\n"
         "dat 4001, -4001\n", false,
     "Program \"Unknown\" (length 2) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $  4000, $  4000     \n"
         "       DAT.F  $ -3999, $  3999     \n"
         "\n"},
    {"noassert", "mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"noassert_88", "mov 0, 1\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
    {"onealone", ";assert 1\n"
         "x\n"
         "y\n"
         "z dat 0, x\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     0, $     0     \n"
         "\n"},
    {"org88", ";assert 1\n"
         "org 0\n"
         "mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"org_end", ";assert 1\n"
         "org 1\n"
         "mov 0, 1\n"
         "dat 0\n"
         "end 0\n", false,
     "Program \"Unknown\" (length 2) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "       MOV.I  $     0, $     1     \n"
         "START  DAT.F  #     0, $     0     \n"
         "\n"},
    {"pin", ";assert 1\n"
         "pin 7\n"
         "mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"postinc88", ";assert 1\n"
         "mov >0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  >     0, $     1     \n"
         "\n"},
    {"predefined", ";assert 1\n"
         "dat CORESIZE, MAXPROCESSES\n"
         "dat MAXCYCLES, MAXLENGTH\n"
         "dat MINDISTANCE, ROUNDS\n"
         "dat PSPACESIZE, WARRIORS\n"
         "dat VERSION, READLIMIT\n"
         "dat WRITELIMIT, 0\n", false,
     "Program \"Unknown\" (length 6) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     0, $     0     \n"
         "       DAT.F  $     0, $   100     \n"
         "       DAT.F  $   100, $     0     \n"
         "       DAT.F  $   500, $     1     \n"
         "       DAT.F  $    94, $     0     \n"
         "       DAT.F  $     0, $     0     \n"
         "\n"},
    {"redcode", "junk junk\n"
         ";redcode-94\n"
         ";name Foo\n"
         ";author Bar\n"
         ";assert 1\n"
         "mov 0, 1\n"
         ";redcode\n"
         "garbage\n", false,
     "Program \"Foo\" (length 1) by \"Bar\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"redcode_88", "junk junk\n"
         ";redcode-94\n"
         ";name Foo\n"
         ";author Bar\n"
         ";assert 1\n"
         "mov 0, 1\n"
         ";redcode\n"
         "garbage\n", true,
     "Program \"Foo\" (length 1) by \"Bar\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
    {"redefined", ";assert 1\n"
         "x mov 0, 1\n"
         "x mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"redefined_88", ";assert 1\n"
         "x mov 0, 1\n"
         "x mov 0, 1\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
    {"registers", ";assert 1\n"
         "dat a=5, a*2\n"
         "dat (b=3)+b, b\n", false,
     "Program \"Unknown\" (length 2) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  DAT.F  $     5, $    10     \n"
         "       DAT.F  $     6, $     3     \n"
         "\n"},
    {"trace", ";assert 1\n"
         ";trace\n"
         "mov 0, 1\n"
         ";trace off\n"
         "mov 0, 1\n"
         ";break\n"
         "dat 0\n"
         "dat 1\n", false,
     "Program \"Unknown\" (length 4) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1    T\n"
         "       MOV.I  $     0, $     1     \n"
         "       DAT.F  #     0, $     0    T\n"
         "       DAT.F  #     0, $     1     \n"
         "\n"},
    {"unclosed_for", ";assert 1\n"
         "for 2\n"
         "mov 0, 1\n", false,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "       ORG      START\n"
         "START  MOV.I  $     0, $     1     \n"
         "\n"},
    {"unclosed_for_88", ";assert 1\n"
         "for 2\n"
         "mov 0, 1\n", true,
     "Program \"Unknown\" (length 1) by \"Anonymous\"\n"
         "\n"
         "START  MOV    $     0, $     1     \n"
         "       END      START\n"
         "\n"},
};

// A source that is refused ends the test at once, since it has no listing worth comparing. A
// listing that differs is reported and the loop goes on to the next case.
TEST(DialectAssemble, FeaturesListedAsPmarsListsThem) {
    for (const Listed& c : kListed) {
        // One settings object goes to both the assembler and the listing, because the '88 flag
        // governs the printed form as well as the language. Different settings for the two calls
        // would compare text in the wrong form.
        const Settings s = listed(c.icws88);
        const Assembly a = brant::dialect::assemble(c.source, s);
        // The inner check keeps the message usable even if an assembly fails without reporting an
        // error, where reading the text would go through a null pointer.
        ASSERT_TRUE(a.ok) << c.name << ": " << (first_error(a) ? first_error(a)->text : "");
        EXPECT_EQ(brant::dialect::listing(a.program, s), c.listing) << c.name;
    }
}

// One source that must fail, with the place of its first error. Later errors are left open, so a
// case says nothing about how many reports follow.
struct Refused {
    const char* name;
    const char* source;
    bool icws88;
    long line;  // of pMARS's first error; 0 for one about the whole program
};

const Refused kRefused[] = {
    // Nine warnings on lines stop pMARS as nine errors would.
    {"nine_redefinitions", ";assert 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\n"
                           "x mov 0, 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\nx mov 0, 1\n", false, 0},
    {"equate_emptied_by_its_next_line", ";assert 1\nx equ 8\nequ\ndjn #0, #x\n", false, 4},
    {"assert_false", ";assert CORESIZE==8192\n"
         "mov 0, 1\n", false, 1},
    {"astar88_88", ";assert 1\n"
         "mov *0, 1\n", true, 2},
    {"bad_char", ";assert 1\n"
         "mov 0, 1 | 2\n", false, 2},
    {"bad_concat", ";assert 1\n"
         "x&y mov 0, 1\n", false, 2},
    {"bad_expr", ";assert 1\n"
         "mov 0, 1+*2\n", false, 2},
    {"bad_modifier", ";assert 1\n"
         "mov.q 0, 1\n", false, 2},
    {"curline_label", ";assert 1\n"
         "CURLINE mov 0, 1\n", false, 2},
    {"dat_direct88_88", ";assert 1\n"
         "dat 0, 0\n", true, 2},
    {"defaults_88", kDefaults, true, 3},
    {"div_zero", ";assert 1\n"
         "mov 0, 1/0\n", false, 2},
    {"imm_a_jmp88_88", ";assert 1\n"
         "jmp #0\n", true, 2},
    {"imm_b88_88", ";assert 1\n"
         "mov 0, #1\n", true, 2},
    {"label_eq_op", ";assert 1\n"
         "mov: mov 0, 1\n", false, 2},
    {"misplaced_hash", ";assert 1\n"
         "mov 0, 1#2\n", false, 2},
    {"missing_label", ";assert 1\n"
         "mov 0, nowhere\n", false, 2},
    {"mod_zero", ";assert 1\n"
         "mov 0, 1%0\n", false, 2},
    {"modes_88", kModes, true, 4},
    {"modifier88_88", ";assert 1\n"
         "mov.i 0, 1\n", true, 2},
    {"mul88_88", ";assert 1\n"
         "mul 0, 1\n", true, 2},
    {"mutual_equ", ";assert 1\n"
         "x equ y\n"
         "y equ x\n"
         "mov 0, x\n", false, 3},
    {"number_first", ";assert 1\n"
         "5 mov 0, 1\n", false, 2},
    {"one_operand_mov", ";assert 1\n"
         "mov 0\n", false, 2},
    {"org88_88", ";assert 1\n"
         "org 0\n"
         "mov 0, 1\n", true, 2},
    {"pin_88", ";assert 1\n"
         "pin 7\n"
         "mov 0, 1\n", true, 2},
    {"postinc88_88", ";assert 1\n"
         "mov >0, 1\n", true, 2},
    {"recursive_equ", ";assert 1\n"
         "x equ x+1\n"
         "mov 0, x\n", false, 2},
    {"too_long", ";assert 1\n"
         "for 101\n"
         "dat 0\n"
         "rof\n", false, 0},
    {"too_many_labels", ";assert 1\n"
         "a b c d e f g h mov 0, 1\n", false, 2},
    {"trailing_comma", ";assert 1\n"
         "mov 0,\n", false, 2},
    {"unbalanced_rof", ";assert 1\n"
         "mov 0, 1\n"
         "rof\n", false, 3},
};

// A refusal has to show itself in several ways at once: the ok flag, an error with the right line
// and some text, and a program without instructions. The wording of the error is left free.
TEST(DialectAssemble, RefusedWherePmarsRefuses) {
    for (const Refused& c : kRefused) {
        const Assembly a = brant::dialect::assemble(c.source, listed(c.icws88));
        EXPECT_FALSE(a.ok) << c.name;
        const brant::dialect::Report* e = first_error(a);
        // The checks below read through this pointer, so a refusal that reports no error must end
        // the test here.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->line, c.line) << c.name << ": " << e->text;
        EXPECT_FALSE(e->text.empty()) << c.name;
        // A refused source must not hand back the instructions read before the error. In
        // unbalanced_rof, for instance, a valid mov precedes the stray rof, and the program must
        // still be empty.
        EXPECT_TRUE(a.program.instructions.empty()) << c.name;
    }
}

// A program is assembled for the settings given: CORESIZE and the rest are theirs, and an
// ;assert on WARRIORS holds alone and fails in a pair, as in pMARS.
TEST(DialectAssemble, SettingsAreThePredefinedConstants) {
    const char* source = ";assert WARRIORS == 1\ndat CORESIZE, MAXLENGTH\ndat PSPACESIZE, READLIMIT\n";
    Settings s = listed(false);
    // PSPACESIZE is not set anywhere in this test. It has to follow the core size as a sixteenth
    // of it, which is also how the default core of 8000 comes to list 500.
    s.core_size = 8192;
    s.max_length = 300;
    // A limit below the core size survives the reduction of fields. A limit equal to the core
    // would come out as 0, just as CORESIZE does.
    s.read_limit = 512;
    const Assembly alone = brant::dialect::assemble(source, s);
    ASSERT_TRUE(alone.ok);
    // The count is checked first because the lines below index both instructions.
    ASSERT_EQ(alone.program.instructions.size(), 2u);
    EXPECT_EQ(alone.program.instructions[0].a, 0);    // CORESIZE reduced to the core
    EXPECT_EQ(alone.program.instructions[0].b, 300);
    EXPECT_EQ(alone.program.instructions[1].a, 512);  // 8192/16
    EXPECT_EQ(alone.program.instructions[1].b, 512);
    // Nothing but the number of programs changes, so the failure of the second assembly can come
    // from the assert alone.
    s.warriors = 2;
    const Assembly pair = brant::dialect::assemble(source, s);
    EXPECT_FALSE(pair.ok);
    ASSERT_NE(first_error(pair), nullptr);
    EXPECT_EQ(first_error(pair)->line, 1);
}

// A name that is nothing else is a register: the first program of a run finds w and s at
// WARRIORS, the others at 0, as in pMARS (`pmars -r 0 A A` lists A twice, otherwise).
TEST(DialectAssemble, RegistersOfTheFirstProgram) {
    // Neither w nor s is a label, an equate or a predefined constant here, so both are read as
    // registers. The s after end is an expression too, and sets the start.
    const char* source = ";assert 1\ndat w, s\nend s\n";
    Settings s = listed(false);
    // Two differs from the 1 that the helper sets and from the 0 of a later program, so the
    // expected values tell the cases apart.
    s.warriors = 2;
    Assembly a = brant::dialect::assemble(source, s);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.program.instructions[0].a, 2);
    EXPECT_EQ(a.program.instructions[0].b, 2);
    // The same source and the same WARRIORS now stand for a later program of the run, whose
    // registers begin at 0. The operand w drops from 2 to 0, and end s gives a start of 0.
    s.first_program = false;
    a = brant::dialect::assemble(source, s);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.program.instructions[0].a, 0);
    EXPECT_EQ(a.program.start, 0);
}

// Start, PIN and the traced marks as a program holds them; the load file shows PIN.
TEST(DialectAssemble, StartPinAndTrace) {
    const Settings s = listed(false);
    // Of the lines before the label, dat alone takes an address, so here is address 1 and end here
    // makes it the start. The break comment marks the instruction that follows it, which is that
    // same mov.
    const Assembly a = brant::dialect::assemble(
        ";assert 1\npin 5\ndat 0\n;break\nhere mov 0, 1\ndat 1\nend here\n", s);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.program.start, 1);
    // The value is optional, and reading it when a program has none would be undefined, so its
    // presence is asserted first.
    ASSERT_TRUE(a.program.pin.has_value());
    EXPECT_EQ(*a.program.pin, 5);
    // The marks run parallel to the instructions, one for each of the three, with the mark of the
    // mov at index 1.
    EXPECT_EQ(a.program.traced, (std::vector<bool>{false, true, false}));
    // Unlike the listing, the load file gives the start as a number and no START label, and it
    // ends with a bare END after the PIN line. A lone operand of dat goes to B with an immediate 0
    // in A, so dat 1 becomes #0, $1.
    EXPECT_EQ(brant::dialect::load_text(a.program, s),
              "       ORG          1\n"
              "       DAT.F  #     0, $     0     \n"
              "       MOV.I  $     0, $     1    T\n"
              "       DAT.F  #     0, $     1     \n"
              "       PIN          5\n"
              "       END\n");
}

// What would run forever or without bound ends with an error: FOR counts of any size, equates
// that grow or expand into themselves, nesting without end. Lines of any length are read whole.
TEST(DialectAssemble, RunawayExpansionsEndWithAnError) {
    const Settings s = listed(false);
    // Every equate names the one before it twice, so x40 would expand to 2 to the 40th ones, about
    // 1.1 million million. The source itself stays short, so a limit on its size would not help.
    std::string growing = ";assert 1\nx0 equ 1\n";
    for (int i = 1; i <= 40; ++i)
        growing += "x" + std::to_string(i) + " equ x" + std::to_string(i - 1) + "+x" + std::to_string(i - 1) + "\n";
    growing += "dat x40, 0\n";
    // The same doubling on an equate with no text: y40 asks for 2 to the 40th expansions that
    // yield no operand at all. A bound on the length of the result would not be reached, so the
    // expansions themselves need one.
    std::string empty_growing = ";assert 1\ny0 equ\n";
    for (int i = 1; i <= 40; ++i)
        empty_growing += "y" + std::to_string(i) + " equ y" + std::to_string(i - 1) + " y" + std::to_string(i - 1) + "\n";
    empty_growing += "dat y40 1, 0\n";
    // These loops run once each and would leave a single dat, well within the length limit. The
    // depth of 500 is what must bring the error.
    std::string deep = ";assert 1\n";
    for (int i = 0; i < 500; ++i) deep += "for 1\n";
    deep += "dat 0\n";
    for (int i = 0; i < 500; ++i) deep += "rof\n";
    // Here the text does not grow, since each name stands for one other name and the last for 1.
    // The chain of 5000 steps is refused for its depth alone.
    std::string chain = ";assert 1\nz0 equ 1\n";
    for (int i = 1; i <= 5000; ++i) chain += "z" + std::to_string(i) + " equ z" + std::to_string(i - 1) + "\n";
    chain += "dat z5000, 0\n";
    // The first case would make 4 x 10^18 empty passes without adding an instruction, so the
    // program length cannot stop it; bigfor in the listed table shows that 70000 empty passes are
    // still allowed. The second would make 5000 instructions. The last two are valid arithmetic,
    // nested 100000 parentheses or 200000 signs deep, and must be refused before a recursive
    // reading could exhaust the stack.
    const std::string cases[] = {
        ";assert 1\nfor 2000000000\nfor 2000000000\nrof\nrof\ndat 0\n",
        ";assert 1\nfor 5000\ndat 0\nrof\n",
        ";assert 1\nx equ x\ndat x, 0\n",
        ";assert 1\nx equ y\ny equ x\nx\n",
        growing,
        empty_growing,
        deep,
        chain,
        ";assert 1\ndat " + std::string(100000, '(') + "1" + std::string(100000, ')') + ", 0\n",
        ";assert 1\ndat " + std::string(200000, '-') + "1, 0\n",
    };
    // Where the error falls and what it says are left open; the cases require an end with an
    // error. Messages show the first 80 characters, because some of these sources run to hundreds
    // of thousands.
    for (const std::string& c : cases) {
        const Assembly a = brant::dialect::assemble(c, s);
        EXPECT_FALSE(a.ok) << c.substr(0, 80);
        EXPECT_NE(first_error(a), nullptr) << c.substr(0, 80);
    }
    // A line of 7,000 characters, far over pMARS's 255, reads whole.
    std::string sum = "1";
    // The sum is long but flat: 1500 additions must pass where deep nesting is refused. It takes
    // 3001 characters, and the comment after it brings the line to about 7000.
    for (int i = 0; i < 1500; ++i) sum += "+1";
    const Assembly whole = brant::dialect::assemble(";assert 1\ndat " + sum + ", 0 ; " + std::string(4000, 'c') + "\n", s);
    ASSERT_TRUE(whole.ok);
    // The first 1 and 1500 more make 1501, which is below the core size and so is not reduced. A
    // line cut short inside the sum would give a smaller number or an error.
    EXPECT_EQ(whole.program.instructions[0].a, 1501);
}

}  // namespace

}  // namespace dialect_assemble_test
