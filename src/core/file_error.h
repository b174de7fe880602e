// A failure reading or writing a stored file, as the console names it: the classic number and description.
#pragma once

#include <string_view>

namespace quarvel {

struct FileError {
    int number;
    std::string_view description;
    bool operator==(const FileError&) const = default;
};
inline constexpr FileError kOverflow{6, "Overflow"};
inline constexpr FileError kTypeMismatch{13, "Type mismatch"};
inline constexpr FileError kFileNotFound{53, "File not found"};
inline constexpr FileError kInputPastEnd{62, "Input past end of file"};
inline constexpr FileError kPathFileAccess{75, "Path/File access error"};

}  // namespace quarvel
