// BRANTD: the command line of the Redcode disassembler.
#include <cstdio>
#include <cstring>
#include <string>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/stdoutcheck.h"
#include "disassembler/disasm.h"
#include "disassembler/loadfile.h"

namespace {

// Reads the rest of `in` into `bytes`.
void read_all(std::FILE* in, std::string& bytes) {
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, n);
}

}  // namespace

int main(int argc, char** argv) {
    brant::Disassembler d;
    bool loadfile = false;
    if (argc < 2) {
        std::fputs("BRANTD Redcode disassembler, version " BRANT_VERSION "\nUsage: BRANTD <filename(.type)>\n", stdout);
        return brant::finish_stdout("brantd", brant::kExitFailure);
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
        return brant::finish_stdout("brantd", brant::kExitFailure);
    }
    if (loadfile) {
        // Nothing of the load file is written until the whole object is known to be loadable.
        std::string object;
        read_all(in, object);
        int status = std::fclose(in) == 0 ? brant::kExitOk : brant::kExitCloseFailed;
        if (brant::ObjectFault fault = brant::check_object(object)) {
            std::fputs(brant::fault_message(fault, name).c_str(), stdout);
            return brant::finish_stdout("brantd", brant::kExitFailure);
        }
        if (!brant::write_loadfile(object, brant::base_name(name), stdout)) status = brant::kExitFailure;
        return brant::finish_stdout("brantd", status);
    }
    bool written = brant::disassemble(d, in, stdout);
    int status = std::fclose(in) == 0 ? brant::kExitOk : brant::kExitCloseFailed;
    if (!written) status = brant::kExitFailure;
    return brant::finish_stdout("brantd", status);
}
