// Tests of the conversion of object records into full instructions: default modifiers, where SPL
// and JMP hold their fields, and records out of range.
#include "common/instruction.h"
#include "common/opcodes.h"

#include <gtest/gtest.h>

namespace instruction_test {


namespace {

using namespace brant;

// Packs its arguments the way an object record stores them. The A mode goes in the high four bits
// of modes and the B mode in the low four, so modes 1 and 3 give 0x13; a B mode above 15 would
// spill into the A half. Operands are cut to 16 bits, so -1 is stored as 0xFFFF. Each mode stands
// just before its value in the argument list.
Record record(int opcode, int amode, int a, int bmode, int b) {
    Record r;
    r.opcode = static_cast<uint8_t>(opcode);
    r.modes = static_cast<uint8_t>(amode * 16 + bmode);
    r.a = static_cast<uint16_t>(a);
    r.b = static_cast<uint16_t>(b);
    return r;
}

// The mode pairs that decide each opcode's modifier: an immediate A first, then an immediate B,
// then anything else. The rows with two immediates and with none are taken once per other mode.
TEST(Instruction, DefaultModifierByOpcodeAndModes) {
    using M = Modifier;
    struct Case { int opcode; int amode, bmode; Modifier modifier; };
    const Case cases[] = {
        {DAT, IMMEDIATE, IMMEDIATE, M::F},  {DAT, DIRECT, PREDECREMENT, M::F}, {DAT, INDIRECT, IMMEDIATE, M::F},
        {MOV, IMMEDIATE, IMMEDIATE, M::AB}, {MOV, IMMEDIATE, INDIRECT, M::AB}, {MOV, DIRECT, IMMEDIATE, M::B},
        {MOV, PREDECREMENT, IMMEDIATE, M::B}, {MOV, DIRECT, DIRECT, M::I},    {MOV, INDIRECT, PREDECREMENT, M::I},
        {CMP, IMMEDIATE, DIRECT, M::AB},    {CMP, IMMEDIATE, IMMEDIATE, M::AB}, {CMP, INDIRECT, IMMEDIATE, M::B},
        {CMP, DIRECT, INDIRECT, M::I},      {CMP, PREDECREMENT, PREDECREMENT, M::I},
        {ADD, IMMEDIATE, DIRECT, M::AB},    {ADD, IMMEDIATE, IMMEDIATE, M::AB}, {ADD, DIRECT, IMMEDIATE, M::B},
        {ADD, DIRECT, DIRECT, M::F},        {ADD, PREDECREMENT, INDIRECT, M::F},
        {SUB, IMMEDIATE, PREDECREMENT, M::AB}, {SUB, INDIRECT, IMMEDIATE, M::B}, {SUB, INDIRECT, DIRECT, M::F},
        {JMP, IMMEDIATE, IMMEDIATE, M::B},  {JMP, DIRECT, DIRECT, M::B},       {JMZ, IMMEDIATE, DIRECT, M::B},
        {JMZ, DIRECT, IMMEDIATE, M::B},     {JMN, IMMEDIATE, IMMEDIATE, M::B}, {JMN, INDIRECT, PREDECREMENT, M::B},
        {DJN, IMMEDIATE, DIRECT, M::B},     {DJN, PREDECREMENT, IMMEDIATE, M::B}, {SPL, IMMEDIATE, IMMEDIATE, M::B},
        {SPL, INDIRECT, DIRECT, M::B},
    };
    // Each row is checked twice: by asking for the default directly, then by converting a whole
    // record with the same opcode and modes, so the two paths can't drift apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << " modes " << c.amode << c.bmode);
        EXPECT_EQ(default_modifier(c.opcode, c.amode, c.bmode), c.modifier);
        Instruction in;
        // The operands 5 and 7 are nonzero, so no field here counts as an empty one. SPL still
        // trades its two fields during conversion, yet its modifier must match the one looked up
        // with the modes in record order. A failed conversion ends the whole test, since the
        // modifier would then mean nothing.
        ASSERT_EQ(to_instruction(record(c.opcode, c.amode, 5, c.bmode, 7), in), RecordFault::none);
        EXPECT_EQ(in.modifier, c.modifier);
    }
    // The opcodes beyond an object record's, as ICWS'94 gives their defaults.
    const Case more[] = {
        {SEQ, IMMEDIATE, DIRECT, M::AB},    {SEQ, DIRECT, IMMEDIATE, M::B},    {SNE, INDIRECT, DIRECT, M::I},
        {MUL, IMMEDIATE, IMMEDIATE, M::AB}, {DIV, DIRECT, IMMEDIATE, M::B},    {MOD, DIRECT, A_INDIRECT, M::F},
        {SLT, IMMEDIATE, DIRECT, M::AB},    {SLT, DIRECT, IMMEDIATE, M::B},    {LDP, IMMEDIATE, DIRECT, M::AB},
        {STP, DIRECT, DIRECT, M::B},        {NOP, IMMEDIATE, DIRECT, M::F},    {NOP, DIRECT, B_POSTINCREMENT, M::F},
    };
    // These rows call default_modifier alone, because to_instruction refuses opcodes past SPL.
    for (const Case& c : more)
        EXPECT_EQ(default_modifier(c.opcode, c.amode, c.bmode), c.modifier) << mars_opcode_name(c.opcode);
    // Compares the characters, not the pointers.
    EXPECT_STREQ(modifier_name(Modifier::AB), "AB");
    EXPECT_STREQ(modifier_name(Modifier::I), "I");
}

// Whole conversions: the fields as the object holds them, and the instruction a MARS holds.
TEST(Instruction, ConvertsRecords) {
    using M = Modifier;
    struct Case {
        const char* what;
        Record r;
        Instruction in;
    };
    // The expected values are signed while the record holds 16 raw bits: -2 goes in as 0xFFFE and
    // must come out as -2. For JMP, an immediate B becomes direct only when its value is 0; #9
    // stays immediate. For SPL the fields trade places, so #0, $3 becomes $3, $0, while a filled A
    // field such as @6 moves to B intact.
    const Case cases[] = {
        {"MOV keeps its fields", record(MOV, IMMEDIATE, 0, DIRECT, 1), {MOV, M::AB, IMMEDIATE, DIRECT, 0, 1}},
        {"DAT keeps its B operand", record(DAT, IMMEDIATE, 0, DIRECT, -1), {DAT, M::F, IMMEDIATE, DIRECT, 0, -1}},
        {"DAT #0 is #0, #0", record(DAT, IMMEDIATE, 0, IMMEDIATE, 0), {DAT, M::F, IMMEDIATE, IMMEDIATE, 0, 0}},
        {"JMP x has a direct zero in B", record(JMP, DIRECT, -2, IMMEDIATE, 0), {JMP, M::B, DIRECT, DIRECT, -2, 0}},
        {"JMP @x", record(JMP, INDIRECT, 3, IMMEDIATE, 0), {JMP, M::B, INDIRECT, DIRECT, 3, 0}},
        {"JMP keeps a second operand", record(JMP, DIRECT, 1, PREDECREMENT, 4), {JMP, M::B, DIRECT, PREDECREMENT, 1, 4}},
        {"JMP keeps an immediate nonzero B", record(JMP, DIRECT, 1, IMMEDIATE, 9), {JMP, M::B, DIRECT, IMMEDIATE, 1, 9}},
        {"SPL x moves its target to A", record(SPL, IMMEDIATE, 0, DIRECT, 3), {SPL, M::B, DIRECT, DIRECT, 3, 0}},
        {"SPL <x", record(SPL, IMMEDIATE, 0, PREDECREMENT, -1), {SPL, M::B, PREDECREMENT, DIRECT, -1, 0}},
        {"SPL #x", record(SPL, IMMEDIATE, 0, IMMEDIATE, 5), {SPL, M::B, IMMEDIATE, DIRECT, 5, 0}},
        {"SPL with a filled A field swaps", record(SPL, INDIRECT, 6, DIRECT, 2), {SPL, M::B, DIRECT, INDIRECT, 2, 6}},
        {"DJN", record(DJN, DIRECT, -1, PREDECREMENT, -2), {DJN, M::B, DIRECT, PREDECREMENT, -1, -2}},
        {"values keep their sign", record(CMP, DIRECT, 0x8000, INDIRECT, 0x7FFF),
         {CMP, M::I, DIRECT, INDIRECT, -32768, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instruction in;
        EXPECT_EQ(to_instruction(c.r, in), RecordFault::none);
        EXPECT_EQ(in, c.in);
    }
}

// record_of undoes to_instruction for every record, except that the unseen field of JMP and SPL
// reads back as the assembler's #0 when it held $0: both records give the same instruction.
TEST(Instruction, RecordOfGivesTheRecordBack) {
    // Zero triggers the special handling of an empty field, 1 and -1 are its nearest neighbours
    // that must not, and the last two are the ends of the signed 16-bit range.
    const int values[] = {0, 1, -1, 0x7FFF, -0x8000};
    for (int opcode = DAT; opcode <= SPL; ++opcode)
        for (int amode = 0; amode < kModeCount; ++amode)
            for (int bmode = 0; bmode < kModeCount; ++bmode)
                for (int a : values)
                    for (int b : values) {
                        const Record r = record(opcode, amode, a, bmode, b);
                        SCOPED_TRACE(testing::Message() << opcode << " " << amode << " " << a << " " << bmode << " " << b);
                        Instruction in;
                        ASSERT_EQ(to_instruction(r, in), RecordFault::none);
                        Record expected = r;
                        const bool spl = opcode == SPL;
                        // The unseen field is named as it sits in the record, before conversion: A
                        // for SPL, whose target is in B, and B for the others.
                        const int unseen_mode = spl ? amode : bmode, unseen = spl ? a : b;
                        // Conversion turns an unseen #0 into $0, so a record that already held $0
                        // can't be told apart afterwards. JMP $1, $0 therefore comes back as JMP
                        // $1, #0. Only the mode byte is adjusted, as the value is 0 either way,
                        // and the seen operand's mode is kept.
                        if (opcode_info(opcode).target && unseen_mode == DIRECT && unseen == 0)
                            expected.modes = spl ? pack_modes(IMMEDIATE, bmode) : pack_modes(amode, IMMEDIATE);
                        const Record back = record_of(in);
                        EXPECT_EQ(back.opcode, expected.opcode);
                        EXPECT_EQ(back.modes, expected.modes);
                        EXPECT_EQ(back.a, expected.a);
                        EXPECT_EQ(back.b, expected.b);
                    }
}

// A record out of range is not converted, and the first bad field in the order opcode, A mode,
// B mode is named.
TEST(Instruction, RefusesRecordsOutOfRange) {
    struct Case { uint8_t opcode, modes; RecordFault fault; };
    // Rows with several bad fields pin the order of the checks: opcode 10 with 0xFF reports the
    // opcode, and 0x45 reports the A mode though B is bad too. Mode 4 is refused in either half,
    // while opcode 9 with 0x33 still passes.
    const Case cases[] = {
        {10, 0x11, RecordFault::opcode}, {255, 0x11, RecordFault::opcode}, {10, 0xFF, RecordFault::opcode},
        {1, 0x41, RecordFault::amode},   {1, 0xF1, RecordFault::amode},    {1, 0x45, RecordFault::amode},
        {1, 0x14, RecordFault::bmode},   {1, 0x0F, RecordFault::bmode},    {9, 0x33, RecordFault::none},
    };
    for (const Case& c : cases) {
        // The casts make the bytes print as numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << int(c.opcode) << " " << int(c.modes));
        Record r;
        r.opcode = c.opcode;
        r.modes = c.modes;
        r.a = 1;
        // Filled with values unlike the record's, such as 7 against an A operand of 1, so that a
        // partial write before a refusal shows up.
        Instruction in{MOV, Modifier::X, 2, 2, 7, 7};
        const Instruction before = in;
        EXPECT_EQ(to_instruction(r, in), c.fault);
        // An accepted record is meant to overwrite the instruction, so only refusals must leave it
        // as it was.
        if (c.fault != RecordFault::none) {
            EXPECT_EQ(in, before);
        }
    }
}

}  // namespace

}  // namespace instruction_test
