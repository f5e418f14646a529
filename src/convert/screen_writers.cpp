/*
 * Makes the output files of one Spectrum screen: the plain screen, a tape, a compressed copy and
 * include text. Named gives a file's extension and description before there are bytes, and Write
 * fills them in later. The screen and tape writers work from the screen itself, while Zx0Writer
 * and IncludeWriter take an earlier writer's output by its index, so they must come after that
 * writer in the list.
 */
#include "convert/screen_writers.hpp"

#include <vector>

#include "spectrum/include_file.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/tape_image.hpp"

namespace morvane::convert {

Output ScreenFileWriter::Named(const SourceFile&,
                               std::span<const Output>) const {
  return {std::string(kScreenExtension), "screen file", {}};
}

std::optional<Refusal> ScreenFileWriter::Write(
    const SourceFile&, const spectrum::AttributedScreen& screen,
    std::span<const Output>, Output& output) const {
  // The display file goes first and the attributes follow it, as in the Spectrum's memory: 6144
  // bytes, then 768 more for 8 x 8 cells, 6912 in all.
  output.bytes.assign(screen.display.begin(), screen.display.end());
  if (with_attributes_) {
    output.bytes.insert(output.bytes.end(), screen.attributes.begin(),
                        screen.attributes.end());
  }
  return std::nullopt;
}

Output TapeWriter::Named(const SourceFile&, std::span<const Output>) const {
  return {std::string(kTapeExtension), "tape file", {}};
}

std::optional<Refusal> TapeWriter::Write(
    const SourceFile& source, const spectrum::AttributedScreen& screen,
    std::span<const Output>, Output& output) const {
  // The tape's loader takes the Spectrum's own screen, 6912 bytes at 16384:
  // the attributes of 8 x 8 cells.
  if (screen.attributes.size() != spectrum::kAttributeFileSize) {
    return Refusal{"refused: a tape loads only a screen of 8 x 8 cells"};
  }
  // The tape image is built from one block, so both parts are joined here in the order they have
  // in memory.
  std::vector<std::uint8_t> full(screen.display.begin(), screen.display.end());
  full.insert(full.end(), screen.attributes.begin(), screen.attributes.end());
  output.bytes = spectrum::BuildTapeImage(
      tap_name_.empty() ? spectrum::TapeNameFor(source.Name()) : tap_name_,
      full);
  return std::nullopt;
}

Output Zx0Writer::Named(const SourceFile&, std::span<const Output>) const {
  // Its size depends on what the screen holds: the reports tell it.
  return {std::string(kZx0Extension), "compressed screen file", {}, true};
}

std::optional<Refusal> Zx0Writer::Write(const SourceFile&,
                                        const spectrum::AttributedScreen&,
                                        std::span<const Output> earlier,
                                        Output& output) const {
  // `earlier` ends just before this writer: as the second in the list it sees one file, and only
  // index 0 is valid. That file's bytes are already complete.
  output.bytes = spectrum::CompressZx0(earlier[compressed_].bytes, version_);
  return std::nullopt;
}

Output IncludeWriter::Named(const SourceFile&,
                            std::span<const Output> earlier) const {
  // Only the earlier file's name is needed, as it has no bytes yet: ".scr.zx0" becomes
  // ".scr.zx0.h".
  const std::string& extension = earlier[included_].extension;
  if (language_ == IncludeLanguage::kAssembler) {
    return {extension + ".asm", "assembler include file", {}};
  }
  return {extension + ".h", "C include file", {}};
}

std::optional<Refusal> IncludeWriter::Write(const SourceFile& source,
                                            const spectrum::AttributedScreen&,
                                            std::span<const Output> earlier,
                                            Output& output) const {
  // The label and identifier are made of the name of the file the build
  // loads.
  const Output& included = earlier[included_];
  // Built from the base name without its directory: LOGO and ".scr" give "LOGO.scr", wherever the
  // source lies.
  const std::string data_name = std::string(source.Name()) + included.extension;
  const std::string text =
      language_ == IncludeLanguage::kAssembler
          ? spectrum::AssemblerInclude(data_name, included.bytes)
          : spectrum::CInclude(data_name, included.bytes);
  output.bytes.assign(text.begin(), text.end());
  return std::nullopt;
}

}  // namespace morvane::convert
