// The library's functions: settings checked as BRANTM checks its options, programs loaded for
// each run, and the runs of mars/api/runs.h, with their results turned into plain data.
#include "mars/api/brant.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/filelookup.h"
#include "common/readfile.h"
#include "mars/api/runs.h"
#include "mars/api/sources.h"
#include "mars/battle/loadtext.h"
#include "mars/battle/results.h"
#include "mars/battle/settingscheck.h"

namespace brant::api {

namespace {

// What asks for which pairs.
enum class Kind { round_robin, benchmark };

// The settings as a battle's, checked as BRANTM checks its options, with its messages, for
// `programs` programs: in one battle, or in the pairs of `pairs_option` (--round-robin,
// --benchmark) when it is given.
BattleSettings to_settings(const Settings& s, std::size_t programs, const char* pairs_option) {
    std::string error;
    auto number = [&error](const SettingRange& range, int64_t value) {
        if (!check_range(range, value, error)) throw Error(error);
        return static_cast<uint32_t>(value);
    };
    BattleSettings b;
    b.rounds = number(kRoundsRange, s.rounds);
    b.coresize = number(kCoreSizeRange, s.coresize);
    b.cycles = number(kCyclesRange, s.cycles);
    if (s.processes) b.processes = number(kProcessesRange, *s.processes);
    b.max_length = number(kLengthRange, s.max_length);
    b.distance = s.distance ? number(kDistanceRange, *s.distance) : b.max_length;
    if (s.fixed_position) b.fixed_position = number(kPositionRange, *s.fixed_position);
    if (s.seed) b.seed = static_cast<int32_t>(number(kSeedRange, *s.seed));
    b.fixed_series = s.fixed_series;
    b.rules = rule_set_named(s.rules, error);
    if (!b.rules) throw Error(error);
    if (!s.processes) b.processes = b.rules->default_task_limit;
    b.threads = s.threads == 0 ? 0 : number(kThreadsRange, s.threads);
    if (programs == 0) throw Error("no object file given");
    if (!check_program_count(programs, pairs_option, error)) throw Error(error);
    if (!check_between(b, pairs_option ? 2 : programs, error)) throw Error(error);
    return b;
}

// Loads each program for the settings' length limit and rules; the first that cannot be loaded
// throws, named as BRANTM names it.
std::vector<brant::Program> load_all(const std::vector<Program>& programs, const BattleSettings& s) {
    std::vector<brant::Program> loaded(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string& shown = programs[i].path.empty() ? programs[i].name : programs[i].path;
        std::string error;
        if (programs[i].form == Program::Form::object) {
            if (!load_program(programs[i].bytes, s.max_length, loaded[i], error)) throw Error(shown + ": " + error);
            continue;
        }
        LoadText text;
        LoadTextError fault;
        if (!read_load_text(programs[i].bytes, *s.rules, text, fault))
            throw Error(shown + ": line " + std::to_string(fault.line) + ": " + fault.reason);
        if (!load_program(text, s.max_length, loaded[i], error)) throw Error(shown + ": " + error);
    }
    return loaded;
}

RoundRecord to_public(brant::RoundRecord&& r) {
    RoundRecord out{r.round, std::move(r.positions), r.first, std::move(r.survivors), r.cycle, {}};
    for (const ProgramMeasures& m : r.measures)
        out.measures.push_back({m.cycles_alive, m.peak_tasks, m.spawned, m.cells_written});
    return out;
}

// The hooks of a run, delivering records to the run's function and into `kept` (one list per
// battle) when asked.
RunHooks hooks_for(const Run& run, std::vector<std::vector<RoundRecord>>& kept) {
    RunHooks hooks;
    hooks.progress = run.progress;
    hooks.stop = run.stop;
    hooks.measures = run.measures;
    const bool keep = run.rounds_detail || run.measures;
    if (keep || run.on_round) {
        hooks.on_round = [&run, &kept, keep](std::size_t battle, brant::RoundRecord&& r) {
            RoundRecord record = to_public(std::move(r));
            if (run.on_round) run.on_round(battle, record);
            if (keep) kept[battle].push_back(std::move(record));
        };
    }
    return hooks;
}

BattleResult result_of(const Tally& t, uint32_t rounds_run, uint32_t rounds, std::optional<int32_t> seed,
                       std::vector<RoundRecord>&& records) {
    BattleResult r;
    for (std::size_t p = 0; p < t.survived.size(); ++p) {
        r.wins.push_back(brant::wins(t, p));
        r.losses.push_back(brant::losses(t, p));
        r.ties.push_back(brant::ties(t, p));
        r.scores.push_back(brant::score(t, p));
    }
    r.rounds_run = rounds_run;
    r.stopped = rounds_run < rounds;
    r.seed = seed;
    r.rounds = std::move(records);
    return r;
}

TableResult table(const std::vector<Program>& programs, const Settings& settings, const Run& run, Kind kind) {
    const BattleSettings s = to_settings(settings, programs.size(), kind == Kind::benchmark ? "--benchmark" : "--round-robin");
    const std::vector<brant::Program> loaded = load_all(programs, s);
    std::vector<brant::PairResult> pairs =
        kind == Kind::benchmark ? challenger_pairs(programs.size()) : all_pairs(programs.size());
    std::vector<std::vector<RoundRecord>> kept(pairs.size());
    PairsRun ran = run_pair_battles(s, loaded, std::move(pairs), hooks_for(run, kept));
    TableResult out;
    out.seed = ran.seed;
    for (std::size_t k = 0; k < ran.pairs.size(); ++k) {
        const brant::PairResult& p = ran.pairs[k];
        out.pairs.push_back({p.first, p.second, result_of(p.tally, ran.rounds_run[k], s.rounds, ran.seed, std::move(kept[k]))});
        out.stopped = out.stopped || out.pairs.back().result.stopped;
    }
    for (const brant::Standing& s : rank(programs.size(), ran.pairs))
        out.standings.push_back({static_cast<uint32_t>(s.program), s.wins, s.losses, s.ties, s.score, s.pairs});
    out.wins.assign(programs.size(), 0);
    out.losses.assign(programs.size(), 0);
    out.ties.assign(programs.size(), 0);
    out.scores.assign(programs.size(), 0);
    for (const Standing& s : out.standings) {
        out.wins[s.program] = s.wins;
        out.losses[s.program] = s.losses;
        out.ties[s.program] = s.ties;
        out.scores[s.program] = s.score;
    }
    return out;
}

}  // namespace

Program assemble(const std::string& text, const std::string& name) {
    SourceAssembly a = assemble_for_battle(text, name);
    if (!a.failure.empty()) {
        std::vector<std::string> reports;
        for (const Report& report : a.reports) {
            if (!report.error) continue;
            // A report is one line or more, each ending in a newline.
            for (std::size_t at = 0; at < report.text.size();) {
                std::size_t end = report.text.find('\n', at);
                if (end == std::string::npos) end = report.text.size();
                reports.push_back(report.text.substr(at, end - at));
                at = end + 1;
            }
        }
        throw AssemblyError(name + ": " + a.failure, std::move(reports));
    }
    return Program{name, Program::Form::object, std::move(a.object), ""};
}

Program from_object(std::string bytes, std::string name) {
    return Program{std::move(name), Program::Form::object, std::move(bytes), ""};
}

Program from_load_text(std::string text, std::string name) {
    return Program{std::move(name), Program::Form::load_text, std::move(text), ""};
}

Program load(const std::string& path) {
    std::string found, error;
    std::FILE* in = open_program_file(path, found, error);
    if (!in) throw Error(error);
    std::string bytes;
    const bool read = read_program_input(in, bytes, error);
    std::fclose(in);
    if (!read) throw Error(found + ": " + error);
    Program p = is_source_name(found)   ? assemble(bytes, found)
                : is_loadfile_name(found) ? from_load_text(std::move(bytes), "")
                                         : from_object(std::move(bytes), "");
    p.name = base_name(resolve_path(found));
    p.path = found;
    return p;
}

BattleResult battle(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    const BattleSettings s = to_settings(settings, programs.size(), nullptr);
    const std::vector<brant::Program> loaded = load_all(programs, s);
    std::vector<std::vector<RoundRecord>> kept(1);
    BattleRun ran = run_one_battle(s, loaded, nullptr, hooks_for(run, kept));
    return result_of(ran.tally, ran.rounds_run, s.rounds, ran.seed, std::move(kept[0]));
}

TableResult round_robin(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    return table(programs, settings, run, Kind::round_robin);
}

TableResult benchmark(const Program& challenger, const std::vector<Program>& others, const Settings& settings,
                      const Run& run) {
    std::vector<Program> all{challenger};
    all.insert(all.end(), others.begin(), others.end());
    return table(all, settings, run, Kind::benchmark);
}

}  // namespace brant::api
