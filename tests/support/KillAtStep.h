// A file layer for kill tests: the process dies before its n'th rename, link or removal.
#pragma once

#include "platform/system/FileLayer.h"

#include <csignal>
#include <string>

namespace fixtures {

class CKillAtStep : public platform::CRecordingFileLayer {
public:
    explicit CKillAtStep(int step) : m_nStep(step) {}
    bool Rename(const std::string& from, const std::string& to) override
    {
        return Step() && CRecordingFileLayer::Rename(from, to);
    }
    bool Link(const std::string& from, const std::string& to) override
    {
        return Step() && CRecordingFileLayer::Link(from, to);
    }
    bool Remove(const std::string& path) override { return Step() && CRecordingFileLayer::Remove(path); }

private:
    bool Step()
    {
        if (--m_nStep == 0)
            ::raise(SIGKILL);
        return true;
    }
    int m_nStep;
};

} // namespace fixtures
