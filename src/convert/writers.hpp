#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "convert/conversion_pipeline.hpp"
#include "convert/source_file.hpp"
#include "platform/file_peek.hpp"

// A conversion as a rule and its writers: the rule reads a source and makes
// one thing of it (a Spectrum screen, or a screen file's picture), each
// writer makes one file of that thing. The pipeline converts by the two
// together, as one SourceRule.
namespace morvane::convert {

// How one kind of source is read, and the `Made` it becomes: the screen, or
// why the source is rejected.
template <typename Made>
class Rule {
 public:
  virtual ~Rule() = default;

  // How much of `source` is read.
  virtual SourceReading Reading(const SourceFile& source) const = 0;
  // What the source becomes: `length` bytes long, of which `bytes` were read
  // (none when its length cannot be accepted; what is no regular file comes
  // with length 0).
  virtual std::variant<Made, Rejection> Make(
      const SourceFile& source, std::uint64_t length,
      std::span<const std::uint8_t> bytes) const = 0;
  // Whether the reports tell that the source is being converted.
  virtual bool TellsConverting() const { return true; }
  // The rejection of a source that is no regular file, never opened, in
  // words of its own; without one it is made as a source of length 0.
  virtual std::optional<Rejection> NotARegularFile(platform::FileForm) const {
    return std::nullopt;
  }
};

// One file made of what a rule made of a source.
template <typename Made>
class Writer {
 public:
  virtual ~Writer() = default;

  // The file beside `source`, named and described, with no bytes yet;
  // `earlier` are the files of the writers before it, named.
  virtual Output Named(const SourceFile& source,
                       std::span<const Output> earlier) const = 0;
  // Fills `output`'s bytes from `made`; `earlier` are the files of the
  // writers before it, with their bytes. A file that cannot be made gives
  // why, and the source gets no files.
  virtual std::optional<Refusal> Write(const SourceFile& source,
                                       const Made& made,
                                       std::span<const Output> earlier,
                                       Output& output) const = 0;
};

template <typename Made>
using Writers = std::vector<std::unique_ptr<const Writer<Made>>>;

// A rule with its writers, in the order the files are reported: the
// conversion the pipeline runs.
template <typename Made>
class Conversion final : public SourceRule {
 public:
  Conversion(std::unique_ptr<const Rule<Made>> rule, Writers<Made> writers)
      : rule_(std::move(rule)), writers_(std::move(writers)) {}

  std::vector<Output> Outputs(const SourceFile& source) const override {
    std::vector<Output> outputs;
    outputs.reserve(writers_.size());
    for (const auto& writer : writers_) {
      outputs.push_back(writer->Named(source, outputs));
    }
    return outputs;
  }
  SourceReading Reading(const SourceFile& source) const override {
    return rule_->Reading(source);
  }
  std::optional<Rejection> Make(const SourceFile& source, std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                std::span<Output> outputs) const override {
    std::variant<Made, Rejection> made = rule_->Make(source, length, bytes);
    if (Rejection* rejection = std::get_if<Rejection>(&made)) {
      return std::move(*rejection);
    }
    for (std::size_t i = 0; i < writers_.size(); ++i) {
      if (std::optional<Refusal> refusal = writers_[i]->Write(
              source, std::get<Made>(made), outputs.first(i), outputs[i])) {
        return std::move(*refusal);
      }
    }
    return std::nullopt;
  }
  bool TellsConverting() const override { return rule_->TellsConverting(); }
  std::optional<Rejection> NotARegularFile(
      platform::FileForm form) const override {
    return rule_->NotARegularFile(form);
  }

 private:
  std::unique_ptr<const Rule<Made>> rule_;
  Writers<Made> writers_;
};

}  // namespace morvane::convert
