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

// A run of many more battles than threads (at least kWholeBattlesPerThread for each) hands out
// whole battles instead: a thread runs each battle it takes from its first round to its last, and
// takes the next with no lock, so that battles of a round or a few do not queue on the lock.
// Battles go out in blocks of at most kMaxBlockRounds rounds (at least one battle), fewer as they
// run out, as shares do; the hooks are called once a block.
constexpr std::size_t kWholeBattlesPerThread = 16;
constexpr uint64_t kMaxBlockRounds = 256;

// What the threads of a run share, however its rounds are handed out: the lock under which the
// hooks are called, the rounds done, and the first failure.
struct Shared {
    const Settings& s;
    std::vector<BattleJob>& jobs;
    const RunHooks& hooks;
    RoundObserver* recorded = nullptr;  // observes round s.recorded_round of the first job
    unsigned threads = 1;
    std::mutex lock{};
    uint64_t done = 0, total = 0;       // rounds run and to run, of all jobs
    std::exception_ptr failure{};       // what ended a thread (or kept one from starting), first
    std::atomic<bool> failed{false};    // whether `failure` is set, read without the lock
};

// Whether no more rounds may begin: the run failed, or its caller asked it to stop.
bool stopping(const Shared& r) {
    return r.failed.load(std::memory_order_relaxed) || (r.hooks.stop && r.hooks.stop->load(std::memory_order_relaxed));
}

// Keeps the first failure of a run. The caller holds the lock.
void keep_failure(Shared& r, std::exception_ptr e) {
    if (r.failure) return;
    r.failure = std::move(e);
    r.failed = true;
}

// Counts the rounds of a share or a block just run and calls the hooks: `hand_on` hands on its
// records, when they are asked for, then progress. The caller holds the lock. A hook that throws
// ends the run, kept before the lock is let go, so that no thread calls a hook after it.
template <class HandOn>
void report(Shared& r, uint64_t rounds, HandOn hand_on) {
    r.done += rounds;
    if (r.failure) return;
    try {
        if (r.hooks.on_round) hand_on();
        if (r.hooks.progress) r.hooks.progress(r.done, r.total);
    } catch (...) {
        keep_failure(r, std::current_exception());
    }
}

