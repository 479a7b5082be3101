// One battle, and the pairs of a round robin or a benchmark, as the library and BRANTM run them.
#include "mars/api/runs.h"

namespace brant {

// Runs a single battle as a batch of one job, so it takes the same path through run_battles as
// many battles do. The job refers to the programs by pointer, so `programs` and `loaded` must both
// last until run_battles returns; the tally and rounds are then taken out of the job.
BattleRun run_one_battle(const Settings& s, const std::vector<LoadedProgram>& programs, RoundObserver* recorded,
                         const RunHooks& hooks) {
    BattleRun run;
    run.seed = first_seed(s, programs);
    std::vector<const LoadedProgram*> loaded;
    for (const LoadedProgram& p : programs) loaded.push_back(&p);
    std::vector<BattleJob> jobs(1);
    jobs[0].programs = loaded;
    jobs[0].seed = run.seed;
    run_battles(s, jobs, threads_of(s), recorded, hooks);
    run.tally = std::move(jobs[0].tally);
    run.rounds_run = jobs[0].rounds_run;
    return run;
}

// Lays all battles' program pointers end to end in one array and gives each job a view of its
// part. Battles {0, 1} and {0, 2} give the pointers 0, 1, 0, 2, the second job viewing the last
// two.
std::vector<BattleJob> run_many_battles(const Settings& s, const std::vector<LoadedProgram>& programs,
                                        std::span<const std::span<const std::size_t>> battles, const RunHooks& hooks) {
    // Every battle's programs, one battle after another.
    std::size_t all = 0;
    for (const std::span<const std::size_t> battle : battles) all += battle.size();
    std::vector<const LoadedProgram*> loaded;
    // Needed for more than speed: the jobs' spans point into this buffer, and a push_back that had
    // to grow it would leave the earlier spans dangling.
    loaded.reserve(all);
    std::vector<BattleJob> jobs(battles.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::size_t from = loaded.size();
        for (std::size_t index : battles[k]) loaded.push_back(&programs[index]);
        // Runs from this battle's first pointer to the present end, so it must be taken after the
        // battle's pointers are pushed and before the next battle's.
        jobs[k].programs = std::span<const LoadedProgram* const>(loaded).subspan(from);
        // Only a seed of the programs' own (fixed_series) reads them.
        std::vector<LoadedProgram> own;
        if (s.fixed_series)
            for (std::size_t index : battles[k]) own.push_back(programs[index]);
        jobs[k].seed = first_seed(s, own);
    }
    run_battles(s, jobs, threads_of(s), nullptr, hooks);
    // The views point into `loaded`, which is gone once this returns.
    for (BattleJob& job : jobs) job.programs = {};
    return jobs;
}

PairsRun run_pair_battles(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally> pairs,
                          const RunHooks& hooks) {
    PairsRun run;
    run.seed = common_seed(s, programs);
    // `pairs` is this function's own copy; run_pairs works on it in place, and it is moved into
    // the result afterwards.
    run.rounds_run = run_pairs(s, programs, pairs, run.seed, hooks);
    run.pairs = std::move(pairs);
    return run;
}

}  // namespace brant
