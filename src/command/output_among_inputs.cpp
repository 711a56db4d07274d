/*
 * Throws before anything is written when an output would fall on a file it must not replace. Both
 * checks compare device and inode, which stat gives after following links, so different names for
 * one file are recognised.
 */
#include "command/output_among_inputs.h"

#include <sys/stat.h>

#include "toolkit/errors.h"
#include "toolkit/safe_file.h"

namespace tavrik {

void RefuseOutputAmongInputs(const std::string& output, const std::vector<std::string>& inputs) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return;  // a new file cannot be an input
    for (const std::string& input : inputs) {
        struct stat in {};
        // Inode numbers are unique only within a device, so both must match. An input that stat
        // cannot reach is passed over here.
        if (::stat(input.c_str(), &in) != 0 || in.st_dev != out.st_dev || in.st_ino != out.st_ino) continue;
        std::string message = "The output \"" + output + "\" is the input \"";
        message += input + "\" and would be lost: nothing was written; choose another output name";
        throw Exception(message);
    }
}

void RefuseDepfileAsOutput(const std::string& depfile, const std::string& output) {
    struct stat one {};
    struct stat other {};
    // Both must exist before the numbers count: two missing files would leave both structs zero
    // and look like the same file.
    const bool bothExist = ::stat(depfile.c_str(), &one) == 0 && ::stat(output.c_str(), &other) == 0;
    const bool hardLinked = bothExist && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    // Paths find a clash between files that do not exist yet; the inode finds hard links, whose
    // paths differ.
    if (!hardLinked && WrittenPath(depfile) != WrittenPath(output)) return;
    throw Exception("The dependency file \"" + depfile + "\" is the output \"" + output +
                    "\": nothing was written; choose another name for it");
}

}  // namespace tavrik
