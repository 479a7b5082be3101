// BRANTD: the command line of the Redcode disassembler.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/readfile.h"
#include "common/reason.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"
#include "common/textsample.h"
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

// What a source given in place of its object gets on standard error, after the output: the
// output and the status stay what they are, since any bytes are some object.
void hint_if_source(const std::string& name, std::string_view sample) {
    if (brant::looks_like_text(sample.substr(0, brant::kTextSample)))
        brant::tell_reason(kProgram, name,
                           "it looks like a Redcode source, not an object file: branta assembles it into one");
}

// The first bytes of an open file, read where they lie without moving the stream; nothing when
// the file cannot be read so (a pipe).
std::string first_bytes(std::FILE* in) {
    std::string sample(brant::kTextSample, '\0');
    ssize_t got = ::pread(fileno(in), sample.data(), sample.size(), 0);
    sample.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return sample;
}

// Whether `option` is one of the arguments: --help and --version are answered wherever they stand.
bool given(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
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
    if (given(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        return finish(brant::kExitOk);
    }
    if (given(argc, argv, "--version")) {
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
    // A load file is made of the whole object, read into memory: what is not a regular file is
    // refused, and so is an object too large for any program. Plain disassembly reads one record
    // at a time, from whatever the name designates.
    std::string refused;
    std::FILE* in = loadfile ? brant::open_program_input(name, refused) : brant::open_existing(name);
    if (!in) {
        int err = errno;
        std::fprintf(messages, "Error opening %s - misspelled or non-existing!\n", name.c_str());
        brant::tell_reason(kProgram, name, loadfile ? refused : std::strerror(err));
        return finish(brant::kExitFailure);
    }
    if (loadfile) {
        // Nothing of the load file is written until the whole object is known to be loadable.
        std::string object, why;
        const bool read = brant::read_program_input(in, object, why);
        int status = end_reading(in, name);
        if (status == brant::kExitFailure) return finish(status);
        if (!read) {
            brant::tell_reason(kProgram, name, why);
            return finish(brant::kExitFailure);
        }
        if (brant::ObjectFault fault = brant::check_object(object)) {
            std::fputs(brant::fault_message(fault, name).c_str(), messages);
            hint_if_source(name, object);
            return finish(brant::kExitFailure);
        }
        if (!brant::write_loadfile(object, brant::base_name(name), stdout)) status = brant::kExitFailure;
        if (status == brant::kExitOk) hint_if_source(name, object);
        return finish(status);
    }
    const std::string sample = first_bytes(in);
    errno = 0;
    bool written = brant::disassemble(d, in, stdout);
    // What was shown ends where a failed read stopped it: not a whole program.
    int status = end_reading(in, name);
    if (!written) status = brant::kExitFailure;
    if (status == brant::kExitOk) hint_if_source(name, sample);
    return finish(status);
}
