// A byte reader over a codec's stream, in place over memory or buffered, that knows its end exactly (a FILE's end
// flag is set only after a read fails), and how many bytes a stream can still deliver.
#pragma once

#include "imagelib/RasterFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

class CRasterByteReader {
public:
    // A memory stream (not a kind made from it, which may read otherwise) is read in place, any other through a
    // buffer of the reader's own.
    explicit CRasterByteReader(CRasterFile* file) : m_file(file)
    {
        if (file && typeid(*file) == typeid(CRasterMemFile)) {
            const uint8_t* data = static_cast<CRasterMemFile*>(file)->Data();
            const int32_t pos = file->Tell(), size = file->Size();
            m_inPlace = true;
            if (data && pos >= 0 && size > pos) {
                m_data = data + pos;
                m_len = static_cast<uint32_t>(size - pos);
            }
            return;
        }
        m_buf.resize(16384);
        m_data = m_buf.data();
    }
    // Leaves the stream right after the bytes used: a memory stream moves past them, bytes read ahead go back.
    ~CRasterByteReader()
    {
        if (m_file && m_inPlace && m_pos)
            m_file->Seek(static_cast<int32_t>(m_pos), SEEK_CUR);
        else if (m_file && !m_inPlace && m_pos < m_len)
            m_file->Seek(-static_cast<int32_t>(m_len - m_pos), SEEK_CUR);
    }
    CRasterByteReader(const CRasterByteReader&) = delete;
    CRasterByteReader& operator=(const CRasterByteReader&) = delete;

    // True when no byte is left.
    bool AtEnd() { return !Fill(); }
    // One byte as 0..255, or -1 at the end.
    int Get() { return Fill() ? m_data[m_pos++] : -1; }
    // Up to n bytes; the count delivered.
    uint32_t Read(uint8_t* dst, uint32_t n)
    {
        uint32_t done = 0;
        while (done < n && Fill()) {
            uint32_t k = std::min(n - done, m_len - m_pos);
            std::memcpy(dst + done, m_data + m_pos, k);
            m_pos += k;
            done += k;
        }
        return done;
    }

    // The bytes read ahead and not yet used, `avail` of them (0 only at the end): to be used in place, then passed
    // over with Skip.
    const uint8_t* Peek(uint32_t& avail)
    {
        avail = Fill() ? m_len - m_pos : 0;
        return m_data + m_pos;
    }
    // Passes over up to n of the bytes Peek showed.
    void Skip(uint32_t n) { m_pos += std::min(n, m_len - m_pos); }

    // Bytes left between the stream's position and its end, or -1 when the stream cannot tell.
    static int64_t Remaining(CRasterFile* file)
    {
        int64_t size = file->Size(), pos = file->Tell();
        if (size < 0 || pos < 0)
            return -1;
        return std::max<int64_t>(0, size - pos);
    }

private:
    bool Fill()
    {
        if (m_pos < m_len)
            return true;
        if (m_end || !m_file || m_inPlace)
            return false;
        m_len = m_file->Read(m_buf.data(), 1, static_cast<uint32_t>(m_buf.size()));
        m_pos = 0;
        if (m_len == 0)
            m_end = true;
        return m_len != 0;
    }

    CRasterFile* m_file;
    std::vector<uint8_t> m_buf;
    const uint8_t* m_data = nullptr; // the memory stream's bytes from where reading began, or m_buf
    uint32_t m_pos = 0, m_len = 0;
    bool m_end = false, m_inPlace = false;
};
