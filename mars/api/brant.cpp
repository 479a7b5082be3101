// The library's functions: settings checked as BRANTM checks its options, programs loaded for
// each run, and the runs of mars/api/runs.h, with their results turned into plain data.
#include "mars/api/brant.h"

#include "common/filelookup.h"
#include "mars/api/loading.h"
#include "dialect/source.h"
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
    // The SettingError constructor writes its message from the fault before it moves the fault in,
    // so one throw carries both the text and the data.
    if (std::optional<SettingFault> fault = check_settings(s, programs, pairs)) throw SettingError(std::move(*fault));
}

// An assembly's error reports, one line each, as AssemblyError holds them.
std::vector<std::string> error_lines(const std::vector<SourceReport>& reports) {
    std::vector<std::string> lines;
    for (const SourceReport& report : reports) {
        // Reports not marked as errors are dropped, so an empty list means that no error was
        // reported. load_all chooses the type of its exception by that.
        if (!report.error) continue;
        // A report is one line or more, each ending in a newline.
        for (std::size_t at = 0; at < report.text.size();) {
            std::size_t end = report.text.find('\n', at);
            // A last line without a newline ends at the text's end. "a\nb\n" gives "a" (0 to 1)
            // and "b" (2 to 3), then `at` is 4, the size, and the loop stops without adding an
            // empty line.
            if (end == std::string::npos) end = report.text.size();
            lines.push_back(report.text.substr(at, end - at));
            at = end + 1;
        }
    }
    return lines;
}

// A text of the hills' dialect named by its ;name and ;author, else by `name`.
Program text_program(std::string text, std::string name, bool icws88) {
    // The source is read before the text is moved into the program. A name or author counts as
    // given when it differs from a default dialect::Program's, so a text that spells out the
    // default name is treated as unnamed.
    const dialect::Source source = dialect::read_source(text);
    const dialect::Program unnamed;
    Program p{.name = source.name != unnamed.name ? source.name : std::move(name),
              .form = Program::Form::load_text,
              .bytes = std::move(text),
              .path = "",
              .author = source.author != unnamed.author ? source.author : "",
              .icws88 = icws88};
    return p;
}

// Assembles the text `p` for `settings`, as the first of two programs; throws its faults.
void judge(const Program& p, const Settings& settings) {
    // The settings are checked first, as for a battle of one program, so a wrong setting throws
    // SettingError before the text is assembled.
    check(settings, 1, nullptr);
    const std::string& shown = p.path.empty() ? p.name : p.path;
    // The assembly serves to find faults and is then dropped: the program keeps its text, which
    // load_all assembles again for each run. Reports alone do not throw; a non-empty `failure`
    // does.
    TextAssembly a = assemble_text(p.bytes, shown, dialect_settings(settings, TextTerms{.icws88 = p.icws88}));
    if (!a.failure.empty()) throw AssemblyError(shown + ": " + a.failure, error_lines(a.reports));
}

// The records a run keeps for its results: one list per battle when it asks for them
// (rounds_detail or measures), else none.
struct Kept {
    // Empty lists also stand for "keep nothing": hooks_for and take both test for that instead of
    // looking at the run again.
    std::vector<std::vector<RoundRecord>> lists;
    Kept(const Run& run, std::size_t battles) : lists(run.rounds_detail || run.measures ? battles : 0) {}
    std::vector<RoundRecord> take(std::size_t battle) {
        // The list is moved out, so a battle's records can be taken once. battles() keeps to this
        // with its `made` flags.
        return lists.empty() ? std::vector<RoundRecord>{} : std::move(lists[battle]);
    }
};

// The hooks of a run, delivering records to the run's function and into `kept` when asked.
RunHooks hooks_for(const Run& run, Kept& kept) {
    RunHooks hooks;
    hooks.progress = run.progress;
    hooks.stop = run.stop;
    hooks.measures = run.measures;
    const bool keep = !kept.lists.empty();
    // With no one to receive records, on_round stays unset.
    if (keep || run.on_round) {
        // The hook holds `run` and `kept` by reference, so both must outlive the run that uses the
        // hooks, and `lists` must keep its size meanwhile. The caller's function sees the record
        // first, because keeping it moves it away.
        hooks.on_round = [&run, &kept, keep](std::size_t battle, brant::RoundRecord&& r) {
            if (run.on_round) run.on_round(battle, r);
            if (keep) kept.lists[battle].push_back(std::move(r));
        };
    }
    return hooks;
}

