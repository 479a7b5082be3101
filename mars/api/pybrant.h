// What the Python module's files share: the settings as keywords, listed once, and the parts of
// the module defined in files of their own.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "mars/api/brant.h"
#include "mars/engine/ruleset.h"

namespace brant::api::python {

namespace py = pybind11;

// The rounds when none are given: one, or with permute every order and position once (while the
// distance leaves a position: else the check of the settings refuses the distance).
inline int64_t default_rounds(const Settings& s) {
    return s.permute ? std::max<int64_t>(permuted_rounds(s), Settings{}.rounds) : Settings{}.rounds;
}

// The settings from their keywords' values, in the order of setting_args.
inline Settings settings_of(std::optional<int64_t> rounds, int64_t coresize, int64_t cycles,
                            std::optional<int64_t> processes, int64_t max_length, std::optional<int64_t> distance,
                            std::optional<int64_t> seed, std::optional<int64_t> fixed_position, bool fixed_series,
                            const std::string& rules, int64_t threads, std::optional<int64_t> pspace_size,
                            bool permute) {
    Settings s{.rounds = rounds.value_or(Settings{}.rounds),
               .coresize = coresize,
               .cycles = cycles,
               .task_limit = processes,
               .max_length = max_length,
               .distance = distance,
               .fixed_position = fixed_position,
               .seed = seed,
               .fixed_series = fixed_series,
               .rules = rules_named(rules),
               .threads = threads,
               .pspace_size = pspace_size,
               .permute = permute};
    if (!rounds) s.rounds = default_rounds(s);
    return s;
}

// The settings' keywords, each with BRANTM's default (that of Settings; rounds None: one, or with
// permute every combination once): the parameters of settings_of, in its order.
inline auto setting_args() {
    return std::make_tuple(py::arg("rounds") = py::none(), py::arg("coresize") = Settings{}.coresize,
                           py::arg("cycles") = Settings{}.cycles, py::arg("processes") = py::none(),
                           py::arg("max_length") = Settings{}.max_length, py::arg("distance") = py::none(),
                           py::arg("seed") = py::none(), py::arg("fixed_position") = py::none(),
                           py::arg("fixed_series") = false, py::arg("rules") = std::string(Settings{}.rules->name),
                           py::arg("threads") = Settings{}.threads, py::arg("pspace_size") = py::none(),
                           py::arg("permute") = false);
}

// Instruction, Program's constructor, fields and pickling (pyprograms.cpp), after Program is defined.
void def_programs(py::module_& m);
// Simulator and Step (pysimulator.cpp).
void def_simulator(py::module_& m);

}  // namespace brant::api::python
