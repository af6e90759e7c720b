#pragma once

#include <string>
#include <string_view>

namespace qel {

// A file that receives a program's whole output at once, so that a failure loses
// nothing. A regular file, or one not there yet, is written to a temporary file beside
// it that replaces it only once everything is written; until then, and after any
// failure, the file is as it was. Anything else (a device, a pipe), and a file whose
// folder takes no new files, is written in place.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes a temporary file that was not put in place.
    ~OutputFile();

    // False when the file cannot be written: a missing folder, no permission, a directory.
    bool open(const std::string& name);
    // Writes text and puts the file in place; false when any of it could not be written.
    bool commit(std::string_view text);

private:
    void discard();

    int fd_ = -1;
    std::string target_;     // the file that the output replaces
    std::string temporary_;  // empty when writing in place
};

// Writes all of text to fd; false on any failure (a full disk, a closed pipe).
bool writeAll(int fd, std::string_view text);

}  // namespace qel