BattleResult result_of(const Tally& t, uint32_t rounds_run, int64_t rounds, std::optional<int32_t> seed,
                       std::vector<RoundRecord>&& records) {
    BattleResult r;
    // The number of programs comes from the tally itself, one `survived` entry for each, so the
    // four result lists have equal lengths.
    const std::size_t n = t.survived.size();
    for (std::vector<uint64_t>* v : {&r.wins, &r.losses, &r.ties, &r.scores}) v->reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
        r.wins.push_back(brant::wins(t, p));
        r.losses.push_back(brant::losses(t, p));
        r.ties.push_back(brant::ties(t, p));
        r.scores.push_back(brant::score(t, p));
    }
    r.rounds_run = rounds_run;
    // A battle counts as stopped when it ran fewer rounds than were asked: 40 of 100 is stopped,
    // 100 of 100 is not, even if the stop flag was set by then.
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
    Kept kept(run, pairs.size());
    // `pairs` is moved into the run, so from here on the pairs are read from `ran.pairs`. Their
    // indexes there must match the battle numbers given to the hooks, since kept.take(k) finds a
    // pair's records by them.
    PairsRun ran = run_pair_battles(s, loaded, std::move(pairs), hooks_for(run, kept));
    TableResult out;
    out.seed = ran.seed;
    for (std::size_t k = 0; k < ran.pairs.size(); ++k) {
        const brant::PairTally& p = ran.pairs[k];
        out.pairs.push_back({p.first, p.second, result_of(p.tally, ran.rounds_run[k], s.rounds, ran.seed, kept.take(k))});
        out.stopped = out.stopped || out.pairs.back().result.stopped;
    }
    out.standings = rank(programs.size(), ran.pairs);
    // The standings are in rank order but the totals are in the order given, so each is written
    // back by program number: if program 2 ranks first, its row fills wins[2]. The loop's `s` is a
    // Standing and hides the settings of the same name.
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
    // Sized up front so that loaded[i] belongs to programs[i]; pairs and battles refer to programs
    // by these indexes. The first program that fails to load throws, and the rest are not tried.
    std::vector<brant::LoadedProgram> loaded(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const Program& p = programs[i];
        const std::string& shown = p.path.empty() ? p.name : p.path;
        const TextTerms terms{.warriors = programs.size(), .index = i, .icws88 = p.icws88};
        std::string error;
        // Instructions need no assembler, so there are no reports to collect and a failure is a
        // plain Error.
        if (p.form == Program::Form::instructions) {
            if (!load_instructions(p, s, terms, loaded[i], error)) throw Error(shown + ": " + error);
            continue;
        }
        const ProgramForm form = p.form == Program::Form::object ? ProgramForm::object : ProgramForm::dialect;
        std::vector<SourceReport> reports;
        if (!load_for_battle(form, p.bytes, shown, s, terms, loaded[i], error, &reports)) {
            // A failure with error lines becomes an AssemblyError that carries them; one without,
            // such as an object's bytes that cannot be read with no report made, stays a plain
            // Error.
            std::vector<std::string> lines = error_lines(reports);
            if (!lines.empty()) throw AssemblyError(shown + ": " + error, std::move(lines));
            throw Error(shown + ": " + error);
        }
    }
    return loaded;
}

const RuleSet* rules_named(const std::string& name) {
    // The lookup gives null for an unknown name. It is turned into an exception here, so the
    // pointer returned is not null.
    const RuleSet* rules = find_rule_set(name);
    if (!rules)
        throw SettingError(SettingFault{.kind = SettingFault::Kind::unknown_rules, .setting = Setting::rules, .value = name});
    return rules;
}

Program assemble(const std::string& text, const std::string& name) {
    SourceAssembly a = assemble_for_battle(text, name);
    // The result is in object form, so later runs load its bytes and do not assemble the source
    // again.
    if (!a.failure.empty()) throw AssemblyError(name + ": " + a.failure, error_lines(a.reports));
    return Program{.name = name, .form = Program::Form::object, .bytes = std::move(a.object), .path = "", .author = ""};
}

Program from_object(std::string bytes, std::string name) {
    return Program{.name = std::move(name), .form = Program::Form::object, .bytes = std::move(bytes), .path = "", .author = ""};
}

Program from_load_text(std::string text, std::string name) { return text_program(std::move(text), std::move(name), false); }

Program parse(const std::string& text, const std::string& name, const Settings& settings, bool icws88) {
    // Without a name of its own or given, a program is named as the dialect names it.
    Program p = text_program(text, name.empty() ? dialect::Program{}.name : name, icws88);
    // The core size and length limit are recorded after the text has passed, so they are the ones
    // it was judged for.
    judge(p, settings);
    p.coresize = settings.coresize;
    p.max_length = settings.max_length;
    return p;
}

