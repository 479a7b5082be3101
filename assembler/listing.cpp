// Writing the listing file's header, lines and end blocks.
#include "assembler/listing.h"

#include <cstring>

#include "assembler/symbols.h"
#include "brant_version.h"
#include "common/hexfield.h"

namespace brant {

const char* const kBanner = "BRANTA Redcode assembler, version " BRANT_VERSION "\n";

unsigned itoh(std::string& line, uint16_t value, unsigned digits, unsigned spaces) {
    return hexfield(line, value, digits, spaces);
}

void spool(const char* text, std::string& line, int pos) {
    // Put together in a block and appended at once (the text of a source line is at most
    // 254 characters, which fits the block; longer text goes in several).
    char buf[2048 + 40];
    char* const limit = buf + 2048;
    char* q = buf;
    for (; pos < 29; ++pos) *q++ = ' ';
    unsigned i = 0;  // characters written from the text
    for (const char* p = text; *p; ++p) {
        if (*p == '\t') {
            // Eight blanks are stored; the stop decides how many of them count.
            std::memset(q, ' ', 8);
            unsigned blanks = 8 - i % 8;
            q += blanks;
            i += blanks;
        } else {
            *q++ = *p;
            ++i;
        }
        if (q >= limit) {
            line.append(buf, static_cast<std::size_t>(q - buf));
            q = buf;
        }
    }
    *q++ = '\n';
    line.append(buf, static_cast<std::size_t>(q - buf));
}

void write_header(Assembler& a) {
    std::fprintf(a.listing, "%s\nline  addr  o A-oper B-oper label   opcode  operands\n\n", kBanner);
}

void begin_listing_line(Assembler& a) {
    // "%4ld " by hand, as it is written for every line; line numbers count from 1.
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    *--p = ' ';
    unsigned long n = static_cast<unsigned long>(a.curline);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (end - p < 5) *--p = ' ';
    a.listline.assign(p, static_cast<std::size_t>(end - p));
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
