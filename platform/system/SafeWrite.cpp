// Safe writes: unique temporaries, sync, rename, folder sync, and the removal of stale temporaries.
#include "platform/system/SafeWrite.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeFileGroup.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <map>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<unsigned> g_nextTemporary{0};

// The temporaries this process is writing or holds for a later install, with the lock that tells other processes
// so (-1 while there is none yet): not stale.
std::mutex g_liveMutex;
std::map<std::string, int> g_live;

void SetLive(const std::string& path, bool live)
{
    int lock = -1;
    {
        std::lock_guard<std::mutex> guard(g_liveMutex);
        const auto it = g_live.find(path);
        if (live) {
            if (it == g_live.end())
                g_live.emplace(path, -1);
            return;
        }
        if (it == g_live.end())
            return;
        lock = it->second;
        g_live.erase(it);
    }
    ReleaseFileLock(lock);
}

// The lock of a live temporary, taken through `fd` (which stays the caller's).
void LockLive(const std::string& path, int fd)
{
    if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return;
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::lock_guard<std::mutex> guard(g_liveMutex);
    const auto it = g_live.find(path);
    if (it == g_live.end() || it->second >= 0) {
        if (lock >= 0)
            ::close(lock);
        return;
    }
    it->second = lock;
}

bool IsLive(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_liveMutex);
    return g_live.count(path) != 0;
}

bool AllDigits(const std::string& text)
{
    if (text.empty() || text.size() > 10)
        return false;
    for (unsigned char c : text)
        if (!std::isdigit(c))
            return false;
    return true;
}

// The part between "<target>.~" and ".tmp", or "" when the name is no temporary of the target.
std::string TokenOf(const std::string& name, const std::string& targetName)
{
    const std::string head = targetName + ".~";
    const std::string tail = ".tmp";
    if (targetName.empty() || name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    return name.substr(head.size(), name.size() - head.size() - tail.size());
}

bool IsStale(const std::string& path, const std::string& token)
{
    const size_t dash = token.find('-');
    if (dash == std::string::npos)
        return true; // a numbered leftover of the former image saves
    return IsLeftover(path, std::strtol(token.substr(0, dash).c_str(), nullptr, 10));
}

} // namespace

std::string WithReason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::string ReasonOf(const std::string& error)
{
    const size_t colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

long ProcessId()
{
    return static_cast<long>(::getpid());
}

bool IsProcessRunning(long pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsTemporaryOf(const std::string& name, const std::string& targetName)
{
    const std::string token = TokenOf(name, targetName);
    if (token.empty())
        return false;
    const size_t dash = token.find('-');
    if (dash == std::string::npos)
        return AllDigits(token);
    return AllDigits(token.substr(0, dash)) && AllDigits(token.substr(dash + 1));
}

int HoldFileLock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ReleaseFileLock(int lock)
{
    if (lock >= 0)
        ::close(lock);
}

namespace {

// Without a lock to ask, whether the writer `pid` is no longer at work: this process (its writes under way are
// marked live) or one that has ended.
bool NoLiveWriter(long pid)
{
    return pid == ProcessId() || !IsProcessRunning(pid);
}

} // namespace

bool ClaimLeftover(const std::string& path, long pid, int* claim)
{
    *claim = -1;
    if (pid == ProcessId() && IsLive(path))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT)
        return false; // gone: nothing left over
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *claim = fd;
            return true;
        }
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return false; // its writer holds it
    }
    return NoLiveWriter(pid);
}

namespace {

// Whether the descriptor still stands for the file named `path`.
bool StillNamed(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Without a lock to ask: the process of that id.
EJournalClaim ClaimByProcess(long pid)
{
    return NoLiveWriter(pid) ? EJournalClaim::Claimed : EJournalClaim::Held;
}

} // namespace

EJournalClaim ClaimJournal(const std::string& path, long pid, int* claim)
{
    *claim = -1;
    if (pid == ProcessId() && IsLive(path))
        return EJournalClaim::Held;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? EJournalClaim::Gone : ClaimByProcess(pid);
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) {
        // Shared locks alone are its writer's, at work; an exclusive one is another recovery's, waited for.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::close(fd);
            return EJournalClaim::Held;
        }
        while (!(locked = ::flock(fd, LOCK_EX) == 0) && errno == EINTR) {
        }
    }
    if (!locked) {
        ::close(fd);
        return ClaimByProcess(pid);
    }
    // The recovery waited for may have removed it.
    if (!StillNamed(fd, path)) {
        ::close(fd);
        return EJournalClaim::Gone;
    }
    *claim = fd;
    return EJournalClaim::Claimed;
}

