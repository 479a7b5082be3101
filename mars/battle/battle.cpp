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

// The reference simulator's numbers for the ten opcodes, which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kInstructionCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11};

// The checksum of -f, over the programs as the '88 rules load them, whatever the rules.
uint32_t checksum(const std::vector<LoadedProgram>& programs, uint32_t coresize) {
    uint32_t sum = 0, shuffle = 0;
    for (const LoadedProgram& p : programs) {
        for (const Cell& c : program_cells(p, kRules88, coresize)) {
            const int op = code_opcode(c.code);
            const bool legal = op < kInstructionCount;
            uint32_t opcode = legal ? kReferenceOpcode[op] * 8 + code_modifier(c.code) : raw_opcode(c.raw);
            uint32_t amode = legal ? code_amode(c.code) : raw_amode(c.raw);
            uint32_t bmode = legal ? code_bmode(c.code) : raw_bmode(c.raw);
            sum += opcode ^ shuffle++;
            sum += amode ^ shuffle++;
            sum += bmode ^ shuffle++;
            sum += c.a ^ shuffle++;
            sum += c.b ^ shuffle++;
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
    // Each job's generator, moved on as its rounds are handed out (the state a Placement carries),
    // and the one Placement that draws them, so that a job of few rounds costs no allocation.
    std::vector<int32_t> seeds{};
    Placement place{};
    std::vector<uint32_t> next_round;   // one per job
    // Each program's cells as the rules load them, once however many jobs it is in.
    std::map<const LoadedProgram*, std::vector<Cell>> loaded{};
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

// Runs the round loaded in `m` observed by `recorded`, told first where it began, and by
// `measurer` too when given; `programs` stand at `positions` and `first` moves first.
RoundEnd run_observed(Mars& m, const Settings& s, const std::vector<const LoadedProgram*>& programs,
                      const std::vector<uint32_t>& positions, std::size_t first, RoundObserver& recorded,
                      RoundObserver* measurer) {
    const RuleSet& rules = *s.rules;
    std::vector<std::size_t> lengths;
    for (const LoadedProgram* p : programs) lengths.push_back(p->records.size());
    recorded.began(RoundStart{.mars = m,
                              .positions = positions,
                              .lengths = lengths,
                              .first = first,
                              .cycles = static_cast<uint64_t>(s.cycles),
                              .modifiers_shown = rules.modifiers_shown});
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

// Rounds of one job taken by one thread: the job, their numbers and positions.
struct Piece {
    std::size_t job = 0;
    uint32_t first_round = 0, count = 0;
    std::vector<uint32_t> positions;  // count * programs
};

// Rounds taken by one thread at one visit to the lock: the first `used` pieces, one job each
// (several when each job has fewer rounds than a share, as many battles of one round have).
struct Share {
    std::vector<Piece> pieces;  // kept, with their positions' room, from share to share
    std::size_t used = 0;
};

// Takes the next rounds to run, drawing their positions in order; false when none are left.
// The caller holds the lock.
bool deal(Dealer& d, Share& share) {
    share.used = 0;
    if (d.failure || (d.hooks.stop && d.hooks.stop->load(std::memory_order_relaxed))) return false;
    uint64_t chunk = std::clamp<uint64_t>(d.undealt / (kShareDivisor * d.threads), 1, kMaxChunk);
    while (chunk > 0) {
        while (d.job < d.jobs.size() && d.next_round[d.job] == d.s.rounds) ++d.job;
        if (d.job == d.jobs.size()) break;
        const std::size_t n = d.jobs[d.job].programs.size();
        if (share.used == share.pieces.size()) share.pieces.emplace_back();
        Piece& piece = share.pieces[share.used++];
        piece.job = d.job;
        piece.first_round = d.next_round[d.job];
        piece.count = static_cast<uint32_t>(std::min<uint64_t>(chunk, d.s.rounds - piece.first_round));
        chunk -= piece.count;
        d.next_round[d.job] += piece.count;
        d.undealt -= piece.count;
        piece.positions.resize(static_cast<std::size_t>(piece.count) * n);
        d.place.seed = d.seeds[d.job];
        for (uint32_t k = 0; k < piece.count; ++k) {
            draw_positions(d.place, d.s, n);
            std::copy(d.place.positions.begin(), d.place.positions.end(), piece.positions.begin() + k * n);
        }
        d.seeds[d.job] = d.place.seed;
    }
    return share.used > 0;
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

// Runs the rounds of one piece in `m` (sized for its job), counting them into `local` and, when
// records are asked for, their records into `records`. A round whose measures are asked for runs
// observed by a Measurer, and the recorded round by its observer; every other round runs the
// plain loop, whose end gives the cycle a record needs.
void run_piece(Dealer& d, const RuleSet& rules, Mars& m, Measurer& measurer, const Piece& piece, Tally& local,
               std::vector<RoundRecord>& records) {
    const bool keep_records = static_cast<bool>(d.hooks.on_round);
    const BattleJob& job = d.jobs[piece.job];
    const std::size_t n = job.programs.size();
    for (uint32_t k = 0; k < piece.count; ++k) {
        clear_core(m, rules.empty_cell);
        for (std::size_t i = 0; i < n; ++i)
            place_program(m, i, d.loaded.at(job.programs[i]), piece.positions[k * n + i], job.programs[i]->start);
        const uint32_t round = piece.first_round + k;
        const std::size_t first = round % n;
        const bool recorded = d.recorded && piece.job == 0 && round + 1 == d.s.recorded_round;
        const bool measured = keep_records && d.hooks.measures;
        if (!recorded && !measured) {
            const RoundEnd end = rules.round(m, first, d.s.cycles);
            tally_round(local, end);
            if (keep_records)
                records.push_back(make_round_record(
                    round + 1,
                    std::vector<uint32_t>(piece.positions.begin() + k * n, piece.positions.begin() + (k + 1) * n),
                    static_cast<uint32_t>(first), end));
            continue;
        }
        std::vector<uint32_t> positions(piece.positions.begin() + k * n, piece.positions.begin() + (k + 1) * n);
        if (measured) begin_measures(measurer, n, d.s.coresize, d.s.cycles);
        RoundEnd end;
        if (recorded) {
            // Only the thread that draws this round touches its observer.
            end = run_observed(m, d.s, job.programs, positions, first, *d.recorded, measured ? &measurer : nullptr);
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

// One thread: takes shares of rounds until none are left, runs them in a core of its own
// (run_piece) and, at its next visit to the lock, adds each piece's results to its job's tally.
void work(Dealer& d) {
    const RuleSet& rules = *d.s.rules;
    const bool keep_records = static_cast<bool>(d.hooks.on_round);
    Measurer measurer;
    std::vector<std::vector<RoundRecord>> records;  // one list per piece of the share
    std::vector<Tally> tallies;                     // one per piece of the share
    Mars m;
    Share share;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(d.lock);
            for (std::size_t i = 0; i < share.used; ++i) {
                const Piece& piece = share.pieces[i];
                // The job's first share gives it its tally, made in this thread; the others add to it.
                Tally& tally = d.jobs[piece.job].tally;
                if (tally.survived.empty())
                    tally = std::move(tallies[i]);
                else
                    add_tally(tally, tallies[i]);
                d.jobs[piece.job].rounds_run += piece.count;
                d.done += piece.count;
            }
            // A hook that throws ends the run, kept before the lock is let go: no thread calls
            // a hook after it.
            if (share.used > 0 && !d.failure) {
                try {
                    if (keep_records)
                        for (std::size_t i = 0; i < share.used; ++i)
                            hand_on(d, share.pieces[i].job, share.pieces[i].first_round, records[i]);
                    if (d.hooks.progress) d.hooks.progress(d.done, d.total);
                } catch (...) {
                    d.failure = std::current_exception();
                }
            }
            if (!deal(d, share)) return;
        }
        if (tallies.size() < share.used) {
            tallies.resize(share.used);
            records.resize(share.used);
        }
        for (std::size_t i = 0; i < share.used; ++i) {
            const Piece& piece = share.pieces[i];
            records[i].clear();
            const BattleJob& job = d.jobs[piece.job];
            const std::size_t n = job.programs.size();
            if (m.tasks.size() != n) mars_init(m, static_cast<uint32_t>(d.s.coresize), task_limit_of(d.s), n, d.s.cycles);
            tally_init(tallies[i], n);
            run_piece(d, rules, m, measurer, piece, tallies[i], records[i]);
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

RoundRecord run_round_observed(const Settings& s, const std::vector<LoadedProgram>& programs, int32_t seed,
                               uint32_t round, RoundObserver& observer) {
    const std::size_t n = programs.size();
    Placement place{.seed = seed};
    for (uint32_t r = 0; r < round; ++r) draw_positions(place, s, n);
    Mars m;
    mars_init(m, static_cast<uint32_t>(s.coresize), task_limit_of(s), n, s.cycles);
    clear_core(m, s.rules->empty_cell);
    std::vector<const LoadedProgram*> loaded;
    for (std::size_t i = 0; i < n; ++i) {
        loaded.push_back(&programs[i]);
        place_program(m, i, program_cells(programs[i], *s.rules, static_cast<uint32_t>(s.coresize)),
                      place.positions[i], programs[i].start);
    }
    const std::size_t first = (round - 1) % n;
    const RoundEnd end = run_observed(m, s, loaded, place.positions, first, observer, nullptr);
    return make_round_record(round, place.positions, static_cast<uint32_t>(first), end);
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
    Dealer d{.s = s, .jobs = jobs, .place = Placement{}, .next_round = std::vector<uint32_t>(jobs.size(), 0), .recorded = recorded, .hooks = hooks};
    for (BattleJob& job : jobs) {
        // Empty until its first share's tally is moved in (work); filled then if none ran.
        job.tally = Tally{};
        job.rounds_run = 0;
        d.seeds.push_back(job.seed);
        for (const LoadedProgram* p : job.programs) {
            auto [at, added] = d.loaded.try_emplace(p);
            if (added) at->second = program_cells(*p, *s.rules, static_cast<uint32_t>(s.coresize));
        }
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
    for (BattleJob& job : jobs)
        if (job.tally.survived.empty()) tally_init(job.tally, job.programs.size());
    if (d.failure) std::rethrow_exception(d.failure);
}

}  // namespace brant
