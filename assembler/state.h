// All the state of one assembler run, kept in one struct so that a run can be repeated in-process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace brant {

// The undefined value of an expression.
constexpr int kUndefined = 0x7FFF;
// Opcode index of a line without an opcode or directive.
constexpr int kNone = 12;
constexpr int kEnd = 10;
constexpr int kEqu = 11;
// The symbol table's room.
constexpr int kMaxSymbols = 64;
// Reading stops once this many errors have been reported.
constexpr int kErrorCutoff = 16;
// Room of the object image: the start word and three words for each of 65536 locations.
constexpr std::size_t kImageWords = 1 + 3 * 65536;
// The most instructions a program may have: locations are 16-bit, and a further one would wrap.
constexpr unsigned kMaxInstructions = 65535;

struct symbol {
    char name[17];   // lower case for a label, upper case for an equate
    uint16_t value;  // a label's location, or an equate's value
};

// EQU lines that the first pass marked one after the other, all for the same entry and with no
// report in between: every EQU line from `first` to `last` that the second pass values gives
// its value to `entry`. A new run starts only when the entry or the error count changes, which
// happens a bounded number of times, so the runs stay few however many EQU lines there are.
struct EquateRun {
    long first, last;  // line numbers
    int entry;         // index in the symbol table
    int errors;        // the error count when the run was marked
};

struct Assembler {
    // Files and names, as derived from the command line.
    std::string ipfile;              // source name as shown in messages
    std::FILE* source = nullptr;     // read twice
    std::FILE* listing = nullptr;    // the assembly listing
    std::FILE* console = stdout;     // reports, pass lines, warnings

    // Driver.
    char line[256] = {};
    int pass = 0;
    long curline = 0;
    int errors = 0;
    uint16_t curloc = 0;
    std::vector<uint16_t> program = std::vector<uint16_t>(kImageWords, 0);
    std::size_t progptr = 1;   // index of the next free word of `program`
    bool start_assumed = false;
    bool too_many = false;  // the source holds more than kMaxInstructions instructions

    // Source reading.
    int pushback = -1;    // one character pushed back, or -1
    bool src_eof = false; // end of the source seen (end of file or Ctrl-Z)
    bool overlong = false; // the last line read was cut at 254 characters
    std::vector<unsigned char> inbuf = std::vector<unsigned char>(1 << 16);  // read ahead of the lines
    std::size_t inpos = 0;    // next unread byte of inbuf
    std::size_t inlen = 0;    // bytes of inbuf filled
    int read_error = 0;       // the error number of a failed read of the source, or 0

    // Tokenizer.
    int flag = 0;

    // Expression evaluator.
    char opstk[256] = {};
    int opsptr = 0;
    int stack[256] = {};
    int stackptr = 0;
    int len = 0;
    int unary = 1;

    // Symbol table, and the EQU lines that the first pass marked, with their entries.
    symbol symboltable[kMaxSymbols] = {};
    int symbols = 0;
    std::vector<EquateRun> equates;
    std::size_t next_equate = 0;

    // Line state.
    uint16_t wasloc = 0;
    int opc = kNone;
    int ok = 0;
    int lasterr = 0;
    unsigned curop = 0;
    uint16_t modes[2] = {0, 0};
    uint16_t values[2] = {0, 0};
    uint16_t mode = 0;  // kept from line to line

    // The listing line being built.
    std::string listline;
};

}  // namespace brant
