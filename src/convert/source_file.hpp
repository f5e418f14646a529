#pragma once

#include <string>
#include <string_view>

namespace morvane::convert {

// A source file to convert. The path is kept as it was given, and opened as
// it is; SplitPath splits it once into the parts the messages and the new
// files' names are made of.
//
// A file chosen in the list is named relative to the current directory, the
// one the list shows, so that every file the list can show can be opened
// however deep the directory lies; its reports name it by the current
// directory's absolute path.
class SourceFile {
 public:
  explicit SourceFile(std::string path);

  // The name of an entry of the current directory, as the listing has it.
  static SourceFile InCurrentDirectory(std::string name);

  // The source, as it is opened.
  const std::string& Path() const { return path_; }
  // Through the last "/", or empty.
  std::string_view Dir() const { return dir_; }
  // The base name, without the extension.
  std::string_view Name() const { return name_; }
  // From the last "." of the name on, with the dot; empty without one.
  std::string_view Ext() const { return ext_; }

  // The file beside the source with the same base name and `extension`:
  // "d/LOGO.BMP" and ".scr" give "d/LOGO.scr".
  std::string Beside(std::string_view extension) const;

  // How a file opened as `opened_path` is named in a report: the current
  // directory's path in front of it for a file chosen in the list, as it is
  // otherwise.
  std::string Reported(const std::string& opened_path) const;

 private:
  std::string path_;
  std::string dir_;
  std::string name_;
  std::string ext_;
  // For a file chosen in the list: the current directory with a "/".
  std::string reported_dir_;
};

}  // namespace morvane::convert
