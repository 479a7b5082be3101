// Gathering the reports of one assembly of the hills' dialect.
#include "dialect/report.h"

#include <algorithm>

namespace brant::dialect {

std::string quoted(std::string_view word) {
    std::string q;
    q.reserve(word.size() + 2);
    q += '"';
    q += word;
    q += '"';
    return q;
}

// Reports::add asks this to choose the severity and whether errors grows. A kind left out of the
// list falls to the default and counts as an error, so a new warning has to be named here.
bool is_warning(Fault fault) {
    switch (fault) {
    case Fault::label_without_equate:
    case Fault::for_without_rof:
    case Fault::no_instructions:
    case Fault::labels_discarded:
    case Fault::overflow:
    case Fault::no_assert:
    case Fault::start_outside:
    case Fault::end_ignored:
    case Fault::bad_assert:
    case Fault::extra_token:
    case Fault::redefined:
        return true;
    default:
        return false;
    }
}

void Reports::add(Fault fault, long line, std::string text) {
    if (stopped) return;
    if (line > 0) {
        const bool again = std::any_of(told_.begin(), told_.end(),
                                       [&](const Told& t) { return t.line == line && t.fault == fault; });
        if (again) return;
        told_.push_back({line, fault});
    }
    const bool warning = is_warning(fault);
    if (!warning) ++errors;
    list.push_back({.severity = warning ? Severity::warning : Severity::error, .line = line, .text = std::move(text)});
    // Warnings count here too: the ninth distinct pair of line and kind is listed itself, then
    // this closing error, which makes errors nonzero even after nine warnings.
    if (line > 0 && told_.size() >= static_cast<std::size_t>(kMaxReportedLines)) {
        ++errors;
        list.push_back({.severity = Severity::error,
                        .line = 0,
                        .text = "too many errors and warnings: the assembly stops here"});
        stopped = true;
    }
}

}  // namespace brant::dialect
