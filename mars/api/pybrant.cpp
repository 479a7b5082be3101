// The Python module `brant`: the library's functions with their settings as keywords, run with the
// interpreter's lock released.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "brant_version.h"
#include "mars/api/brant.h"
#include "mars/engine/ruleset.h"

namespace py = pybind11;
using namespace brant::api;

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
};

// The settings as Python's keywords name them in messages: "coresize=1: the core size must be ...".
const brant::SettingNames kKeywordNames{{"rounds", "coresize", "cycles", "processes", "max_length", "distance",
                                         "fixed_position", "seed", "fixed_series", "rules", "threads",
                                         "recorded_round"},
                                        "="};

// The run's own keywords, and the progress function that the run calls between shares of rounds.
void prepare(Call& c, bool rounds_detail, bool measures, py::object progress) {
    c.run.rounds_detail = rounds_detail;
    c.run.measures = measures;
    c.run.stop = &c.stop;
    c.progress = std::move(progress);
    // Called between shares of rounds, from whichever thread ran them: it takes the interpreter's
    // lock to call the caller's function, and stops the run on an exception (Ctrl-C is seen by
    // run_released).
    c.run.progress = [&c](uint64_t done, uint64_t total) {
        py::gil_scoped_acquire lock;
        if (c.raised) return;
        try {
            if (!c.progress.is_none()) c.progress(done, total);
        } catch (...) {
            c.raised = std::current_exception();
            c.stop = true;
        }
    };
}

// How often the calling thread looks for Ctrl-C while a run goes on.
constexpr std::chrono::milliseconds kSignalLook{50};

// Runs `f` without the interpreter's lock, then raises what the run's Python code raised. The run
// goes on in a thread of its own while the calling thread looks for Ctrl-C every kSignalLook:
// Python sees signals in its main thread only, and the threads of the run are never that one.
template <class F>
auto run_released(Call& c, F&& f) {
    decltype(f()) result;
    std::exception_ptr failed;
    {
        py::gil_scoped_release unlocked;
        std::mutex m;
        std::condition_variable over;
        bool done = false;
        std::thread run([&] {
            try {
                result = f();
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(m);
            done = true;
            over.notify_one();
        });
        std::unique_lock<std::mutex> hold(m);
        while (!over.wait_for(hold, kSignalLook, [&] { return done; })) {
            hold.unlock();
            {
                py::gil_scoped_acquire lock;
                if (!c.raised && PyErr_CheckSignals() != 0) {
                    c.raised = std::make_exception_ptr(py::error_already_set());
                    c.stop = true;
                }
            }
            hold.lock();
        }
        hold.unlock();
        run.join();
    }
    if (failed) std::rethrow_exception(failed);
    if (c.raised) std::rethrow_exception(c.raised);
    return result;
}

// Defines the run `name`: its leading arguments, of the types `Lead` and named by `lead`, then the
// settings' keywords, each with BRANTM's default (that of Settings), and the run's own; `body`
// runs it on the leading arguments, the settings and the run, with the interpreter's lock released.
template <class... Lead, class Body, class... LeadNames>
void def_run(py::module_& m, const char* name, const char* doc, Body body, LeadNames... lead) {
    m.def(
        name,
        [body](Lead... leading, int64_t rounds, int64_t coresize, int64_t cycles, std::optional<int64_t> processes,
               int64_t max_length, std::optional<int64_t> distance, std::optional<int64_t> seed,
               std::optional<int64_t> fixed_position, bool fixed_series, const std::string& rules, int64_t threads,
               bool rounds_detail, bool measures, py::object progress) {
            Call c;
            c.settings = Settings{.rounds = rounds,
                                  .coresize = coresize,
                                  .cycles = cycles,
                                  .task_limit = processes,
                                  .max_length = max_length,
                                  .distance = distance,
                                  .fixed_position = fixed_position,
                                  .seed = seed,
                                  .fixed_series = fixed_series,
                                  .rules = rules_named(rules),
                                  .threads = threads};
            prepare(c, rounds_detail, measures, std::move(progress));
            return run_released(c, [&] { return body(leading..., c.settings, c.run); });
        },
        lead..., py::kw_only(), py::arg("rounds") = Settings{}.rounds, py::arg("coresize") = Settings{}.coresize,
        py::arg("cycles") = Settings{}.cycles, py::arg("processes") = py::none(),
        py::arg("max_length") = Settings{}.max_length, py::arg("distance") = py::none(), py::arg("seed") = py::none(),
        py::arg("fixed_position") = py::none(), py::arg("fixed_series") = false,
        py::arg("rules") = std::string(Settings{}.rules->name), py::arg("threads") = Settings{}.threads,
        py::arg("rounds_detail") = false, py::arg("measures") = false, py::arg("progress") = py::none(), doc);
}

// The settings a text is assembled for, from parse's and load's keywords (those of a battle that
// a program's constants read); `rules="88"` asks for the '88 subset alone, as -8 does.
Settings text_settings(const py::kwargs& keywords, bool& icws88) {
    Settings s;
    icws88 = false;
    for (const auto& [key, value] : keywords) {
        const std::string k = py::cast<std::string>(key);
        if (k == "rules") {
            s.rules = rules_named(py::cast<std::string>(value));
            icws88 = std::string(s.rules->name) == "88";
        } else if (k == "rounds") s.rounds = py::cast<int64_t>(value);
        else if (k == "coresize") s.coresize = py::cast<int64_t>(value);
        else if (k == "cycles") s.cycles = py::cast<int64_t>(value);
        else if (k == "processes") s.task_limit = py::cast<std::optional<int64_t>>(value);
        else if (k == "max_length") s.max_length = py::cast<int64_t>(value);
        else if (k == "distance") s.distance = py::cast<std::optional<int64_t>>(value);
        else throw py::type_error("unexpected keyword argument '" + k + "'");
    }
    return s;
}

// brant.parse and brant.load: a text of the hills' dialect assembled for the settings given.
void def_text_readers(py::module_& m) {
    m.def(
        "parse",
        [](const std::string& text, std::optional<std::string> name, const py::kwargs& keywords) {
            bool icws88 = false;
            const Settings s = text_settings(keywords, icws88);
            py::gil_scoped_release unlocked;
            return parse(text, name.value_or(""), s, icws88);
        },
        py::arg("text"), py::arg("name") = py::none(),
        "Assembles a text of the hills' dialect for the settings given as keywords (rules='88': its '88 "
        "subset, as -8); raises brant.AssemblyError (.reports) on errors.");
    m.def(
        "load",
        [](const std::string& path, const py::kwargs& keywords) {
            bool icws88 = false;
            const Settings s = text_settings(keywords, icws88);
            py::gil_scoped_release unlocked;
            return keywords.empty() ? load(path) : load(path, s, icws88);
        },
        py::arg("path"),
        "Reads a program file, found as brantm finds it: an object, a source (.rdc), or any other text in "
        "the hills' dialect, assembled for each battle (and judged now for the settings given as keywords).");
}

}  // namespace

