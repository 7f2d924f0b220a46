// The real file layer over POSIX calls, the installed-layer switch and the recording layer.
#include "platform/system/FileLayer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Makes the system calls directly; the recording layer passes its calls here too.
class CRealFileLayer : public IFileLayer {
public:
    FILE* CreateNew(const std::string& path) override
    {
        // O_EXCL makes creation fail with EEXIST when the name exists, so an existing file is
        // never overwritten; the process umask trims 0666.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return nullptr;
        FILE* file = ::fdopen(fd, "wb");
        // When no stream can wrap the descriptor, the empty file just made is removed and errno
        // restored, since close and unlink may overwrite it.
        if (!file) {
            const int why = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = why;
        }
        return file;
    }
    bool SyncFile(FILE* file) override
    {
        // fflush moves stdio's buffer into the kernel, ferror catches an earlier failed write, and
        // fsync pushes the kernel's copy to the disk; a null stream fails.
        return file && std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    }
    bool CloseFile(FILE* file) override { return file && std::fclose(file) == 0; }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return std::rename(from.c_str(), to.c_str()) == 0;
    }
    bool Exchange(const std::string& a, const std::string& b) override
    {
        // RENAME_EXCHANGE swaps both names in one step; where the file system lacks it the call
        // fails and both names stay as they were.
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    }
    bool Link(const std::string& from, const std::string& to) override { return ::link(from.c_str(), to.c_str()) == 0; }
    bool SyncFolder(const std::string& folder) override
    {
        // An empty folder name means the current folder.
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // A file system that cannot sync a folder (EINVAL) keeps its entries by other means.
        const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
        ::close(fd);
        return ok;
    }
    bool Remove(const std::string& path) override { return std::remove(path.c_str()) == 0; }
    std::vector<std::string> ListFolder(const std::string& folder) override
    {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code form never throws; an error stops the loop and the names read so far are
        // returned.
        for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
             it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }
};

// Null means no layer is installed, and FileLayer falls back to the real one.
std::atomic<IFileLayer*> g_pLayer{nullptr};

} // namespace

int IFileLayer::OpenRead(const std::string& path, bool follow)
{
    // Never waits: a pipe put in a file's place opens at once.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
}

IFileLayer& RealFileLayer()
{
    static CRealFileLayer layer;
    return layer;
}

IFileLayer& FileLayer()
{
    IFileLayer* layer = g_pLayer.load();
    return layer ? *layer : RealFileLayer();
}

// exchange installs the new layer and keeps the one it replaced, so nested scopes restore
// correctly only when they end in reverse order.
CFileLayerScope::CFileLayerScope(IFileLayer& layer) : m_pPrevious(g_pLayer.exchange(&layer)) {}

CFileLayerScope::~CFileLayerScope()
{
    g_pLayer.store(m_pPrevious);
}

bool CRecordingFileLayer::Record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The line is kept even when the call is made to fail, so a test sees every attempt; a
    // matching prefix sets errno as the real call would.
    m_aCalls.push_back(line);
    if (!m_strFail.empty() && line.compare(0, m_strFail.size(), m_strFail) == 0) {
        errno = m_nFailError;
        return false;
    }
    return true;
}

std::string CRecordingFileLayer::PathOf(FILE* file) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [open, path] : m_aOpen)
        if (open == file)
            return path;
    // A stream not created through this layer shows as ?.
    return "?";
}

FILE* CRecordingFileLayer::CreateNew(const std::string& path)
{
    // An injected failure returns before any file is made.
    if (!Record("create " + path))
        return nullptr;
    FILE* file = RealFileLayer().CreateNew(path);
    if (file) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stream's path is remembered so later sync and close lines can name it.
        m_aOpen.emplace_back(file, path);
    }
    return file;
}

bool CRecordingFileLayer::SyncFile(FILE* file)
{
    return Record("sync " + PathOf(file)) && RealFileLayer().SyncFile(file);
}

bool CRecordingFileLayer::CloseFile(FILE* file)
{
    const std::string path = PathOf(file);
    {
        // The entry goes before the close, so a later stream that gets the same FILE address is
        // not named by the old path.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_aOpen.begin(); it != m_aOpen.end(); ++it)
            if (it->first == file) {
                m_aOpen.erase(it);
                break;
            }
    }
    // A failed close still closes: the stream is gone either way.
    const bool recorded = Record("close " + path);
    return RealFileLayer().CloseFile(file) && recorded;
}

bool CRecordingFileLayer::Rename(const std::string& from, const std::string& to)
{
    return Record("rename " + from + " " + to) && RealFileLayer().Rename(from, to);
}

bool CRecordingFileLayer::Exchange(const std::string& a, const std::string& b)
{
    return Record("exchange " + a + " " + b) && RealFileLayer().Exchange(a, b);
}

bool CRecordingFileLayer::Link(const std::string& from, const std::string& to)
{
    return Record("link " + from + " " + to) && RealFileLayer().Link(from, to);
}

bool CRecordingFileLayer::SyncFolder(const std::string& folder)
{
    return Record("syncdir " + folder) && RealFileLayer().SyncFolder(folder);
}

bool CRecordingFileLayer::Remove(const std::string& path)
{
    return Record("remove " + path) && RealFileLayer().Remove(path);
}

std::vector<std::string> CRecordingFileLayer::ListFolder(const std::string& folder)
{
    // Listings pass straight through and leave no line.
    return RealFileLayer().ListFolder(folder);
}

int CRecordingFileLayer::OpenRead(const std::string& path, bool follow)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Paths match exactly as spelt; a listed path never reaches the real open.
        for (const auto& [unreadable, error] : m_aUnreadable)
            if (unreadable == path) {
                errno = error;
                return -1;
            }
    }
    return RealFileLayer().OpenRead(path, follow);
}

void CRecordingFileLayer::FailReadsOf(const std::string& path, int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aUnreadable.emplace_back(path, error);
}

std::vector<std::string> CRecordingFileLayer::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aCalls;
}

void CRecordingFileLayer::Clear()
{
    // Only the recorded lines go; failure settings and open streams stay.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aCalls.clear();
}

void CRecordingFileLayer::FailCallsStartingWith(const std::string& prefix, int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One prefix at a time: a new call replaces the earlier prefix and error.
    m_strFail = prefix;
    m_nFailError = error;
}

} // namespace platform
