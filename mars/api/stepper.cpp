// The library's round to step through: the programs placed as a battle's first round places
// them, then one turn at a time in the order and with the clock of every round (run_turns).
#include <stdexcept>

#include "mars/api/brant.h"
#include "mars/api/loading.h"
#include "mars/battle/battle.h"
#include "mars/battle/loader.h"
#include "mars/battle/placement.h"
#include "mars/battle/roundrecord.h"
#include "mars/engine/clock.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/simulator.h"

namespace brant::api {

// Everything one round needs between two calls of step(). The living programs form a ring through
// mars.next, and turn and before walk along it; end is filled in as programs die, so that record()
// can be made from it.
struct Simulator::State {
    const RuleSet* rules = nullptr;
    Mars mars;
    std::vector<uint32_t> positions;
    uint32_t first = 0;
    RoundClock clock;
    RoundEnd end;
    // The ring links forward only, so the predecessor is kept to unlink a program that dies
    // without searching for it.
    std::size_t turn = 0, before = 0;  // the program whose turn it is, and the living one before it
    bool over = false;
};

namespace {

// Where the programs stand: the positions given, checked, or the first round's drawn from the seed,
// with the program that moves first in it (`first`, left as it is for positions given).
std::vector<uint32_t> placed(const std::vector<brant::LoadedProgram>& loaded, const Settings& s,
                             const std::optional<std::vector<uint32_t>>& given, uint32_t& first) {
    const uint32_t coresize = static_cast<uint32_t>(s.coresize);
    if (!given) {
        // first_seed may draw from the system's random source when the settings fix no seed, so
        // two simulators built alike can then stand at different positions.
        Placement p{.seed = first_seed(s, loaded)};
        draw_positions(p, s, loaded.size());
        first = p.first;
        return p.positions;
    }
    const std::vector<uint32_t>& at = *given;
    if (at.size() != loaded.size())
        throw Error("positions: " + std::to_string(at.size()) + " given for " + std::to_string(loaded.size()) +
                    " programs");
    auto named = [](std::size_t k, uint32_t v) { return "positions[" + std::to_string(k) + "]=" + std::to_string(v); };
    // This range check has to come before the overlap test: the unsigned differences below stay
    // correct only when each position is less than coresize.
    for (std::size_t k = 0; k < at.size(); ++k)
        if (at[k] >= coresize)
            throw Error(named(k, at[k]) + ": outside the core of " + std::to_string(coresize) + " cells");
    for (std::size_t i = 0; i < at.size(); ++i) {
        for (std::size_t j = i + 1; j < at.size(); ++j) {
            // Program j starts inside program i, or program i inside program j, around the core.
            const uint32_t from_i = (at[j] + coresize - at[i]) % coresize, from_j = (at[i] + coresize - at[j]) % coresize;
            // In a core of 8000, with i at 7999 and j at 1, from_i is (1 + 8000 - 7999) % 8000 =
            // 2, so a program i of 3 cells covers j's start across the core's end. Programs that
            // only touch, with from_i equal to the length, are accepted.
            if (from_i < program_length(loaded[i]) || from_j < program_length(loaded[j]))
                throw Error(named(i, at[i]) + " and " + named(j, at[j]) + ": the programs overlap");
        }
    }
    return at;
}

}  // namespace

Simulator::Simulator(const std::vector<Program>& programs, const Settings& settings,
                     std::optional<std::vector<uint32_t>> positions, std::optional<uint32_t> first)
    : state_(std::make_unique<State>()) {
    const Settings& s = settings;
    // The settings are checked before anything is loaded or sized by them; a fault leaves as an
    // exception and no simulator is made.
    if (std::optional<SettingFault> fault = check_settings(s, programs.size(), nullptr))
        throw SettingError(std::move(*fault));
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    if (first && *first >= programs.size())
        throw Error("first=" + std::to_string(*first) + ": there are " + std::to_string(programs.size()) + " programs");
    State& st = *state_;
    // These pointers lead into `loaded`, which is local, so they must not be kept past the
    // constructor.
    std::vector<const brant::LoadedProgram*> of_battle;
    for (const brant::LoadedProgram& p : loaded) of_battle.push_back(&p);
    // The rules a battle of these programs runs: the '88 loop's cells for '88 programs alone.
    st.rules = &rules_of_battle(*s.rules, of_battle);
    uint32_t drawn_first = 0;
    st.positions = placed(loaded, s, positions, drawn_first);
    // A given first wins over the drawn one; with positions given and no first, drawn_first is
    // still 0 and program 0 begins.
    st.first = first.value_or(drawn_first);
    const uint32_t coresize = static_cast<uint32_t>(s.coresize);
    const std::size_t n = programs.size();
    mars_init(st.mars, coresize, task_limit_of(s), n, static_cast<uint64_t>(s.cycles));
    if (st.rules == &kRules94) begin_battle_pspace(s, of_battle, st.mars.pspace);
    // The core is cleared before the programs are placed, since clearing afterwards would wipe
    // them.
    clear_core(st.mars, st.rules->empty_cell);
    for (std::size_t i = 0; i < n; ++i)
        place_program(st.mars, i, program_cells(loaded[i], *st.rules, coresize), st.positions[i], loaded[i].start);
    // As run_turns begins a round.
    for (std::size_t i = 0; i < n; ++i) st.mars.next[i] = static_cast<uint32_t>(i + 1 == n ? 0 : i + 1);
    st.clock = start_clock(static_cast<uint64_t>(s.cycles), n);
    st.end.died_among.assign(n, 0);
    // The end starts as that of a round that runs its full length with all alive; step()
    // overwrites the cycle only when a death decides the round.
    st.end.cycle = static_cast<uint64_t>(s.cycles);
    st.end.alive = static_cast<uint32_t>(n);
    st.turn = st.first;
    // The predecessor in the ring: with 3 programs and first 0 it is (0 + 3 - 1) % 3 = 2. A lone
    // program is its own predecessor.
    st.before = (st.first + n - 1) % n;
}

// Defined here, where State is complete, because the unique_ptr needs the whole type to delete it.
Simulator::~Simulator() = default;
Simulator::Simulator(Simulator&&) noexcept = default;
Simulator& Simulator::operator=(Simulator&&) noexcept = default;

// One turn as run_turns takes it (mars/engine/simulator.h): the same deaths, the same clock.
Step Simulator::step() {
    State& st = *state_;
    if (st.over) throw std::logic_error("the round is over");
    Step out;
    const std::size_t w = st.turn;
    TaskQueue& q = st.mars.tasks[w];
    out.program = static_cast<uint32_t>(w);
    // The address, instruction and cycle are read before the turn runs, as the turn takes the task
    // off the queue and may change the cell it executes.
    out.address = q.slots[q.head & q.mask];
    out.instruction = cell(out.address);
    out.cycle = st.clock.cycle();
    st.rules->step(st.mars, w);
    out.died = q.size() == 0;
    if (out.died) {
        // Stores how many were alive with this program still counted, so it must precede death().
        // Of three programs the first to die gets 3 and the next 2; zero is left to mean alive.
        st.end.died_among[w] = st.clock.alive;
        // With two or fewer alive, this death leaves at most one, which fixes the cycle the round
        // ended in.
        if (st.clock.alive <= 2) st.end.cycle = st.clock.cycle();
        st.clock.death();
        if (st.clock.alive < 2) st.over = true;
        // Takes the dead program out of the ring. In 0, 1, 2, when 1 dies next[0] becomes 2 and
        // the turn passes to 2, while before stays 0.
        st.turn = st.mars.next[st.before] = st.mars.next[w];
    } else {
        st.before = w;
        st.turn = st.mars.next[w];
    }
    if (!st.over) {
        // A deciding death does not tick the clock. If the turns run out instead, end.cycle keeps
        // the full count set by the constructor.
        st.clock.tick();
        if (st.clock.turns <= 0) st.over = true;
    }
    st.end.alive = st.clock.alive;
    out.over = st.over;
    return out;
}

// Goes on from wherever earlier calls of step() left the round; once it is over, this just returns
// the record.
RoundRecord Simulator::run() {
    while (!state_->over) step();
    return record();
}

bool Simulator::over() const { return state_->over; }

uint64_t Simulator::cycle() const { return state_->over ? state_->end.cycle : state_->clock.cycle(); }

std::vector<uint32_t> Simulator::alive() const {
    std::vector<uint32_t> out;
    for (std::size_t k = 0; k < state_->end.died_among.size(); ++k)
        if (state_->end.died_among[k] == 0) out.push_back(static_cast<uint32_t>(k));
    return out;
}

std::optional<Instruction> Simulator::cell(int64_t address) const {
    const Mars& m = state_->mars;
    const int64_t size = m.coresize;
    // Wraps any address into the core, negative ones too: with 8000 cells, -1 % 8000 is -1, and
    // adding 8000 gives 7999.
    const Cell& c = m.core[static_cast<std::size_t>((address % size + size) % size)];
    // Folds a field into (-size/2, size/2]: with 8000 cells, 4000 stays, 4001 becomes -3999 and
    // 7999 becomes -1.
    auto value = [size](uint16_t v) { return static_cast<int16_t>(v > size / 2 ? v - size : v); };
    // The '94 rules keep cells in their own encoding, so their decoder is used; a cell it cannot
    // decode gives no instruction.
    if (state_->rules == &kRules94) {
        Instruction in;
        if (!cell_instruction94(c, in)) return std::nullopt;
        in.a = value(static_cast<uint16_t>(in.a));
        in.b = value(static_cast<uint16_t>(in.b));
        return in;
    }
    if (code_opcode(c.code) >= kIllegalOpcode) return std::nullopt;
    const int op = code_opcode(c.code), am = code_amode(c.code), bm = code_bmode(c.code);
    // Where the rules do not show modifiers, the one implied by the opcode and modes is reported
    // instead of the cell's own.
    return Instruction{.opcode = static_cast<uint8_t>(op),
                       .modifier = state_->rules->modifiers_shown ? static_cast<Modifier>(code_modifier(c.code))
                                                                  : default_modifier(op, am, bm),
                       .amode = static_cast<uint8_t>(am),
                       .bmode = static_cast<uint8_t>(bm),
                       .a = value(c.a),
                       .b = value(c.b)};
}

std::vector<uint32_t> Simulator::tasks(std::size_t program) const {
    if (program >= state_->mars.tasks.size())
        throw Error("program " + std::to_string(program) + ": there are " +
                    std::to_string(state_->mars.tasks.size()) + " programs");
    return state_->mars.tasks[program].contents();
}

std::vector<int64_t> Simulator::pspace(std::size_t program) const {
    tasks(program);  // the same check of the number
    // Only the '94 rules have their P-space set up by the constructor, so under others the result
    // is empty.
    if (state_->rules != &kRules94) return {};
    PSpace& p = state_->mars.pspace;
    std::vector<int64_t> out;
    for (uint32_t k = 0; k < p.size; ++k) out.push_back(p.at(program, k));
    return out;
}

const std::vector<uint32_t>& Simulator::positions() const { return state_->positions; }

// May be called in mid-round: alive and the deaths are then current, but the cycle is still the
// full count until a death decides the round.
RoundRecord Simulator::record() const {
    return make_round_record(1, state_->positions, state_->first, state_->end);
}

}  // namespace brant::api
