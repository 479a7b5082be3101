// BRANTD: the command line of the Redcode disassembler.
#include <cstdio>
#include <cstring>
#include <string>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/stdoutcheck.h"
#include "disassembler/disasm.h"

int main(int argc, char** argv) {
    brant::Disassembler d;
    if (argc < 2) {
        std::fputs("BRANTD Redcode disassembler, version " BRANT_VERSION "\nUsage: BRANTD <filename(.type)>\n", stdout);
        return brant::finish_stdout("brantd", brant::kExitFailure);
    }
    if (argc == 3 && std::strlen(argv[2]) >= 2) {
        unsigned char c = static_cast<unsigned char>(argv[2][1]);
        if (c == 'a' || c == 'A') d.absolute = true;
    }
    std::string name = argv[1];
    if (name.find('.') == std::string::npos) name += ".mrs";
    std::FILE* in = brant::open_existing(name);
    if (!in) {
        std::printf("Error opening %s - misspelled or non-existing!\n", name.c_str());
        return brant::finish_stdout("brantd", brant::kExitFailure);
    }
    bool written = brant::disassemble(d, in, stdout);
    int status = std::fclose(in) == 0 ? brant::kExitOk : brant::kExitCloseFailed;
    if (!written) status = brant::kExitFailure;
    return brant::finish_stdout("brantd", status);
}
