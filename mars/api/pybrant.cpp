// The Python module `brant`: the library's functions with their settings as keywords, run with the
// interpreter's lock released.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>

#include "brant_version.h"
#include "mars/api/brant.h"
#include "mars/api/pybrant.h"
#include "mars/engine/ruleset.h"

namespace py = pybind11;
using namespace brant::api;
using brant::api::python::settings_of;
using brant::api::python::setting_args;

namespace {

// What a call into a run needs from Python: the settings, and how to run.
struct Call {
    Settings settings;
    Run run;
    py::object progress;  // the caller's function, or None
    // A Python exception raised while the run went on (by `progress`, or KeyboardInterrupt),
    // raised again once it returns.
    std::exception_ptr raised;
    std::atomic<bool> stop{false};
    // When set, called by the calling thread with the interpreter's lock while a watched run goes
    // on, every kMeanwhileLook: brant.battles turns the results made so far into Python's objects.
    std::function<void()> meanwhile;
};

// The settings as Python's keywords name them in messages: "coresize=1: the core size must be ...".
const brant::SettingNames kKeywordNames{{"rounds", "coresize", "cycles", "processes", "max_length", "distance",
                                         "fixed_position", "seed", "fixed_series", "rules", "threads",
                                         "recorded_round", "pspace_size", "permute"},
                                        "="};

// The run's own keywords, and the progress function that the run calls between shares of rounds.
void prepare(Call& c, bool rounds_detail, bool measures, py::object progress) {
    c.run.rounds_detail = rounds_detail;
    c.run.measures = measures;
    c.run.stop = &c.stop;
    c.progress = std::move(progress);
    // Without a function of the caller's the run calls none, and never takes the interpreter's
    // lock (Ctrl-C is seen by run_released).
    if (c.progress.is_none()) return;
    // Called between shares of rounds, from whichever thread ran them: it takes the interpreter's
    // lock to call the caller's function, and stops the run on an exception.
    c.run.progress = [&c](uint64_t done, uint64_t total) {
        py::gil_scoped_acquire lock;
        if (c.raised) return;
        try {
            c.progress(done, total);
        } catch (...) {
            c.raised = std::current_exception();
            c.stop = true;
        }
    };
}

// How often the calling thread looks for Ctrl-C while a run goes on, and how often when it has
// something to do meanwhile.
constexpr std::chrono::milliseconds kSignalLook{50};
constexpr std::chrono::milliseconds kMeanwhileLook{1};

// The most steps (a program's turn, or a cell of the core cleared for a round) that a run may take
// in the calling thread, with no thread of its own: at the engine's pace a few milliseconds at
// most, after which the interpreter sees a Ctrl-C as the call returns. A larger run goes on in a
// thread of its own, and the calling thread looks for Ctrl-C meanwhile.
constexpr double kUnwatchedSteps = 1 << 20;

// A bound on the steps of `battles` battles of `programs` programs each under `s`: every program
// takes a turn each cycle of each round, and each round clears the core. Settings not yet checked
// count as none.
double steps_of(const Settings& s, double battles, double programs) {
    const auto at_least_0 = [](int64_t v) { return static_cast<double>(std::max<int64_t>(v, 0)); };
    return battles * at_least_0(s.rounds) * (at_least_0(s.cycles) * programs + at_least_0(s.coresize));
}

// Runs `run` in a thread of its own while the calling thread, which does not hold the
// interpreter's lock, looks for Ctrl-C every kSignalLook (and does c.meanwhile every
// kMeanwhileLook): Python sees signals in its main thread only, and the threads of the run are
// never that one.
void run_watched(Call& c, const std::function<void()>& run) {
    const std::chrono::milliseconds look = c.meanwhile ? kMeanwhileLook : kSignalLook;
    std::mutex m;
    std::condition_variable over;
    bool done = false;
    std::thread worker([&] {
        run();
        std::lock_guard<std::mutex> hold(m);
        done = true;
        over.notify_one();
    });
    std::unique_lock<std::mutex> hold(m);
    while (!over.wait_for(hold, look, [&] { return done; })) {
        hold.unlock();
        {
            py::gil_scoped_acquire lock;
            if (!c.raised && PyErr_CheckSignals() != 0) {
                c.raised = std::make_exception_ptr(py::error_already_set());
                c.stop = true;
            }
            // What it raises (MemoryError) stops the run, as a progress function's error does.
            try {
                if (c.meanwhile && !c.raised) c.meanwhile();
            } catch (...) {
                c.raised = std::current_exception();
                c.stop = true;
            }
        }
        hold.lock();
    }
    hold.unlock();
    worker.join();
}

// Runs `f` without the interpreter's lock, watched for Ctrl-C (run_watched) when it may take more
// than kUnwatchedSteps steps, then raises what the run's Python code raised.
template <class F>
auto run_released(Call& c, double steps, F&& f) {
    decltype(f()) result;
    std::exception_ptr failed;
    const auto run = [&] {
        try {
            result = f();
        } catch (...) {
            failed = std::current_exception();
        }
    };
    {
        py::gil_scoped_release unlocked;
        if (steps <= kUnwatchedSteps) {
            run();
        } else {
            run_watched(c, run);
        }
    }
    if (failed) std::rethrow_exception(failed);
    if (c.raised) std::rethrow_exception(c.raised);
    return result;
}

// The body of a run whose result Python takes once it returns: `f` on the leading arguments, the
// settings and the run, with the interpreter's lock released (run_released).
template <class F>
auto at_end(F f) {
    return [f](Call& c, double steps, const auto&... leading) {
        return run_released(c, steps, [&] { return f(leading..., c.settings, c.run); });
    };
}

// Defines the run `name`: its leading arguments, of the types `Lead` and named by `lead`, then the
// settings' keywords (setting_args), and the run's own; `body` runs it from the call, the bound on
// its steps that `steps` gives (steps_of) and the leading arguments.
template <class... Lead, class Body, class Steps, class... LeadNames>
void def_run(py::module_& m, const char* name, const char* doc, Body body, Steps steps, LeadNames... lead) {
    std::apply(
        [&](auto... settings) {
            m.def(
                name,
                [body, steps](Lead... leading, std::optional<int64_t> rounds, int64_t coresize, int64_t cycles,
                       std::optional<int64_t> processes, int64_t max_length, std::optional<int64_t> distance,
                       std::optional<int64_t> seed, std::optional<int64_t> fixed_position, bool fixed_series,
                       const std::string& rules, int64_t threads, std::optional<int64_t> pspace_size, bool permute,
                       bool rounds_detail, bool measures, py::object progress) {
                    Call c;
                    c.settings = settings_of(rounds, coresize, cycles, processes, max_length, distance, seed,
                                             fixed_position, fixed_series, rules, threads, pspace_size, permute);
                    prepare(c, rounds_detail, measures, std::move(progress));
                    return body(c, steps(leading..., c.settings), leading...);
                },
                lead..., py::kw_only(), settings..., py::arg("rounds_detail") = false, py::arg("measures") = false,
                py::arg("progress") = py::none(), doc);
        },
        setting_args());
}

// Many battles' programs: each distinct program once, and each battle's as indexes among them,
// one battle's after another in one list (`indexes`), each battle's a span of it (`lists`).
struct ManyBattles {
    std::vector<Program> programs;
    std::vector<std::size_t> indexes;
    std::vector<std::span<const std::size_t>> lists;
    // Moved, never copied: a copy's spans would be the original's.
    ManyBattles() = default;
    ManyBattles(ManyBattles&&) = default;
    ManyBattles& operator=(ManyBattles&&) = default;
};

// brant.battles: the battles' results as a list, each made into Python's object by the calling
// thread as soon as it and those before it are made, while the later battles run (c.meanwhile),
// so that making the objects, which only the thread holding the interpreter's lock can do, does
// not wait for the run's end. A run short enough to go on in the calling thread gives them all at
// its end.
py::object battles_in_turn(Call& c, double steps, const ManyBattles& many) {
    if (steps <= kUnwatchedSteps)
        return py::cast(run_released(c, steps, [&] { return battles(many.programs, many.lists, c.settings, c.run); }));
    const std::size_t count = many.lists.size();
    // Each battle's results, moved by the thread that ran it to the heap, where the object that
    // Python is given takes them over; null until then.
    const std::unique_ptr<std::atomic<BattleResult*>[]> made(new std::atomic<BattleResult*>[count]);
    for (std::size_t k = 0; k < count; ++k) made[k] = nullptr;
    py::list out(count);
    std::size_t next = 0;  // the first battle whose object is not yet made
    // The type found once, not for each object (py::cast looks it up by its name every time).
    const py::detail::type_info* type = py::detail::get_type_info(typeid(BattleResult), true);
    const auto make = [&](BattleResult* r) {
        made[next] = nullptr;
        const py::handle object = py::detail::type_caster_generic::cast(r, py::return_value_policy::take_ownership,
                                                                        py::handle(), type, nullptr, nullptr);
        if (!object) throw py::error_already_set();
        PyList_SET_ITEM(out.ptr(), next++, object.ptr());
    };
    // Those that were moved to the heap and never given to Python.
    struct Unclaimed {
        std::atomic<BattleResult*>* made;
        std::size_t count;
        ~Unclaimed() {
            for (std::size_t k = 0; k < count; ++k) delete made[k].load();
        }
    } unclaimed{made.get(), count};
    c.run.on_result = [&](std::size_t k, BattleResult& r) {
        made[k].store(new BattleResult(std::move(r)), std::memory_order_release);
    };
    c.meanwhile = [&] {
        for (BattleResult* r; next < count && (r = made[next].load(std::memory_order_acquire));) make(r);
    };
    run_released(c, steps, [&] { return battles(many.programs, many.lists, c.settings, c.run); });
    // Those made after the last look, and those that a stop left unfinished.
    while (next < count) make(made[next].load(std::memory_order_acquire));
    return out;
}

// The settings a text is assembled for, from parse's and load's keywords: the runs' own
// (setting_args, read by settings_of), so that a keyword means one thing everywhere and any other
// raises TypeError, naming `function` and the keywords it takes; `rules="88"` asks for the '88
// subset alone, as -8 does.
Settings text_settings(const char* function, const py::kwargs& keywords, bool& icws88) {
    Settings s;
    std::apply(
        [&](auto... settings) {
            const py::cpp_function read(
                [&s](std::optional<int64_t> rounds, int64_t coresize, int64_t cycles, std::optional<int64_t> processes,
                     int64_t max_length, std::optional<int64_t> distance, std::optional<int64_t> seed,
                     std::optional<int64_t> fixed_position, bool fixed_series, const std::string& rules,
                     int64_t threads, std::optional<int64_t> pspace_size, bool permute) {
                    s = settings_of(rounds, coresize, cycles, processes, max_length, distance, seed, fixed_position,
                                    fixed_series, rules, threads, pspace_size, permute);
                },
                py::name(function), py::kw_only(), settings...);
            read(**keywords);
        },
        setting_args());
    icws88 = std::string(s.rules->name) == "88";
    return s;
}

// brant.parse and brant.load: a text of the hills' dialect assembled for the settings given.
void def_text_readers(py::module_& m) {
    m.def(
        "parse",
        [](const std::string& text, std::optional<std::string> name, const py::kwargs& keywords) {
            bool icws88 = false;
            const Settings s = text_settings("parse", keywords, icws88);
            py::gil_scoped_release unlocked;
            return parse(text, name.value_or(""), s, icws88);
        },
        py::arg("text"), py::arg("name") = py::none(),
        "Assembles a text of the hills' dialect for the settings given as keywords, brant.battle's (rules='88': "
        "its '88 subset, as -8); raises brant.AssemblyError (.reports) on errors.");
    m.def(
        "load",
        [](const std::string& path, const py::kwargs& keywords) {
            bool icws88 = false;
            const Settings s = text_settings("load", keywords, icws88);
            py::gil_scoped_release unlocked;
            return keywords.empty() ? load(path) : load(path, s, icws88);
        },
        py::arg("path"),
        "Reads a program file, found as brantm finds it: an object, a source (.rdc), or any other text in "
        "the hills' dialect, assembled for each battle (and judged now for the settings given as keywords, "
        "brant.battle's).");
}

}  // namespace

