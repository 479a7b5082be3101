// BRANTD: the command line of the Redcode disassembler.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/readfile.h"
#include "common/reason.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"
#include "disassembler/disasm.h"
#include "disassembler/loadfile.h"

namespace {

constexpr const char* kProgram = "brantd";

int finish(int status) { return brant::finish_stdout(kProgram, status); }

// Closes the object file once it has been read (errno cleared before the reading). Returns
// kExitFailure after a read error, whose reason goes to standard error: part of an object is not
// the object. Otherwise kExitCloseFailed when the close failed, or kExitOk.
int end_reading(std::FILE* in, const std::string& name) {
    int read_error = std::ferror(in) ? (errno ? errno : EIO) : 0;
    int status = std::fclose(in) == 0 ? brant::kExitOk : brant::kExitCloseFailed;
    if (read_error == 0) return status;
    brant::tell_reason(kProgram, name, read_error);
    return brant::kExitFailure;
}

const char kUsage[] =
    "Usage: brantd NAME [-a | -l]\n"
    "       brantd --help | --version\n"
    "Prints the object file NAME, or NAME.mrs when NAME holds no point, as Redcode text,\n"
    "one line per instruction. The file is found ignoring case.\n"
    "\n"
    "  -a         also show the location that each operand other than an immediate one\n"
    "             designates (any second argument whose second character is a or A, as /A)\n"
    "  -l         print the object as a load file instead, Redcode that simulators read\n"
    "             (any second argument whose second character is l or L, as /L);\n"
    "             messages then go to standard error, never into the load file\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 the file was read through, 20 no argument, a file that could not be\n"
    "opened, an object that -l cannot load or lost output, 1 the file could not be closed.\n";

}  // namespace

int main(int argc, char** argv) {
    if (!brant::hold_standard_descriptors()) return brant::kExitFailure;
    brant::Disassembler d;
    bool loadfile = false;
    if (argc < 2) {
        std::fputs("BRANTD Redcode disassembler, version " BRANT_VERSION "\nUsage: BRANTD <filename(.type)>\n", stdout);
        return finish(brant::kExitFailure);
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return finish(brant::kExitOk);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("brantd " BRANT_VERSION "\n", stdout);
        return finish(brant::kExitOk);
    }
    if (argc == 3 && std::strlen(argv[2]) >= 2) {
        unsigned char c = static_cast<unsigned char>(argv[2][1]);
        if (c == 'a' || c == 'A') d.absolute = true;
        if (c == 'l' || c == 'L') loadfile = true;
    }
    std::string name = argv[1];
    if (std::find(name.begin(), name.end(), '.') == name.end()) name += ".mrs";
    // With -l standard output is the load file, often redirected to one: messages go to standard
    // error, and nothing but a whole load file goes to standard output.
    std::FILE* messages = loadfile ? stderr : stdout;
    std::FILE* in = brant::open_existing(name);
    if (!in) {
        int err = errno;
        std::fprintf(messages, "Error opening %s - misspelled or non-existing!\n", name.c_str());
        brant::tell_reason(kProgram, name, err);
        return finish(brant::kExitFailure);
    }
    if (loadfile) {
        // Nothing of the load file is written until the whole object is known to be loadable.
        std::string object;
        errno = 0;
        brant::read_file(in, object);
        int status = end_reading(in, name);
        if (status == brant::kExitFailure) return finish(status);
        if (brant::ObjectFault fault = brant::check_object(object)) {
            std::fputs(brant::fault_message(fault, name).c_str(), messages);
            return finish(brant::kExitFailure);
        }
        if (!brant::write_loadfile(object, brant::base_name(name), stdout)) status = brant::kExitFailure;
        return finish(status);
    }
    errno = 0;
    bool written = brant::disassemble(d, in, stdout);
    // What was shown ends where a failed read stopped it: not a whole program.
    int status = end_reading(in, name);
    if (!written) status = brant::kExitFailure;
    return finish(status);
}
