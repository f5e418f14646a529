#pragma once

#include <memory>

#include "convert/conversion_options.hpp"
#include "convert/conversion_pipeline.hpp"
#include "convert/source_file.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::convert {

// What a run takes a source as.
enum class TakenAs {
  kBitmap,      // a 256 x 192 monochrome bitmap, by the size test
  kPicture,     // a picture of any kind, with --colour or --mono
  kScreenFile,  // a screen file, into its picture
};

// How one source is converted: what it is taken as, and the rule with its
// writers, which says how much of it is read (SourceRule::Reading).
struct SourceConversion {
  TakenAs taken_as;
  const SourceRule& rule;
};

// The conversions of one run, each a rule and its writers, chosen once from
// the run's options: the command line, the message window and the preview
// all take a source's conversion from here.
class ConversionsOfRun {
 public:
  explicit ConversionsOfRun(const ConversionOptions& options);
  // `morvane --to-png`'s: every source a screen file, into FILE.png, a
  // NAME.zx0 read in `zx0_version`.
  static ConversionsOfRun ScreenFilesToPictures(
      spectrum::Zx0Version zx0_version);

  // How `source` is converted: with --screens a name ending in ".scr" in
  // any case as a screen file, any other by the run's picture mode.
  SourceConversion For(const SourceFile& source) const;

 private:
  // Every source a screen file.
  explicit ConversionsOfRun(spectrum::Zx0Version zx0_version);

  TakenAs sources_as_ = TakenAs::kBitmap;
  std::unique_ptr<const SourceRule> sources_;
  // With --screens: the conversion of the sources named NAME.scr.
  std::unique_ptr<const SourceRule> screen_files_;
};

}  // namespace morvane::convert