// Hands job `job` to on_battle once its rounds have all run, unless the run has failed (a hook
// that threw is called no more). Returns whether it did.
bool finish(Shared& r, std::size_t job) {
    if (!r.hooks.on_battle || r.failed.load(std::memory_order_relaxed)) return false;
    BattleJob& ran = r.jobs[job];
    if (ran.rounds_run != r.s.rounds) return false;
    r.hooks.on_battle(job, ran);
    return true;
}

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
RoundEnd run_observed(Mars& m, const Settings& s, const RuleSet& rules, std::span<const LoadedProgram* const> programs,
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

// Draws the positions of the `share.count` rounds from `share.first_round` of a battle of
// `programs` programs from its placement, in round order.
void draw_share(Placement& place, const Settings& s, std::size_t programs, Share& share) {
    share.positions.resize(static_cast<std::size_t>(share.count) * programs);
    share.firsts.resize(share.count);
    for (uint32_t k = 0; k < share.count; ++k) {
        draw_positions(place, s, programs);
        std::copy(place.positions.begin(), place.positions.end(), share.positions.begin() + k * programs);
        share.firsts[k] = place.first;
    }
}

// What a thread keeps from share to share: its core, its measurer, the records of the rounds it
// ran and has not yet handed on, its share and the tally of it.
struct Worker {
    Mars m;
    Measurer measurer;
    std::vector<RoundRecord> records;
    Share share;
    Tally local;
};

// A battle as its rounds need it: its job, its rule set (rules_of_battle) and its programs' cells
// as that rule set loads them.
struct BattleView {
    const BattleJob& job;
    const RuleSet& rules;
    const std::vector<std::vector<Cell>>& cells;
};

// Runs the rounds of `share` of the battle `b` in `w`'s core and counts them into `tally`: the one
// way a battle's rounds run, whoever hands them out. A round whose measures are asked for runs
// observed by a Measurer, and round s.recorded_round by `recorded` when it is given; every other
// round runs the plain loop, whose end gives the cycle a record needs. Records go to `w.records`
// when the hooks ask for them.
void run_share(Worker& w, const Settings& s, const BattleView& b, const Share& share, const RunHooks& hooks,
               RoundObserver* recorded, Tally& tally) {
    const bool keep_records = static_cast<bool>(hooks.on_round);
    const bool measured = keep_records && hooks.measures;
    const std::size_t n = b.job.programs.size();
    Mars& m = w.m;
    if (m.tasks.size() != n) mars_init(m, static_cast<uint32_t>(s.coresize), task_limit_of(s), n, s.cycles);
    for (uint32_t k = 0; k < share.count; ++k) {
        clear_core(m, b.rules.empty_cell);
        for (std::size_t i = 0; i < n; ++i)
            place_program(m, i, b.cells[i], share.positions[k * n + i], b.job.programs[i]->start);
        const uint32_t round = share.first_round + k;
        const std::size_t first = share.firsts[k];
        const bool observed = recorded && round + 1 == s.recorded_round;
        if (!observed && !measured) {
            const RoundEnd end = b.rules.round(m, first, s.cycles);
            tally_round(tally, end);
            if (keep_records)
                w.records.push_back(make_round_record(
                    round + 1,
                    std::vector<uint32_t>(share.positions.begin() + k * n, share.positions.begin() + (k + 1) * n),
                    static_cast<uint32_t>(first), end));
            continue;
        }
        std::vector<uint32_t> positions(share.positions.begin() + k * n, share.positions.begin() + (k + 1) * n);
        if (measured) begin_measures(w.measurer, n, s.coresize, s.cycles);
        RoundEnd end;
        if (observed) {
            // Only the thread that draws this round touches its observer.
            end = run_observed(m, s, b.rules, b.job.programs, positions, first, *recorded, measured ? &w.measurer : nullptr);
        } else {
            end = b.rules.observed_round(m, first, s.cycles, w.measurer);
        }
        tally_round(tally, end);
        if (!keep_records) continue;
        w.records.push_back(make_round_record(round + 1, positions, static_cast<uint32_t>(first), end));
        if (measured) {
            finish_measures(w.measurer, end);
            w.records.back().measures = w.measurer.out;
        }
    }
}

// The records of rounds run but not yet handed on: those of a job's later rounds wait for the
// rounds before them, so that the caller sees them in round order.
struct PendingRecords {
    uint32_t handed = 0;                                   // the rounds handed on so far
    std::map<uint32_t, std::vector<RoundRecord>> waiting;  // by the first round of each share
};

// What the threads of a run of few battles share: each job's generator and the next round to
// hand out, under the run's lock.
struct Dealer {
    Shared& run;
    std::vector<Placement> places{};    // one per job, moved on as its rounds are handed out
    std::vector<uint32_t> next_round{};  // one per job
    std::vector<std::vector<std::vector<Cell>>> cells{};  // of each job's programs, as the rules load them
    std::vector<const RuleSet*> rules{};  // of each job (rules_of_battle)
    std::vector<PSpace> pspaces{};      // of each job whose rounds run in order, between its shares
    std::vector<char> in_order{};       // of each job: its rounds run in order (rounds_in_order)
    std::vector<char> busy{};           // of each job in order: a share of it is running
    std::size_t job = 0;                // the first job with rounds left
    uint64_t undealt = 0;               // rounds of all jobs not yet handed out
    std::vector<PendingRecords> pending{};  // one per job, when records are asked for
};

// The next job at or after the first with rounds left whose rounds may be dealt now: not one
// whose rounds run in order while a share of it runs. The number of jobs when none.
std::size_t dealable_job(const Dealer& d) {
    for (std::size_t j = d.job; j < d.run.jobs.size(); ++j)
        if (d.next_round[j] < d.run.s.rounds && !d.busy[j]) return j;
    return d.run.jobs.size();
}

// Takes the next rounds to run, drawing their positions in order; false when none are left.
// The caller holds the lock.
bool deal(Dealer& d, Share& share) {
    const Shared& r = d.run;
    if (stopping(r)) return false;
    while (d.job < r.jobs.size() && d.next_round[d.job] == r.s.rounds) ++d.job;
    const std::size_t job = dealable_job(d);
    if (job == r.jobs.size()) return false;  // those left are running in order on other threads
    share.job = job;
    share.first_round = d.next_round[job];
    const uint64_t chunk = std::clamp<uint64_t>(d.undealt / (kShareDivisor * r.threads), 1, kMaxChunk);
    share.count = static_cast<uint32_t>(std::min<uint64_t>(chunk, r.s.rounds - share.first_round));
    d.next_round[job] += share.count;
    d.undealt -= share.count;
    draw_share(d.places[job], r.s, r.jobs[job].programs.size(), share);
    d.busy[job] = d.in_order[job];
    return true;
}

// Hands on the records of a share just run, and those of later shares that waited for it. The
// caller holds the lock.
void hand_on(Dealer& d, std::size_t job, uint32_t first_round, std::vector<RoundRecord>& records) {
    PendingRecords& p = d.pending[job];
    const RunHooks& hooks = d.run.hooks;
    if (first_round != p.handed) {
        p.waiting.emplace(first_round, std::move(records));
        return;
    }
    for (RoundRecord& r : records) hooks.on_round(job, std::move(r));
    p.handed += static_cast<uint32_t>(records.size());
    for (auto next = p.waiting.find(p.handed); next != p.waiting.end(); next = p.waiting.find(p.handed)) {
        for (RoundRecord& r : next->second) hooks.on_round(job, std::move(r));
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

// The dealer of `r`'s jobs: each job's rule set, cells, generator and, where its rounds run in
// order, P-space, with every tally empty.
void ready_dealer(Dealer& d) {
    Shared& r = d.run;
    d.next_round.assign(r.jobs.size(), 0);
    for (std::size_t j = 0; j < r.jobs.size(); ++j) {
        BattleJob& job = r.jobs[j];
        tally_init(job.tally, job.programs.size());
        job.rounds_run = 0;
        d.places.push_back(Placement{.seed = job.seed});
        const RuleSet& rules = rules_of_battle(*r.s.rules, job.programs);
        d.rules.push_back(&rules);
        d.cells.emplace_back();
        for (const LoadedProgram* p : job.programs)
            d.cells.back().push_back(program_cells(*p, rules, static_cast<uint32_t>(r.s.coresize)));
        d.in_order.push_back(&rules == &kRules94 && rounds_in_order(job.programs, r.recorded && j == 0));
        d.busy.push_back(false);
        d.pspaces.emplace_back();
        if (d.in_order.back()) begin_battle_pspace(r.s, job.programs, d.pspaces.back());
    }
    if (r.hooks.on_round) d.pending.resize(r.jobs.size());
    d.undealt = r.total;
}

// One thread of a run of few battles: takes shares of rounds until none are left, runs them in a
// core of its own and adds their results to their job's tally.
void deal_and_run(Dealer& d) {
    Shared& r = d.run;
    Worker w;
    std::size_t local_job = 0;
    bool have_local = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(r.lock);
            if (have_local) {
                add_tally(r.jobs[local_job].tally, w.local);
                r.jobs[local_job].rounds_run += w.share.count;
                report(r, w.share.count, [&] { hand_on(d, local_job, w.share.first_round, w.records); });
                give_back_pspace(d, local_job, w.m);
                finish(r, local_job);
            }
            if (!deal(d, w.share)) return;
            if (d.in_order[w.share.job]) std::swap(w.m.pspace, d.pspaces[w.share.job]);
        }
        w.records.clear();
        local_job = w.share.job;
        have_local = true;
        const BattleJob& job = r.jobs[local_job];
        const RuleSet& rules = *d.rules[local_job];
        // A battle whose rounds run apart has P-space that no round reads: fresh for each share.
        if (&rules == &kRules94 && !d.in_order[local_job]) begin_battle_pspace(r.s, job.programs, w.m.pspace);
        tally_init(w.local, job.programs.size());
        run_share(w, r.s, BattleView{.job = job, .rules = rules, .cells = d.cells[local_job]}, w.share, r.hooks,
                  local_job == 0 ? r.recorded : nullptr, w.local);
    }
}

// Takes the next block of battles, [first, first + count), for a thread of a run of whole battles,
// without a lock; false when none are left.
bool take_block(Shared& r, std::atomic<std::size_t>& next, std::size_t& first, std::size_t& count) {
    const std::size_t battles = r.jobs.size();
    const std::size_t most = static_cast<std::size_t>(std::max<uint64_t>(1, kMaxBlockRounds / static_cast<uint64_t>(r.s.rounds)));
    std::size_t at = next.load(std::memory_order_relaxed);
    do {
        if (at >= battles) return false;
        count = std::clamp<std::size_t>((battles - at) / (kShareDivisor * r.threads), 1, most);
    } while (!next.compare_exchange_weak(at, at + count, std::memory_order_relaxed));
    first = at;
    return true;
}

// One thread of a run of whole battles: takes blocks of battles until none are left and runs each
// battle's rounds in order in a core of its own, its P-space lasting the battle, a share of at
// most kMaxChunk rounds at a time, counted straight into the battle's tally; then reports the
// block. Each battle it takes has its tally readied, whether or not the run is stopping.
void run_whole_battles(Shared& r, std::atomic<std::size_t>& next) {
    Worker w;
    std::vector<std::vector<Cell>> cells;
    Placement place;
    std::vector<std::pair<std::size_t, std::size_t>> ends;  // each battle of the block: where its records end
    std::vector<Tally> spare;  // the tallies of battles handed over, taken back with their rows for the next
    std::size_t first = 0, count = 0;
    while (take_block(r, next, first, count)) {
        w.records.clear();
        ends.clear();
        uint64_t ran = 0;
        for (std::size_t j = first; j < first + count; ++j) {
            BattleJob& job = r.jobs[j];
            const std::size_t n = job.programs.size();
            if (!spare.empty()) {
                job.tally = std::move(spare.back());
                spare.pop_back();
            }
            tally_init(job.tally, n);
            job.rounds_run = 0;
            if (stopping(r)) continue;
            const RuleSet& rules = rules_of_battle(*r.s.rules, job.programs);
            cells.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                program_cells(*job.programs[i], rules, static_cast<uint32_t>(r.s.coresize), cells[i]);
            if (&rules == &kRules94) begin_battle_pspace(r.s, job.programs, w.m.pspace);
            restart_placement(place, job.seed);
            const BattleView view{.job = job, .rules = rules, .cells = cells};
            while (job.rounds_run < r.s.rounds && !stopping(r)) {
                w.share.job = j;
                w.share.first_round = job.rounds_run;
                w.share.count = static_cast<uint32_t>(std::min<int64_t>(kMaxChunk, r.s.rounds - job.rounds_run));
                draw_share(place, r.s, n, w.share);
                run_share(w, r.s, view, w.share, r.hooks, nullptr, job.tally);
                job.rounds_run += w.share.count;
            }
            ran += job.rounds_run;
            ends.emplace_back(j, w.records.size());
        }
        {
            std::lock_guard<std::mutex> guard(r.lock);
            report(r, ran, [&] {
                std::size_t at = 0;
                for (const auto& [job, end] : ends)
                    for (; at < end; ++at) r.hooks.on_round(job, std::move(w.records[at]));
            });
        }
        for (const auto& [job, end] : ends)
            if (finish(r, job)) spare.push_back(std::move(r.jobs[job].tally));
    }
}

// Keeps the first failure of a run; no more rounds begin after it.
void fail(Shared& r, std::exception_ptr e) {
    std::lock_guard<std::mutex> guard(r.lock);
    keep_failure(r, std::move(e));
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

// Runs `work` on `r.threads` threads, the calling thread one of them (with one, no thread is
// started), and joins them all. What ends a thread of several (an allocation that fails, a hook
// that throws, a thread that cannot start) is kept as the run's failure, carried to the caller of
// run_battles; the threads that did start stop at their next share once it is kept.
template <class Work>
void on_threads(Shared& r, Work work) {
    if (r.threads == 1) {
        work();
        return;
    }
    auto work_or_fail = [&r, &work] {
        try {
            work();
        } catch (...) {
            fail(r, std::current_exception());
        }
    };
    std::vector<std::thread> pool;
    const Joiner joiner(pool);
    try {
        pool.reserve(r.threads - 1);
        for (unsigned t = 1; t < r.threads; ++t) pool.emplace_back(work_or_fail);
    } catch (const std::system_error& e) {
        fail(r, std::make_exception_ptr(std::system_error(e.code(), "cannot start a thread")));
    } catch (...) {
        fail(r, std::current_exception());
    }
    work_or_fail();
}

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
    Shared r{.s = s, .jobs = jobs, .hooks = hooks, .recorded = recorded};
    r.total = static_cast<uint64_t>(s.rounds) * jobs.size();
    r.threads = static_cast<unsigned>(std::min<uint64_t>(std::max(threads, 1u), std::max<uint64_t>(r.total, 1)));
    if (!recorded && jobs.size() >= kWholeBattlesPerThread * r.threads) {
        std::atomic<std::size_t> next{0};
        on_threads(r, [&r, &next] { run_whole_battles(r, next); });
    } else {
        Dealer d{.run = r};
        ready_dealer(d);
        on_threads(r, [&d] { deal_and_run(d); });
    }
    if (r.failure) std::rethrow_exception(r.failure);
}

}  // namespace brant
