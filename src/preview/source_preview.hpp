#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/conversion_options.hpp"
#include "convert/conversions_of_run.hpp"
#include "platform/file_peek.hpp"
#include "preview/file_preview.hpp"
#include "preview/preview_pane.hpp"

// What the entries of the list preview as, read and converted by the
// conversion's own code.
namespace morvane::preview {

// The preview of a source of `length` bytes beginning with `bytes` (at most
// kLongestAcceptedSource of them), judged and converted by the conversion's
// own code: the converted screen, or the rejection and why. With
// `options`' attributes other than the plain black on white the screen is
// in their colours, with their key.
PreviewContent PreviewOfSource(std::uint64_t length,
                               std::span<const std::uint8_t> bytes,
                               const convert::ConversionOptions& options = {});

// The preview of a picture file of `length` bytes, of which `bytes` were
// read, converted by the picture modes' own code with `options`: the screen
// in its colours with their key, or why there is none.
PreviewContent PreviewOfPicture(std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                const convert::ConversionOptions& options);

// The preview of a screen file of `length` bytes, of which `bytes` (at most
// spectrum::kPlus3DosScreenSize) were read: its picture in its colours,
// with its form and key, or why it is not a screen file.
PreviewContent PreviewOfScreenFile(std::uint64_t length,
                                   std::span<const std::uint8_t> bytes);

// The preview of what was found at a file's name: the source's preview by
// the conversion `options` ask for (a screen file's when `screen_file`), or
// what keeps it from being read. `shown_name` is the name made showable.
PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                             const std::string& shown_name,
                             const convert::ConversionOptions& options = {},
                             bool screen_file = false);

// The preview of a directory: how many files the list with `options` and
// its `list_mask` would show in it (.bmp files, or pictures, and screen
// files with --screens), when it can be told quickly; otherwise nothing.
PreviewContent PreviewOfDirectory(
    const std::string& path, std::string_view list_mask,
    const convert::ConversionOptions& options = {});

// The entries of the list as the conversions with `options` take them,
// in a list of the files `list_mask` names.
class ConversionPreviews : public EntryPreviews {
 public:
  ConversionPreviews(const convert::ConversionOptions& options,
                     std::string list_mask);

  FileRead OfFile(const std::string& name) override;
  PreviewContent OfDirectory(const std::string& name) override;

 private:
  convert::ConversionOptions options_;
  std::string list_mask_;
  // How each file is read, as the conversions read it.
  convert::ConversionsOfRun conversions_;
};

}  // namespace morvane::preview
