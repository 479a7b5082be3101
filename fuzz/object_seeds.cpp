// Assembles source files in-process and writes their object files, as seeds for the
// disassembler fuzz target:  object_seeds OUTDIR SOURCE...
#include <cstdio>
#include <string>

#include "assembler/driver.h"
#include "common/objectfile.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: object_seeds OUTDIR SOURCE...\n");
        return 2;
    }
    std::string outdir = argv[1];
    std::FILE* null = std::fopen("/dev/null", "w");
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        std::FILE* source = std::fopen(argv[i], "rb");
        if (!source) continue;
        std::string base = argv[i];
        base = base.substr(base.find_last_of('/') + 1);
        brant::Assembler a;
        a.diag.ipfile = base;
        a.source.file = source;
        a.diag.console = null;
        a.listing = null;
        brant::assemble(a);
        std::fclose(source);
        std::string out = outdir + "/" + std::to_string(i - 1) + "-" + base + ".mrs";  // names recur across folders
        std::FILE* object = std::fopen(out.c_str(), "wb");
        if (!object) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            return 1;
        }
        brant::write_words(object, a.image.program.data(), brant::object_words(a));
        std::fclose(object);
        ++written;
    }
    std::fclose(null);
    std::printf("%d object seeds in %s\n", written, outdir.c_str());
    return 0;
}
