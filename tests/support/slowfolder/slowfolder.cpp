// slowfolder: serves a folder again through FUSE, answering every call after a set delay, so
// that tests and benchmarks see a slow share or card reader (and, stopped with SIGSTOP, a
// share that no longer answers). It counts the calls it answers by kind and, when asked,
// keeps those counts in a file that a test reads while the mount is up.
//
//   slowfolder --source=FOLDER --delay-ms=N [--counts=FILE] MOUNTPOINT [fuse options]
//
// It runs in the foreground (its pid is the one to stop and resume); unmount with fusermount -u.

#define FUSE_USE_VERSION 35

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    const char *source = nullptr;
    int delayMs = 0;
    const char *counts = nullptr;
};

Options options;

enum Call : std::size_t { GetAttr, ReadDir, Open, Read, Write, GetXattr, ListXattr, Other, CallKinds };
constexpr std::array<const char *, CallKinds> CallNames {
    "getattr", "readdir", "open", "read", "write", "getxattr", "listxattr", "other"};

std::array<std::atomic<long>, CallKinds> counters {};
std::mutex countsLock;
int countsFd = -1;

// The counts as "name value" lines, rewritten whole after each call: the file is small and the
// delay dwarfs the write.
void writeCounts()
{
    if (countsFd < 0)
        return;
    std::string text;
    for (std::size_t i = 0; i < CallKinds; ++i)
        text += std::string(CallNames[i]) + ' ' + std::to_string(counters[i].load()) + '\n';
    const std::lock_guard<std::mutex> guard(countsLock);
    if (::pwrite(countsFd, text.data(), text.size(), 0) == ssize_t(text.size()))
        (void)::ftruncate(countsFd, off_t(text.size()));
}

// Every answer waits the delay first, as a slow link does before it says anything.
void answerLater(Call call)
{
    if (options.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    ++counters[call];
    writeCounts();
}

std::string real(const char *path)
{
    return std::string(options.source) + path;
}

int fail()
{
    return -errno;
}

int doGetAttr(const char *path, struct stat *st, fuse_file_info *)
{
    answerLater(GetAttr);
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : fail();
}

int doReadDir(
    const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    answerLater(ReadDir);
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return fail();
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st { };
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    ::closedir(dir);
    return 0;
}

int doOpen(const char *path, fuse_file_info *info)
{
    answerLater(Open);
    const int fd = ::open(real(path).c_str(), info->flags);
    if (fd < 0)
        return fail();
    info->fh = std::uint64_t(fd);
    return 0;
}

int doCreate(const char *path, mode_t mode, fuse_file_info *info)
{
    answerLater(Open);
    const int fd = ::open(real(path).c_str(), info->flags | O_CREAT, mode);
    if (fd < 0)
        return fail();
    info->fh = std::uint64_t(fd);
    return 0;
}

int doRead(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    answerLater(Read);
    const ssize_t got = ::pread(int(info->fh), buffer, size, offset);
    return got < 0 ? fail() : int(got);
}

int doWrite(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    answerLater(Write);
    const ssize_t put = ::pwrite(int(info->fh), buffer, size, offset);
    return put < 0 ? fail() : int(put);
}

int doRelease(const char *, fuse_file_info *info)
{
    answerLater(Other);
    ::close(int(info->fh));
    return 0;
}

int doFsync(const char *, int dataOnly, fuse_file_info *info)
{
    answerLater(Other);
    return (dataOnly ? ::fdatasync(int(info->fh)) : ::fsync(int(info->fh))) == 0 ? 0 : fail();
}

int doGetXattr(const char *path, const char *name, char *value, size_t size)
{
    answerLater(GetXattr);
    const ssize_t got = ::lgetxattr(real(path).c_str(), name, value, size);
    return got < 0 ? fail() : int(got);
}

int doListXattr(const char *path, char *list, size_t size)
{
    answerLater(ListXattr);
    const ssize_t got = ::llistxattr(real(path).c_str(), list, size);
    return got < 0 ? fail() : int(got);
}

int doMkdir(const char *path, mode_t mode)
{
    answerLater(Other);
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int doUnlink(const char *path)
{
    answerLater(Other);
    return ::unlink(real(path).c_str()) == 0 ? 0 : fail();
}

int doRmdir(const char *path)
{
    answerLater(Other);
    return ::rmdir(real(path).c_str()) == 0 ? 0 : fail();
}

int doRename(const char *from, const char *to, unsigned int flags)
{
    answerLater(Other);
    if (flags != 0)
        return -EINVAL;
    return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int doChmod(const char *path, mode_t mode, fuse_file_info *)
{
    answerLater(Other);
    return ::chmod(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int doTruncate(const char *path, off_t size, fuse_file_info *info)
{
    answerLater(Other);
    const int result = info ? ::ftruncate(int(info->fh), size) : ::truncate(real(path).c_str(), size);
    return result == 0 ? 0 : fail();
}

int doUtimens(const char *path, const struct timespec times[2], fuse_file_info *)
{
    answerLater(Other);
    return ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

int doStatfs(const char *path, struct statvfs *st)
{
    answerLater(Other);
    return ::statvfs(real(path).c_str(), st) == 0 ? 0 : fail();
}

void *doInit(fuse_conn_info *, fuse_config *config)
{
    // The kernel must ask for every attribute and every name, so that each call is seen (and
    // delayed) as a share without a cache would make it.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

fuse_operations operations()
{
    fuse_operations ops {};
    ops.init = doInit;
    ops.getattr = doGetAttr;
    ops.readdir = doReadDir;
    ops.open = doOpen;
    ops.create = doCreate;
    ops.read = doRead;
    ops.write = doWrite;
    ops.release = doRelease;
    ops.fsync = doFsync;
    ops.getxattr = doGetXattr;
    ops.listxattr = doListXattr;
    ops.mkdir = doMkdir;
    ops.unlink = doUnlink;
    ops.rmdir = doRmdir;
    ops.rename = doRename;
    ops.chmod = doChmod;
    ops.truncate = doTruncate;
    ops.utimens = doUtimens;
    ops.statfs = doStatfs;
    return ops;
}

const fuse_opt optionSpecs[] = {
    {"--source=%s", offsetof(Options, source), 0},
    {"--delay-ms=%d", offsetof(Options, delayMs), 0},
    {"--counts=%s", offsetof(Options, counts), 0},
    FUSE_OPT_END,
};

} // namespace

int main(int argc, char *argv[])
{
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &options, optionSpecs, nullptr) != 0 || !options.source) {
        std::fprintf(stderr, "usage: slowfolder --source=FOLDER --delay-ms=N [--counts=FILE] MOUNTPOINT\n");
        return 2;
    }
    if (options.counts) {
        countsFd = ::open(options.counts, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (countsFd < 0) {
            std::perror(options.counts);
            return 2;
        }
        writeCounts();
    }
    fuse_opt_add_arg(&args, "-f");
    const fuse_operations ops = operations();
    const int result = fuse_main(args.argc, args.argv, &ops, nullptr);
    fuse_opt_free_args(&args);
    if (countsFd >= 0)
        ::close(countsFd);
    return result;
}