PYBIND11_MODULE(brant, m) {
    m.doc() = "BRANTM's engine: Redcode programs in battle, round robins and benchmarks.";
    m.attr("__version__") = BRANT_VERSION;

    static py::exception<AssemblyError> assembly_error(m, "AssemblyError", PyExc_ValueError);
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

    py::class_<Program>(m, "Program", "A program to battle: its name and author, and its object or its text.")
        .def_readwrite("name", &Program::name)
        .def_readonly("author", &Program::author)
        .def_readonly("path", &Program::path)
        .def_property_readonly("object",
                               [](const Program& p) -> py::object {
                                   if (p.form != Program::Form::object) return py::none();
                                   return py::bytes(p.bytes);
                               })
        .def("__repr__", [](const Program& p) { return "<brant.Program " + p.name + ">"; });

    py::class_<Measures>(m, "Measures", "What one program did in one round.")
        .def_readonly("cycles_alive", &Measures::cycles_alive)
        .def_readonly("peak_tasks", &Measures::peak_tasks)
        .def_readonly("spawned", &Measures::spawned)
        .def_readonly("cells_written", &Measures::cells_written);

    py::class_<RoundRecord>(m, "RoundRecord", "One round; programs numbered from 0 in the order given.")
        .def_readonly("round", &RoundRecord::round)
        .def_readonly("positions", &RoundRecord::positions)
        .def_readonly("first", &RoundRecord::first)
        .def_readonly("survivors", &RoundRecord::survivors)
        .def_readonly("cycles", &RoundRecord::cycle)
        .def_readonly("measures", &RoundRecord::measures);

    py::class_<BattleResult>(m, "BattleResult", "The results of a battle, one entry per program.")
        .def_readonly("wins", &BattleResult::wins)
        .def_readonly("losses", &BattleResult::losses)
        .def_readonly("ties", &BattleResult::ties)
        .def_readonly("scores", &BattleResult::scores)
        .def_readonly("rounds", &BattleResult::rounds)
        .def_readonly("rounds_run", &BattleResult::rounds_run)
        .def_readonly("stopped", &BattleResult::stopped)
        .def_readonly("seed", &BattleResult::seed);

    py::class_<PairResult>(m, "PairResult", "One pair of a round robin or a benchmark.")
        .def_readonly("first", &PairResult::first)
        .def_readonly("second", &PairResult::second)
        .def_readonly("result", &PairResult::result);

    py::class_<Standing>(m, "Standing", "A program's place in the table.")
        .def_readonly("program", &Standing::program)
        .def_readonly("wins", &Standing::wins)
        .def_readonly("losses", &Standing::losses)
        .def_readonly("ties", &Standing::ties)
        .def_readonly("score", &Standing::score)
        .def_readonly("pairs", &Standing::pairs);

    py::class_<TableResult>(m, "TableResult", "The results of a round robin or a benchmark.")
        .def_readonly("pairs", &TableResult::pairs)
        .def_readonly("standings", &TableResult::standings)
        .def_readonly("wins", &TableResult::wins)
        .def_readonly("losses", &TableResult::losses)
        .def_readonly("ties", &TableResult::ties)
        .def_readonly("scores", &TableResult::scores)
        .def_readonly("seed", &TableResult::seed)
        .def_readonly("stopped", &TableResult::stopped);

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
        [](Programs programs, const Settings& s, const Run& run) { return battle(programs, s, run); },
        py::arg("programs"));
    def_run<Programs>(
        m, "round_robin", "Runs every pair of different programs.",
        [](Programs programs, const Settings& s, const Run& run) { return round_robin(programs, s, run); },
        py::arg("programs"));
    def_run<const Program&, Programs>(
        m, "benchmark", "Runs the challenger against each of the others; the challenger is program 0 of the table.",
        [](const Program& challenger, Programs others, const Settings& s, const Run& run) {
            return benchmark(challenger, others, s, run);
        },
        py::arg("challenger"), py::arg("others"));
}
