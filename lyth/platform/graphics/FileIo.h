// Whole files for the platform's readers and writers of pictures (BMP and PNG files). Both return
// false with the reason (the system's message, or what was refused) instead of raising, so that
// each caller raises its own error naming the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lyth/platform/base/Types.h"

namespace lyth {

// Reads the whole file into Data. Refuses a directory and a file longer than MaxBytes (without
// reading more than MaxBytes + 1 bytes of it). A pipe or device is read until its end.
bool ReadWholeFile(const std::string& FileName, std::size_t MaxBytes, std::vector<Byte>& Data,
                   std::string& Reason);

// Writes Size bytes as the whole content of FileName without destroying what is there when it
// fails. A regular file (or a new one) is written to a temporary file in the same folder, every
// write, the flush to the disk and the close are checked, and the temporary file is renamed over
// the target only then; on failure only the temporary file is removed. The temporary file is an
// unnamed one (O_TMPFILE) where the file system has them and /proc is there to name it, given a
// name only when complete, so that a program killed while it writes leaves nothing behind. The
// target keeps its permissions; a symbolic link stays and its file is replaced. A target that is
// not a regular file (a device, a pipe) is written in place, as a plain write whose every step is
// checked; it is never removed or replaced. A directory, or a pipe that nobody reads, is refused.
bool WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size,
                    std::string& Reason);

}  // namespace lyth