namespace {

Program load_file(const std::string& path, const Settings* settings, bool icws88) {
    ProgramFile file;
    std::string error;
    if (!read_program_file(path, file, error)) throw Error(error);
    const ProgramForm form = form_of(file.path, file.bytes);
    const std::string named = base_name(resolve_path(file.path));
    // One branch runs, so the bytes are moved at most once. A source is assembled under its path,
    // which its error messages then show; an object gets an empty name, which the next line fills
    // in.
    Program p = form == ProgramForm::source    ? assemble(file.bytes, file.path)
                : form == ProgramForm::dialect ? text_program(std::move(file.bytes), named, icws88)
                                               : from_object(std::move(file.bytes), "");
    if (p.name.empty() || form == ProgramForm::source) p.name = named;
    // Set before judge, which names the path in its messages when there is one.
    p.path = file.path;
    // Settings matter to dialect texts alone here: for a source or an object they are neither
    // checked nor recorded.
    if (settings && form == ProgramForm::dialect) {
        judge(p, *settings);
        p.coresize = settings->coresize;
        p.max_length = settings->max_length;
    }
    return p;
}

}  // namespace

Program load(const std::string& path) { return load_file(path, nullptr, false); }

Program load(const std::string& path, const Settings& settings, bool icws88) { return load_file(path, &settings, icws88); }

BattleResult battle(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    const Settings& s = settings;
    check(s, programs.size(), nullptr);
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    Kept kept(run, 1);
    BattleRun ran = run_one_battle(s, loaded, nullptr, hooks_for(run, kept));
    return result_of(ran.tally, ran.rounds_run, s.rounds, ran.seed, kept.take(0));
}

std::vector<BattleResult> battles(const std::vector<Program>& programs,
                                  const std::vector<std::vector<std::size_t>>& battles, const Settings& settings,
                                  const Run& run) {
    // The spans view the caller's lists, so no indexes are copied; both outlive the call below.
    const std::vector<std::span<const std::size_t>> spans(battles.begin(), battles.end());
    // The `api::` is needed because the parameter `battles` hides the function's name, and the
    // explicit span type picks the other overload.
    return api::battles(programs, std::span<const std::span<const std::size_t>>(spans), settings, run);
}

std::vector<BattleResult> battles(const std::vector<Program>& programs,
                                  std::span<const std::span<const std::size_t>> battles, const Settings& settings,
                                  const Run& run) {
    const Settings& s = settings;
    std::vector<bool> checked;  // by the number of programs: the settings are checked once for each
    for (std::size_t k = 0; k < battles.size(); ++k) {
        const std::size_t n = battles[k].size();
        // Battles of 2, 2 and 3 programs check the settings twice: `checked` grows to 3 entries,
        // then to 4, and the second battle finds its entry already set.
        if (n >= checked.size()) checked.resize(n + 1, false);
        if (!checked[n]) check(s, n, nullptr);
        checked[n] = true;
        for (std::size_t index : battles[k])
            if (index >= programs.size())
                throw Error("battles[" + std::to_string(k) + "]: program " + std::to_string(index) + " of " +
                            std::to_string(programs.size()));
    }
    // Each program is loaded once, however many battles list it, and after every index has been
    // checked.
    const std::vector<brant::LoadedProgram> loaded = load_all(programs, s);
    Kept kept(run, battles.size());
    RunHooks hooks = hooks_for(run, kept);
    // Each battle's results are made by the thread that ran it, and handed to on_result there, or
    // else kept in `out`.
    std::vector<BattleResult> out(run.on_result ? 0 : battles.size());
    // Chars and not vector<bool>, because several threads set the flags of different battles at
    // once, and packed bits would share memory between them.
    std::vector<char> made(battles.size(), 0);
    // Threads may call this at the same time for different battles: each writes its own element of
    // `out`, which is not resized. `result` is passed on as an lvalue, so on_result can move from
    // it.
    const auto hand = [&](std::size_t k, BattleResult&& result) {
        if (run.on_result) {
            run.on_result(k, result);
        } else {
            out[k] = std::move(result);
        }
    };
    // Uses the locals by reference, which is sound because run_many_battles is called and returns
    // within this function. The flag is set after the result is handed on, so the loop below does
    // not hand it on twice.
    hooks.on_battle = [&](std::size_t k, brant::BattleJob& job) {
        hand(k, result_of(job.tally, job.rounds_run, s.rounds, job.seed, kept.take(k)));
        made[k] = 1;
    };
    std::vector<brant::BattleJob> ran = run_many_battles(s, loaded, battles, hooks);
    // The battles that a stop left unfinished.
    for (std::size_t k = 0; k < ran.size(); ++k)
        if (!made[k]) hand(k, result_of(ran[k].tally, ran[k].rounds_run, s.rounds, ran[k].seed, kept.take(k)));
    return out;
}

TableResult round_robin(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    return table(programs, settings, run, Kind::round_robin);
}

TableResult benchmark(const Program& challenger, const std::vector<Program>& others, const Settings& settings,
                      const Run& run) {
    // The challenger goes first, which makes it program 0 in the pairs and totals, with others[i]
    // as program i + 1.
    std::vector<Program> all{challenger};
    all.insert(all.end(), others.begin(), others.end());
    return table(all, settings, run, Kind::benchmark);
}

}  // namespace brant::api
