#pragma once
// Whether the programs that customers' Windows shows with their publisher are signed. Unsigned, they come up as
// from an "Unknown publisher"; that is worth a note, not a refusal: the setup runs them all the same.

#include <string>
#include <string_view>

#include "fs/input_file.hpp"
#include "package/problems.hpp"

namespace tavo::package {

// Notes `label` (the program's path in the package) when it is the setup program, the device-check tool or the
// driver installer and `head`, the first bytes of `program` (headers that program_header_problem accepts), shows
// no certificate table. Raises Error "Cannot read input file" when the program's size cannot be read.
void note_unsigned_program(const fs::InputFile& program, std::string_view head, const std::string& label,
                           ProblemList& problems);

}  // namespace tavo::package
