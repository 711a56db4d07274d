/*
 * Gives a test a scratch folder of its own and can make a folder current for a scope. The
 * constructors keep the path their destructors need to undo the change. Write and Read take names
 * relative to the scratch folder and throw when a file cannot be opened.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tavrik::test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavrik-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern itself, so the path is stored after
    // the call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission the tests took away, so removal cannot fail.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open has already set the stream's fail state, so this check covers it too.
    if (!out) throw std::runtime_error("cannot write " + File(name));
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + File(name));
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string TempDir::Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    // The separator depends on joined being empty: files b and a give "a b", and an empty folder
    // gives "".
    for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

ScopedChdir::ScopedChdir(const std::string& path) : previous_(fs::current_path().string()) { fs::current_path(path); }

ScopedChdir::~ScopedChdir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

}  // namespace tavrik::test
