// BRANTA: the command line of the Redcode assembler, and its files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "assembler/driver.h"
#include "assembler/filenames.h"
#include "assembler/listing.h"
#include "brant_version.h"
#include "common/ascii.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/objectfile.h"
#include "common/outputfile.h"
#include "common/reason.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"

namespace {

const char* const kHelp[22] = {
    "\nInstruction format:\n",
    "(label) <OPC> (<m><opr>) (<m><opr>) (; comment)\n",
    "\t\"label\" is an optional assembly label",
    "\t\"OPC\" is the opcode or directive (see below)",
    "\t\"m\" is an optional addressing mode (see below)",
    "\t\"opr\" is an operand (label or expression)",
    "\t\";\" treats rest of line as an unassembled comment\n",
    "Redcode instructions:\n",
    "\tDAT b\t\tIllegal opcode, provides data",
    "\tMOV a b\t\tMove data",
    "\tADD a b\t\tAdd a to b, result in b",
    "\tSUB a b\t\tSubtract b from a, result in b",
    "\tJMP a\t\tJump to a",
    "\tJMZ a b\t\tJump to a if b is zero",
    "\tJMN a b\t\tJump to a if b is non-zero",
    "\tDJN a b\t\tDecrement b and jump to a if non-zero",
    "\tSPL b\t\tSpawn child task at location b",
    "\tEQU n\t\tEQUATE directive",
    "\tEND\t\tEND directive\n",
    "Addressing modes:\n",
    "\t$\tDirect addressing\n\t#\tImmediate addressing",
    "\t@\tIndirect addressing\n\t<\tIndirect with pre-decrement",
};

const char kUsage[] =
    "Usage: branta NAME [-w]\n"
    "       branta '?'\n"
    "       branta --help | --version\n"
    "Assembles the Redcode source NAME.RDC, or NAME itself when its last component holds a\n"
    "point, into the object file NAME.MRS and the listing NAME.LST beside it.\n"
    "NAME is at most 12 characters long, taken in upper case and found ignoring case.\n"
    "\n"
    "  -w         warn of code that assembles without an error into something else\n"
    "             (a second argument whose second character is w or W: -w, /W):\n"
    "               a label and operands with no opcode (a misspelt mnemonic);\n"
    "               an equate used before its EQU line, which stands for that line's location;\n"
    "               a second operand of DAT or SPL, which is dropped;\n"
    "               an operand of END that names another start than the program gets;\n"
    "               a value that does not fit in 16 bits;\n"
    "               a label that can never be used (too long, or not a name);\n"
    "               a colon that ends a line in a comment or after a label, where it matters;\n"
    "               an opcode with a modifier (ADD.AB), which this dialect does not have\n"
    "  ?          print a summary of the source syntax\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 assembled without errors, 10 assembled with errors, 20 stopped\n"
    "(bad argument, a file that could not be opened or written, lost console output).\n";
static_assert(brant::kMaxArgument == 12, "the usage text states the length limit of NAME");

constexpr const char* kProgram = "branta";

// A second argument whose second character is w or W (-w, /W) turns warnings on; any other
// further argument is ignored.
bool asks_for_warnings(int argc, char** argv) {
    if (argc < 3 || argv[2][0] == '\0') return false;
    unsigned char c = static_cast<unsigned char>(argv[2][1]);
    return c == 'w' || c == 'W';
}

int finish(int status) { return brant::finish_stdout(kProgram, status); }

// Why an argument is refused for its length, and the way round it: a name with directories
// fits once BRANTA runs in the source's folder.
std::string too_long_reason(const std::string& argument) {
    std::string reason = "longer than " + std::to_string(brant::kMaxArgument) + " characters, the most a name may have";
    std::size_t slash = argument.rfind('/');
    if (slash != std::string::npos && argument.size() - slash - 1 <= brant::kMaxArgument &&
        slash + 1 < argument.size())
        reason += "; run branta in the source's folder: cd " + argument.substr(0, slash == 0 ? 1 : slash) +
                  " && branta " + argument.substr(slash + 1);
    return reason;
}

// True for a source that exists but is neither a regular file nor a directory: it is read
// twice, and a pipe or a device can neither be rewound nor always be opened or read to an end.
// Nothing and a directory are left to the open, which refuses both as not found.
bool unrewindable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// "<what> "<name>"<after>" on the console, then the reason on standard error.
void say(const char* what, const std::string& name, const char* after, const std::string& reason) {
    std::printf("%s \"%s\"%s\n", what, name.c_str(), after);
    brant::tell_reason(kProgram, name, reason);
}

constexpr const char* kObjectFile = "object file";
constexpr const char* kListingFile = "assembly listing file";

void cannot_open(const char* file, const std::string& name, const std::string& reason) {
    say((std::string("Could not open ") + file).c_str(), name, ".", reason);
}

void cannot_write(const char* file, const std::string& name, const std::string& reason) {
    say((std::string("Could not write ") + file).c_str(), name, ".", reason);
}

// The files of one run: the source, and the object file and listing written as new files,
// which replace the old ones only once the run is done. What is still open when the run ends is
// closed, and outputs not yet committed are discarded.
struct RunFiles {
    brant::FileNames names;
    std::FILE* source = nullptr;
    brant::OutputFile object, listing;

    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    ~RunFiles() {
        if (source) std::fclose(source);
    }
};

// Finds and opens the source that `argument` names, and opens both outputs. On failure says
// why and returns false.
bool open_files(RunFiles& f, const char* argument) {
    f.names = brant::derive_names(brant::upper_case(argument));
    std::string source_path = brant::resolve_path(f.names.source);
    if (unrewindable(source_path)) {
        std::printf("Source file \"%s\" cannot be read twice.\n", f.names.source.c_str());
        return false;
    }
    f.source = brant::open_existing(source_path);
    if (!f.source) {
        say("Source file", f.names.source, " not found.", std::strerror(errno));
        return false;
    }
    std::string object_path = brant::resolve_path(f.names.object);
    std::string listing_path = brant::resolve_path(f.names.listing);
    if (brant::same_file(object_path, source_path) || brant::same_file(listing_path, source_path)) {
        std::printf("Source file \"%s\" would be overwritten.\n", f.names.source.c_str());
        return false;
    }
    std::string why = brant::open_output(f.object, object_path, "wb");
    if (!why.empty()) {
        cannot_open(kObjectFile, f.names.object, why);
        return false;
    }
    why = brant::open_output(f.listing, listing_path, "w");
    if (why.empty() && brant::same_output(f.object, f.listing)) why = "the same file as " + f.names.object;
    if (!why.empty()) {
        cannot_open(kListingFile, f.names.listing, why);
        return false;
    }
    static char listbuf[1 << 16];
    std::setvbuf(f.listing.stream, listbuf, _IOFBF, sizeof listbuf);
    return true;
}

// Runs both passes over the source, writing the listing, and closes the source. False, having
// said why, when the run is refused: the source could not be read, or holds too many instructions.
bool assemble_source(RunFiles& f, brant::Assembler& a, bool warnings) {
    a.diag.ipfile = f.names.source;
    a.diag.warnings = warnings;
    a.source.file = f.source;
    a.listing = f.listing.stream;
    brant::assemble(a);
    std::fclose(f.source);
    f.source = nullptr;
    if (a.ps.too_many) {
        std::printf("Source file \"%s\" holds more than %u instructions.\n", f.names.source.c_str(),
                    brant::kMaxInstructions);
        return false;
    }
    if (a.source.read_error != 0) {
        say("Could not read source file", f.names.source, ".", std::strerror(a.source.read_error));
        return false;
    }
    return true;
}

// Writes the object file, closes both outputs and puts them in place of the old ones. False,
// having said why, when either could not be written.
bool write_outputs(RunFiles& f, const brant::Assembler& a) {
    std::string object_why;
    if (!brant::write_words(f.object.stream, a.image.program.data(), brant::object_words(a)))
        object_why = std::strerror(errno);
    std::string closed = brant::close_output(f.object);
    if (object_why.empty()) object_why = closed;
    std::string listing_why = brant::close_output(f.listing);
    if (!object_why.empty()) cannot_write(kObjectFile, f.names.object, object_why);
    if (!listing_why.empty()) cannot_write(kListingFile, f.names.listing, listing_why);
    if (!object_why.empty() || !listing_why.empty()) return false;
    brant::OutputFile* const outputs[] = {&f.object, &f.listing};
    std::size_t failed = 0;
    std::string why = brant::commit_outputs(outputs, 2, failed);
    if (!why.empty()) {
        if (failed == 0)
            cannot_write(kObjectFile, f.names.object, why);
        else
            cannot_write(kListingFile, f.names.listing, why);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!brant::hold_standard_descriptors()) return brant::kExitFailure;
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return finish(brant::kExitOk);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("branta " BRANT_VERSION "\n", stdout);
        return finish(brant::kExitOk);
    }
    std::printf("%s\n", brant::kBanner);
    if (argc < 2) {
        std::fputs("No source file specified.\n", stdout);
        return finish(brant::kExitFailure);
    }
    if (std::strlen(argv[1]) > brant::kMaxArgument) {
        std::printf("Bad source file name %s.\n", argv[1]);
        brant::tell_reason(kProgram, argv[1], too_long_reason(argv[1]));
        return finish(brant::kExitFailure);
    }
    if (argv[1][0] == '?') {
        for (const char* line : kHelp) std::printf("%s\n", line);
        return finish(brant::kExitOk);
    }
    RunFiles files;
    if (!open_files(files, argv[1])) return finish(brant::kExitFailure);
    static brant::Assembler a;
    if (!assemble_source(files, a, asks_for_warnings(argc, argv))) return finish(brant::kExitFailure);
    if (!write_outputs(files, a)) return finish(brant::kExitFailure);
    return finish(a.diag.errors > 0 ? brant::kExitErrors : brant::kExitOk);
}
