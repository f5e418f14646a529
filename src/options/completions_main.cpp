// Writes morvane's shell completions, made from its option table, into the
// directory given: morvane.bash, _morvane (zsh) and morvane.fish. The build
// runs it; the package installs what it writes.
#include <fstream>
#include <iostream>
#include <string>

#include "options/completion_scripts.hpp"
#include "options/option_table.hpp"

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
  const auto table = morvane::options::MorvaneOptions();
  const morvane::options::FileEndings endings =
      morvane::options::MorvaneFileEndings();
  const bool written =
      WriteFile(dir + "/morvane.bash",
                morvane::options::BashCompletion(table, endings)) &&
      WriteFile(dir + "/_morvane",
                morvane::options::ZshCompletion(table, endings)) &&
      WriteFile(dir + "/morvane.fish",
                morvane::options::FishCompletion(table, endings));
  return written ? 0 : 1;
}
