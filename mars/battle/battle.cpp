// Running series of rounds: placing the programs, running each round and counting its end, with
// the rounds shared out among threads.
#include "mars/battle/battle.h"

#include <sched.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/opcodes.h"
#include "mars/battle/placement.h"
#include "mars/engine/measures.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the opcodes (DAT..SPL, then SLT..STP) and the modes
// (# $ @ <, then * { } >), which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kMarsOpcodeCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11, 10, 3, 4, 5, 14, 15, 16, 17, 18};
constexpr uint32_t kReferenceMode[kMarsModeCount] = {0, 1, 2, 3, 0x82, 0x83, 0x84, 4};

// The checksum of -f, over a program's instructions (a load file's or the hills' dialect's) as
// the reference simulator numbers them.
void add_instructions(const LoadedProgram& p, uint32_t coresize, uint32_t& sum, uint32_t& shuffle) {
    for (const Instruction& in : p.instructions) {
        sum += (kReferenceOpcode[in.opcode] * 8 + static_cast<uint32_t>(in.modifier)) ^ shuffle++;
        sum += kReferenceMode[in.amode] ^ shuffle++;
        sum += kReferenceMode[in.bmode] ^ shuffle++;
        sum += static_cast<uint32_t>(core_value(in.a, coresize)) ^ shuffle++;
        sum += static_cast<uint32_t>(core_value(in.b, coresize)) ^ shuffle++;
    }
}

// The checksum of -f, over the programs as the '88 rules load an object's records, whatever the
// rules, and over the instructions of the others.
uint32_t checksum(const std::vector<LoadedProgram>& programs, uint32_t coresize) {
    uint32_t sum = 0, shuffle = 0;
    auto add = [&](uint32_t opcode, uint32_t amode, uint32_t bmode, uint32_t a, uint32_t b) {
        sum += opcode ^ shuffle++;
        sum += amode ^ shuffle++;
        sum += bmode ^ shuffle++;
        sum += a ^ shuffle++;
        sum += b ^ shuffle++;
    };
    for (const LoadedProgram& p : programs) {
        if (!p.instructions.empty()) {
            add_instructions(p, coresize, sum, shuffle);
            continue;
        }
        for (const Cell& c : program_cells(p, kRules88, coresize)) {
            const int op = code_opcode(c.code);
            const bool legal = op < kInstructionCount;
            add(legal ? kReferenceOpcode[op] * 8 + code_modifier(c.code) : raw_opcode(c.raw),
                legal ? code_amode(c.code) : raw_amode(c.raw), legal ? code_bmode(c.code) : raw_bmode(c.raw), c.a, c.b);
        }
    }
    return sum;
}

// The generator's states other than zero, which stays zero: 1 to 2^31 - 2.
constexpr uint32_t kSeedStates = 2147483646;

// A seed from the system's random source, so that runs started together draw apart; from the
// clock and the process's number in the unlikely case that the source fails.
int32_t drawn_seed() {
    uint32_t bits = 0;
    ssize_t got;
    do got = ::getrandom(&bits, sizeof bits, 0);
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof bits)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<uint32_t>(now.tv_sec) * 1000003u ^ static_cast<uint32_t>(now.tv_nsec) ^
               (static_cast<uint32_t>(::getpid()) << 12);
    }
    return static_cast<int32_t>(1 + bits % kSeedStates);
}

// Rounds handed to a thread at a time: at most kMaxChunk, so that threads seldom wait for each
// other, and a share of the rounds not yet handed out that shrinks towards one as they run out
// (1 / kShareDivisor of them for each thread), so that the threads finish close together.
constexpr uint32_t kMaxChunk = 32;
constexpr uint64_t kShareDivisor = 2;

// The records of rounds run but not yet handed on: those of a job's later rounds wait for the
// rounds before them, so that the caller sees them in round order.
struct PendingRecords {
    uint32_t handed = 0;                                   // the rounds handed on so far
    std::map<uint32_t, std::vector<RoundRecord>> waiting;  // by the first round of each share
};

