#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "convert/conversion_options.hpp"
#include "convert/writers.hpp"
#include "spectrum/attributed_screen.hpp"
#include "spectrum/zx0.hpp"

// The files made of a Spectrum screen, one writer each.
namespace morvane::convert {

using ScreenWriter = Writer<spectrum::AttributedScreen>;

// NAME.scr: the display file, and its attributes when `with_attributes`.
class ScreenFileWriter final : public ScreenWriter {
 public:
  explicit ScreenFileWriter(bool with_attributes)
      : with_attributes_(with_attributes) {}

  Output Named(const SourceFile& source,
               std::span<const Output> earlier) const override;
  std::optional<Refusal> Write(const SourceFile& source,
                               const spectrum::AttributedScreen& screen,
                               std::span<const Output> earlier,
                               Output& output) const override;

 private:
  bool with_attributes_;
};

// NAME.tap: a tape that loads the whole screen, attributes and all, under
// `tap_name` in its headers, or a name made of the source's base name when
// that is empty.
class TapeWriter final : public ScreenWriter {
 public:
  explicit TapeWriter(std::string tap_name) : tap_name_(std::move(tap_name)) {}

  Output Named(const SourceFile& source,
               std::span<const Output> earlier) const override;
  std::optional<Refusal> Write(const SourceFile& source,
                               const spectrum::AttributedScreen& screen,
                               std::span<const Output> earlier,
                               Output& output) const override;

 private:
  std::string tap_name_;
};

// NAME.scr.zx0: the file of an earlier writer (the screen file's, at
// `compressed`) compressed with ZX0 in `version`.
class Zx0Writer final : public ScreenWriter {
 public:
  Zx0Writer(spectrum::Zx0Version version, std::size_t compressed)
      : version_(version), compressed_(compressed) {}

  Output Named(const SourceFile& source,
               std::span<const Output> earlier) const override;
  std::optional<Refusal> Write(const SourceFile& source,
                               const spectrum::AttributedScreen& screen,
                               std::span<const Output> earlier,
                               Output& output) const override;

 private:
  spectrum::Zx0Version version_;
  std::size_t compressed_;
};

// The file of an earlier writer (at `included`: the screen file, or the
// compressed one) as source text for a build, its name with ".asm" or ".h"
// appended: NAME.scr.asm, NAME.scr.zx0.h.
class IncludeWriter final : public ScreenWriter {
 public:
  IncludeWriter(IncludeLanguage language, std::size_t included)
      : language_(language), included_(included) {}

  Output Named(const SourceFile& source,
               std::span<const Output> earlier) const override;
  std::optional<Refusal> Write(const SourceFile& source,
                               const spectrum::AttributedScreen& screen,
                               std::span<const Output> earlier,
                               Output& output) const override;

 private:
  IncludeLanguage language_;
  std::size_t included_;
};

}  // namespace morvane::convert
