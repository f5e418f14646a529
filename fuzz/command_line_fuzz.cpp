// Fuzzes the whole conversion of one file as the command line does it: the
// input becomes a real file, `morvane --quiet [--attributes] FILE` is run on
// it in-process, and the outcome is compared with the source check's
// decision on the same bytes. An accepted file must give exactly its screen
// (and the plain attributes when asked for), a rejected one its two lines
// and no screen file; nothing else may be left in the directory. The
// preview of the same bytes must be the converted screen, or the rejection.
//
// The files go to /dev/shm where there is one, so that flushing each new
// screen file to disk costs nothing.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.hpp"
#include "preview/preview_pane.hpp"
#include "preview/screen_preview.hpp"
#include "preview/source_preview.hpp"
#include "spectrum/bitmap_source.hpp"
#include "spectrum/screen_conversion.hpp"

namespace morvane::app {
namespace {

namespace fs = std::filesystem;

using spectrum::ConvertScreen;
using spectrum::kSourceImageSize;
using spectrum::PrepareSource;
using spectrum::ScreenImage;
using spectrum::SourceCheck;
using spectrum::SourceImage;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "command-line conversion invariant broken: %s\n", what);
  std::abort();
}

// A private directory for the fuzzer's files, removed when the run ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
            ? fs::path("/dev/shm")
            : fs::temp_directory_path();
    std::string pattern = (base / "morvane-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const ScratchDirectory& Scratch() {
  static const ScratchDirectory scratch;
  return scratch;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ExpectedScreenFile(std::span<const std::uint8_t> file,
                                             bool attributes) {
  SourceImage image;
  const SourceCheck check = PrepareSource(file, image);
  Require(check.Accepted(), "the source check accepts what was converted");
  ScreenImage screen;
  ConvertScreen(image, screen);
  std::vector<std::uint8_t> expected(screen.begin(), screen.end());
  if (attributes) expected.resize(spectrum::kDisplayFileSize + 768, 0x38);
  return expected;
}

// The preview of a file is its converted screen, or the rejection. (Drawing
// it takes only the picture's bits, which the unit tests cover.)
void CheckPreview(std::span<const std::uint8_t> file) {
  const preview::PreviewContent content =
      preview::PreviewOfSource(file.size(), file);
  SourceImage image;
  const SourceCheck check = PrepareSource(file, image);
  Require(content.has_picture == check.Accepted(),
          "a picture exactly for an accepted file");
  if (content.has_picture) {
    ScreenImage screen;
    ConvertScreen(image, screen);
    Require(content.picture == preview::PictureOfScreen(screen),
            "the preview is the converted screen");
  } else {
    Require(content.lines.size() == 2 &&
                content.lines[0].text ==
                    "The source file is not 256x192 monochrome.",
            "a rejection is told in its own words and why");
  }
}

}  // namespace
}  // namespace morvane::app

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane::app;
  namespace fs = std::filesystem;
  const std::span<const std::uint8_t> input(data, size);
  const fs::path dir = Scratch().Path();
  const fs::path source = dir / "picture.bmp";
  const fs::path screen = dir / "picture.scr";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
    Require(static_cast<bool>(out), "the source file is written");
  }
  std::error_code error;
  fs::remove(screen, error);

  // Both screen file sizes get their share of the inputs.
  const bool attributes = size % 2 == 1;
  std::vector<std::string> args = {"--quiet"};
  if (attributes) args.push_back("--attributes");
  args.push_back(source.string());
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCommandLine(ParseArguments(args), out, err);

  SourceImage image;
  const bool accepted = PrepareSource(input, image).Accepted();
  Require(err.str().empty(), "a readable, writable file reports no failure");
  if (accepted) {
    Require(status == kExitConverted, "an accepted file converts");
    Require(out.str().empty(), "a quiet conversion prints nothing");
    Require(ReadAll(screen) == ExpectedScreenFile(input, attributes),
            "the screen file holds exactly the converted screen");
  } else {
    Require(status == kExitNotAllConverted, "a rejected file fails the run");
    Require(!fs::exists(screen), "a rejected file gets no screen file");
    const std::string expected =
        "File : " + source.string() +
        "\nThe source file is not 256x192 monochrome.\n" +
        std::to_string(size / kSourceImageSize) + "\n";
    Require(out.str() == expected, "a rejection prints its two lines");
  }
  CheckPreview(input);
  const auto entries = std::distance(fs::directory_iterator(dir), {});
  Require(entries == (accepted ? 2 : 1), "no temporary file is left behind");
  return 0;
}
