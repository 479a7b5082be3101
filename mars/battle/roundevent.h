// A round named by what happened in it: the first round that a program lost or won, or the first
// tie, found among a battle's records; and a program found by the name a player calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mars/battle/roundrecord.h"

namespace brant {

// What the round must have seen, and of which program (by the name as given) when it is a loss
// or a win. `none`: the round is named by its number instead.
struct RoundEvent {
    enum class Kind { none, lost, won, tie };
    Kind kind = Kind::none;
    std::string name{};  // the program's name as given, for lost and won
    std::string text{};  // the whole as given: "lost:imp"
};

// Reads "lost:NAME", "won:NAME" or "tie" (the words in any case, NAME not empty) into `out`;
// false for any other text.
bool parse_round_event(const std::string& text, RoundEvent& out);

// The program that `name` names: the first whose name in the tables (`shown`) or whose file as
// given on the command line (`given`) it is, ignoring ASCII case; nothing when none is.
std::optional<std::size_t> find_program_by_name(const std::string& name, const std::vector<std::string>& shown,
                                                const std::vector<std::string>& given);

// Whether the round `r` of a battle of `programs` programs saw `kind` for `program`: the program
// died (lost); it alone survived among two or more (won); more than one survived, or the one
// program of a battle alone did (tie, for any program).
bool round_shows(const RoundRecord& r, RoundEvent::Kind kind, std::size_t program, std::size_t programs);

// The round chosen, in words, with the program's name `name`: "the first round that NAME lost",
// "the first round that NAME won", "the first tie".
std::string event_words(RoundEvent::Kind kind, const std::string& name);

// That no round of `rounds` saw it, in words: "NAME lost none of the 10 rounds", "NAME won none of
// the 10 rounds", "none of the 10 rounds was a tie".
std::string event_missed_words(RoundEvent::Kind kind, const std::string& name, uint64_t rounds);

}  // namespace brant
