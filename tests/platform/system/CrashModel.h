// A model of what a crash or a power cut leaves on the disk: a file layer that runs every call for real and notes
// it, and the states a crash after each call could leave (file data on the disk once synced, folder entries once
// their folder is synced, and any earlier part of the entries not yet synced).
#pragma once

#include "platform/system/FileLayer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crashmodel {

namespace fs = std::filesystem;

// Files by path relative to the root, with their bytes.
using Files = std::map<std::string, std::string>;

Files ReadTree(const fs::path& root);
// Makes `root` hold exactly `files`.
void WriteTree(const fs::path& root, const Files& files);

class CModelLayer : public platform::IFileLayer {
public:
    FILE* CreateNew(const std::string& path) override;
    bool SyncFile(FILE* file) override;
    bool CloseFile(FILE* file) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Exchange(const std::string& a, const std::string& b) override;
    bool Link(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& folder) override;
    bool Remove(const std::string& path) override;
    std::vector<std::string> ListFolder(const std::string& folder) override;

    enum class EKind { Create, Sync, Rename, Exchange, Link, Remove, SyncFolder };
    struct Event {
        EKind kind;
        std::string a, b; // paths relative to the root (a folder for SyncFolder)
        std::string data; // the file's bytes, for Sync
    };
    // Without links, as on a file system that has none.
    CModelLayer(fs::path root, bool links) : m_root(std::move(root)), m_bLinks(links) {}
    const std::vector<Event>& Events() const { return m_aEvents; }

private:
    std::string Rel(const std::string& path) const;
    fs::path m_root;
    bool m_bLinks;
    std::vector<Event> m_aEvents;
    std::vector<std::pair<FILE*, std::string>> m_aOpen;
};

// Every state a crash could leave of `initial` after `run` (given the root it works in) made its calls: after each
// call, with every earlier part of the folder entries not yet synced. Duplicates are dropped.
std::vector<Files> CrashStates(const Files& initial, const fs::path& scratch,
                               const std::function<void(const fs::path& root)>& run, bool links = true);

} // namespace crashmodel
