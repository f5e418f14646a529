#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_pipeline.hpp"
#include "app/file_conversion.hpp"
#include "app/source_file.hpp"

namespace morvane::app {

// The extension of the compressed screen beside the screen file.
inline constexpr std::string_view kZx0Extension = ".scr.zx0";

// The files a build takes a screen in, beside the screen file of any rule
// whose first output is the .scr: with --zx0 NAME.scr.zx0, the .scr
// compressed with ZX0; with --include NAME.scr.asm or NAME.scr.h, or
// NAME.scr.zx0.asm or NAME.scr.zx0.h with --zx0, the bytes as source text.
// They come right after the .scr, before the rule's other files, and are
// written together with them, all or none. Everything else is the screen
// rule's: without those options the outputs are exactly its own.
class WithBuildFiles final : public SourceRule {
 public:
  WithBuildFiles(const SourceRule& screens, const ConversionOptions& options)
      : screens_(screens), options_(options) {}

  std::vector<Output> Outputs(const SourceFile& source) const override;
  SourceReading Reading(const SourceFile& source) const override {
    return screens_.Reading(source);
  }
  std::optional<Rejection> Make(const SourceFile& source, std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                std::span<Output> outputs) const override;
  bool TellsConverting() const override { return screens_.TellsConverting(); }
  std::optional<Rejection> NotARegularFile(
      platform::FileForm form) const override {
    return screens_.NotARegularFile(form);
  }

 private:
  // How many files the options add after the .scr.
  std::size_t Added() const;

  const SourceRule& screens_;
  const ConversionOptions& options_;
};

}  // namespace morvane::app
