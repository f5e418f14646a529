#include "app/command_line.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "app/bitmap_source.hpp"
#include "app/file_conversion.hpp"
#include "app/screen_conversion.hpp"
#include "platform/paths.hpp"
#include "platform/record_file.hpp"
#include "platform/same_file.hpp"
#include "platform/signals.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace morvane::app {
namespace {

// The attribute bytes of a plain screen: black ink on white paper.
constexpr std::size_t kAttributeBytes = 768;
constexpr std::uint8_t kPlainAttribute = 0x38;
constexpr std::size_t kScreenWithAttributesSize =
    kScreenImageSize + kAttributeBytes;

struct Options {
  bool quiet = false;
  bool attributes = false;
  std::vector<std::string> files;
};

enum class Outcome { kConverted, kRejected, kFailed };

// Names from the command line or the file system are printed so that none of
// their bytes can act on a terminal.
std::string Shown(std::string_view path) { return text::ShowableText(path); }

void ReportProblem(std::ostream& out, std::ostream& err, std::string_view path,
                   std::string_view message) {
  // Keep the order of the lines when both streams go to one terminal.
  out.flush();
  err << "morvane: " << Shown(path) << ": " << message << '\n';
  err.flush();
}

Outcome ConvertOneFile(const std::string& path, const Options& options,
                       std::ostream& out, std::ostream& err) {
  selector::ChosenFile file;
  platform::SplitPath(path, file.dir, file.name, file.ext);
  const std::string screen_path = ScreenPath(file);
  if (screen_path == path || platform::IsSameFile(path, screen_path)) {
    ReportProblem(out, err, path,
                  "refused: its screen file would be the file itself");
    return Outcome::kFailed;
  }

  text::IoStatus io;
  try {
    if (!options.quiet) out << "File : " << Shown(path) << '\n';
    SourceImage source_image;
    platform::RecordFile source(io);
    source.AssignFileName(path);
    const SourceCheck check = ReadSourceFile(source, source_image);
    text::CheckIo(io);
    if (!check.Accepted()) {
      // Without its "File : " line a quiet run could not tell which file.
      if (options.quiet) out << "File : " << Shown(path) << '\n';
      out << "The source file is not 256x192 monochrome.\n"
          << check.record_count << '\n';
      return Outcome::kRejected;
    }

    platform::RecordFile screen_file(io);
    screen_file.AssignFileName(screen_path);
    const std::size_t size =
        options.attributes ? kScreenWithAttributesSize : kScreenImageSize;
    screen_file.CreateRecordFile(size);
    text::CheckIo(io);
    if (!options.quiet) out << "Converting\n";

    std::array<std::uint8_t, kScreenWithAttributesSize> contents;
    ScreenImage screen_image;
    ConvertScreen(source_image, screen_image);
    std::copy(screen_image.begin(), screen_image.end(), contents.begin());
    std::fill(contents.begin() + kScreenImageSize, contents.end(),
              kPlainAttribute);
    if (!options.quiet) out << "Saving : " << Shown(screen_path) << '\n';
    screen_file.WriteRecord(std::span(contents).first(size));
    screen_file.CloseRecordFile();
    text::CheckIo(io);
    if (!options.quiet) out << "Succesfully completed.\n";
    return Outcome::kConverted;
  } catch (const text::FatalError& error) {
    ReportProblem(out, err, error.path().empty() ? path : error.path(),
                  error.message());
    return Outcome::kFailed;
  }
}

void ReportUsageError(std::ostream& err, std::string_view message) {
  err << "morvane: " << message << "\n"
      << "Try 'morvane --help' for more information.\n";
}

}  // namespace

std::string UsageText() {
  return "Usage: morvane [--quiet] [--attributes] [--] FILE...\n"
         "       morvane\n"
         "Turns 256x192 monochrome bitmaps into ZX Spectrum screen files.\n"
         "\n"
         "Each FILE is converted into NAME.scr beside it: the 6144 bytes of\n"
         "a Spectrum display file. Without arguments morvane shows a\n"
         "full-screen list of the current directory to choose files from.\n"
         "\n"
         "  --quiet       print only problems\n"
         "  --attributes  append 768 attribute bytes (black ink on white\n"
         "                paper), making the 6912-byte .scr of emulators\n"
         "  --            end of options: every later argument is a FILE\n"
         "  --help        print this text and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "Exit status: 0 when every FILE was converted, 1 when any was\n"
         "rejected or failed, 2 for a usage error.\n";
}

int RunCommandLine(std::span<const std::string> args, std::ostream& out,
                   std::ostream& err) {
  Options options;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      options.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--attributes") {
      options.attributes = true;
    } else if (arg == "--help") {
      out << UsageText();
      return kExitConverted;
    } else if (arg == "--version") {
      out << "morvane " MORVANE_VERSION "\n";
      return kExitConverted;
    } else {
      ReportUsageError(err, "unknown option: " + Shown(arg));
      return kExitUsage;
    }
  }
  if (options.files.empty()) {
    ReportUsageError(err, "no FILE to convert");
    return kExitUsage;
  }

  int status = kExitConverted;
  for (const std::string& path : options.files) {
    platform::ThrowIfExitRequested();
    if (ConvertOneFile(path, options, out, err) != Outcome::kConverted) {
      status = kExitNotAllConverted;
    }
  }
  out.flush();
  if (!out) {
    err << "morvane: standard output: write error\n";
    status = kExitNotAllConverted;
  }
  return status;
}

}  // namespace morvane::app
