/*
 * Wraps a screen rule so that a compressed file, an include file or both are made from its screen
 * file. Outputs() names the files and Make() fills the same list by position, so the two must
 * agree on the order: the .scr at index 0, the added files from index 1, then the rule's others.
 */
#include "app/build_files.hpp"

#include <utility>

#include "spectrum/include_file.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::app {

std::size_t WithBuildFiles::Added() const {
  return (options_.zx0 ? 1 : 0) + (options_.include ? 1 : 0);
}

std::vector<Output> WithBuildFiles::Outputs(const SourceFile& source) const {
  std::vector<Output> outputs = screens_.Outputs(source);
  std::vector<Output> added;
  if (options_.zx0) {
    added.push_back(
        {std::string(kZx0Extension), "compressed screen file", {}, true});
  }
  if (options_.include) {
    // With both options on, the include is named after the compressed file, as in .scr.zx0.asm.
    std::string extension(options_.zx0 ? kZx0Extension : kScreenExtension);
    if (*options_.include == IncludeLanguage::kAssembler) {
      added.push_back({extension + ".asm", "assembler include file", {}});
    } else {
      added.push_back({extension + ".h", "C include file", {}});
    }
  }
  // Inserting at begin() + 1 needs the rule to have listed at least its .scr.
  outputs.insert(outputs.begin() + 1, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  return outputs;
}

std::optional<Rejection> WithBuildFiles::Make(
    const SourceFile& source, std::uint64_t length,
    std::span<const std::uint8_t> bytes, std::span<Output> outputs) const {
  const std::size_t added = Added();
  if (added == 0) return screens_.Make(source, length, bytes, outputs);

  // The screen rule makes its own files, the .scr first, without the ones
  // added after it; they go back to their places afterwards.
  std::vector<Output> own;
  own.reserve(outputs.size() - added);
  own.push_back(std::move(outputs[0]));
  // With both options, the list .scr, .scr.zx0, .scr.zx0.asm, .tap has two added, so own takes
  // indexes 0 and 3.
  for (std::size_t i = 1 + added; i < outputs.size(); ++i) {
    own.push_back(std::move(outputs[i]));
  }
  std::optional<Rejection> rejection =
      screens_.Make(source, length, bytes, own);
  // Moved back before the rejection is looked at, so the caller's list is whole either way.
  outputs[0] = std::move(own[0]);
  for (std::size_t i = 1; i < own.size(); ++i) {
    outputs[added + i] = std::move(own[i]);
  }
  if (rejection) return rejection;

  // The include holds the file the build loads: the .zx0 when there is one.
  std::size_t next = 1;
  std::span<const std::uint8_t> included = outputs[0].bytes;
  std::string data_name =
      std::string(source.Name()) + std::string(kScreenExtension);
  if (options_.zx0) {
    outputs[next].bytes =
        spectrum::CompressZx0(outputs[0].bytes, *options_.zx0);
    // A view, not a copy: these bytes must stay unchanged until the include text is made.
    included = outputs[next].bytes;
    data_name = std::string(source.Name()) + std::string(kZx0Extension);
    ++next;
  }
  if (options_.include) {
    const std::string text =
        *options_.include == IncludeLanguage::kAssembler
            ? spectrum::AssemblerInclude(data_name, included)
            : spectrum::CInclude(data_name, included);
    outputs[next].bytes.assign(text.begin(), text.end());
  }
  return std::nullopt;
}

}  // namespace morvane::app
