// Assembles source files in-process and writes their object files, as seeds for the
// disassembler fuzz target, and with -l their load files too, as seeds for the loader's text path's:
//   object_seeds [-l LOADDIR] OUTDIR SOURCE...
#include <cstdio>
#include <cstring>
#include <string>

#include "assembler/driver.h"
#include "common/objectfile.h"
#include "disassembler/loadfile.h"

// Assembles each source named after OUTDIR, sending the assembler's listing and console messages
// to /dev/null, and writes the resulting words as an object file. With -l the same words are also
// gathered in a string and written as a load file. A source that cannot be opened is passed over,
// while an output file that cannot be created ends the run with 1.
int main(int argc, char** argv) {
    std::string loaddir;
    if (argc > 2 && std::strcmp(argv[1], "-l") == 0) {
        loaddir = argv[2];
        // After the shift argv[1] is OUTDIR and argv[2] the first source, with or without -l.
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: object_seeds [-l LOADDIR] OUTDIR SOURCE...\n");
        return 2;
    }
    std::string outdir = argv[1];
    std::FILE* null = std::fopen("/dev/null", "w");
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        std::FILE* source = std::fopen(argv[i], "rb");
        if (!source) continue;
        std::string base = argv[i];
        // With no slash in the path, npos + 1 wraps to 0 and the whole name is kept.
        base = base.substr(base.find_last_of('/') + 1);
        brant::Assembler a;
        a.diag.ipfile = base;
        a.source.file = source;
        a.diag.console = null;
        a.listing = null;
        brant::assemble(a);
        std::fclose(source);
        // The number is the source's place on the command line, counted from 1, so a source passed
        // over leaves a gap.
        std::string out = outdir + "/" + std::to_string(i - 1) + "-" + base + ".mrs";  // names recur across folders
        std::FILE* object = std::fopen(out.c_str(), "wb");
        if (!object) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            return 1;
        }
        brant::write_words(object, a.image.program.data(), brant::object_words(a));
        std::fclose(object);
        if (!loaddir.empty()) {
            std::string bytes;
            for (std::size_t w = 0; w < brant::object_words(a); ++w) brant::append_word(bytes, a.image.program[w]);
            std::string name = loaddir + "/" + std::to_string(i - 1) + "-" + base + ".red";
            std::FILE* load = std::fopen(name.c_str(), "wb");
            if (!load) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
            // The file is already created here, so an object with a fault leaves it empty.
            if (!brant::check_object(bytes)) brant::write_loadfile(bytes, base, load);
            std::fclose(load);
        }
        ++written;
    }
    std::fclose(null);
    std::printf("%d object seeds in %s\n", written, outdir.c_str());
    return 0;
}
