// Fuzz target: the assembler's run over arbitrary source bytes, with checks that its console
// output, listing and object image agree with each other and with a plain model of line reading.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembler/diagnostics.h"
#include "assembler/driver.h"
#include "common/objectfile.h"
#include "disassembler/disasm.h"
#include "fuzzcheck.h"

using fuzzcheck::format;

namespace {

// Runs the assembler on the fuzzer's bytes, with memory streams as its source, console and
// listing, and compares the results with each other. check_run takes the object image first, then
// the console, the listing and a disassembly, because later steps use what earlier ones found: the
// error numbers gathered from the console decide which listing lines must match a record of the
// image. model_lines and listed_text predict the listed text from the source alone, while
// parse_report and parse_listing_line take printed lines apart and fail the run on a malformed
// one.
const char* const kSourceName = "FUZZ.RDC";
const std::string kHeader = "BRANTA Redcode assembler, version 1.1\n\nline  addr  o A-oper B-oper label   opcode  operands\n\n";

// One source line as the line reader should deliver it.
struct ModelLine {
    // Without the newline or colon that ended the line.
    std::string text;
    bool overlong = false;  // the physical line had not ended within 254 characters
};

// The lines of a source: CR LF reads as a newline and Ctrl-Z as the end of the file; a newline
// or a colon ends a line; a line that has not ended within 254 characters keeps those and loses
// the rest of its physical line; an empty line right before the end is not delivered.
std::vector<ModelLine> model_lines(const uint8_t* data, std::size_t size) {
    std::string s;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        // Only the CR of a pair is dropped; its LF is kept on the next turn. A CR with no LF after
        // it stays in the text.
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        s.push_back(static_cast<char>(data[i]));
    }
    std::vector<ModelLine> lines;
    std::size_t pos = 0;
    bool eof = false;
    // Like getc, this sets eof only when a read is tried past the last character, not when the
    // last character is taken. The loops below depend on that.
    auto read = [&]() -> int {
        if (pos < s.size()) return static_cast<unsigned char>(s[pos++]);
        eof = true;
        return -1;
    };
    while (!eof) {
        ModelLine line;
        int c;
        int count = 0;
        // The character that ends the line, or the -1 read at the end of the source, is pushed too
        // and taken off after the loop. The limit of 255 leaves room for it, so 254 characters and
        // a newline still make a whole line.
        do {
            c = read();
            line.text.push_back(static_cast<char>(c));
            ++count;
        } while (c != '\n' && c != ':' && !eof && count < 255);
        line.text.pop_back();
        --count;
        // With 300 letters before the newline, the loop above stops on the 255th and 254 are kept;
        // this skip then drops the rest up to and including the newline. A colon does not end the
        // skip.
        if (count == 254 && c != '\n' && c != ':' && !eof) {
            line.overlong = true;
            do c = read();
            while (c != '\n' && !eof);
        }
        // Looks one character ahead to learn whether the source is at its end, and steps back if
        // it is not. For "a" and a newline, this read sets eof with count at 1, so the line is
        // kept and the outer loop ends. With a second newline, the next turn has count 0 at eof
        // and delivers nothing.
        read();
        if (eof && count == 0) break;
        if (!eof) --pos;
        lines.push_back(line);
    }
    return lines;
}

