#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "core/file_commands.hpp"

namespace zir::shell {

namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

// Closes on every path out; close failures after a successful fsync cannot
// lose data that is already on disk.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string randomSuffix() {
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Uniqueness only matters against our own concurrent writes; O_EXCL catches the rest.
    const auto seed =
        static_cast<unsigned long>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (unsigned char b : bytes) out += kAlphabet[b % 36];
  return out;
}

struct Target {
  std::string path;
  std::string folder;
  std::string name;
  std::optional<struct stat> existing;
};

std::optional<std::string> resolveTarget(const std::string& path, Target& target) {
  target.path = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace what the link points to and keep the link itself.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target.path = real;
      std::free(real);
    }
  }
  const std::size_t slash = target.path.rfind('/');
  target.folder = slash == 0 ? "/" : target.path.substr(0, slash);
  target.name = target.path.substr(slash + 1);
  if (target.name.empty()) return systemText(EISDIR);
  if (::stat(target.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return systemText(EISDIR);
    // Renaming would get past a file the user may not write; writing in place
    // would not, so neither does this.
    if (::access(target.path.c_str(), W_OK) != 0) return systemText(errno);
    target.existing = st;
  }
  return std::nullopt;
}

std::optional<std::string> writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemText(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> writeTextFile(const std::string& path, std::string_view content) {
  Target target;
  if (auto failure = resolveTarget(path, target)) return failure;

  // Hidden, next to the target (a rename only works within one file system),
  // with a shortened name so that a long target name still leaves room.
  const std::string stem = target.name.substr(0, 64);
  // A new file is the user's alone: what the application saves (backups,
  // exports, the error journal) is clinical or technical detail that other
  // accounts on the machine have no business reading.
  const mode_t mode = target.existing ? (target.existing->st_mode & 07777) : 0600;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary =
        (target.folder == "/" ? "" : target.folder) + "/." + stem + "." + randomSuffix() + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return systemText(errno);
  }
  if (fd < 0) return systemText(EEXIST);
  FileDescriptor file(fd);

  auto abandon = [&](int error) {
    ::unlink(temporary.c_str());
    return systemText(error);
  };

  if (target.existing) {
    // The new file takes the old one's permissions and, where allowed, owner.
    if (::fchmod(file.get(), mode) != 0) return abandon(errno);
    if (target.existing->st_uid != ::geteuid() || target.existing->st_gid != ::getegid()) {
      [[maybe_unused]] int ignored =
          ::fchown(file.get(), target.existing->st_uid, target.existing->st_gid);
    }
  }
  if (auto failure = writeAll(file.get(), content)) {
    ::unlink(temporary.c_str());
    return failure;
  }
  if (::fsync(file.get()) != 0) return abandon(errno);
  if (::close(file.release()) != 0) return abandon(errno);
  if (::rename(temporary.c_str(), target.path.c_str()) != 0) return abandon(errno);

  // The rename itself reaches the disk only once the folder is flushed.
  FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return systemText(errno);
  if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return systemText(errno);
  return std::nullopt;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace zir::shell