// What the threads share: the jobs, each job's generator and the next round to hand out.
struct Dealer {
    const Settings& s;
    std::vector<BattleJob>& jobs;
    std::vector<Placement> places{};    // one per job, moved on as its rounds are handed out
    std::vector<uint32_t> next_round;   // one per job
    std::vector<std::vector<std::vector<Cell>>> cells{};  // of each job's programs, as the rules load them
    std::vector<const RuleSet*> rules{};  // of each job (rules_of_battle)
    std::vector<PSpace> pspaces{};      // of each job whose rounds run in order, between its shares
    std::vector<char> in_order{};       // of each job: its rounds run in order (rounds_in_order)
    std::vector<char> busy{};           // of each job in order: a share of it is running
    std::size_t job = 0;                // the first job with rounds left
    uint64_t undealt = 0;               // rounds of all jobs not yet handed out
    unsigned threads = 1;
    std::mutex lock{};
    RoundObserver* recorded = nullptr;  // observes round s.recorded_round of the first job
    const RunHooks& hooks;
    std::vector<PendingRecords> pending{};  // one per job, when records are asked for
    uint64_t done = 0, total = 0;         // rounds run and to run, of all jobs
    std::exception_ptr failure{};         // what ended a thread (or kept one from starting), first
};

// An observer that hands each block of the round's log to two others: the observer of the
// recorded round and the measurer of one round.
struct BothObservers final : RoundObserver {
    RoundObserver& first;
    RoundObserver& second;
    BothObservers(RoundObserver& a, RoundObserver& b) : first(a), second(b) {}
    void took(const StepLog& log) override {
        first.took(log);
        second.took(log);
    }
};

// Runs the round loaded in `m` under `rules` observed by `recorded`, told first where it began, and
// by `measurer` too when given; `programs` stand at `positions` and `first` moves first.
RoundEnd run_observed(Mars& m, const Settings& s, const RuleSet& rules, const std::vector<const LoadedProgram*>& programs,
                      const std::vector<uint32_t>& positions, std::size_t first, RoundObserver& recorded,
                      RoundObserver* measurer) {
    std::vector<std::size_t> lengths;
    for (const LoadedProgram* p : programs) lengths.push_back(program_length(*p));
    recorded.began(RoundStart{.mars = m,
                              .positions = positions,
                              .lengths = lengths,
                              .first = first,
                              .cycles = static_cast<uint64_t>(s.cycles),
                              .modifiers_shown = rules.modifiers_shown,
                              .rules = &rules});
    RoundEnd end;
    if (measurer) {
        BothObservers both(recorded, *measurer);
        end = rules.observed_round(m, first, s.cycles, both);
    } else {
        end = rules.observed_round(m, first, s.cycles, recorded);
    }
    recorded.ended(end);
    return end;
}

// Rounds taken by one thread: their job, numbers and positions.
struct Share {
    std::size_t job = 0;
    uint32_t first_round = 0, count = 0;
    std::vector<uint32_t> positions;  // count * programs
    std::vector<uint32_t> firsts;     // count: the program that moves first in each round
};

// The next job at or after the first with rounds left whose rounds may be dealt now: not one
// whose rounds run in order while a share of it runs. d.jobs.size() when none.
std::size_t dealable_job(const Dealer& d) {
    for (std::size_t j = d.job; j < d.jobs.size(); ++j)
        if (d.next_round[j] < d.s.rounds && !d.busy[j]) return j;
    return d.jobs.size();
}

