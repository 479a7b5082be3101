// Reporting lost console output instead of ending as if it had been written.
#include "common/stdoutcheck.h"

#include <cstdio>

#include "common/exitstatus.h"
#include "common/reason.h"

namespace brant {

int finish_stdout(const char* program, int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        tell(program, "error writing output");
        return kExitFailure;
    }
    return status;
}

}  // namespace brant