// The source text as the listing shows it: up to its first NUL, tabs expanded to stops of 8.
std::string listed_text(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    for (char c : text) {
        if (c == '\0') break;
        if (c == '\t') {
            // i is the column within the text, not within the listing line. A tab gives at least
            // one blank: 5 of them at column 3, and 8 at column 8.
            do {
                out.push_back(' ');
                ++i;
            } while (i % 8 != 0);
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// Takes capital digits only. A range past the end of the string gives false, and the directive
// check leans on that: it compares at offset at + 5 only once this has shown that the string
// reaches so far.
bool is_hex(const std::string& s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    for (std::size_t i = at; i < at + n; ++i) {
        char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Needs a range that is_hex has accepted, so that anything above '9' is a capital letter: "1F"
// gives 1, then 1 * 16 + 15 = 31.
unsigned hex_value(const std::string& s, std::size_t at, std::size_t n) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 16 + unsigned(s[i] <= '9' ? s[i] - '0' : s[i] - 'A' + 10);
    return v;
}

// A string shorter than the prefix is compared whole and so gives false.
bool has_prefix(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// An error report parsed from the console.
struct Report {
    int number;
    long line;
};

// Parses "Error N in FUZZ.RDC line L : message"; false when the line is no report.
bool parse_report(const std::string& text, Report& r) {
    if (!has_prefix(text, "Error ")) return false;
    int n = -1;
    long line = -1;
    // The file name is skipped by %*s, which is not counted, so a full match gives 2. This needs a
    // name without blanks.
    FUZZ_CHECK(std::sscanf(text.c_str(), "Error %d in %*s line %ld", &n, &line) == 2, "malformed report: %s",
               text.c_str());
    // Numbers 5 and 12 are not accepted in a report. The range must be checked here, before n
    // indexes errormsg below.
    FUZZ_CHECK(n >= 0 && n <= 12 && n != 5 && n != 12, "report of error %d: %s", n, text.c_str());
    // Building the line again and comparing it whole catches what sscanf lets pass, such as extra
    // blanks or another message text.
    FUZZ_CHECK(text == format("Error %d in %s line %ld : %s", n, kSourceName, line, brant::errormsg[n]),
               "malformed report: %s", text.c_str());
    r = {n, line};
    return true;
}

// A listing line taken apart.
struct ListingLine {
    enum Kind { kNone, kInstruction, kDirective } kind = kNone;
    // Set only for kInstruction. The value of a directive is checked for its form but not kept.
    unsigned location = 0, opcode = 0, amode = 0, avalue = 0, bmode = 0, bvalue = 0;
    std::string text;
};

ListingLine parse_listing_line(const std::string& l, long number) {
    ListingLine out;
    std::string prefix = format("%4ld ", number);
    FUZZ_CHECK(has_prefix(l, prefix), "listing line %ld does not start with its number: %s", number, l.c_str());
    std::size_t at = prefix.size();
    std::size_t fields_end = at;
    // The location alone decides that the line holds an instruction; after that the other fields
    // must fit too. Source text cannot pass for a location, since without fields the columns up to
    // 28 must be blank.
    if (l.size() >= at + 23 && l[at] == ' ' && is_hex(l, at + 1, 4) && l.compare(at + 5, 2, "  ") == 0) {
        // " LLLL  o A-aaaa B-bbbb "
        FUZZ_CHECK(l[at + 7] >= '0' && l[at + 7] <= '9' && l[at + 8] == ' ' && l[at + 9] >= '0' && l[at + 9] <= '3' &&
                       l[at + 10] == '-' && is_hex(l, at + 11, 4) && l[at + 15] == ' ' && l[at + 16] >= '0' &&
                       l[at + 16] <= '3' && l[at + 17] == '-' && is_hex(l, at + 18, 4) && l[at + 22] == ' ',
                   "malformed instruction fields on listing line %ld: %s", number, l.c_str());
        out.kind = ListingLine::kInstruction;
        out.location = hex_value(l, at + 1, 4);
        out.opcode = unsigned(l[at + 7] - '0');
        out.amode = unsigned(l[at + 9] - '0');
        out.avalue = hex_value(l, at + 11, 4);
        out.bmode = unsigned(l[at + 16] - '0');
        out.bvalue = hex_value(l, at + 18, 4);
        fields_end = at + 23;
    } else if (l.size() > at && l[at] == '(') {
        FUZZ_CHECK(is_hex(l, at + 1, 4) && l.compare(at + 5, 2, ") ") == 0, "malformed directive on line %ld: %s",
                   number, l.c_str());
        out.kind = ListingLine::kDirective;
        fields_end = at + 7;
    }
    // With a number of up to four digits the instruction fields end at 5 + 23 = 28, just where the
    // text begins. A five-digit number moves both to 29. A directive ends at 12 and is padded up
    // to 28.
    std::size_t text_at = fields_end < 28 ? 28 : fields_end;
    FUZZ_CHECK(l.size() >= text_at, "listing line %ld is cut short: %s", number, l.c_str());
    for (std::size_t i = fields_end; i < text_at; ++i)
        FUZZ_CHECK(l[i] == ' ', "listing line %ld is not padded with blanks: %s", number, l.c_str());
    out.text = l.substr(text_at);
    return out;
}

void check_run(const uint8_t* data, std::size_t size) {
    fuzzcheck::MemIn source(data, size);
    fuzzcheck::MemOut console, listing;
    // A run starts from a fresh state, as the program's does.
    brant::Assembler a;
    a.diag.ipfile = kSourceName;
    a.source.file = source.file();
    a.diag.console = console.file();
    a.listing = listing.file();
    brant::assemble(a);

    fuzzcheck::MemOut object;
    std::size_t words = brant::object_words(a);
    // Must hold before write_words, which is told to take this many words from the image.
    FUZZ_CHECK(words <= a.image.program.size(), "object of %zu words beyond an image of %zu", words, a.image.program.size());
    FUZZ_CHECK(brant::write_words(object.file(), a.image.program.data(), words), "object write failed");
    std::string obj = object.take();
    std::string con = console.take();
    std::string lst = listing.take();

    // The object holds the start word and one record of 6 bytes for each location counted.
    FUZZ_CHECK(obj.size() == 2 + 6 * std::size_t(a.ps.curloc), "object of %zu bytes for %u locations", obj.size(),
               unsigned(a.ps.curloc));
    // progptr is the index of the word after the last appended record. Word 0 is the start word
    // and a record takes three words, so two records leave progptr at 7.
    FUZZ_CHECK(a.image.progptr >= 1 && (a.image.progptr - 1) % 3 == 0 && a.image.progptr <= words, "image pointer %zu for %zu words",
               a.image.progptr, words);
    // More locations may be counted than records appended. The object has words for them all the
    // same, and those must be zero.
    for (std::size_t i = a.image.progptr; i < words; ++i)
        FUZZ_CHECK(a.image.program[i] == 0, "image word %zu past the appended records is %u", i, unsigned(a.image.program[i]));
    for (std::size_t r = 1; r < a.image.progptr; r += 3) {
        // The low byte is the opcode, bits 8 to 11 the B mode and bits 12 to 15 the A mode: 1203
        // hex is opcode 3 with A mode 1 and B mode 2.
        unsigned w0 = a.image.program[r];
        FUZZ_CHECK((w0 & 0xFF) <= 9 && ((w0 >> 8) & 0xF) <= 3 && (w0 >> 12) <= 3 && (w0 & 0xF0) == 0,
                   "record at word %zu has word 0 %04X", r, w0);
    }
    if (a.start_assumed) FUZZ_CHECK(a.image.program[0] == 0, "assumed start is %u", unsigned(a.image.program[0]));
    FUZZ_CHECK(a.symbols.symbols >= 0 && a.symbols.symbols <= 64, "%d symbols", a.symbols.symbols);

    // Console: the pass lines, reports and notes, then warnings, an empty line and the closing line.
    std::string rest;
    std::vector<std::string> cl = fuzzcheck::split_lines(con, &rest);
    FUZZ_CHECK(rest.empty(), "console does not end with a newline");
    bool second_pass = a.ps.pass == 2;
    // After the run curline stands one past the last line read.
    long lines_read = a.diag.curline - 1;
    // The closing lines are built first and matched at the end of the console, which leaves the
    // loop below only what lies between "Pass 1" and them.
    std::vector<std::string> tail;
    if (a.start_assumed) tail.push_back("Warning: no start indicator, first instruction word assumed");
    if (a.ps.curloc == 0) tail.push_back("Warning: no code was assembled - program length is zero");
    tail.push_back("");
    // A single error leaves a blank at the end of the line, since %c has to print something.
    tail.push_back(format("%ld line%sassembled : %d error%c", lines_read, lines_read == 1 ? " " : "s ", a.diag.errors,
                          a.diag.errors == 1 ? ' ' : 's'));
    // The one line more is "Pass 1". Without this check the subtraction below could wrap round.
    FUZZ_CHECK(cl.size() >= tail.size() + 1, "console too short");
    for (std::size_t i = 0; i < tail.size(); ++i)
        FUZZ_CHECK(cl[cl.size() - tail.size() + i] == tail[i], "console line '%s', expected '%s'",
                   cl[cl.size() - tail.size() + i].c_str(), tail[i].c_str());
    FUZZ_CHECK(cl[0] == "Pass 1", "console starts with '%s'", cl[0].c_str());

    int reports = 0, pass = 1, too_many = 0;
    std::map<long, std::set<int>> second_pass_errors;  // line -> error numbers reported in pass 2
    std::set<long> first_pass_overlong;
    // Error 2 takes two console lines, its report and a quoted note. While this is set, the next
    // line must be the note and is not parsed as a report.
    bool note_due = false;
    for (std::size_t i = 1; i + tail.size() < cl.size(); ++i) {
        const std::string& t = cl[i];
        if (note_due) {
            FUZZ_CHECK(t.size() >= 16 && t[0] == '"' && t.compare(t.size() - 16, 16, "\" not evaluated.") == 0,
                       "error 2 without its note: %s", t.c_str());
            note_due = false;
            continue;
        }
        if (t == "Pass 2") {
            FUZZ_CHECK(pass == 1 && too_many == 0 && reports < 16, "second pass announced out of place");
            pass = 2;
            continue;
        }
        Report r;
        FUZZ_CHECK(parse_report(t, r), "unexpected console line: %s", t.c_str());
        ++reports;
        if (r.number == 7) {
            // reports already counts this one, so error 7 must have at least 16 reports before it.
            FUZZ_CHECK(too_many == 0 && reports > 16, "error 7 after %d reports", reports - 1);
            FUZZ_CHECK(r.line == a.diag.curline, "error 7 on line %ld, not %ld", r.line, a.diag.curline);
            ++too_many;
            continue;
        }
        FUZZ_CHECK(too_many == 0, "report after error 7");
        FUZZ_CHECK(r.line >= 1, "report on line %ld", r.line);
        if (r.number == 2) note_due = true;
        if (pass == 2) second_pass_errors[r.line].insert(r.number);
        if (pass == 1 && r.number == 0) first_pass_overlong.insert(r.line);
    }
    FUZZ_CHECK(!note_due, "error 2 without its note at the end");
    FUZZ_CHECK(reports == a.diag.errors, "%d reports printed, %d counted", reports, a.diag.errors);
    // Checked both ways: a run ends either with at most 15 errors or with one error 7 among them.
    FUZZ_CHECK((too_many == 1) == (a.diag.errors >= 16), "error 7 %d times with %d errors", too_many, a.diag.errors);
    FUZZ_CHECK(second_pass == (pass == 2), "pass count %d, console shows %d passes", a.ps.pass, pass);

    // Listing: header, one line for each line read in the second pass, then the end blocks.
    FUZZ_CHECK(has_prefix(lst, kHeader), "listing header differs");
    std::vector<std::string> ll = fuzzcheck::split_lines(lst.substr(kHeader.size()), &rest);
    FUZZ_CHECK(rest.empty(), "listing does not end with a newline");
    std::size_t listed = second_pass ? std::size_t(lines_read) : 0;
    // Three heading lines, then two symbols a line: 5 symbols take 3 + 6 / 2 = 6 lines.
    std::size_t symbol_lines = a.symbols.symbols ? 3 + std::size_t(a.symbols.symbols + 1) / 2 : 0;
    FUZZ_CHECK(ll.size() == listed + 5 + symbol_lines, "listing has %zu lines after its header, expected %zu + %zu",
               ll.size(), listed, 5 + symbol_lines);

    std::vector<ModelLine> model = model_lines(data, size);
    // The loop below indexes the model by listed line, so this bound has to come first.
    FUZZ_CHECK(listed <= model.size(), "%zu lines listed, the source has %zu", listed, model.size());
    if (!second_pass) FUZZ_CHECK(a.diag.errors >= 16, "no second pass with %d errors", a.diag.errors);
    // Checked one way only: an overlong line that the first pass did not report is let through
    // here. n - 1 cannot fall below 0, as reports on lines before 1 were refused above.
    for (long n : first_pass_overlong)
        FUZZ_CHECK(n <= long(model.size()) && model[n - 1].overlong, "error 0 in the first pass on line %ld", n);

    // Instruction lines without error 8 or 9 are the appended records, in order.
    std::size_t record = 0;
    // Declared outside the loop because the check on where the second pass stopped needs the last
    // listed line.
    ListingLine l;
    for (std::size_t k = 0; k < listed; ++k) {
        long number = long(k) + 1;
        l = parse_listing_line(ll[k], number);
        FUZZ_CHECK(l.text == listed_text(model[k].text), "listing line %ld shows other text: %s", number,
                   ll[k].c_str());
        // For a line without errors this adds an empty set, so the counts below are 0.
        const std::set<int>& errs = second_pass_errors[number];
        FUZZ_CHECK(bool(errs.count(0)) == model[k].overlong, "error 0 %s on line %ld",
                   model[k].overlong ? "missing" : "reported", number);
        if (errs.count(8) || errs.count(9))
            FUZZ_CHECK(l.kind == ListingLine::kInstruction, "error 8 or 9 on line %ld without an instruction", number);
        // A line with error 8 or 9 shows instruction fields but has no record to match, so
        // `record` must not advance for it.
        if (l.kind != ListingLine::kInstruction || errs.count(8) || errs.count(9)) continue;
        std::size_t w = 1 + 3 * record;
        FUZZ_CHECK(w + 2 < a.image.progptr, "listing line %ld has no record", number);
        unsigned w0 = a.image.program[w];
        FUZZ_CHECK((w0 & 0xFF) == l.opcode && (w0 >> 12) == l.amode && a.image.program[w + 1] == l.avalue,
                   "record %zu differs from listing line %ld", record, number);
        // For opcode 4 the B mode and value are not compared, so a difference there passes.
        if (l.opcode != 4)
            FUZZ_CHECK(((w0 >> 8) & 0xF) == l.bmode && a.image.program[w + 2] == l.bvalue,
                       "B field of record %zu differs from listing line %ld", record, number);
        ++record;
    }
    // The loop showed that the listed instructions have records; this shows that no record is left
    // without a listing line.
    FUZZ_CHECK(1 + 3 * record == a.image.progptr, "%zu records listed, %zu appended", record, (a.image.progptr - 1) / 3);
    // A second pass that stops before the end of the source stops at an END (or at the cut-off).
    if (second_pass && listed < model.size() && a.diag.errors < 16)
        FUZZ_CHECK(listed > 0 && l.kind == ListingLine::kDirective, "second pass stopped at line %zu of %zu", listed,
                   model.size());

    // End blocks.
    std::vector<std::string> end(ll.begin() + long(listed), ll.end());
    FUZZ_CHECK(end[0].empty() && end[1].empty(), "end blocks do not start with two newlines");
    // The size is in hex, padded with blanks to four places: 12 locations show as three blanks and
    // "Ch".
    FUZZ_CHECK(end[2] == format("Code size     = %4Xh location%c", unsigned(a.ps.curloc), a.ps.curloc == 1 ? ' ' : 's'),
               "code size line: %s", end[2].c_str());
    FUZZ_CHECK(end[3] == format("Start address = %4Xh relative%s", unsigned(a.image.program[0]),
                                a.start_assumed ? " (assumed)" : ""),
               "start line: %s", end[3].c_str());
    // The division drops the fraction: 5 symbols give 500 / 64 = 7%.
    FUZZ_CHECK(end[4] == format("Efficiency    =  %3d%% of stack space used", a.symbols.symbols * 100 / 64),
               "efficiency line: %s", end[4].c_str());
    if (a.symbols.symbols) {
        FUZZ_CHECK(end[5].empty() && end[6] == "Symbol Table:" && end[7].empty(), "symbol table heading");
        std::string previous;
        for (int k = 0; k < a.symbols.symbols; ++k) {
            const std::string& l = end[8 + k / 2];
            bool last_alone = k % 2 == 0 && k == a.symbols.symbols - 1;
            // Entries are 26 characters wide with one between them, so a full line has 26 + 1 + 26
            // = 53. A last entry standing alone keeps the character after it, hence 27.
            FUZZ_CHECK(l.size() == (last_alone ? 27u : 53u), "symbol line of %zu characters", l.size());
            std::string entry = l.substr(k % 2 ? 27 : 0, 26);
            // A name of 16 characters still has its blank at 16, before the equals sign at 17. A
            // missing blank gives npos, which fails the upper bound.
            std::size_t eq = entry.find(' ');
            FUZZ_CHECK(eq >= 1 && eq <= 16 && entry.compare(17, 2, "= ") == 0 && is_hex(entry, 19, 4),
                       "symbol entry: %s", entry.c_str());
            std::string name = entry.substr(0, eq);
            std::string folded = name;
            // The order is judged with ASCII letters folded to capitals, and names that fold to
            // the same text may follow each other.
            for (char& c : folded) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            FUZZ_CHECK(previous.empty() || previous <= folded, "symbols out of order: %s", name.c_str());
            previous = folded;
        }
    }

    // The object reads back as one line per location.
    fuzzcheck::MemIn objin(reinterpret_cast<const uint8_t*>(obj.data()), obj.size());
    fuzzcheck::MemOut dis;
    brant::Disassembler d;
    FUZZ_CHECK(brant::disassemble(d, objin.file(), dis.file()), "disassembly write failed");
    std::size_t dis_lines = fuzzcheck::split_lines(dis.take(), nullptr).size();
    // The disassembler prints zero records as well, so its lines are held against the locations
    // counted, not the records appended.
    FUZZ_CHECK(dis_lines == a.ps.curloc, "object disassembles to %zu lines for %u locations", dis_lines,
               unsigned(a.ps.curloc));
}

}  // namespace

// libFuzzer calls this for each input. check_run keeps its streams and the assembler's state in
// local objects, so these start anew every time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    check_run(data, size);
    return 0;
}
