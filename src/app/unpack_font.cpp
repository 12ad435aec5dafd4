// unpack_font IN OUT: writes the plain TrueType font inside a WOFF2 file.
//
// A build step for the icon font. Loading the 4 MB WOFF2 costs two Brotli
// decodings at start-up, about 0.4 s each (one to list its families, one
// when the first icon is drawn); the unpacked 10 MB font opens in a few
// milliseconds and draws the very same glyphs, since it is what FreeType
// decodes the WOFF2 into anyway.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_font IN.woff2 OUT.ttf\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> packed((std::istreambuf_iterator<char>(in)), {});
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "unpack_font: cannot read %s\n", argv[1]);
        return 1;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, packed.data(), FT_Long(packed.size()), 0, &face) != 0) {
        std::fprintf(stderr, "unpack_font: %s is not a font FreeType reads\n", argv[1]);
        return 1;
    }
    // Tag 0 asks for the whole font file: for a WOFF2, the TrueType font that
    // FreeType rebuilt from it.
    FT_ULong length = 0;
    std::vector<unsigned char> font;
    bool ok = FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == 0 && length > 0;
    if (ok) {
        font.resize(length);
        ok = FT_Load_Sfnt_Table(face, 0, 0, font.data(), &length) == 0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) {
        std::fprintf(stderr, "unpack_font: %s has no font data to unpack\n", argv[1]);
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "unpack_font: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
