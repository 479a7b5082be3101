// The assembler's run over an open source: line reading, the two passes and the end of the run.
#pragma once

#include "assembler/state.h"

namespace brant {

// Reads the next line into a.line (at most 254 characters kept; a newline or a colon ends it).
// Returns the number of characters kept, or -1 when there is no further line. Sets a.overlong
// when the line had not ended within 254 characters; the rest of it is then skipped.
int getline(Assembler& a);

// Rewinds the source for a new pass.
void rewind_source(Assembler& a);

// Writes the listing header, runs the passes and the end of the run up to the closing line.
// The object image is then a.program, of object_words(a) words. A read error on the source
// (a.read_error) or more than kMaxInstructions instructions (a.too_many) stop the run where
// they are met, before the end of the run; nothing of it is then to be kept.
void assemble(Assembler& a);

// Number of words of the object image to write.
std::size_t object_words(const Assembler& a);

}  // namespace brant