// Takes the next rounds to run, drawing their positions in order; false when none are left.
// The caller holds the lock.
bool deal(Dealer& d, Share& share) {
    if (d.failure || (d.hooks.stop && d.hooks.stop->load(std::memory_order_relaxed))) return false;
    while (d.job < d.jobs.size() && d.next_round[d.job] == d.s.rounds) ++d.job;
    const std::size_t job = dealable_job(d);
    if (job == d.jobs.size()) return false;  // those left are running in order on other threads
    const std::size_t n = d.jobs[job].programs.size();
    share.job = job;
    share.first_round = d.next_round[job];
    const uint64_t chunk = std::clamp<uint64_t>(d.undealt / (kShareDivisor * d.threads), 1, kMaxChunk);
    share.count = static_cast<uint32_t>(std::min<uint64_t>(chunk, d.s.rounds - share.first_round));
    d.next_round[job] += share.count;
    d.undealt -= share.count;
    share.positions.resize(static_cast<std::size_t>(share.count) * n);
    share.firsts.resize(share.count);
    Placement& place = d.places[job];
    for (uint32_t k = 0; k < share.count; ++k) {
        draw_positions(place, d.s, n);
        std::copy(place.positions.begin(), place.positions.end(), share.positions.begin() + k * n);
        share.firsts[k] = place.first;
    }
    d.busy[job] = d.in_order[job];
    return true;
}

// Hands on the records of a share just run, and those of later shares that waited for it. The
// caller holds the lock.
void hand_on(Dealer& d, std::size_t job, uint32_t first_round, std::vector<RoundRecord>& records) {
    PendingRecords& p = d.pending[job];
    if (first_round != p.handed) {
        p.waiting.emplace(first_round, std::move(records));
        return;
    }
    for (RoundRecord& r : records) d.hooks.on_round(job, std::move(r));
    p.handed += static_cast<uint32_t>(records.size());
    for (auto next = p.waiting.find(p.handed); next != p.waiting.end(); next = p.waiting.find(p.handed)) {
        for (RoundRecord& r : next->second) d.hooks.on_round(job, std::move(r));
        p.handed += static_cast<uint32_t>(next->second.size());
        p.waiting.erase(next);
    }
}

void add_tally(Tally& into, const Tally& from) {
    for (std::size_t i = 0; i < from.survived.size(); ++i) {
        for (std::size_t k = 0; k < from.survived[i].size(); ++k) {
            into.survived[i][k] += from.survived[i][k];
            into.died[i][k] += from.died[i][k];
        }
    }
}


// Hands the P-space of a job whose rounds run in order back to it, after a share, so that
// whichever thread runs its next share goes on from there. The caller holds the lock.
void give_back_pspace(Dealer& d, std::size_t job, Mars& m) {
    if (!d.in_order[job]) return;
    std::swap(m.pspace, d.pspaces[job]);
    d.busy[job] = false;
}

