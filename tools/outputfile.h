#pragma once

#include <string>
#include <string_view>

namespace qel {

// A file that receives a program's whole output at once, so that a failure loses
// nothing. A regular file, or one not there yet, is written to a temporary file beside
// it that replaces it only once everything is written; until then, and after any
// failure, the file is as it was. A symbolic link, a dangling one too, is written
// through to the file it points at. An existing regular file whose folder takes no new
// files is rewritten in place, its old bytes kept until the new text is whole and put
// back when writing fails. Anything else (a device, a pipe) is written as it stands.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes a temporary file that was not put in place.
    ~OutputFile();

    // False when the file cannot be written: a missing folder, no permission, a directory,
    // a loop of links.
    bool open(const std::string& name);
    // Opens an existing regular file to be rewritten in place, as open does when its
    // folder takes no temporary file.
    bool openInPlace(const std::string& name);
    // Writes text and puts the file in place; false when any of it could not be written.
    bool commit(std::string_view text);

private:
    void discard();

    int fd_ = -1;
    bool inPlace_ = false;   // an existing regular file rewritten where it stands
    std::string target_;     // the file that the output replaces
    std::string temporary_;  // empty when writing in place
};

}  // namespace qel
