// Fuzz target: programs made from instructions and a round stepped through (the library's
// Program and Simulator). A program of any instructions either loads or is refused with a reason;
// one that loads reads back from its load text as it was made; a round stepped to its end gives
// the record of the battle's same round, each step of a living program, the cycles in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "mars/api/brant.h"
#include "mars/engine/rulesets.h"

namespace {

// Seven bytes an instruction: opcode, modifier, the two modes, then the two values' low bytes and
// one byte of both values' high bits, so that every opcode, modifier and mode number is reached.
constexpr std::size_t kInstructionBytes = 7;

brant::api::Instruction instruction_of(const uint8_t* d) {
    return brant::api::Instruction{.opcode = static_cast<uint8_t>(d[0] % brant::kMarsOpcodeCount),
                                   .modifier = static_cast<brant::Modifier>(d[1] % brant::kModifierCount),
                                   .amode = static_cast<uint8_t>(d[2] % brant::kMarsModeCount),
                                   .bmode = static_cast<uint8_t>(d[3] % brant::kMarsModeCount),
                                   .a = static_cast<int16_t>(d[4] | (d[6] & 0xF0) << 8),
                                   .b = static_cast<int16_t>(d[5] | (d[6] & 0x0F) << 12)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Five bytes of settings, then the programs: each a byte of length and start, then its instructions.
    if (size < 5) return 0;
    brant::api::Settings s;
    s.coresize = 2 + data[0] % 300;
    s.task_limit = 1 + data[1] % 16;
    s.cycles = 1 + data[2] * 2;
    s.rules = (data[3] & 1) ? brant::find_rule_set("86") : brant::kDefaultRules;
    s.seed = data[4];
    s.max_length = 16;
    s.distance = 16;
    s.threads = 1;
    std::vector<brant::api::Program> programs;
    for (std::size_t at = 5; at < size && programs.size() < 3;) {
        const std::size_t length = data[at] & 15, start = data[at] >> 4;
        ++at;
        std::vector<brant::api::Instruction> ins;
        for (std::size_t k = 0; k < length && at + kInstructionBytes <= size; ++k, at += kInstructionBytes)
            ins.push_back(instruction_of(data + at));
        brant::api::Program p = brant::api::from_instructions(ins, static_cast<uint32_t>(start), "p");
        FUZZ_CHECK(brant::api::fields_of(p).instructions == ins, "a program holds the instructions it was made of");
        programs.push_back(std::move(p));
    }
    if (programs.empty() || *s.distance * static_cast<int64_t>(programs.size()) > s.coresize) return 0;
    brant::api::BattleResult battle;
    try {
        brant::api::Run run;
        run.rounds_detail = true;
        battle = brant::api::battle(programs, s, run);
    } catch (const brant::api::Error& e) {
        FUZZ_CHECK(*e.what() != '\0', "a refused program has a reason");
        return 0;
    }
    // Programs that run read back from their load text as they were made, their values reduced as a
    // text's are, to the core of the default settings it is read at.
    for (const brant::api::Program& p : programs) {
        brant::api::Program again = brant::api::from_load_text(brant::api::load_text(p), "p");
        std::vector<brant::api::Instruction> reduced = p.instructions;
        const int32_t core = static_cast<int32_t>(brant::api::Settings{}.coresize);
        for (brant::api::Instruction& in : reduced)
            for (int16_t* v : {&in.a, &in.b}) {
                const int32_t m = ((*v % core) + core) % core;
                *v = static_cast<int16_t>(m > core / 2 ? m - core : m);
            }
        FUZZ_CHECK(brant::api::fields_of(again).instructions == reduced, "the load text reads back");
    }
    brant::api::Simulator sim(programs, s);
    uint64_t cycle = 1;
    std::vector<uint32_t> alive = sim.alive();
    while (!sim.over()) {
        const brant::api::Step step = sim.step();
        FUZZ_CHECK(step.cycle >= cycle && step.cycle <= static_cast<uint64_t>(s.cycles), "cycles run in order");
        cycle = step.cycle;
        bool was_alive = false;
        for (uint32_t k : alive) was_alive = was_alive || k == step.program;
        FUZZ_CHECK(was_alive, "only a living program takes a turn");
        alive = sim.alive();
        for (uint32_t k : alive)
            FUZZ_CHECK(sim.tasks(k).size() <= static_cast<std::size_t>(*s.task_limit) && !sim.tasks(k).empty(),
                       "a living program has 1 to the task limit's tasks");
    }
    const brant::RoundRecord stepped = sim.record(), ran = battle.rounds.at(0);
    FUZZ_CHECK(stepped.positions == ran.positions && stepped.survivors == ran.survivors && stepped.cycle == ran.cycle,
               "the stepped round is the battle's first round");
    return 0;
}
