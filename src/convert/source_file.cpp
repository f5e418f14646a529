#include "convert/source_file.hpp"

#include <utility>

#include "platform/paths.hpp"

namespace morvane::convert {

SourceFile::SourceFile(std::string path) : path_(std::move(path)) {
  platform::SplitPath(path_, dir_, name_, ext_);
}

SourceFile SourceFile::InCurrentDirectory(std::string name) {
  SourceFile file(std::move(name));
  // In the root the "/" goes in all the same, as the list has always named
  // such files: "//A.BMP" is the same file as "/A.BMP".
  file.reported_dir_ = platform::GetCurrentDirectory() + "/";
  return file;
}

std::string SourceFile::Beside(std::string_view extension) const {
  std::string path;
  path.reserve(dir_.size() + name_.size() + extension.size());
  path += dir_;
  path += name_;
  path += extension;
  return path;
}

std::string SourceFile::Reported(const std::string& opened_path) const {
  if (reported_dir_.empty() || opened_path.empty() ||
      opened_path.starts_with('/')) {
    return opened_path;
  }
  return reported_dir_ + opened_path;
}

}  // namespace morvane::convert
