// BRANTA: the command line of the Redcode assembler, and its files.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "assembler/driver.h"
#include "assembler/filenames.h"
#include "assembler/listing.h"
#include "common/filelookup.h"
#include "common/objectfile.h"
#include "common/stdoutcheck.h"
#include "common/version.h"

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
    "Usage: branta NAME\n"
    "       branta '?'\n"
    "       branta --help | --version\n"
    "Assembles the Redcode source NAME.RDC, or NAME itself when its last component holds a\n"
    "point, into the object file NAME.MRS and the listing NAME.LST beside it.\n"
    "NAME is at most 12 characters long, taken in upper case and found ignoring case.\n"
    "\n"
    "  ?          print a summary of the source syntax\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 assembled without errors, 10 assembled with errors, 20 stopped\n"
    "(bad argument, a file that could not be opened or written, lost console output).\n";

int finish(int status) { return brant::finish_stdout("branta", status); }

// True for a source that exists but is neither a regular file nor a directory: it is read
// twice, and a pipe or a device can neither be rewound nor always be opened or read to an end.
// Nothing and a directory are left to the open, which refuses both as not found.
bool unrewindable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return finish(0);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("branta " BRANT_VERSION "\n", stdout);
        return finish(0);
    }
    std::printf("%s\n", brant::kBanner);
    if (argc < 2) {
        std::fputs("No source file specified.\n", stdout);
        return finish(20);
    }
    if (std::strlen(argv[1]) > 12) {
        std::printf("Bad source file name %s.\n", argv[1]);
        return finish(20);
    }
    if (argv[1][0] == '?') {
        for (const char* line : kHelp) std::printf("%s\n", line);
        return finish(0);
    }
    brant::FileNames names = brant::derive_names(brant::upper_case(argv[1]));

    std::string source_path = brant::resolve_path(names.source);
    if (unrewindable(source_path)) {
        std::printf("Source file \"%s\" cannot be read twice.\n", names.source.c_str());
        return finish(20);
    }
    std::FILE* source = brant::open_existing(source_path);
    if (!source) {
        std::printf("Source file \"%s\" not found.\n", names.source.c_str());
        return finish(20);
    }
    std::string object_path = brant::resolve_path(names.object);
    std::string listing_path = brant::resolve_path(names.listing);
    if (brant::same_file(object_path, source_path) || brant::same_file(listing_path, source_path)) {
        std::printf("Source file \"%s\" would be overwritten.\n", names.source.c_str());
        return finish(20);
    }
    std::FILE* object = std::fopen(object_path.c_str(), "wb");
    if (!object) {
        std::printf("Could not open object file \"%s\".\n", names.object.c_str());
        return finish(20);
    }
    std::FILE* listing = std::fopen(listing_path.c_str(), "w");
    if (!listing) {
        std::printf("Could not open assembly listing file \"%s\".\n", names.listing.c_str());
        return finish(20);
    }
    static char listbuf[1 << 16];
    std::setvbuf(listing, listbuf, _IOFBF, sizeof listbuf);

    static brant::Assembler a;
    a.ipfile = names.source;
    a.source = source;
    a.listing = listing;
    brant::assemble(a);

    int status = a.errors > 0 ? 10 : 0;
    std::fclose(source);
    bool object_ok = brant::write_words(object, a.program.data(), brant::object_words(a));
    object_ok = std::fclose(object) == 0 && object_ok;
    bool listing_ok = std::fflush(listing) == 0 && !std::ferror(listing);
    listing_ok = std::fclose(listing) == 0 && listing_ok;
    if (!object_ok) {
        std::printf("Could not write object file \"%s\".\n", names.object.c_str());
        status = 20;
    }
    if (!listing_ok) {
        std::printf("Could not write assembly listing file \"%s\".\n", names.listing.c_str());
        status = 20;
    }
    return finish(status);
}
