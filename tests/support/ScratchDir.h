/*
 * Gives a test its own directory on disk, plus whole-file reads and writes that report failure by
 * throwing. The constructor creates the directory and the destructor deletes everything in it, so
 * paths handed out by file() and write() are good only while the object lives.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace tilvera::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A fresh directory for one test's files, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tilvera-render-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so path_ can take the name only afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // A test may have dropped its own rights to the directory, which would block the removal. The
    // error_code overloads matter because an exception leaving a destructor ends the program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy's destructor would delete the directory under the other object.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Only builds the path; creates nothing.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& content) const {
    writeFile(path_ / name, content);
    return file(name);
  }
  // Every name in the directory, hidden ones included: a left-over temporary shows here.
  std::set<std::string> entries() const {
    // Not recursive: a subdirectory counts as one name.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tilvera::testing
