// The reason behind a failed save: the target, its folder and its disk looked at, then the write's error.
#include "editors/common/model/SaveFailure.h"

#include "platform/system/Paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A failed statvfs counts as not read-only, so an unreadable disk state adds no reason.
bool IsReadOnlyDisk(const fs::path& folder)
{
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

bool IsFullDisk(const fs::path& folder)
{
    struct statvfs disk {};
    // f_blocks > 0 leaves out file systems that report no size at all. f_bavail is the count of
    // blocks left to unprivileged users.
    return ::statvfs(folder.c_str(), &disk) == 0 && disk.f_blocks > 0 && disk.f_bavail == 0;
}

// The errors whose system words tell a designer something; the others (a missing file, a bad argument) are as
// likely left over from another call as from the write.
bool SaysSomething(int error)
{
    // Only these errors let strerror's words through to the message.
    switch (error) {
    case EIO:
    case EFBIG:
    case ENAMETOOLONG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ELOOP:
    case ETXTBSY:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CanWrite(const std::string& path)
{
    std::error_code ec;
    const fs::path target(platform::ResolveWritePath(path));
    // An empty path, or a folder at the target, can never take the file.
    if (path.empty() || fs::is_directory(target, ec))
        return false;
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The parent needs both write and search permission for a file to be created in it.
    if (!fs::is_directory(parent, ec) || ::access(parent.c_str(), W_OK | X_OK) != 0)
        return false;
    // An absent target is enough, and an existing one must itself be writable.
    return !fs::exists(target, ec) || ::access(target.c_str(), W_OK) == 0;
}

std::string SaveFailureReason(const std::string& path, int error)
{
    // An empty path gives no reason, so the callers fall back to their text or guess.
    if (path.empty())
        return std::string();
    std::error_code ec;
    const fs::path target(platform::ResolveWritePath(path));
    if (fs::is_directory(target, ec))
        return "A folder of that name is in the way.";
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return "The folder does not exist.";
    // The order decides which reason wins. Example: EACCES on a read-only mount gives "The disk is
    // read-only." because that check comes before the permission check.
    if (error == EROFS || IsReadOnlyDisk(folder))
        return "The disk is read-only.";
    const bool exists = fs::exists(target, ec);
    if (error == EACCES || error == EPERM || ::access(folder.c_str(), W_OK | X_OK) != 0 ||
        (exists && ::access(target.c_str(), W_OK) != 0))
        return "The file or its folder is read-only.";
    if (error == ENOSPC || error == EDQUOT || IsFullDisk(folder))
        return "The disk is full.";
    if (SaysSomething(error))
        return std::string(std::strerror(error)) + ".";
    return std::string();
}

std::string WithSaveFailureReason(const std::string& text, const std::string& path, int error)
{
    const std::string reason = SaveFailureReason(path, error);
    // Example: "Couldn't save x." and a full disk give "Couldn't save x.\nThe disk is full."
    return reason.empty() ? text : text + "\n" + reason;
}

std::string SaveFailureReasonOr(const std::string& guess, const std::string& path, int error)
{
    const std::string reason = SaveFailureReason(path, error);
    // The guess is shown only when no reason is found, so it never sits beside a contradicting
    // one.
    return reason.empty() ? guess : reason;
}
