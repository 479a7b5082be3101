// The Python module's round to step through: brant.Simulator and the brant.Step it returns.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "mars/api/brant.h"
#include "mars/api/pybrant.h"

namespace brant::api::python {

void def_simulator(py::module_& m) {
    // Registered before Simulator, so that the signature pybind11 writes into the docs of step()
    // can name brant.Step instead of the C++ type. The fields are read-only from Python.
    py::class_<Step>(m, "Step", "What one step of a Simulator did.")
        .def_readonly("program", &Step::program, "The program whose turn it was.")
        .def_readonly("address", &Step::address, "The core address of the cell its task ran.")
        .def_readonly("instruction", &Step::instruction,
                      "The instruction there before it ran (None for a cell that holds no instruction).")
        .def_readonly("cycle", &Step::cycle, "The cycle of the turn, from 1.")
        .def_readonly("died", &Step::died, "Whether the program lost its last task.")
        .def_readonly("over", &Step::over, "Whether the round ended with this step.")
        .def("__repr__", [](const Step& s) {
            // The two flags appear just when they are set: a step in which program 1 loses its
            // last task and the round ends reads like <brant.Step program=1 address=42 cycle=7
            // died over>, an ordinary one stops after the cycle.
            return "<brant.Step program=" + std::to_string(s.program) + " address=" + std::to_string(s.address) +
                   " cycle=" + std::to_string(s.cycle) + (s.died ? " died" : "") + (s.over ? " over" : "") + ">";
        });

    // setting_args returns a tuple, while def takes its keywords as separate arguments; std::apply
    // unpacks the one into the pack `settings`, which is expanded as the last arguments of the
    // constructor's definition. The class is defined inside the lambda because the pack exists
    // nowhere else.
    std::apply(
        [&](auto... settings) {
            // pybind11 pairs keywords with the constructor's parameters by position. Here
            // `programs`, `positions` and `first` come first, then the thirteen settings in
            // setting_args' order. A wrong number of keywords fails to compile, but two of the
            // same type in swapped places would compile and quietly exchange their values.
            // py::kw_only makes the settings keywords alone, so Python callers do not depend on
            // their order.
            py::class_<Simulator>(m, "Simulator",
                                  "One round to step through: the programs at `positions` (else drawn from the\n"
                                  "seed as a battle's first round draws them), program `first` moving first (else\n"
                                  "the one that moves first in that round; 0 for positions given),\n"
                                  "under the settings' keywords of brant.battle. run() gives the record that\n"
                                  "brant.battle(..., rounds=1, rounds_detail=True) gives for the same round.")
                .def(py::init([](const std::vector<Program>& programs, std::optional<std::vector<uint32_t>> positions,
                                 std::optional<uint32_t> first, std::optional<int64_t> rounds, int64_t coresize, int64_t cycles,
                                 std::optional<int64_t> processes, int64_t max_length, std::optional<int64_t> distance,
                                 std::optional<int64_t> seed, std::optional<int64_t> fixed_position, bool fixed_series,
                                 const std::string& rules, int64_t threads, std::optional<int64_t> pspace_size,
                                 bool permute) {
                         // The settings are passed on in the order settings_of declares, which is
                         // also that of the keywords. None for `rounds` stays an empty optional up
                         // to there, where it becomes the default count. `positions` is this
                         // call's own copy and can be moved; left empty, it tells the simulator
                         // that no positions were given.
                         return Simulator(programs,
                                          settings_of(rounds, coresize, cycles, processes, max_length, distance, seed,
                                                      fixed_position, fixed_series, rules, threads, pspace_size,
                                                      permute),
                                          std::move(positions), first);
                     }),
                     py::arg("programs"), py::arg("positions") = py::none(), py::arg("first") = py::none(), py::kw_only(),
                     settings...)
                .def("step", &Simulator::step,
                     "Runs one instruction of the program whose turn it is; returns a brant.Step.\n"
                     "Raises RuntimeError once the round is over.")
                // With the interpreter's lock held: another thread could step the same round meanwhile.
                .def("run", &Simulator::run, "Steps to the round's end; returns its brant.RoundRecord.")
                .def_property_readonly("over", &Simulator::over, "Whether the round is over.")
                .def_property_readonly("cycle", &Simulator::cycle,
                                       "The cycle of the next turn, from 1; once over, the cycle it ended in.")
                .def_property_readonly("alive", &Simulator::alive, "The programs alive, by number.")
                .def_property_readonly("positions", &Simulator::positions, "Where each program was loaded.")
                .def("cell", &Simulator::cell, py::arg("address"),
                     "The instruction at `address` (modulo the core size), values in (-coresize/2,\n"
                     "coresize/2]; None for a cell that holds no instruction.")
                .def("tasks", &Simulator::tasks, py::arg("program"),
                     "The addresses of the program's tasks, the next to run first.")
                .def("pspace", &Simulator::pspace, py::arg("program"),
                     "The program's P-space: an empty list under rules without one.")
                .def("record", &Simulator::record, "The round's brant.RoundRecord, as far as it has run.");
        },
        setting_args());
}

}  // namespace brant::api::python
