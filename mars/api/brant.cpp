// The library's functions: settings checked as BRANTM checks its options, programs loaded for
// each run, and the runs of mars/api/runs.h, with their results turned into plain data.
#include "mars/api/brant.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/ascii.h"
#include "common/filelookup.h"
#include "mars/api/loadtext.h"
#include "mars/api/runs.h"
#include "mars/battle/results.h"
#include "mars/front/options.h"
#include "mars/front/programfile.h"

namespace brant::api {

namespace {

// What asks for which pairs, as the options name it.
enum class Kind { battle, round_robin, benchmark };

// The settings as BRANTM's options, checked by BRANTM's own parser, so that every range, default
// and message is BRANTM's. `programs` stand for the files.
Options to_options(const Settings& s, std::size_t programs, Kind kind) {
    std::vector<std::string> args;
    auto number = [&](const char* option, int64_t value) {
        args.push_back(option);
        args.push_back(std::to_string(value));
    };
    number("-r", s.rounds);
    number("-s", s.coresize);
    number("-c", s.cycles);
    if (s.processes) number("-p", *s.processes);
    number("-l", s.max_length);
    if (s.distance) number("-d", *s.distance);
    if (s.seed) number("-g", *s.seed);
    if (s.fixed_position) number("-F", *s.fixed_position);
    if (s.fixed_series) args.push_back("-f");
    args.push_back("--rules=" + s.rules);
    if (s.threads != 0) number("-j", s.threads);
    if (kind == Kind::round_robin) args.push_back("--round-robin");
    if (kind == Kind::benchmark) args.push_back("--benchmark");
    for (std::size_t i = 0; i < programs; ++i) args.push_back("program" + std::to_string(i + 1));
    Options o;
    std::string error;
    if (!parse_options(args, o, error)) throw Error(error);
    return o;
}

std::vector<brant::Program> load_all(const std::vector<Program>& programs, const Options& o) {
    std::vector<brant::Program> loaded(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        std::string error;
        const bool ok = programs[i].form == Program::Form::object
                            ? load_program(programs[i].bytes, o.coresize, o.max_length, loaded[i], error)
                            : read_load_text(programs[i].bytes, o.rules, o.coresize, o.max_length, loaded[i], error);
        if (!ok) throw Error((programs[i].path.empty() ? programs[i].name : programs[i].path) + ": " + error);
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
    const Options o = to_options(settings, programs.size(), kind);
    const std::vector<brant::Program> loaded = load_all(programs, o);
    std::vector<brant::PairResult> pairs =
        kind == Kind::benchmark ? challenger_pairs(programs.size()) : all_pairs(programs.size());
    std::vector<std::vector<RoundRecord>> kept(pairs.size());
    PairsRun ran = run_pair_battles(o, loaded, std::move(pairs), hooks_for(run, kept));
    TableResult out;
    out.seed = ran.seed;
    for (std::size_t k = 0; k < ran.pairs.size(); ++k) {
        const brant::PairResult& p = ran.pairs[k];
        out.pairs.push_back({p.first, p.second, result_of(p.tally, ran.rounds_run[k], o.rounds, ran.seed, std::move(kept[k]))});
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

bool ends_with(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(extension);
}

}  // namespace

Program assemble(const std::string& text, const std::string& name) {
    char* reports_text = nullptr;
    std::size_t reports_size = 0;
    std::FILE* reports = ::open_memstream(&reports_text, &reports_size);
    if (!reports) throw Error(name + ": cannot be assembled: " + std::strerror(errno));
    std::string object;
    const std::string why = assemble_in_memory(text, name, reports, object);
    std::fclose(reports);
    std::vector<std::string> lines;
    std::string all(reports_text ? reports_text : "", reports_size);
    std::free(reports_text);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    if (!why.empty()) throw AssemblyError(name + ": " + why, std::move(lines));
    return Program{name, Program::Form::object, std::move(object), ""};
}

Program from_object(std::string bytes, std::string name) {
    return Program{std::move(name), Program::Form::object, std::move(bytes), ""};
}

Program from_load_text(std::string text, std::string name) {
    return Program{std::move(name), Program::Form::load_text, std::move(text), ""};
}

Program load(const std::string& path) {
    const std::string candidates[] = {path, path + ".mrs", path + ".rdc"};
    std::FILE* in = nullptr;
    std::string found;
    for (const std::string& candidate : candidates) {
        errno = 0;
        in = open_existing(candidate);
        if (in || errno != ENOENT) {
            found = candidate;
            break;
        }
    }
    if (!in && found.empty())
        throw Error(path + ": cannot be opened, nor " + candidates[1] + ", nor " + candidates[2] + ": " +
                    std::strerror(ENOENT));
    if (!in) throw Error(found + ": cannot be opened: " + std::strerror(errno));
    std::string bytes;
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    const bool read = !std::ferror(in);
    std::fclose(in);
    if (!read) throw Error(found + ": cannot be read");
    Program p = ends_with(found, ".rdc")   ? assemble(bytes, found)
                : ends_with(found, ".red") ? from_load_text(std::move(bytes), "")
                                           : from_object(std::move(bytes), "");
    p.name = base_name(resolve_path(found));
    p.path = found;
    return p;
}

BattleResult battle(const std::vector<Program>& programs, const Settings& settings, const Run& run) {
    const Options o = to_options(settings, programs.size(), Kind::battle);
    const std::vector<brant::Program> loaded = load_all(programs, o);
    std::vector<std::vector<RoundRecord>> kept(1);
    BattleRun ran = run_one_battle(o, loaded, nullptr, hooks_for(run, kept));
    return result_of(ran.tally, ran.rounds_run, o.rounds, ran.seed, std::move(kept[0]));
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