bool IsLeftover(const std::string& path, long pid)
{
    int claim = -1;
    const bool leftover = ClaimLeftover(path, pid, &claim);
    ReleaseFileLock(claim);
    return leftover;
}

void HoldTemporary(const std::string& path, bool held)
{
    SetLive(path, held);
}

int RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string targetName = BaseName(target);
    IFileLayer& layer = FileLayer();
    // What an unfinished group still needs stays; all stays while a journal here cannot be read.
    std::set<std::string> held;
    if (!NamesHeldByJournals(folder, &held))
        return 0;
    int removed = 0;
    for (const std::string& name : layer.ListFolder(folder)) {
        if (!IsTemporaryOf(name, targetName) || held.count(name) != 0)
            continue;
        // Spelt as the temporaries of this process are: the target's own folder part and the name.
        const size_t slash = target.rfind('/');
        const std::string path = slash == std::string::npos ? name : target.substr(0, slash + 1) + name;
        if (IsStale(path, TokenOf(name, targetName)) && layer.Remove(path))
            ++removed;
    }
    return removed;
}

namespace {

// The writer of a temporary "<name>.~<process>-<number>.tmp", else 0.
long WriterOfTemporary(const std::string& name)
{
    const size_t mark = name.rfind(".~");
    if (mark == std::string::npos || mark == 0)
        return 0;
    const std::string base = name.substr(0, mark);
    const std::string token = TokenOf(name, base);
    const size_t dash = token.find('-');
    if (!IsTemporaryOf(name, base) || dash == std::string::npos)
        return 0;
    return std::strtol(token.substr(0, dash).c_str(), nullptr, 10);
}

// What the journals of the folders a group in `folder` may span need there: the temporaries they name and every one
// of their writers. False when one of them cannot be read.
bool NeededByJournals(const std::string& folder, std::set<std::string>* names, std::set<long>* writers)
{
    const std::string here = NormalPath(folder);
    for (const std::string& where : GroupFolders(folder))
        for (const std::string& name : FileLayer().ListFolder(where)) {
            long pid = 0;
            if (!IsJournalName(name, &pid))
                continue;
            writers->insert(pid);
            SGroupJournal journal;
            if (!ReadGroupJournal(JoinPath(where, name), &journal, nullptr))
                return false;
            for (const SGroupJournal::Entry& e : journal.entries)
                if (FolderOf(NormalPath(JoinPath(where, e.target))) == here) {
                    names->insert(e.temporary);
                    names->insert(e.old);
                }
        }
    return true;
}

} // namespace

