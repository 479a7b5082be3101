// Load files for the library: a stand-in until the load-file reader is connected here.
#include "mars/api/loadtext.h"

namespace brant {

bool read_load_text(const std::string&, Rules, uint32_t, uint32_t, Program&, std::string& error) {
    error = "load files are not read yet";
    return false;
}

}  // namespace brant