// One thread: takes rounds until none are left, runs them in a core of its own and adds their
// results to their job's tally. A round whose measures are asked for runs observed by a
// Measurer, and the recorded round by its observer; every other round runs the plain loop, whose
// end gives the cycle a record needs.
void work(Dealer& d) {
    const bool keep_records = static_cast<bool>(d.hooks.on_round);
    Measurer measurer;
    std::vector<RoundRecord> records;
    Mars m;
    Share share;
    Tally local;
    std::size_t local_job = 0;
    bool have_local = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(d.lock);
            if (have_local) {
                add_tally(d.jobs[local_job].tally, local);
                d.jobs[local_job].rounds_run += share.count;
                d.done += share.count;
                // A hook that throws ends the run, kept before the lock is let go: no thread calls
                // a hook after it.
                if (!d.failure) {
                    try {
                        if (keep_records) hand_on(d, local_job, share.first_round, records);
                        if (d.hooks.progress) d.hooks.progress(d.done, d.total);
                    } catch (...) {
                        d.failure = std::current_exception();
                    }
                }
            }
            if (have_local) give_back_pspace(d, local_job, m);
            if (!deal(d, share)) return;
            if (d.in_order[share.job]) std::swap(m.pspace, d.pspaces[share.job]);
        }
        records.clear();
        const BattleJob& job = d.jobs[share.job];
        const RuleSet& rules = *d.rules[share.job];
        const std::size_t n = job.programs.size();
        if (m.tasks.size() != n) mars_init(m, static_cast<uint32_t>(d.s.coresize), task_limit_of(d.s), n, d.s.cycles);
        // A battle whose rounds run apart has P-space that no round reads: fresh for each share.
        if (&rules == &kRules94 && !d.in_order[share.job]) begin_battle_pspace(d.s, job.programs, m.pspace);
        tally_init(local, n);
        local_job = share.job;
        have_local = true;
        for (uint32_t k = 0; k < share.count; ++k) {
            clear_core(m, rules.empty_cell);
            for (std::size_t i = 0; i < n; ++i)
                place_program(m, i, d.cells[share.job][i], share.positions[k * n + i], job.programs[i]->start);
            const uint32_t round = share.first_round + k;
            const std::size_t first = share.firsts[k];
            const bool recorded = d.recorded && share.job == 0 && round + 1 == d.s.recorded_round;
            const bool measured = keep_records && d.hooks.measures;
            if (!recorded && !measured) {
                const RoundEnd end = rules.round(m, first, d.s.cycles);
                tally_round(local, end);
                if (keep_records)
                    records.push_back(make_round_record(
                        round + 1,
                        std::vector<uint32_t>(share.positions.begin() + k * n, share.positions.begin() + (k + 1) * n),
                        static_cast<uint32_t>(first), end));
                continue;
            }
            std::vector<uint32_t> positions(share.positions.begin() + k * n, share.positions.begin() + (k + 1) * n);
            if (measured) begin_measures(measurer, n, d.s.coresize, d.s.cycles);
            RoundEnd end;
            if (recorded) {
                // Only the thread that draws this round touches its observer.
                end = run_observed(m, d.s, rules, job.programs, positions, first, *d.recorded,
                                   measured ? &measurer : nullptr);
            } else {
                end = rules.observed_round(m, first, d.s.cycles, measurer);
            }
            tally_round(local, end);
            if (!keep_records) continue;
            records.push_back(make_round_record(round + 1, positions, static_cast<uint32_t>(first), end));
            if (measured) {
                finish_measures(measurer, end);
                records.back().measures = measurer.out;
            }
        }
    }
}

// Keeps the first failure of a run; no more rounds are dealt after it.
void fail(Dealer& d, std::exception_ptr e) {
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.failure) d.failure = std::move(e);
}

// One thread of several: what ends it (an allocation that fails, a hook that throws) ends the
// run, and is carried to the caller of run_battles.
void work_or_fail(Dealer& d) {
    try {
        work(d);
    } catch (...) {
        fail(d, std::current_exception());
    }
}

// Joins every thread that was started, however the function that started them ends.
struct Joiner {
    std::vector<std::thread>& threads;
    explicit Joiner(std::vector<std::thread>& started) : threads(started) {}
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;
    ~Joiner() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
};

}  // namespace

bool rounds_in_order(std::span<const LoadedProgram* const> programs, bool recorded) {
    for (const LoadedProgram* p : programs)
        if (holds_opcode(*p, LDP) || (recorded && holds_opcode(*p, STP))) return true;
    return false;
}

void begin_battle_pspace(const Settings& s, std::span<const LoadedProgram* const> programs, PSpace& pspace) {
    std::vector<std::optional<int64_t>> pins;
    for (const LoadedProgram* p : programs) pins.push_back(p->pin);
    begin_pspace_battle(pspace, pspace_size_of(s), pins, static_cast<uint32_t>(s.coresize));
}

int32_t first_seed(const Settings& s, const std::vector<LoadedProgram>& programs) {
    // Under permute, the seed of a fixed position picks that position's first combination.
    constexpr int64_t kOrders = 2;
    if (s.fixed_position && s.permute) return static_cast<int32_t>((*s.fixed_position - distance_of(s)) * kOrders);
    if (s.fixed_position) return static_cast<int32_t>(*s.fixed_position - distance_of(s));
    if (s.seed) return static_cast<int32_t>(*s.seed);
    if (!s.fixed_series) return drawn_seed();
    return next_seed(static_cast<int32_t>(checksum(programs, static_cast<uint32_t>(s.coresize)) & 0x7FFFFFFF));
}

