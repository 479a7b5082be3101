// One battle, and the pairs of a round robin or a benchmark, as the library and BRANTM run them.
#include "mars/api/runs.h"

namespace brant {

BattleRun run_one_battle(const Settings& s, const std::vector<LoadedProgram>& programs, RoundObserver* recorded,
                         const RunHooks& hooks) {
    BattleRun run;
    run.seed = first_seed(s, programs);
    std::vector<BattleJob> jobs(1);
    for (const LoadedProgram& p : programs) jobs[0].programs.push_back(&p);
    jobs[0].seed = run.seed;
    run_battles(s, jobs, threads_of(s), recorded, hooks);
    run.tally = std::move(jobs[0].tally);
    run.rounds_run = jobs[0].rounds_run;
    return run;
}

std::vector<BattleJob> run_many_battles(const Settings& s, const std::vector<LoadedProgram>& programs,
                                        const std::vector<std::vector<std::size_t>>& battles, const RunHooks& hooks) {
    std::vector<BattleJob> jobs(battles.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        jobs[k].programs.reserve(battles[k].size());
        for (std::size_t index : battles[k]) jobs[k].programs.push_back(&programs[index]);
        // Only a seed of the programs' own (fixed_series) reads them.
        std::vector<LoadedProgram> own;
        if (s.fixed_series)
            for (std::size_t index : battles[k]) own.push_back(programs[index]);
        jobs[k].seed = first_seed(s, own);
    }
    run_battles(s, jobs, threads_of(s), nullptr, hooks);
    return jobs;
}

PairsRun run_pair_battles(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally> pairs,
                          const RunHooks& hooks) {
    PairsRun run;
    run.seed = common_seed(s, programs);
    run.rounds_run = run_pairs(s, programs, pairs, run.seed, hooks);
    run.pairs = std::move(pairs);
    return run;
}

}  // namespace brant
