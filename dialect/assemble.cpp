// The three phases of the hills' dialect run in turn over one program.
#include "dialect/assemble.h"

#include "dialect/encode.h"
#include "dialect/expand.h"
#include "dialect/source.h"

namespace brant::dialect {

// Assembles a text by reading it into a Source, then passing one Context through expand and
// encode, which add to the same Reports. The settings are checked first: a core size out of range
// gives a single report before the text is read, so encode can divide by the core size. Any error
// returns the program without instructions.
std::string settings_fault(const Settings& settings) {
    if (settings.core_size < 1 || settings.core_size > kMaxCoreSize)
        return "the core size " + std::to_string(settings.core_size) + " is not within 1.." + std::to_string(kMaxCoreSize);
    return "";
}

Assembly assemble(std::string_view text, const Settings& settings) {
    Assembly out;
    Reports reports;
    if (const std::string why = settings_fault(settings); !why.empty()) {
        out.reports.push_back({.severity = Severity::error, .line = 0, .text = why});
        return out;
    }
    const Source source = read_source(text);
    Context ctx{.settings = settings, .reports = reports, .symbols = {}};
    add_predefined(ctx);
    // Registers are indexed by letter from A = 0, so W is 22 and S is 18.
    if (settings.first_program) ctx.registers['W' - 'A'] = ctx.registers['S' - 'A'] = settings.warriors;
    Expansion x;
    expand(source, ctx, x);
    out.program.name = source.name;
    out.program.author = source.author;
    if (!reports.stopped) encode(x, ctx, out.program);
    out.ok = reports.errors == 0;
    if (!out.ok) out.program.instructions.clear(), out.program.traced.clear();
    out.reports = std::move(reports.list);
    return out;
}

}  // namespace brant::dialect
