/* Writes the test pattern of vram_pattern.h as a raw VRAM dump (1,048,576 bytes, little-endian
 * words, row by row): what every save state of the test program must hold.
 *
 *     pattern_dump OUT */
#include "vram_pattern.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: pattern_dump OUT\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    for (unsigned y = 0; y < 512; ++y) {
        for (unsigned x = 0; x < 1024; ++x) {
            unsigned short word = vram_pattern_word(x, y);
            fputc(word & 0xFF, out);
            fputc(word >> 8, out);
        }
    }
    return fclose(out) == 0 ? 0 : 1;
}
