// Assembles programs of the hills' dialect and prints what the reference MARS prints for them
// with `-r 0` (their listings) or with `-A` (their load files): the driver that bench/dialect
// times against it. Not installed, and no test uses it.
//
//   dialect_listings [-8] [-A] [-1] [-s N] [-p N] [-c N] [-l N] [-d N] [-r N] [-S N] FILE...
//
// WARRIORS is the number of files, as for the reference MARS; with -1 each file is assembled as
// alone (WARRIORS 1), so that one run can list many programs as many runs would.
// A program that does not assemble is told on standard error with its reports, and the status is 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/readfile.h"
#include "dialect/assemble.h"
#include "dialect/listing.h"

int main(int argc, char** argv) {
    brant::dialect::Settings settings;
    settings.rounds = 1;
    bool load = false, alone = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](long& field) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "dialect_listings: %s needs a number\n", argv[i]);
                std::exit(2);
            }
            field = std::strtol(argv[++i], nullptr, 10);
        };
        if (arg == "-8") settings.icws88 = true;
        else if (arg == "-A") load = true;
        else if (arg == "-1") alone = true;
        else if (arg == "-s") number(settings.core_size);
        else if (arg == "-p") number(settings.max_processes);
        else if (arg == "-c") number(settings.max_cycles);
        else if (arg == "-l") number(settings.max_length);
        else if (arg == "-d") number(settings.min_distance);
        else if (arg == "-r") number(settings.rounds);
        else if (arg == "-S") number(settings.pspace_size);
        else files.push_back(argv[i]);
    }
    settings.warriors = alone ? 1 : static_cast<long>(files.size());
    int status = 0;
    std::string out;
    for (const char* file : files) {
        std::string text;
        std::FILE* in = std::fopen(file, "rb");
        const bool read = in != nullptr && brant::read_file(in, text);
        if (in != nullptr) std::fclose(in);
        if (!read) {
            std::fprintf(stderr, "dialect_listings: %s: cannot be read\n", file);
            return 1;
        }
        const brant::dialect::Assembly a = brant::dialect::assemble(text, settings);
        for (const brant::dialect::Report& r : a.reports)
            std::fprintf(stderr, "%s:%ld: %s: %s\n", file, r.line,
                         r.severity == brant::dialect::Severity::error ? "error" : "warning", r.text.c_str());
        if (!a.ok) {
            status = 1;
            break;
        }
        if (!alone) settings.first_program = false;
        out += load ? brant::dialect::load_text(a.program, settings) : brant::dialect::listing(a.program, settings);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
