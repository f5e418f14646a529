#include "app/chosen_file.hpp"

#include <utility>

#include "platform/paths.hpp"

namespace morvane::app {

ChosenFile::ChosenFile(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  name_start_ = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path_.rfind('.');
  ext_start_ =
      dot == std::string::npos || dot < name_start_ ? path_.size() : dot;
}

ChosenFile ChosenFile::InCurrentDirectory(std::string name) {
  ChosenFile file(std::move(name));
  // In the root the "/" goes in all the same, as the list has always named
  // such files: "//A.BMP" is the same file as "/A.BMP".
  file.reported_dir_ = platform::GetCurrentDirectory() + "/";
  return file;
}

std::string_view ChosenFile::Dir() const {
  return std::string_view(path_).substr(0, name_start_);
}

std::string_view ChosenFile::Name() const {
  return std::string_view(path_).substr(name_start_, ext_start_ - name_start_);
}

std::string_view ChosenFile::Ext() const {
  return std::string_view(path_).substr(ext_start_);
}

std::string ChosenFile::Beside(std::string_view extension) const {
  std::string path(path_, 0, ext_start_);
  path += extension;
  return path;
}

std::string ChosenFile::Reported(const std::string& opened_path) const {
  if (reported_dir_.empty() || opened_path.empty() ||
      opened_path.starts_with('/')) {
    return opened_path;
  }
  return reported_dir_ + opened_path;
}

}  // namespace morvane::app
