// Running series of rounds: placing the programs, running each round and counting its end, with
// the rounds shared out among threads.
#include "mars/battle/battle.h"

#include <sched.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "common/opcodes.h"
#include "mars/battle/placement.h"
#include "mars/engine/measures.h"
#include "mars/engine/rules86.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the ten opcodes, which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kInstructionCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11};

uint32_t checksum(const std::vector<Program>& programs) {
    uint32_t sum = 0, shuffle = 0;
    for (const Program& p : programs) {
        for (const Cell& c : p.code) {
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

// Rounds handed to a thread at a time: few enough that the threads finish close together, enough
// that they seldom wait for each other.
constexpr uint32_t kMaxChunk = 32;
constexpr uint32_t kChunksPerThread = 16;

// The records of rounds run but not yet handed on: those of a job's later rounds wait for the
// rounds before them, so that the caller sees them in round order.
struct PendingRecords {
    uint32_t handed = 0;  // the rounds handed on so far
    std::map<uint32_t, std::vector<RoundRecord>> waiting;  // by the first round of each share
};

// What the threads share: the jobs, each job's generator and the next round to hand out.
struct Dealer {
    const Options& o;
    std::vector<BattleJob>& jobs;
    std::vector<Placement> places;      // one per job, moved on as its rounds are handed out
    std::vector<uint32_t> next_round;   // one per job
    std::size_t job = 0;                // the first job with rounds left
    uint32_t chunk = 1;
    std::mutex lock;
    Recorder* record = nullptr;         // records round o.recorded_round of the first job
    const RunHooks& hooks;
    std::vector<PendingRecords> pending;  // one per job, when records are asked for
    uint64_t done = 0, total = 0;         // rounds run and to run, of all jobs
};

// Rounds taken by one thread: their job, numbers and positions.
struct Share {
    std::size_t job = 0;
    uint32_t first_round = 0, count = 0;
    std::vector<uint32_t> positions;  // count * programs
};

// Takes the next rounds to run, drawing their positions in order; false when none are left.
// The caller holds the lock.
bool deal(Dealer& d, Share& s) {
    if (d.hooks.stop && d.hooks.stop->load(std::memory_order_relaxed)) return false;
    while (d.job < d.jobs.size() && d.next_round[d.job] == d.o.rounds) ++d.job;
    if (d.job == d.jobs.size()) return false;
    const std::size_t n = d.jobs[d.job].programs.size();
    s.job = d.job;
    s.first_round = d.next_round[d.job];
    s.count = std::min(d.chunk, d.o.rounds - s.first_round);
    d.next_round[d.job] += s.count;
    s.positions.resize(static_cast<std::size_t>(s.count) * n);
    Placement& place = d.places[d.job];
    for (uint32_t r = 0; r < s.count; ++r) {
        draw_positions(place, n);
        std::copy(place.positions.begin(), place.positions.end(), s.positions.begin() + r * n);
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
// results to their job's tally.
void work(Dealer& d) {
    // The rules choose, once, what fills the core, which cells the programs load and which loop runs.
    const bool r86 = d.o.rules == Rules::r86;
    const Cell blank = r86 ? kEmptyCell86 : kEmptyCell;
    std::vector<Cell> Program::*const code = r86 ? &Program::code86 : &Program::code;
    using RoundLoop = RoundEnd (*)(Mars&, std::size_t, uint64_t);
    using RecordedLoop = RoundEnd (*)(Mars&, std::size_t, uint64_t, Recorder&);
    const RoundLoop round_of = r86 ? static_cast<RoundLoop>(run_round86) : static_cast<RoundLoop>(run_round);
    const RecordedLoop recorded_round_of =
        r86 ? static_cast<RecordedLoop>(run_round86) : static_cast<RecordedLoop>(run_round);
    using MeasuredLoop = RoundEnd (*)(Mars&, std::size_t, uint64_t, Measurer&);
    const MeasuredLoop measured_round_of = r86 ? run_measured_round86 : run_measured_round;
    const bool keep_records = static_cast<bool>(d.hooks.on_round);
    const bool measure = keep_records && d.hooks.measures;
    Measurer measurer;
    std::vector<RoundRecord> records;
    Mars m;
    Share s;
    Tally local;
    std::size_t local_job = 0;
    bool have_local = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(d.lock);
            if (have_local) {
                add_tally(d.jobs[local_job].tally, local);
                d.jobs[local_job].rounds_run += s.count;
                if (keep_records) hand_on(d, local_job, s.first_round, records);
                d.done += s.count;
                if (d.hooks.progress) d.hooks.progress(d.done, d.total);
            }
            if (!deal(d, s)) return;
        }
        records.clear();
        const BattleJob& job = d.jobs[s.job];
        const std::size_t n = job.programs.size();
        if (m.tasks.size() != n) mars_init(m, d.o.coresize, d.o.processes, n);
        tally_init(local, n);
        local_job = s.job;
        have_local = true;
        for (uint32_t r = 0; r < s.count; ++r) {
            clear_core(m, blank);
            for (std::size_t i = 0; i < n; ++i)
                place_program(m, i, job.programs[i]->*code, s.positions[r * n + i], job.programs[i]->start);
            const uint32_t round = s.first_round + r;
            if (d.record && s.job == 0 && round + 1 == d.o.recorded_round) {
                // Only the thread that draws this round touches the recorder.
                std::vector<std::size_t> lengths;
                for (const Program* p : job.programs) lengths.push_back(p->code.size());
                std::vector<uint32_t> positions(s.positions.begin() + r * n, s.positions.begin() + (r + 1) * n);
                begin_recording(*d.record, m, positions, lengths, round % n, d.o.cycles);
                d.record->modifiers = !r86;
                d.record->end = recorded_round_of(m, round % n, d.o.cycles, *d.record);
                tally_round(local, d.record->end);
                if (keep_records)
                    records.push_back(
                        make_round_record(round + 1, positions, static_cast<uint32_t>(round % n), d.record->end));
                continue;
            }
            if (!keep_records) {
                tally_round(local, round_of(m, round % n, d.o.cycles));
                continue;
            }
            RoundEnd end;
            if (measure) {
                begin_measures(measurer, n, d.o.coresize, d.o.cycles);
                end = measured_round_of(m, round % n, d.o.cycles, measurer);
            } else {
                end = round_of(m, round % n, d.o.cycles);
            }
            tally_round(local, end);
            std::vector<uint32_t> positions(s.positions.begin() + r * n, s.positions.begin() + (r + 1) * n);
            records.push_back(make_round_record(round + 1, positions, static_cast<uint32_t>(round % n), end));
            if (measure) records.back().measures = measurer.out;
        }
    }
}

}  // namespace

int32_t first_seed(const Options& o, const std::vector<Program>& programs) {
    if (o.fixed_position) return static_cast<int32_t>(*o.fixed_position - o.distance);
    if (o.seed) return *o.seed;
    uint32_t base = o.fixed_series ? checksum(programs) : static_cast<uint32_t>(std::time(nullptr));
    return next_seed(static_cast<int32_t>(base & 0x7FFFFFFF));
}

unsigned available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void run_battles(const Options& o, std::vector<BattleJob>& jobs, unsigned threads, Recorder* record,
                 const RunHooks& hooks) {
    Dealer d{o, jobs, {}, std::vector<uint32_t>(jobs.size(), 0), 0, 1, {}, record, hooks, {}, 0, 0};
    for (BattleJob& job : jobs) {
        tally_init(job.tally, job.programs.size());
        job.rounds_run = 0;
        d.places.push_back(Placement{o.coresize, o.distance, job.seed, {}});
    }
    if (hooks.on_round) d.pending.resize(jobs.size());
    const uint64_t total = static_cast<uint64_t>(o.rounds) * jobs.size();
    d.total = total;
    threads = static_cast<unsigned>(std::min<uint64_t>(std::max(threads, 1u), std::max<uint64_t>(total, 1)));
    if (threads == 1) {
        d.chunk = kMaxChunk;
        work(d);
        return;
    }
    d.chunk = static_cast<uint32_t>(std::clamp<uint64_t>(total / (threads * kChunksPerThread), 1, kMaxChunk));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(d));
    work(d);
    for (std::thread& t : pool) t.join();
}

Tally run_battle(const Options& o, const std::vector<Program>& programs, int32_t seed, Recorder* record) {
    std::vector<BattleJob> jobs(1);
    for (const Program& p : programs) jobs[0].programs.push_back(&p);
    jobs[0].seed = seed;
    run_battles(o, jobs, o.threads == 0 ? available_cores() : o.threads, record);
    return std::move(jobs[0].tally);
}

}  // namespace brant
