// Writing the listing file's header, lines and end blocks.
#include "assembler/listing.h"

#include <cstring>

#include "assembler/symbols.h"
#include "common/hexfield.h"

namespace brant {

const char* const kBanner = "BRANTA Redcode assembler, version 1.1\n";

unsigned itoh(std::string& line, uint16_t value, unsigned digits, unsigned spaces) {
    return hexfield(line, value, digits, spaces);
}

void spool(const char* text, std::string& line, int pos) {
    while (pos < 29) {
        line.push_back(' ');
        ++pos;
    }
    int i = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\t') {
            do {
                line.push_back(' ');
                ++i;
            } while (i % 8 != 0);
        } else {
            line.push_back(*p);
            ++i;
        }
    }
    line.push_back('\n');
}

void write_header(Assembler& a) {
    std::fprintf(a.listing, "%s\nline  addr  o A-oper B-oper label   opcode  operands\n\n", kBanner);
}

void begin_listing_line(Assembler& a) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%4ld ", a.curline);
    a.listline.assign(buf, n);
}

void end_listing_line(Assembler& a) {
    spool(a.line, a.listline, static_cast<int>(a.listline.size()) + 1);
    std::fwrite(a.listline.data(), 1, a.listline.size(), a.listing);
}

void write_end_blocks(Assembler& a) {
    std::fprintf(a.listing, "\n\nCode size     = %4Xh location%c\nStart address = %4Xh relative", a.curloc,
                 a.curloc == 1 ? ' ' : 's', a.program[0]);
    if (a.start_assumed) std::fputs(" (assumed)", a.listing);
    std::fprintf(a.listing, "\nEfficiency    =  %3d%c of stack space used\n", table_use(a), '%');
    if (a.symbols == 0) return;
    std::fputs("\nSymbol Table:\n\n", a.listing);
    std::vector<const symbol*> sorted = sorted_symbols(a);
    std::string out;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        out += sorted[k]->name;
        std::size_t n = std::strlen(sorted[k]->name);
        out.append(n < 17 ? 17 - n : 1, ' ');
        out += "= ";
        itoh(out, sorted[k]->value, 4, 3);
        out.push_back(k % 2 ? '\n' : ' ');
    }
    if (a.symbols % 2) out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), a.listing);
}

}  // namespace brant
