// BRANTD: the command line of the Redcode disassembler.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/filelookup.h"
#include "common/stdoutcheck.h"
#include "common/version.h"
#include "disassembler/disasm.h"
#include "disassembler/loadfile.h"

namespace {

// Reads the rest of `in` into `bytes`.
void read_all(std::FILE* in, std::string& bytes) {
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, n);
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
    "             (any second argument whose second character is l or L, as /L)\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 the file was read through, 20 no argument, a file that could not be\n"
    "opened, an object that -l cannot load or lost output, 1 the file could not be closed.\n";

}  // namespace

int main(int argc, char** argv) {
    brant::Disassembler d;
    bool loadfile = false;
    if (argc < 2) {
        std::fputs("BRANTD Redcode disassembler, version " BRANT_VERSION "\nUsage: BRANTD <filename(.type)>\n",
                   stdout);
        return brant::finish_stdout("brantd", 20);
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return brant::finish_stdout("brantd", 0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("brantd " BRANT_VERSION "\n", stdout);
        return brant::finish_stdout("brantd", 0);
    }
    if (argc == 3 && std::strlen(argv[2]) >= 2) {
        unsigned char c = static_cast<unsigned char>(argv[2][1]);
        if (c == 'a' || c == 'A') d.absolute = true;
        if (c == 'l' || c == 'L') loadfile = true;
    }
    std::string name = argv[1];
    if (name.find('.') == std::string::npos) name += ".mrs";
    std::FILE* in = brant::open_existing(name);
    if (!in) {
        std::printf("Error opening %s - misspelled or non-existing!\n", name.c_str());
        return brant::finish_stdout("brantd", 20);
    }
    if (loadfile) {
        // Nothing of the load file is written until the whole object is known to be loadable.
        std::string object;
        read_all(in, object);
        int status = std::fclose(in) == 0 ? 0 : 1;
        if (brant::ObjectFault fault = brant::check_object(object)) {
            std::fputs(brant::fault_message(fault, name).c_str(), stdout);
            return brant::finish_stdout("brantd", 20);
        }
        if (!brant::write_loadfile(object, brant::base_name(name), stdout)) status = 20;
        return brant::finish_stdout("brantd", status);
    }
    bool written = brant::disassemble(d, in, stdout);
    int status = std::fclose(in) == 0 ? 0 : 1;
    if (!written) status = 20;
    return brant::finish_stdout("brantd", status);
}
