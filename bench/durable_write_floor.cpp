// The floor under a batch of conversions: COUNT files of BYTES bytes each
// written in DIRECTORY the way every conversion must write its screen to
// keep an old one safe (a temporary file, written, flushed and closed,
// renamed over the target, the directory flushed), with nothing read and
// nothing computed. bench/picture_conversion.sh measures a batch of colour
// conversions against it.
//   durable_write_floor DIRECTORY [COUNT] [BYTES]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool WriteDurably(const std::string& directory, const std::string& name,
                  const std::vector<char>& bytes) {
  std::string temporary = directory + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  if (fsync(fd) != 0 || close(fd) != 0) return false;
  if (rename(temporary.c_str(), (directory + "/" + name).c_str()) != 0) {
    return false;
  }
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  fsync(dir);
  close(dir);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [COUNT] [BYTES]\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int size = argc > 3 ? std::atoi(argv[3]) : 6912;
  const std::vector<char> bytes(static_cast<std::size_t>(size), '\x38');
  for (int i = 0; i < count; ++i) {
    if (!WriteDurably(directory, "floor-" + std::to_string(i) + ".scr",
                      bytes)) {
      std::perror("durable_write_floor");
      return 1;
    }
  }
  return 0;
}
