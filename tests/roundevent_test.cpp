// Rounds named by what happened in them: the words read, a program found by its name, which rounds
// match, and the words that tell the choice.
#include "mars/battle/roundevent.h"

#include <gtest/gtest.h>

namespace roundevent_test {

using namespace brant;
using Kind = RoundEvent::Kind;

namespace {

// The words in any case, a name after the colon of lost and won, none after tie; anything else is
// not an event (a number among it: the caller reads that).
TEST(RoundEvent, Parse) {
    const struct {
        const char* text;
        bool ok;
        Kind kind;
        const char* name;
    } cases[] = {
        {"lost:imp", true, Kind::lost, "imp"},
        {"WON:Dwarf.rdc", true, Kind::won, "Dwarf.rdc"},
        {"tie", true, Kind::tie, ""},
        {"Tie", true, Kind::tie, ""},
        {"lost:a:b", true, Kind::lost, "a:b"},
        {"lost:", false, Kind::none, ""},
        {"lost", false, Kind::none, ""},
        {"tie:imp", false, Kind::none, ""},
        {"lose:imp", false, Kind::none, ""},
        {"2", false, Kind::none, ""},
        {"", false, Kind::none, ""},
    };
    for (const auto& c : cases) {
        RoundEvent e;
        EXPECT_EQ(parse_round_event(c.text, e), c.ok) << c.text;
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.name, c.name) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.text, c.text);
        }
    }
}

// A program is found by the name the table shows or by its file as given, ignoring case; the first
// that matches, and none for a name of neither.
TEST(RoundEvent, FindProgramByName) {
    const std::vector<std::string> shown = {"IMP", "dwarf", "imp"};
    const std::vector<std::string> given = {"imp", "../w/dwarf.rdc", "sub/IMP.MRS"};
    const struct {
        const char* name;
        std::optional<std::size_t> found;
    } cases[] = {
        {"imp", 0}, {"Dwarf", 1}, {"../W/DWARF.RDC", 1}, {"sub/imp.mrs", 2}, {"dwarf.rdc", std::nullopt},
        {"", std::nullopt}, {"im", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_program_by_name(c.name, shown, given), c.found) << c.name;
}

// Lost: the program died; won: it alone survived, among two or more; tie: more than one survived,
// or the one program of a battle did.
TEST(RoundEvent, RoundShows) {
    RoundRecord alone_0, both, alone_1;
    alone_0.survivors = {0};
    both.survivors = {0, 1};
    alone_1.survivors = {1};
    EXPECT_TRUE(round_shows(alone_0, Kind::won, 0, 2));
    EXPECT_FALSE(round_shows(alone_0, Kind::lost, 0, 2));
    EXPECT_TRUE(round_shows(alone_0, Kind::lost, 1, 2));
    EXPECT_FALSE(round_shows(alone_0, Kind::tie, 0, 2));
    EXPECT_FALSE(round_shows(both, Kind::won, 0, 2));
    EXPECT_FALSE(round_shows(both, Kind::lost, 1, 2));
    EXPECT_TRUE(round_shows(both, Kind::tie, 0, 2));
    EXPECT_TRUE(round_shows(alone_1, Kind::won, 1, 3));
    EXPECT_TRUE(round_shows(alone_1, Kind::lost, 2, 3));
    // A program alone in the core wins nothing: it ties when it lives, loses when it dies.
    RoundRecord died;
    EXPECT_FALSE(round_shows(alone_0, Kind::won, 0, 1));
    EXPECT_TRUE(round_shows(alone_0, Kind::tie, 0, 1));
    EXPECT_TRUE(round_shows(died, Kind::lost, 0, 1));
    EXPECT_FALSE(round_shows(died, Kind::tie, 0, 1));
}

TEST(RoundEvent, Words) {
    EXPECT_EQ(event_words(Kind::lost, "imp"), "the first round that imp lost");
    EXPECT_EQ(event_words(Kind::won, "imp"), "the first round that imp won");
    EXPECT_EQ(event_words(Kind::tie, "imp"), "the first tie");
    EXPECT_EQ(event_missed_words(Kind::lost, "imp", 10), "imp lost none of the 10 rounds");
    EXPECT_EQ(event_missed_words(Kind::won, "imp", 1), "imp won none of the 1 round");
    EXPECT_EQ(event_missed_words(Kind::tie, "imp", 3), "none of the 3 rounds was a tie");
}

}  // namespace

}  // namespace roundevent_test
