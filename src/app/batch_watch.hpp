#pragma once

#include <cstddef>
#include <string_view>

namespace morvane::app {

// What is told of a command-line batch as a whole, beside each source's
// own lines: it is told of each source as the loop comes to it and when
// it is done.
class BatchWatch {
 public:
  BatchWatch() = default;
  BatchWatch(const BatchWatch&) = delete;
  BatchWatch& operator=(const BatchWatch&) = delete;
  virtual ~BatchWatch() = default;

  // `path` as given is the next source, `done` of `total` finished before.
  virtual void Starting(std::string_view path, std::size_t done,
                        std::size_t total) = 0;
  // The source just started is finished: converted or not.
  virtual void Finished(bool converted) = 0;
  // Every source is finished (not called when an exit signal ends the run).
  virtual void Ended() = 0;
};

}  // namespace morvane::app
