// The library's functions: settings checked as BRANTM checks its options, programs loaded for
// each run, and the runs of mars/api/runs.h, with their results turned into plain data.
#include "mars/api/brant.h"

#include "common/filelookup.h"
#include "mars/api/loading.h"
#include "mars/api/runs.h"
#include "mars/api/sources.h"
#include "mars/battle/results.h"
#include "mars/battle/settings.h"
#include "mars/engine/rulesets.h"

namespace brant::api {

namespace {

// What asks for which pairs.
enum class Kind { round_robin, benchmark };

// Checks the settings as BRANTM checks its options, for `programs` programs: in one battle, or in
// the pairs of `pairs` (--round-robin, --benchmark) when it is given.
void check(const Settings& s, std::size_t programs, const char* pairs) {
    if (std::optional<SettingFault> fault = check_settings(s, programs, pairs)) throw SettingError(std::move(*fault));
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
            if (run.on_round) run.on_round(battle, r);
            if (keep) kept[battle].push_back(std::move(r));
        };
    }
    return hooks;
}

BattleResult result_of(const Tally& t, uint32_t rounds_run, int64_t rounds, std::optional<int32_t> seed,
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
    const Settings& s = settings;
    check(s, programs.size(), kind == Kind::benchmark ? "--benchmark" : "--round-robin");
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    std::vector<brant::PairTally> pairs =
        kind == Kind::benchmark ? challenger_pairs(programs.size()) : all_pairs(programs.size());
    std::vector<std::vector<RoundRecord>> kept(pairs.size());
    PairsRun ran = run_pair_battles(s, loaded, std::move(pairs), hooks_for(run, kept));
    TableResult out;
    out.seed = ran.seed;
    for (std::size_t k = 0; k < ran.pairs.size(); ++k) {
        const brant::PairTally& p = ran.pairs[k];
        out.pairs.push_back({p.first, p.second, result_of(p.tally, ran.rounds_run[k], s.rounds, ran.seed, std::move(kept[k]))});
        out.stopped = out.stopped || out.pairs.back().result.stopped;
    }
    out.standings = rank(programs.size(), ran.pairs);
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

std::vector<brant::LoadedProgram> load_all(const std::vector<Program>& programs, const Settings& s) {
    std::vector<brant::LoadedProgram> loaded(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string& shown = programs[i].path.empty() ? programs[i].name : programs[i].path;
        const ProgramForm form = programs[i].form == Program::Form::object ? ProgramForm::object : ProgramForm::load_text;
        std::string error;
        if (programs[i].form == Program::Form::instructions) {
            if (!load_instructions(programs[i], *s.rules, static_cast<uint32_t>(s.max_length), loaded[i], error))
                throw Error(shown + ": " + error);
            continue;
        }
        if (!load_for_battle(form, programs[i].bytes, *s.rules, static_cast<uint32_t>(s.max_length), loaded[i], error))
            throw Error(shown + ": " + error);
    }
    return loaded;
}

const RuleSet* rules_named(const std::string& name) {
    const RuleSet* rules = find_rule_set(name);
    if (!rules)
        throw SettingError(SettingFault{.kind = SettingFault::Kind::unknown_rules, .setting = Setting::rules, .value = name});
    return rules;
}

Program assemble(const std::string& text, const std::string& name) {
    SourceAssembly a = assemble_for_battle(text, name);
    if (!a.failure.empty()) {
        std::vector<std::string> reports;
        for (const SourceReport& report : a.reports) {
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
    return Program{.name = name, .form = Program::Form::object, .bytes = std::move(a.object)};
}

Program from_object(std::string bytes, std::string name) {
    return Program{.name = std::move(name), .form = Program::Form::object, .bytes = std::move(bytes)};
}

Program from_load_text(std::string text, std::string name) {
    return Program{.name = std::move(name), .form = Program::Form::load_text, .bytes = std::move(text)};
}

Program load(const std::string& path) {
    ProgramFile file;
    std::string error;
    if (!read_program_file(path, file, error)) throw Error(error);
    const ProgramForm form = form_of_name(file.path);
    Program p = form == ProgramForm::source      ? assemble(file.bytes, file.path)
                : form == ProgramForm::load_text ? from_load_text(std::move(file.bytes), "")
                                                 : from_object(std::move(file.bytes), "");
    p.name = base_name(resolve_path(file.path));
    p.path = file.path;
    return p;
}

BattleResult battle(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    const Settings& s = settings;
    check(s, programs.size(), nullptr);
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    std::vector<std::vector<RoundRecord>> kept(1);
    BattleRun ran = run_one_battle(s, loaded, nullptr, hooks_for(run, kept));
    return result_of(ran.tally, ran.rounds_run, s.rounds, ran.seed, std::move(kept[0]));
}

std::vector<BattleResult> battles(const std::vector<Program>& programs,
                                  const std::vector<std::vector<std::size_t>>& battles, const Settings& settings,
                                  const Run& run) {
    const Settings& s = settings;
    std::vector<bool> checked;  // by the number of programs: the settings are checked once for each
    for (std::size_t k = 0; k < battles.size(); ++k) {
        const std::size_t n = battles[k].size();
        if (n >= checked.size()) checked.resize(n + 1, false);
        if (!checked[n]) check(s, n, nullptr);
        checked[n] = true;
        for (std::size_t index : battles[k])
            if (index >= programs.size())
                throw Error("battles[" + std::to_string(k) + "]: program " + std::to_string(index) + " of " +
                            std::to_string(programs.size()));
    }
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    std::vector<std::vector<RoundRecord>> kept(battles.size());
    std::vector<BattleRun> ran = run_many_battles(s, loaded, battles, hooks_for(run, kept));
    std::vector<BattleResult> out;
    for (std::size_t k = 0; k < ran.size(); ++k)
        out.push_back(result_of(ran[k].tally, ran[k].rounds_run, s.rounds, ran[k].seed, std::move(kept[k])));
    return out;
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
