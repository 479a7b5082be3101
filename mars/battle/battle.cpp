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
#include "mars/engine/rules88.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the opcodes, DAT..SPL then SLT..STP, which the checksum
// of -f adds up.
constexpr uint32_t kReferenceOpcode[kMarsOpcodeCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11, 10, 3, 4, 5, 14, 15, 16, 17, 18};

// The checksum of -f, over the programs as the '88 rules load them, whatever the rules: a text
// program's instructions as written (those the '88 rules cannot hold too), an object's cells.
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
        for (const Instruction& in : p.instructions)
            add(kReferenceOpcode[in.opcode] * 8 + static_cast<uint32_t>(in.modifier), in.amode, in.bmode,
                core_value(in.a, coresize), core_value(in.b, coresize));
        if (!p.instructions.empty()) continue;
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

// Rounds taken by one thread: their job, numbers and positions.
struct Share {
    std::size_t job = 0;
    uint32_t first_round = 0, count = 0;
    std::vector<uint32_t> positions;  // count * programs
};

// Takes the next rounds to run, drawing their positions in order; false when none are left.
// The caller holds the lock.
bool deal(Dealer& d, Share& share) {
    if (d.failure || (d.hooks.stop && d.hooks.stop->load(std::memory_order_relaxed))) return false;
    while (d.job < d.jobs.size() && d.next_round[d.job] == d.s.rounds) ++d.job;
    if (d.job == d.jobs.size()) return false;
    const std::size_t n = d.jobs[d.job].programs.size();
    share.job = d.job;
    share.first_round = d.next_round[d.job];
    const uint64_t chunk = std::clamp<uint64_t>(d.undealt / (kShareDivisor * d.threads), 1, kMaxChunk);
    share.count = static_cast<uint32_t>(std::min<uint64_t>(chunk, d.s.rounds - share.first_round));
    d.next_round[d.job] += share.count;
    d.undealt -= share.count;
    share.positions.resize(static_cast<std::size_t>(share.count) * n);
    Placement& place = d.places[d.job];
    for (uint32_t k = 0; k < share.count; ++k) {
        draw_positions(place, d.s, n);
        std::copy(place.positions.begin(), place.positions.end(), share.positions.begin() + k * n);
    }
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

// One thread: takes rounds until none are left, runs them in a core of its own and adds their
// results to their job's tally. A round whose measures are asked for runs observed by a
// Measurer, and the recorded round by its observer; every other round runs the plain loop, whose
// end gives the cycle a record needs.
void work(Dealer& d) {
    const RuleSet& rules = *d.s.rules;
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
            if (!deal(d, share)) return;
        }
        records.clear();
        const BattleJob& job = d.jobs[share.job];
        const std::size_t n = job.programs.size();
        if (m.tasks.size() != n) mars_init(m, static_cast<uint32_t>(d.s.coresize), task_limit_of(d.s), n, d.s.cycles);
        tally_init(local, n);
        local_job = share.job;
        have_local = true;
        for (uint32_t k = 0; k < share.count; ++k) {
            clear_core(m, rules.empty_cell);
            for (std::size_t i = 0; i < n; ++i)
                place_program(m, i, d.cells[share.job][i], share.positions[k * n + i], job.programs[i]->start);
            const uint32_t round = share.first_round + k;
            const std::size_t first = round % n;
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
                std::vector<std::size_t> lengths;
                for (const LoadedProgram* p : job.programs) lengths.push_back(p->records.size());
                d.recorded->began(RoundStart{.mars = m,
                                             .positions = positions,
                                             .lengths = lengths,
                                             .first = first,
                                             .cycles = static_cast<uint64_t>(d.s.cycles),
                                             .modifiers_shown = rules.modifiers_shown});
                if (measured) {
                    BothObservers both(*d.recorded, measurer);
                    end = rules.observed_round(m, first, d.s.cycles, both);
                } else {
                    end = rules.observed_round(m, first, d.s.cycles, *d.recorded);
                }
                d.recorded->ended(end);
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

int32_t first_seed(const Settings& s, const std::vector<LoadedProgram>& programs) {
    if (s.fixed_position) return static_cast<int32_t>(*s.fixed_position - distance_of(s));
    if (s.seed) return static_cast<int32_t>(*s.seed);
    if (!s.fixed_series) return drawn_seed();
    return next_seed(static_cast<int32_t>(checksum(programs, static_cast<uint32_t>(s.coresize)) & 0x7FFFFFFF));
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
    for (BattleJob& job : jobs) {
        tally_init(job.tally, job.programs.size());
        job.rounds_run = 0;
        d.places.push_back(Placement{.seed = job.seed});
        d.cells.emplace_back();
        for (const LoadedProgram* p : job.programs)
            d.cells.back().push_back(program_cells(*p, *s.rules, static_cast<uint32_t>(s.coresize)));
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