int RemoveDeadWritersTemporaries(const std::string& folder)
{
    std::set<std::string> held;
    std::set<long> writers;
    if (!NeededByJournals(folder, &held, &writers))
        return 0;
    int removed = 0;
    for (const std::string& name : FileLayer().ListFolder(folder)) {
        const long pid = WriterOfTemporary(name);
        if (pid <= 0 || writers.count(pid) != 0 || held.count(name) != 0)
            continue;
        const std::string path = JoinPath(folder, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        // Its lock free and its process gone: a lock not yet taken on a temporary just made is not taken for death.
        int claim = -1;
        if (ClaimLeftover(path, pid, &claim) && NoLiveWriter(pid) && FileLayer().Remove(path))
            ++removed;
        ReleaseFileLock(claim);
    }
    return removed;
}

CSafeFile::CSafeFile(std::string target, TargetName name)
    : m_strTarget(name == TargetName::Exact ? std::move(target) : ResolveWritePath(target))
{
}

CSafeFile::~CSafeFile()
{
    Abandon();
}

bool CSafeFile::Fail(const std::string& what)
{
    m_strError = WithReason(what);
    return false;
}

bool CSafeFile::Open()
{
    Abandon();
    m_strError.clear();
    m_strWarning.clear();
    if (m_strTarget.empty())
        return Fail("no file name");
    RemoveStaleTemporaries(m_strTarget);
    IFileLayer& layer = FileLayer();
    const std::string stem = m_strTarget + ".~" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100 && !m_pFile; ++attempt) {
        const std::string candidate = stem + std::to_string(g_nextTemporary++) + ".tmp";
        SetLive(candidate, true);
        m_pFile = layer.CreateNew(candidate);
        if (m_pFile) {
            LockLive(candidate, ::fileno(m_pFile));
            m_strTemporary = candidate;
            // The replacement keeps the permissions of the file it replaces.
            struct stat old;
            if (::stat(m_strTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(::fileno(m_pFile), old.st_mode & 07777);
            break;
        }
        const int why = errno;
        SetLive(candidate, false);
        errno = why;
        if (why != EEXIST)
            break;
    }
    return m_pFile ? true : Fail("Cannot create a file beside " + m_strTarget);
}

bool CSafeFile::Write(const void* data, size_t size)
{
    if (!m_pFile || m_bFinished)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, m_pFile) != size)
        return Fail("Cannot write " + m_strTarget);
    return true;
}

bool CSafeFile::Finish()
{
    if (m_bFinished)
        return true;
    if (!m_pFile)
        return false;
    IFileLayer& layer = FileLayer();
    const bool synced = !std::ferror(m_pFile) && layer.SyncFile(m_pFile);
    const int why = errno;
    const bool closed = layer.CloseFile(m_pFile);
    m_pFile = nullptr;
    if (!synced) {
        errno = why;
        return Fail("Cannot write " + m_strTarget);
    }
    if (!closed)
        return Fail("Cannot write " + m_strTarget);
    m_bFinished = true;
    return true;
}

bool CSafeFile::Commit()
{
    if (!Finish()) {
        Abandon();
        return false;
    }
    IFileLayer& layer = FileLayer();
    // A save of several files that names this one and was cut short is settled first.
    std::string unsettled;
    if (!SettleGroupsNaming(m_strTarget, &unsettled)) {
        const int why = errno;
        Abandon();
        m_strError = unsettled;
        errno = why;
        return false;
    }
    if (!layer.Rename(m_strTemporary, m_strTarget)) {
        Fail("Cannot replace " + m_strTarget);
        Abandon();
        return false;
    }
    SetLive(m_strTemporary, false);
    m_strTemporary.clear();
    m_bFinished = false;
    // The new file is in place whatever the folder's sync gives: a folder that cannot be synced (one that may be
    // written but not read) only leaves the new name to a power cut, which the caller may tell.
    if (!layer.SyncFolder(FolderOf(m_strTarget)))
        m_strWarning = WithReason("Cannot sync the folder of " + m_strTarget);
    return true;
}

