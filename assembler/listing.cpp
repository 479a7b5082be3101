// Writing the listing file's header, lines and end blocks.
#include "assembler/listing.h"

#include <cstring>

#include "brant_version.h"
#include "common/hexfield.h"
#include "common/opcodes.h"

namespace brant {

const char* const kBanner = "BRANTA Redcode assembler, version " BRANT_VERSION "\n";

namespace {

// A code field, "m-vvvv ": mode digit, dash, value and a blank.
void put_operand(std::string& line, uint16_t mode, uint16_t value) {
    char buf[8];
    char* p = hexfield(buf, mode, 1, 1, kDash);
    p = hexfield(p, value, 4, 1);
    line.append(buf, static_cast<std::size_t>(p - buf));
}

// The field shown in place of an operand that the record does not show (shows_a, shows_b):
// DAT's and SPL's A, JMP's B.
constexpr char kEmptyField[] = "0-0000 ";

// "%4ld " by hand, as it is written for every line; line numbers count from 1.
void put_line_number(std::string& out, long curline) {
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    *--p = ' ';
    unsigned long n = static_cast<unsigned long>(curline);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (end - p < 5) *--p = ' ';
    out.assign(p, static_cast<std::size_t>(end - p));
}

}  // namespace

unsigned itoh(std::string& line, uint16_t value, unsigned digits, unsigned spaces) {
    return hexfield(line, value, digits, spaces);
}

void spool(const char* text, std::string& line, int pos) {
    // Put together in a block and appended at once (the text of a source line is at most
    // 254 characters, which fits the block; longer text goes in several).
    char buf[2048 + 40];
    char* const limit = buf + 2048;
    char* q = buf;
    for (; pos < kTextColumn + 1; ++pos) *q++ = ' ';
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

void write_header(std::FILE* listing) {
    std::fprintf(listing, "%s\nline  addr  o A-oper B-oper label   opcode  operands\n\n", kBanner);
}

void list_line(std::string& out, long curline, const Statement& st, const char* text) {
    put_line_number(out, curline);
    if (is_instruction(st.opc)) {
        out.push_back(' ');
        itoh(out, st.wasloc, 4, 2);
        itoh(out, static_cast<uint16_t>(st.opc), 1, 1);
        if (shows_a(st.opc))
            put_operand(out, st.modes[0], st.values[0]);
        else
            out += kEmptyField;
        if (shows_b(st.opc))
            put_operand(out, st.modes[1], st.values[1]);
        else
            out += kEmptyField;  // a second operand of JMP is encoded all the same
    } else if (st.opc == END || st.opc == EQU) {
        out.push_back('(');
        itoh(out, st.opc == EQU ? st.values[0] : 0, 4, 0);
        out += ") ";
    }
    spool(text, out, static_cast<int>(out.size()) + 1);
}

void write_end_blocks(std::FILE* listing, uint16_t curloc, uint16_t start, bool start_assumed, const SymbolTable& t) {
    std::fprintf(listing, "\n\nCode size     = %4Xh location%c\nStart address = %4Xh relative", curloc,
                 curloc == 1 ? ' ' : 's', start);
    if (start_assumed) std::fputs(" (assumed)", listing);
    std::fprintf(listing, "\nEfficiency    =  %3d%c of stack space used\n", table_use(t), '%');
    if (t.symbols == 0) return;
    std::fputs("\nSymbol Table:\n\n", listing);
    std::vector<const symbol*> sorted = sorted_symbols(t);
    std::string out;
    constexpr std::size_t kNameField = kNameLength + 1;  // names padded to 17, at least one blank
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        out += sorted[k]->name;
        std::size_t n = std::strlen(sorted[k]->name);
        out.append(n < kNameField ? kNameField - n : 1, ' ');
        out += "= ";
        itoh(out, sorted[k]->value, 4, 3);
        out.push_back(k % 2 ? '\n' : ' ');  // two entries to a line
    }
    if (t.symbols % 2) out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), listing);
}

}  // namespace brant
