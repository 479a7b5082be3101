// The '94 loop's one translation unit: the rounds of the '94 rules, plain and observed, and their
// single step, compiled once from mars/engine/rules94_loop.h (see CMakeLists.txt).
#define BRANT_LOOP94_TU

#include <iterator>
#include <memory>

#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/rules94_loop.h"
#include "mars/engine/simulator.h"
#include "mars/engine/steplog.h"

namespace brant {

namespace {

// The P-spaces of the Mars, fresh ones of the default size when they were not readied for its
// number of programs.
PSpace& ready_pspace(Mars& m) {
    if (m.pspace.result.size() != m.tasks.size() || m.pspace.size == 0)
        begin_pspace_battle(m.pspace, default_pspace_size(m.coresize), m.tasks.size(), m.coresize);
    return m.pspace;
}

rules94::Machine machine_of(Mars& m) { return rules94::Machine{m.core.data(), m.coresize, m.task_limit, &ready_pspace(m)}; }

// One program's turn among any number: its next task, through one copy of the instruction.
template <class Observer>
[[gnu::noinline]] bool take_turn(const rules94::Machine& machine, TaskQueue& q, Observer& obs, int program) {
    const bool ended = rules94::run_task<rules94::kAnyCode>(machine, q, q.pop(), obs, program);
    if constexpr (Observer::kActive)
        if (ended) obs.died(program);
    return ended;
}

constexpr bool all_hot_codes_canonical() {
    for (uint16_t c : rules94::kHotCodes)
        if (rules94::instance_code94(c) != c) return false;
    return true;
}
static_assert(all_hot_codes_canonical(), "each hot code is the code of its instance");

// Where a turn of the loop of two programs goes for each cell code: the address of its instance's
// label, one look-up from the code (rather than the code's place in kHot, then the label). Only
// the entries of the codes in the core are ever read.
struct TurnTargets94 {
    const void* of_code[kIllegalCode94 + 1];
};

TurnTargets94 targets_of(const void* const* labels) {
    TurnTargets94 t{};
    for (uint32_t code = 0; code <= kIllegalCode94; ++code) t.of_code[code] = labels[rules94::kHot.of_code[code]];
    return t;
}

// What one program's turns tell the loop of two programs: a code written into the cell of the
// other program's next task, whose label it then looks up again.
struct NextWatch {
    Cell* core;
    const rules94::PairQueue& other;
    const TurnTargets94& targets;
    const void*& next;
    [[gnu::always_inline]] void wrote_code(rules94::Word at) {
        if (at == other.front) [[unlikely]] next = targets.of_code[core[at].code];
    }
};

// Two programs' turns in pairs, with rings of kPairRing slots (a task limit below it), each
// queue's ends held in locals: the first death ends the round,
// as run_turns ends it. Each turn jumps from its cell's code to the label of its instance in that
// turn (kHot: one of the hot codes, with a copy of the instruction for it, or the copy that reads
// the code from the cell), so that each turn's jump has a target of its own to learn.
RoundEnd run_pair(Mars& mars, uint64_t cycles, int first) {
    using rules94::kAnyCode;
    using rules94::kHotCodes;
    using rules94::run_task;
#define BRANT94_ADDRESS_A(k) &&turn_a_##k,
#define BRANT94_ADDRESS_B(k) &&turn_b_##k,
    static const void* const a_labels[] = {&&turn_a_any, BRANT94_EACH_HOT(BRANT94_ADDRESS_A)};
    static const void* const b_labels[] = {&&turn_b_any, BRANT94_EACH_HOT(BRANT94_ADDRESS_B)};
#undef BRANT94_ADDRESS_A
#undef BRANT94_ADDRESS_B
    static_assert(std::size(a_labels) == rules94::kHotCount + 1, "a label for each hot code");
    static const TurnTargets94 a_targets = targets_of(a_labels);
    static const TurnTargets94 b_targets = targets_of(b_labels);
    NoObserver none;
    // The Machine in memory (its address escapes), the core and its size in registers.
    const rules94::Machine m = machine_of(mars);
    __asm__ volatile("" : : "r"(&m) : "memory");
    Cell* const core = mars.core.data();
    const rules94::Word size = mars.coresize;
    const int pa = first, pb = first ^ 1;
    // Each queue with its first task taken into `front`: every program has a task at the start.
    // Both rings from one pointer, the second program's ring right after the first's.
    uint16_t* const rings = mars.tasks[0].slots;
    auto pair_queue = [rings](const TaskQueue& t, int program) {
        uint16_t* const slots = rings + static_cast<std::size_t>(program) * kPairRing;
        return rules94::PairQueue{slots, t.head + 1, t.tail, slots[t.head & rules94::PairQueue::mask]};
    };
    rules94::PairQueue qa = pair_queue(mars.tasks[pa], pa), qb = pair_queue(mars.tasks[pb], pb);
    RoundEnd end;
    end.died_among.assign(2, 0);
    end.alive = 2;
    end.cycle = cycles;
    uint64_t left = cycles;
    rules94::Word pc;
    int died;
    // Each program's next turn looked up as its turn ends: the label of the code of the cell of
    // its next task. The turn jumps to that label at once, without waiting for the two loads of
    // the look-up. A turn of the other program that writes a code (MOV.I) into that cell in
    // between looks it up again.
    const void* a_next;
    const void* b_next;
    auto ahead = [core](const rules94::PairQueue& q, const TurnTargets94& targets, const void*& next)
        BRANT94_LAMBDA_INLINE { next = targets.of_code[core[q.front].code]; };
    NextWatch watch_a{core, qa, a_targets, a_next}, watch_b{core, qb, b_targets, b_next};
    ahead(qa, a_targets, a_next);
    ahead(qb, b_targets, b_next);
    if (left == 0) goto over;
turn_a:
    pc = qa.take();
    goto* a_next;
turn_b:
    pc = qb.take();
    goto* b_next;
turn_a_any:
    if (run_task<kAnyCode>(core, size, m, qa, pc, none, pa, watch_b)) goto a_died;
    ahead(qa, a_targets, a_next);
    goto turn_b;
turn_b_any:
    if (run_task<kAnyCode>(core, size, m, qb, pc, none, pb, watch_a)) goto b_died;
    ahead(qb, b_targets, b_next);
    if (--left != 0) goto turn_a;
    goto over;
#define BRANT94_TURN_A(k)                                                   \
    turn_a_##k : if (run_task<kHotCodes[k]>(core, size, m, qa, pc, none, pa, watch_b)) goto a_died; \
    ahead(qa, a_targets, a_next);                                   \
    goto turn_b;
#define BRANT94_TURN_B(k)                                                   \
    turn_b_##k : if (run_task<kHotCodes[k]>(core, size, m, qb, pc, none, pb, watch_a)) goto b_died; \
    ahead(qb, b_targets, b_next);                                   \
    if (--left != 0) goto turn_a;                                           \
    goto over;
    BRANT94_EACH_HOT(BRANT94_TURN_A)
    BRANT94_EACH_HOT(BRANT94_TURN_B)
#undef BRANT94_TURN_A
#undef BRANT94_TURN_B
a_died:
    died = pa;
    goto dead;
b_died:
    died = pb;
dead:
    end.died_among[died] = 2;
    end.alive = 1;
    end.cycle = cycles - left + 1;
over:
    // Each queue back into the Mars, its front task (a living program's) at the head of the ring.
    auto put_back = [](TaskQueue& t, const rules94::PairQueue& q) {
        const bool alive = !rules94::ended(q);
        t.head = alive ? q.head - 1 : q.tail;
        t.tail = q.tail;
        if (alive) t.slots[t.head & rules94::PairQueue::mask] = static_cast<uint16_t>(q.front);
    };
    put_back(mars.tasks[pa], qa);
    put_back(mars.tasks[pb], qb);
    return end;
}

}  // namespace

RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles) {
    RoundEnd end;
    if (m.tasks.size() == 2 && m.tasks[0].mask == rules94::PairQueue::mask &&
        m.tasks[1].slots == m.tasks[0].slots + kPairRing) {
        end = run_pair(m, cycles, static_cast<int>(first));
    } else {
        NoObserver none;
        const rules94::Machine machine = machine_of(m);
        end = run_turns(m, first, cycles, [&](std::size_t w) { return take_turn(machine, m.tasks[w], none, static_cast<int>(w)); });
    }
    end_pspace_round(m.pspace, end.died_among, end.alive);
    return end;
}

RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs) {
    const auto log = std::make_unique<StepLog>(obs);
    const rules94::Machine machine = machine_of(m);
    RoundEnd end = run_turns(m, first, cycles, [&](std::size_t w) {
        log->make_room();
        return take_turn(machine, m.tasks[w], *log, static_cast<int>(w));
    });
    log->hand_over();
    end_pspace_round(m.pspace, end.died_among, end.alive);
    return end;
}

void step94(Mars& m, std::size_t program) {
    NoObserver none;
    take_turn(machine_of(m), m.tasks[program], none, static_cast<int>(program));
}

}  // namespace brant
