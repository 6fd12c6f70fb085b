/* The picture the test program writes into all of VRAM, and that the tests expect back from
 * every save state of it: one 16-bit word for each (x, y), 0 <= x < 1024, 0 <= y < 512.
 * Plain C so that the console program (built for MIPS) and the host tests share this one
 * definition.
 *
 * Every row is the same row of 1,024 scrambled words (an integer mix of the column, cut to 16
 * bits, bit 15 set in about half), turned left by an amount of its own (a mix of the row). So
 * a word differs from its neighbours, from the word a row above or below and from its own
 * bytes swapped in almost every place, and no shift of the whole image, nor a cut-short one,
 * can pass for it; yet the rows repeat each other's runs, so the states that hold it compress
 * to a few kilobytes. */
#ifndef VRAM_PATTERN_H
#define VRAM_PATTERN_H

static inline unsigned vram_pattern_mix(unsigned value)
{
    unsigned h = value * 0x9E3779B1u + 0x7F4A7C15u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h ^ (h >> 16);
}

static inline unsigned vram_pattern_row_turn(unsigned y)
{
    return vram_pattern_mix(0x10000u + y) & 1023u;
}

static inline unsigned short vram_pattern_word(unsigned x, unsigned y)
{
    return (unsigned short)vram_pattern_mix((x + vram_pattern_row_turn(y)) & 1023u);
}

#endif
