// The TGA codec: colour-mapped, true-colour and grey Truevision pictures, raw or run-length encoded.
#pragma once

#include "imagelib/Raster.h"

class CRasterByteReader;

// The 18-byte TGA header, field by field.
struct TGAHEADER {
    uint8_t IdLength;
    uint8_t CmapType;
    uint8_t ImageType;
    uint16_t CmapIndex;
    uint16_t CmapLength;
    uint8_t CmapEntrySize;
    uint16_t X_Origin;
    uint16_t Y_Origin;
    uint16_t ImageWidth;
    uint16_t ImageHeight;
    uint8_t PixelDepth;
    uint8_t ImagDesc;
};

class CRasterTGA : public CRaster {
public:
    CRasterTGA() : CRaster(RASTER_FORMAT_TGA) {}

    // Reads a TGA file from the stream's position; sizes and depths are checked before they touch memory.
    bool Decode(CRasterFile* hFile);
    // Writes an 8-bit image as colour-mapped, a 24-bit one as true colour (32 bits with its alpha channel).
    bool Encode(CRasterFile* hFile);

protected:
    bool Fail(const char* text);
    // Reads every row from the file's first, blanking those a short file leaves unread; false with the text set.
    bool ReadRows(CRasterByteReader& in, const TGAHEADER& head, bool compressed);
    // Rows stored as the image holds them (raw 8 and 24 bits): as many whole rows from the file's row `y` on as the
    // reader holds, copied straight from its bytes (at once when they lie in memory as in the file); the count.
    uint32_t CopyStoredRows(CRasterByteReader& in, uint32_t y, uint32_t rowBytes, bool topDown);
    // Blanks the rows not read yet, the file's rows from `y` on, then fails with the text (null: the text set).
    bool FailFromRow(uint32_t y, const TGAHEADER& head, const char* text);
    // Gives each pixel of a mapped picture the alpha of its map entry; false when the alpha channel can't be made.
    bool ApplyMapAlpha(const uint8_t mapAlpha[256]);
    // Reads `count` pixels into the row from column `x0`; false when the stream ended first.
    bool ExpandUncompressedLine(uint8_t* pDest, const TGAHEADER& head, CRasterByteReader& in, uint32_t count,
                                uint32_t row, uint32_t x0);
    // Reads one row of run-length packets; a packet running past the row's end is carried into the next row
    // (`carry`: its pixels still to come, 0 none; `runValue` the repeated pixel). False when the stream ended.
    bool ExpandCompressedLine(uint8_t* pDest, const TGAHEADER& head, CRasterByteReader& in, uint32_t width,
                              uint32_t row, uint8_t& carry, uint32_t& carryCount, uint8_t runValue[4]);
};