void CSafeFile::Abandon()
{
    IFileLayer& layer = FileLayer();
    if (m_pFile) {
        layer.CloseFile(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strTemporary.empty()) {
        const int why = errno;
        layer.Remove(m_strTemporary);
        SetLive(m_strTemporary, false);
        m_strTemporary.clear();
        errno = why;
    }
    m_bFinished = false;
}

std::string CSafeFile::Release()
{
    if (!Finish()) {
        Abandon();
        return {};
    }
    std::string temporary = m_strTemporary;
    m_strTemporary.clear();
    m_bFinished = false;
    return temporary;
}

namespace {

// Open, write, commit; the reason in `error` when a step fails, in `warning` when only the folder's sync did.
bool WriteWhole(CSafeFile& file, const void* data, size_t size, std::string* error, std::string* warning = nullptr)
{
    const bool ok = file.Open() && file.Write(data, size) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    if (warning)
        *warning = file.Warning();
    return ok;
}

} // namespace

bool WriteFileSafely(const std::string& target, const void* data, size_t size, std::string* error)
{
    CSafeFile file(target);
    return WriteWhole(file, data, size, error);
}

bool WriteFileSafely(const std::string& target, const std::string& bytes, std::string* error)
{
    return WriteFileSafely(target, bytes.data(), bytes.size(), error);
}

bool WriteFileAsNamed(const std::string& target, const std::string& bytes, std::string* error, std::string* warning)
{
    CSafeFile file(target, TargetName::Exact);
    return WriteWhole(file, bytes.data(), bytes.size(), error, warning);
}

namespace {

// Streams `from` into an open safe file.
bool CopyInto(const std::string& from, CSafeFile& file, std::string* error)
{
    FILE* in = OpenFile(from, "rb");
    if (!in) {
        if (error)
            *error = WithReason("Cannot read " + from);
        return false;
    }
    char block[65536];
    bool ok = true;
    size_t got = 0;
    while (ok && (got = std::fread(block, 1, sizeof block, in)) > 0)
        ok = file.Write(block, got);
    if (ok && std::ferror(in)) {
        ok = false;
        if (error)
            *error = WithReason("Cannot read " + from);
    } else if (!ok && error) {
        *error = file.Error();
    }
    std::fclose(in);
    return ok;
}

// Opens the temporary beside the target and copies `from` into it; false with the reason otherwise.
bool OpenAndCopy(CSafeFile& file, const std::string& from, std::string* error)
{
    if (!file.Open()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return CopyInto(from, file, error);
}

} // namespace

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error)
{
    CSafeFile file(to);
    if (!OpenAndCopy(file, from, error))
        return false;
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

bool PrepareFileCopy(const std::string& from, const std::string& to, std::string* temporary, std::string* error)
{
    temporary->clear();
    CSafeFile file(to);
    if (!OpenAndCopy(file, from, error))
        return false;
    *temporary = file.Release();
    if (temporary->empty() && error)
        *error = file.Error();
    return !temporary->empty();
}

bool InstallTemporary(const std::string& temporary, const std::string& to, std::string* error, std::string* warning)
{
    IFileLayer& layer = FileLayer();
    const std::string target = ResolveWritePath(to);
    std::string unsettled;
    if (!SettleGroupsNaming(target, &unsettled)) {
        const int why = errno;
        if (error)
            *error = unsettled;
        SetLive(temporary, false);
        errno = why;
        return false;
    }
    const bool renamed = layer.Rename(temporary, target);
    if (!renamed && error)
        *error = WithReason("Cannot replace " + target);
    SetLive(temporary, false);
    if (!renamed)
        return false;
    // In place: a folder that cannot be synced leaves only the new name to a power cut.
    if (!layer.SyncFolder(FolderOf(target)) && warning)
        *warning = WithReason("Cannot sync the folder of " + target);
    return true;
}

bool KeepAside(const std::string& target, std::string* aside, std::string* error)
{
    aside->clear();
    IFileLayer& layer = FileLayer();
    const std::string stem = target + ".~" + std::to_string(::getpid()) + "-";
    // A second name of a symbolic link would be a link too: what it leads to is copied.
    struct stat st {};
    const bool symbolic = ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    for (int attempt = 0; attempt < 100 && !symbolic; ++attempt) {
        const std::string candidate = stem + std::to_string(g_nextTemporary++) + ".tmp";
        SetLive(candidate, true);
        if (layer.Link(target, candidate)) {
            const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            LockLive(candidate, fd);
            if (fd >= 0)
                ::close(fd);
            *aside = candidate;
            return true;
        }
        const int why = errno;
        SetLive(candidate, false);
        errno = why;
        if (why != EEXIST)
            break;
    }
    // A file system without links, or a symbolic link: a copy, forced onto the disk.
    return PrepareFileCopy(target, target, aside, error);
}

bool RenameTemporary(const std::string& temporary, const std::string& to)
{
    if (!FileLayer().Rename(temporary, to))
        return false;
    SetLive(temporary, false);
    return true;
}

void DiscardTemporary(const std::string& temporary)
{
    const int why = errno;
    FileLayer().Remove(temporary);
    SetLive(temporary, false);
    errno = why;
}

bool SyncFolder(const std::string& folder)
{
    return FileLayer().SyncFolder(folder);
}

} // namespace platform