namespace pybind11::detail {

// A sequence of sequences of brant.Program as ManyBattles: each object is cast the first time it
// is met and found by its identity after that.
template <>
struct type_caster<ManyBattles> {
    PYBIND11_TYPE_CASTER(ManyBattles, const_name("Sequence[Sequence[Program]]"));
    bool load(handle src, bool) {
        const object battles = items_of(src);
        if (!battles) return false;
        const Py_ssize_t count = PySequence_Fast_GET_SIZE(battles.ptr());
        std::vector<std::size_t> ends;  // of each battle's indexes
        ends.reserve(static_cast<std::size_t>(count));
        value.indexes.reserve(static_cast<std::size_t>(count) * 2);
        // Each program by its object, so each object is cast once: every object met is kept alive
        // until the end, so that no address is met again for another (a battle given as another
        // kind of sequence is copied into a list, which would free what it alone held).
        std::unordered_map<PyObject*, std::size_t> seen;
        std::vector<object> copies;
        for (Py_ssize_t k = 0; k < count; ++k) {
            PyObject* const battle = PySequence_Fast_GET_ITEM(battles.ptr(), k);
            const object programs = items_of(battle);
            if (!programs) return false;
            if (programs.ptr() != battle) copies.push_back(programs);
            const Py_ssize_t n = PySequence_Fast_GET_SIZE(programs.ptr());
            PyObject** items = PySequence_Fast_ITEMS(programs.ptr());
            for (Py_ssize_t i = 0; i < n; ++i) {
                auto [at, added] = seen.try_emplace(items[i], value.programs.size());
                if (added) {
                    make_caster<const Program&> caster;
                    if (!caster.load(items[i], true)) return false;
                    value.programs.push_back(cast_op<const Program&>(caster));
                }
                value.indexes.push_back(at->second);
            }
            ends.push_back(value.indexes.size());
        }
        value.lists.reserve(ends.size());
        std::size_t from = 0;
        for (std::size_t end : ends) {
            value.lists.push_back(std::span<const std::size_t>(value.indexes).subspan(from, end - from));
            from = end;
        }
        return true;
    }

