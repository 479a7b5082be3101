// BRANTD: the command line of the Redcode disassembler.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/filelookup.h"
#include "common/stdoutcheck.h"
#include "disassembler/disasm.h"

int main(int argc, char** argv) {
    brant::Disassembler d;
    if (argc < 2) {
        std::fputs("BRANTD Redcode disassembler, version 1.1\nUsage: BRANTD <filename(.type)>\n", stdout);
        return brant::finish_stdout("brantd", 20);
    }
    if (argc == 3 && std::strlen(argv[2]) >= 2) {
        unsigned char c = static_cast<unsigned char>(argv[2][1]);
        if (c == 'a' || c == 'A') d.absolute = true;
    }
    std::string name = argv[1];
    if (std::find(name.begin(), name.end(), '.') == name.end()) name += ".mrs";
    std::FILE* in = brant::open_existing(name);
    if (!in) {
        std::printf("Error opening %s - misspelled or non-existing!\n", name.c_str());
        return brant::finish_stdout("brantd", 20);
    }
    bool written = brant::disassemble(d, in, stdout);
    int status = std::fclose(in) == 0 ? 0 : 1;
    if (!written) status = 20;
    return brant::finish_stdout("brantd", status);
}
