#pragma once
// Expanding or copying one file of the distribution folder into the private folder.
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace setup {

// An input/output failure of ExpandCopyFile, with the message the user sees.
class SetupIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Expands source into target when it starts with the SZDD signature, otherwise copies it
// byte for byte. The target's name is repaired first (RepairTildeName); it must not exist
// (it is created exclusively, never through a link) and gets the given mode. An expanded
// length that differs from the header's, a damaged header or any failed step raises
// SetupIoError with the message for the step; a target it created is removed again. Both
// files are closed on every way out, the target after it was forced to the disk.
void ExpandCopyFile(const std::string& source, const std::string& target, mode_t mode);

} // namespace setup
