// Naming a round by what happened in it, and finding a program by its name.
#include "mars/battle/roundevent.h"

#include <algorithm>

#include "common/ascii.h"

namespace brant {

namespace {

// The words that name an event, and whether a program's name follows them after a colon.
struct EventWord {
    const char* word;
    RoundEvent::Kind kind;
    bool named;
};
constexpr EventWord kEventWords[] = {
    {"lost", RoundEvent::Kind::lost, true},
    {"won", RoundEvent::Kind::won, true},
    {"tie", RoundEvent::Kind::tie, false},
};

}  // namespace

// `out` is assigned in one step after all checks have passed, so a refused text leaves it as it
// was.
bool parse_round_event(const std::string& text, RoundEvent& out) {
    const std::size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text, which is how a bare "tie"
    // reaches the table.
    const std::string word = upper_case(text.substr(0, colon));
    for (const EventWord& w : kEventWords) {
        if (word != upper_case(w.word)) continue;
        // The colon must be there exactly when the word needs a name: "lost" and "tie:imp" are
        // both refused.
        if (w.named != (colon != std::string::npos)) return false;
        // The first colon ends the word and later ones belong to the name: "won:a:b" names the
        // program "a:b".
        const std::string name = w.named ? text.substr(colon + 1) : std::string();
        if (w.named && name.empty()) return false;
        out = RoundEvent{.kind = w.kind, .name = name, .text = text};
        return true;
    }
    return false;
}

std::optional<std::size_t> find_program_by_name(const std::string& name, const std::vector<std::string>& shown,
                                                const std::vector<std::string>& given) {
    const std::string wanted = upper_case(name);
    // Both names of one program are tried before the next program, so program 0's given name wins
    // over the same shown name of program 1. The lists may differ in length, hence a bounds check
    // for each.
    for (std::size_t i = 0; i < std::max(shown.size(), given.size()); ++i)
        if ((i < shown.size() && upper_case(shown[i]) == wanted) || (i < given.size() && upper_case(given[i]) == wanted))
            return i;
    return std::nullopt;
}

bool round_shows(const RoundRecord& r, RoundEvent::Kind kind, std::size_t program, std::size_t programs) {
    const bool alive = std::find(r.survivors.begin(), r.survivors.end(), program) != r.survivors.end();
    switch (kind) {
        case RoundEvent::Kind::lost: return !alive;
        // A lone program that survives alone has beaten nobody, so it falls to the tie case, as
        // wins() and ties() count it.
        case RoundEvent::Kind::won: return alive && r.survivors.size() == 1 && programs > 1;
        // `program` plays no part here: a program that died in a round that others survived
        // together still gets true.
        case RoundEvent::Kind::tie: return r.survivors.size() > 1 || (programs == 1 && r.survivors.size() == 1);
        case RoundEvent::Kind::none: break;
    }
    return false;
}

std::string event_words(RoundEvent::Kind kind, const std::string& name) {
    switch (kind) {
        case RoundEvent::Kind::lost: return "the first round that " + name + " lost";
        case RoundEvent::Kind::won: return "the first round that " + name + " won";
        case RoundEvent::Kind::tie: return "the first tie";
        case RoundEvent::Kind::none: break;
    }
    return "";
}

// `of` carries its own leading blank and the plural, so the cases can join it directly: one round
// gives " of the 1 round".
std::string event_missed_words(RoundEvent::Kind kind, const std::string& name, uint64_t rounds) {
    const std::string of = " of the " + std::to_string(rounds) + (rounds == 1 ? " round" : " rounds");
    switch (kind) {
        case RoundEvent::Kind::lost: return name + " lost none" + of;
        case RoundEvent::Kind::won: return name + " won none" + of;
        case RoundEvent::Kind::tie: return "none" + of + " was a tie";
        case RoundEvent::Kind::none: break;
    }
    return "";
}

}  // namespace brant
