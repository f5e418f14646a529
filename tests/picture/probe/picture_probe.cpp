// Reads pictures as the conversions do, in a process of its own, for the
// tests that hide a library from it or look at what it loaded:
//
//   picture_probe [--full] FILE...
//
// prints for each FILE "FILE: W x H" or "FILE: REASON", then a line
// "loaded:" with the path of each picture library mapped into the process
// (libpng, libgif, libjpeg, in that order) after a space. --full reads at the
// full size (otherwise at the screen's). The status is 0 when every FILE was
// read.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/picture_file.hpp"

int main(int argc, char** argv) {
  // The screen's size, 256 x 192, unless --full.
  morvane::picture::WantedSize wanted{256, 192};
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--full") {
      wanted = {};
      continue;
    }
    std::ifstream in(arg, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const morvane::picture::PictureRead read =
        morvane::picture::ReadPictureFile(bytes, wanted);
    if (read.Read()) {
      std::cout << arg << ": " << read.picture.width() << " x "
                << read.picture.height() << "\n";
    } else {
      std::cout << arg << ": " << read.reason << "\n";
      status = 1;
    }
  }
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> paths;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
      paths.push_back(path);
    }
  }
  std::cout << "loaded:";
  for (const std::string library : {"libpng", "libgif", "libjpeg"}) {
    for (const std::string& path : paths) {
      if (path.compare(path.rfind('/') + 1, library.size(), library) == 0) {
        std::cout << " " << path;
        break;
      }
    }
  }
  std::cout << "\n";
  return status;
}
