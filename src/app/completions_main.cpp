// Writes morvane's shell completions, made from its option table, into the
// directory given: morvane.bash, _morvane (zsh) and morvane.fish. The build
// runs it; the package installs what it writes.
#include <fstream>
#include <iostream>
#include <string>

#include "app/completion_scripts.hpp"
#include "app/option_table.hpp"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (file) return true;
  std::cerr << "morvane_completions: cannot write " << path << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: morvane_completions DIRECTORY\n";
    return 2;
  }
  const std::string dir = argv[1];
  const auto table = morvane::app::MorvaneOptions();
  const morvane::app::FileEndings endings = morvane::app::MorvaneFileEndings();
  const bool written =
      WriteFile(dir + "/morvane.bash",
                morvane::app::BashCompletion(table, endings)) &&
      WriteFile(dir + "/_morvane",
                morvane::app::ZshCompletion(table, endings)) &&
      WriteFile(dir + "/morvane.fish",
                morvane::app::FishCompletion(table, endings));
  return written ? 0 : 1;
}