    // The items of a sequence other than a string, read in place from a list or a tuple (else
    // copied into a list); none for anything else.
    static object items_of(handle src) {
        if (!isinstance<sequence>(src) || isinstance<str>(src)) return object();
        object items = reinterpret_steal<object>(PySequence_Fast(src.ptr(), ""));
        if (!items) PyErr_Clear();
        return items;
    }
};

}  // namespace pybind11::detail

PYBIND11_MODULE(brant, m) {
    m.doc() = "BRANTM's engine: Redcode programs in battle, round robins and benchmarks.";
    m.attr("__version__") = BRANT_VERSION;

    static py::exception<AssemblyError> assembly_error(m, "AssemblyError", PyExc_ValueError);
    assembly_error.attr("__doc__") = "A source with errors (a ValueError); .reports holds the assembler's error lines.";
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const SettingError& e) {
            PyErr_SetString(PyExc_ValueError, fault_message(e.fault(), kKeywordNames).c_str());
        } catch (const AssemblyError& e) {
            py::object error = py::reinterpret_borrow<py::object>(assembly_error.ptr())(e.what());
            error.attr("reports") = py::cast(e.reports());
            PyErr_SetObject(assembly_error.ptr(), error.ptr());
        } catch (const Error& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });

    py::class_<Program>(m, "Program", "A program to battle: its name, and its object, load-file text or instructions.")
        .def_readwrite("name", &Program::name, "Its name, which results and messages show.")
        .def_readonly("path", &Program::path, "The file it was read from, or ''.")
        .def_property_readonly(
            "object",
            [](const Program& p) -> py::object {
                if (p.form != Program::Form::object) return py::none();
                return py::bytes(p.bytes);
            },
            "The object file's bytes, or None for a program of another form.")
        .def("__repr__", [](const Program& p) { return "<brant.Program " + p.name + ">"; });
    brant::api::python::def_programs(m);

    py::class_<Measures>(m, "Measures", "What one program did in one round.")
        .def_readonly("cycles_alive", &Measures::cycles_alive, "The cycles it had a task in.")
        .def_readonly("peak_tasks", &Measures::peak_tasks, "The most tasks it had at once.")
        .def_readonly("spawned", &Measures::spawned, "The tasks it started (SPL).")
        .def_readonly("cells_written", &Measures::cells_written, "The cells it wrote.");

    py::class_<RoundRecord>(m, "RoundRecord", "One round; programs numbered from 0 in the order given.")
        .def_readonly("round", &RoundRecord::round, "The round's number, from 1.")
        .def_readonly("positions", &RoundRecord::positions, "Where each program was loaded.")
        .def_readonly("first", &RoundRecord::first, "The program that moved first.")
        .def_readonly("survivors", &RoundRecord::survivors, "The programs alive at the end.")
        .def_readonly("cycles", &RoundRecord::cycle, "The cycle the round ended in, from 1.")
        .def_readonly("measures", &RoundRecord::measures, "Each program's Measures, when asked for; else empty.");

    py::class_<BattleResult>(m, "BattleResult", "The results of a battle, one entry per program.")
        .def_readonly("wins", &BattleResult::wins, "Each program's wins.")
        .def_readonly("losses", &BattleResult::losses, "Each program's losses.")
        .def_readonly("ties", &BattleResult::ties, "Each program's ties.")
        .def_readonly("scores", &BattleResult::scores, "Each program's score (3 a win, 1 a tie, as brantm counts).")
        .def_readonly("rounds", &BattleResult::rounds, "The RoundRecords, with rounds_detail or measures.")
        .def_readonly("rounds_run", &BattleResult::rounds_run, "The rounds that ran: fewer than asked when stopped.")
        .def_readonly("stopped", &BattleResult::stopped, "Whether the run was stopped before its end.")
        .def_readonly("seed", &BattleResult::seed, "The seed its positions were drawn from.");

    py::class_<PairResult>(m, "PairResult", "One pair of a round robin or a benchmark.")
        .def_readonly("first", &PairResult::first, "The first program's index.")
        .def_readonly("second", &PairResult::second, "The second program's index.")
        .def_readonly("result", &PairResult::result, "The pair's BattleResult.");

    py::class_<Standing>(m, "Standing", "A program's place in the table.")
        .def_readonly("program", &Standing::program, "The program's index.")
        .def_readonly("wins", &Standing::wins, "Its wins over all its pairs.")
        .def_readonly("losses", &Standing::losses, "Its losses.")
        .def_readonly("ties", &Standing::ties, "Its ties.")
        .def_readonly("score", &Standing::score, "Its score.")
        .def_readonly("pairs", &Standing::pairs, "The pairs it was in.");

    py::class_<TableResult>(m, "TableResult", "The results of a round robin or a benchmark.")
        .def_readonly("pairs", &TableResult::pairs, "Each pair's PairResult.")
        .def_readonly("standings", &TableResult::standings, "The Standings, ranked by score.")
        .def_readonly("wins", &TableResult::wins, "Each program's wins, in the order given.")
        .def_readonly("losses", &TableResult::losses, "Each program's losses.")
        .def_readonly("ties", &TableResult::ties, "Each program's ties.")
        .def_readonly("scores", &TableResult::scores, "Each program's scores.")
        .def_readonly("seed", &TableResult::seed, "The seed all pairs share; None with fixed_series.")
        .def_readonly("stopped", &TableResult::stopped, "Whether the run was stopped.");

    // Reading a file and assembling a program go on without the interpreter's lock.
    m.def("assemble", &assemble, py::arg("text"), py::arg("name") = "", py::call_guard<py::gil_scoped_release>(),
          "Assembles Redcode source text; raises brant.AssemblyError (.reports) on errors.");
    def_text_readers(m);
    m.def(
        "from_object", [](py::bytes bytes, std::string name) { return from_object(std::string(bytes), std::move(name)); },
        py::arg("object"), py::arg("name") = "", "A program from the bytes of an object file.");
    m.def("from_load_text", &from_load_text, py::arg("text"), py::arg("name") = "",
          "A program from the text of a load file.");

    using Programs = const std::vector<Program>&;
    def_run<Programs>(
        m, "battle", "Runs a battle of 1 to 36 programs.",
        at_end([](Programs programs, const Settings& s, const Run& run) { return battle(programs, s, run); }),
        [](Programs programs, const Settings& s) { return steps_of(s, 1, static_cast<double>(programs.size())); },
        py::arg("programs"));
    def_run<Programs>(
        m, "round_robin", "Runs every pair of different programs.",
        at_end([](Programs programs, const Settings& s, const Run& run) { return round_robin(programs, s, run); }),
        [](Programs programs, const Settings& s) {
            const double n = static_cast<double>(programs.size());
            return steps_of(s, n * (n - 1) / 2, 2);
        },
        py::arg("programs"));
    def_run<const Program&, Programs>(
        m, "benchmark", "Runs the challenger against each of the others; the challenger is program 0 of the table.",
        at_end([](const Program& challenger, Programs others, const Settings& s, const Run& run) {
            return benchmark(challenger, others, s, run);
        }),
        [](const Program&, Programs others, const Settings& s) {
            return steps_of(s, static_cast<double>(others.size()), 2);
        },
        py::arg("challenger"), py::arg("others"));
    // The programs of many battles, each program loaded once however many battles it is in: its
    // object is cast once, the first time it is met (run_many, below).
    def_run<const ManyBattles&>(
        m, "battles",
        "Runs many battles in one call, their rounds shared out over `threads` together; a list of\n"
        "BattleResults in the order given, each as brant.battle(programs, ...) gives it.",
        [](Call& c, double steps, const ManyBattles& many) { return battles_in_turn(c, steps, many); },
        [](const ManyBattles& many, const Settings& s) {
            double steps = 0;
            for (const std::span<const std::size_t> list : many.lists) steps += steps_of(s, 1, static_cast<double>(list.size()));
            return steps;
        },
        py::arg("battles"));
    brant::api::python::def_simulator(m);
}
