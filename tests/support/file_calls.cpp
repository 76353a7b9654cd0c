#include "support/file_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): renameat2 and its flags are only declared here
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

namespace support {
namespace {

struct Record {
    std::mutex mutex;
    std::vector<FileCall> calls;
    std::atomic<bool> on{false};
    std::atomic<bool> refuseNoReplace{false};
    std::atomic<bool> refuseLinks{false};
};

Record& TheRecord()
{
    static Record record;
    return record;
}

void Add(FileCall call)
{
    Record& record = TheRecord();
    if (!record.on)
        return;
    const std::scoped_lock lock(record.mutex);
    record.calls.push_back(std::move(call));
}

std::string PathOf(int descriptor)
{
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    std::string path = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
    // A folder is named with its "/", so that it lies in itself.
    if (::fcntl(descriptor, F_GETFL) >= 0 && ::access((path + "/.").c_str(), F_OK) == 0)
        path += "/";
    return path;
}

std::string Absolute(const char* path)
{
    if (path == nullptr || path[0] == '/')
        return path == nullptr ? std::string() : std::string(path);
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + path : std::string(path);
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name)); // NOLINT: the C library's own, by name
}

} // namespace

FileCalls::FileCalls()
{
    Record& record = TheRecord();
    const std::scoped_lock lock(record.mutex);
    record.calls.clear();
    record.on = true;
}

FileCalls::~FileCalls()
{
    Record& record = TheRecord();
    record.on = false;
    record.refuseNoReplace = false;
    record.refuseLinks = false;
}

std::vector<FileCall> FileCalls::In(const std::string& folder) const
{
    Record& record = TheRecord();
    const std::scoped_lock lock(record.mutex);
    std::vector<FileCall> found;
    for (const FileCall& call : record.calls)
        if (call.path.starts_with(folder))
            found.push_back(call);
    return found;
}

void FileCalls::Note(const std::string& what, const std::string& folder)
{
    Add({what, folder});
}

void FileCalls::RefuseNoReplace(bool refuse)
{
    TheRecord().refuseNoReplace = refuse;
}

void FileCalls::RefuseLinks(bool refuse)
{
    TheRecord().refuseLinks = refuse;
}

std::string WithoutDraftNumber(const std::string& path)
{
    const std::size_t start = path.rfind("/.tarvex-");
    if (start == std::string::npos)
        return path;
    const std::size_t digits = start + 9;
    std::size_t end = digits;
    while (end < path.size() && path[end] >= '0' && path[end] <= '9')
        ++end;
    return path.substr(0, digits) + path.substr(end < path.size() && path[end] == '-' ? end + 1 : end);
}

} // namespace support

using support::Absolute;

extern "C" {

int fsync(int descriptor)
{
    static const auto next = support::Next<int (*)(int)>("fsync");
    if (support::TheRecord().on)
        support::Add({"sync", support::WithoutDraftNumber(support::PathOf(descriptor))});
    return next(descriptor);
}

int rename(const char* from, const char* to) noexcept
{
    static const auto next = support::Next<int (*)(const char*, const char*)>("rename");
    const int result = next(from, to);
    if (result == 0)
        support::Add({"rename", support::WithoutDraftNumber(Absolute(from)), Absolute(to)});
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static const auto next = support::Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if ((flags & RENAME_NOREPLACE) != 0 && support::TheRecord().refuseNoReplace) {
        errno = EINVAL;
        return -1;
    }
    const int result = next(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        support::Add({(flags & RENAME_NOREPLACE) != 0 ? "rename-noreplace" : "rename",
                      support::WithoutDraftNumber(Absolute(from)), Absolute(to)});
    return result;
}

int link(const char* from, const char* to) noexcept
{
    static const auto next = support::Next<int (*)(const char*, const char*)>("link");
    if (support::TheRecord().refuseLinks) {
        errno = EPERM;
        return -1;
    }
    const int result = next(from, to);
    if (result == 0)
        support::Add({"link", support::WithoutDraftNumber(Absolute(from)), Absolute(to)});
    return result;
}

int unlink(const char* path) noexcept
{
    static const auto next = support::Next<int (*)(const char*)>("unlink");
    const int result = next(path);
    if (result == 0)
        support::Add({"unlink", support::WithoutDraftNumber(Absolute(path))});
    return result;
}

} // extern "C"