RoundRecord run_round_observed(const Settings& s, const std::vector<LoadedProgram>& programs, int32_t seed,
                               uint32_t round, RoundObserver& observer) {
    const std::size_t n = programs.size();
    std::vector<const LoadedProgram*> loaded;
    for (const LoadedProgram& p : programs) loaded.push_back(&p);
    const RuleSet& rules = rules_of_battle(*s.rules, loaded);
    std::vector<std::vector<Cell>> cells;
    for (const LoadedProgram& p : programs) cells.push_back(program_cells(p, rules, static_cast<uint32_t>(s.coresize)));
    Mars m;
    mars_init(m, static_cast<uint32_t>(s.coresize), task_limit_of(s), n, s.cycles);
    // Under the '94 rules the rounds before it leave their P-space to it: where a round can read
    // that, they run again first, as the battle ran them.
    const bool replayed = &rules == &kRules94 && rounds_in_order(loaded, true);
    if (&rules == &kRules94) begin_battle_pspace(s, loaded, m.pspace);
    Placement place{.seed = seed};
    for (uint32_t r = 1; r <= round; ++r) {
        draw_positions(place, s, n);
        if (r < round && !replayed) continue;
        clear_core(m, rules.empty_cell);
        for (std::size_t i = 0; i < n; ++i) place_program(m, i, cells[i], place.positions[i], programs[i].start);
        if (r < round) {
            rules.round(m, place.first, s.cycles);
            continue;
        }
        const RoundEnd end = run_observed(m, s, rules, loaded, place.positions, place.first, observer, nullptr);
        return make_round_record(round, place.positions, static_cast<uint32_t>(place.first), end);
    }
    return {};
}

unsigned available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned threads_of(const Settings& s) {
    return s.threads == 0 ? available_cores() : static_cast<unsigned>(s.threads);
}

void run_battles(const Settings& s, std::vector<BattleJob>& jobs, unsigned threads, RoundObserver* recorded,
                 const RunHooks& hooks) {
    Dealer d{.s = s, .jobs = jobs, .next_round = std::vector<uint32_t>(jobs.size(), 0), .recorded = recorded, .hooks = hooks};
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        BattleJob& job = jobs[j];
        tally_init(job.tally, job.programs.size());
        job.rounds_run = 0;
        d.places.push_back(Placement{.seed = job.seed});
        const RuleSet& rules = rules_of_battle(*s.rules, job.programs);
        d.rules.push_back(&rules);
        d.cells.emplace_back();
        for (const LoadedProgram* p : job.programs)
            d.cells.back().push_back(program_cells(*p, rules, static_cast<uint32_t>(s.coresize)));
        d.in_order.push_back(&rules == &kRules94 && rounds_in_order(job.programs, recorded && j == 0));
        d.busy.push_back(false);
        d.pspaces.emplace_back();
        if (d.in_order.back()) begin_battle_pspace(s, job.programs, d.pspaces.back());
    }
    if (hooks.on_round) d.pending.resize(jobs.size());
    const uint64_t total = static_cast<uint64_t>(s.rounds) * jobs.size();
    d.total = total;
    threads = static_cast<unsigned>(std::min<uint64_t>(std::max(threads, 1u), std::max<uint64_t>(total, 1)));
    d.undealt = total;
    d.threads = threads;
    if (threads == 1) {
        work(d);
    } else {
        std::vector<std::thread> pool;
        const Joiner joiner(pool);
        try {
            pool.reserve(threads - 1);
            for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work_or_fail, std::ref(d));
        } catch (const std::system_error& e) {
            fail(d, std::make_exception_ptr(std::system_error(e.code(), "cannot start a thread")));
        } catch (...) {
            fail(d, std::current_exception());
        }
        // The threads that did start stop at their next share once a failure is kept.
        work_or_fail(d);
    }
    if (d.failure) std::rethrow_exception(d.failure);
}

}  // namespace brant
