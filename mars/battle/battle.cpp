// Running series of rounds: placing the programs, running each round and counting its end, with
// the rounds shared out among threads.
#include "mars/battle/battle.h"

#include <sched.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <thread>

#include "common/opcodes.h"
#include "mars/battle/placement.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the ten opcodes, which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kInstructionCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11};

// The checksum of -f, over the programs' records as the '88 rules load them, whatever the rules.
uint32_t checksum(const std::vector<Program>& programs, uint32_t coresize) {
    uint32_t sum = 0, shuffle = 0;
    for (const Program& p : programs) {
        for (const Record& record : p.records) {
            const Cell c = record_cell(record, coresize);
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

// Rounds handed to a thread at a time: at most kMaxChunk, so that threads seldom wait for each
// other, and a share of the rounds not yet handed out that shrinks towards one as they run out
// (1 / kShareDivisor of them for each thread), so that the threads finish close together.
constexpr uint32_t kMaxChunk = 32;
constexpr uint64_t kShareDivisor = 2;

// What the threads share: the jobs, each job's generator and the next round to hand out.
struct Dealer {
    const BattleSettings& s;
    std::vector<BattleJob>& jobs;
    std::vector<Placement> places;      // one per job, moved on as its rounds are handed out
    std::vector<uint32_t> next_round;   // one per job
    std::vector<std::vector<std::vector<Cell>>> cells;  // of each job's programs, as the rules load them
    std::size_t job = 0;                // the first job with rounds left
    uint64_t undealt = 0;               // rounds of all jobs not yet handed out
    unsigned threads = 1;
    std::mutex lock;
    Recorder* record = nullptr;         // records round s.recorded_round of the first job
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
        draw_positions(place, n);
        std::copy(place.positions.begin(), place.positions.end(), share.positions.begin() + k * n);
    }
    return true;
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
// results to their job's tally.
void work(Dealer& d) {
    const RuleSet& rules = *d.s.rules;
    Mars m;
    Share share;
    Tally local;
    std::size_t local_job = 0;
    bool have_local = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(d.lock);
            if (have_local) add_tally(d.jobs[local_job].tally, local);
            if (!deal(d, share)) return;
        }
        const BattleJob& job = d.jobs[share.job];
        const std::size_t n = job.programs.size();
        if (m.tasks.size() != n) mars_init(m, d.s.coresize, d.s.processes, n);
        tally_init(local, n);
        local_job = share.job;
        have_local = true;
        for (uint32_t k = 0; k < share.count; ++k) {
            clear_core(m, rules.empty_cell);
            for (std::size_t i = 0; i < n; ++i)
                place_program(m, i, d.cells[share.job][i], share.positions[k * n + i], job.programs[i]->start);
            const uint32_t round = share.first_round + k;
            if (d.record && share.job == 0 && round + 1 == d.s.recorded_round) {
                // Only the thread that draws this round touches the recorder.
                std::vector<std::size_t> lengths;
                for (const Program* p : job.programs) lengths.push_back(p->records.size());
                std::vector<uint32_t> positions(share.positions.begin() + k * n, share.positions.begin() + (k + 1) * n);
                begin_recording(*d.record, m, positions, lengths, round % n, d.s.cycles);
                d.record->modifiers = rules.modifiers_shown;
                d.record->end = rules.observed_round(m, round % n, d.s.cycles, *d.record);
                tally_round(local, d.record->end);
                continue;
            }
            tally_round(local, rules.round(m, round % n, d.s.cycles));
        }
    }
}

}  // namespace

int32_t first_seed(const BattleSettings& s, const std::vector<Program>& programs) {
    if (s.fixed_position) return static_cast<int32_t>(*s.fixed_position - s.distance);
    if (s.seed) return *s.seed;
    uint32_t base = s.fixed_series ? checksum(programs, s.coresize) : static_cast<uint32_t>(std::time(nullptr));
    return next_seed(static_cast<int32_t>(base & 0x7FFFFFFF));
}

unsigned available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void run_battles(const BattleSettings& s, std::vector<BattleJob>& jobs, unsigned threads, Recorder* record) {
    Dealer d{s, jobs, {}, std::vector<uint32_t>(jobs.size(), 0), {}, 0, 0, 1, {}, record};
    for (BattleJob& job : jobs) {
        tally_init(job.tally, job.programs.size());
        d.places.push_back(Placement{s.coresize, s.distance, job.seed, {}});
        d.cells.emplace_back();
        for (const Program* p : job.programs) d.cells.back().push_back(program_cells(*p, *s.rules, s.coresize));
    }
    const uint64_t total = static_cast<uint64_t>(s.rounds) * jobs.size();
    threads = static_cast<unsigned>(std::min<uint64_t>(std::max(threads, 1u), std::max<uint64_t>(total, 1)));
    d.undealt = total;
    d.threads = threads;
    if (threads == 1) {
        work(d);
        return;
    }
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(d));
    work(d);
    for (std::thread& t : pool) t.join();
}

Tally run_battle(const BattleSettings& s, const std::vector<Program>& programs, int32_t seed, Recorder* record) {
    std::vector<BattleJob> jobs(1);
    for (const Program& p : programs) jobs[0].programs.push_back(&p);
    jobs[0].seed = seed;
    run_battles(s, jobs, s.threads == 0 ? available_cores() : s.threads, record);
    return std::move(jobs[0].tally);
}

}  // namespace brant
