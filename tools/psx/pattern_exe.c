/* Console program: fills all of VRAM with the words of vram_pattern.h through CPU-to-VRAM
 * transfers (GP0 0xA0), then spins, so that a save state taken afterwards holds exactly that
 * picture. Nothing here depends on drawing modes: only the mask setting matters to a transfer,
 * and it is cleared first. */
#include "vram_pattern.h"

#define GP0 (*(volatile unsigned *)0x1F801810)
#define GP1 (*(volatile unsigned *)0x1F801814)
#define GPUSTAT (*(volatile unsigned *)0x1F801814)

#define STAT_READY_FOR_COMMAND (1u << 26)
#define STAT_READY_FOR_DATA (1u << 28)

static void wait_for(unsigned bits)
{
    while ((GPUSTAT & bits) != bits) {
    }
}

/* A command's first word waits for the GPU to be idle; its parameters follow at once (a GPU
 * may report no room for data until it holds the whole command); its data words wait for
 * room each. */
static void command(unsigned word)
{
    wait_for(STAT_READY_FOR_COMMAND);
    GP0 = word;
}

static void parameter(unsigned word)
{
    GP0 = word;
}

static void data(unsigned word)
{
    wait_for(STAT_READY_FOR_DATA);
    GP0 = word;
}

/* 256 x 256 blocks: a width and height every GPU takes without the 1024/512 wrap-around
 * encodings. */
enum { BLOCK = 256 };

static void upload_block(unsigned left, unsigned top)
{
    command(0xA0000000u);
    parameter((top << 16) | left);
    parameter(((unsigned)BLOCK << 16) | BLOCK);
    for (unsigned y = top; y < top + BLOCK; ++y) {
        for (unsigned x = left; x < left + BLOCK; x += 2) {
            data(vram_pattern_word(x, y) | ((unsigned)vram_pattern_word(x + 1, y) << 16));
        }
    }
}

void main(void)
{
    GP1 = 0x00000000u;                  /* reset the GPU */
    GP1 = 0x08000001u;                  /* 320 x 240, 15-bit, NTSC */
    GP1 = 0x06C60260u;                  /* the usual horizontal display range */
    GP1 = 0x07042018u;                  /* the usual vertical display range */
    GP1 = 0x05000000u;                  /* display the top-left corner */
    command(0xE6000000u);               /* transfers neither set nor check the mask bit */
    for (unsigned top = 0; top < 512; top += BLOCK) {
        for (unsigned left = 0; left < 1024; left += BLOCK) {
            upload_block(left, top);
        }
    }
    GP1 = 0x03000000u;                  /* display on */
    for (;;) {
    }
}
