// Surface copies into a window surface of a format the loops write, without SDL's general
// blitter: the clipping and format checks that decide whether a copy takes the loops, and the
// calls into them.
// SDL converts the 15-bit image pixel by pixel through its generic path and rebuilds its lookup
// table, with allocations, after every palette refill; the loops do neither.
#include "pixels/window_formats.h"

#include <cstring>

// The clipping of SDL_BlitSurface: the source rectangle (whole source when null) is cut to the
// source, the target position (0, 0 when null) moves with it, and the result is cut to the
// target's clip rectangle. Sets both areas; false when nothing is left to copy.
static bool clipSurfaceCopy(const SDL_Surface* source, const SDL_Rect* sourceRect,
                            const SDL_Surface* target, SDL_Rect& sourceArea,
                            SDL_Rect& targetArea) {
    int sx = 0, sy = 0, w = source->w, h = source->h;
    if (sourceRect) {
        sx = sourceRect->x;
        w = sourceRect->w;
        if (sx < 0) {
            w += sx;
            targetArea.x -= sx;
            sx = 0;
        }
        if (source->w - sx < w) w = source->w - sx;
        sy = sourceRect->y;
        h = sourceRect->h;
        if (sy < 0) {
            h += sy;
            targetArea.y -= sy;
            sy = 0;
        }
        if (source->h - sy < h) h = source->h - sy;
    }
    const SDL_Rect& clip = target->clip_rect;
    int d = clip.x - targetArea.x;
    if (d > 0) {
        w -= d;
        targetArea.x += d;
        sx += d;
    }
    d = targetArea.x + w - clip.x - clip.w;
    if (d > 0) w -= d;
    d = clip.y - targetArea.y;
    if (d > 0) {
        h -= d;
        targetArea.y += d;
        sy += d;
    }
    d = targetArea.y + h - clip.y - clip.h;
    if (d > 0) h -= d;
    if (w <= 0 || h <= 0) {
        targetArea.w = targetArea.h = 0;
        return false;
    }
    sourceArea = {sx, sy, w, h};
    targetArea.w = w;
    targetArea.h = h;
    return true;
}

// True when SDL would copy the source's colours unchanged: no blending, no colour key, no
// colour modulation, and neither surface locked or run-length encoded.
static bool isPlainCopy(SDL_Surface* source, SDL_Surface* target) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0;
    return !source->locked && !target->locked && !SDL_MUSTLOCK(source) && !SDL_MUSTLOCK(target) &&
           SDL_GetSurfaceBlendMode(source, &blend) == 0 && blend == SDL_BLENDMODE_NONE &&
           !SDL_HasColorKey(source) && SDL_GetSurfaceColorMod(source, &r, &g, &b) == 0 &&
           r == 255 && g == 255 && b == 255;
}

// Which of the formats the loops write a target surface has; false when none.
static bool findWindowFormat(const SDL_PixelFormat* f, WindowFormat& found) {
    bool known = false;
    forEachWindowFormat([&](auto format) {
        using Format = decltype(format);
        if (!known && isWindowFormat<Format>(f)) {
            found = Format::kFormat;
            known = true;
        }
    });
    return known;
}

static bool isSourceFormat(const SDL_PixelFormat* f, const SourceFormat& source) {
    return f->BytesPerPixel == source.bytesPerPixel && f->Rmask == source.rmask &&
           f->Gmask == source.gmask && f->Bmask == source.bmask && f->Amask == 0;
}

static bool isIndex8Source(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 1 && f->BitsPerPixel == 8 && f->palette != nullptr;
}

// The first pixel of an area of a surface.
static Uint8* pixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
           x * surface->format->BytesPerPixel;
}

SurfaceCopyPlan planSurfaceCopies(const PixelLoops& loops, const SDL_Surface* target) {
    SurfaceCopyPlan plan;
    WindowFormat windowFormat = WindowFormat::Xrgb8888;
    if (target && target->format && findWindowFormat(target->format, windowFormat)) {
        plan.direct = true;
        plan.targetFormat = target->format->format;
        plan.loops = loops.into[static_cast<int>(windowFormat)];
    }
    return plan;
}

// True when the plan's loops write target's format. The format value stands for the masks that
// findWindowFormat looked at, so one comparison holds for every surface of that format.
static bool planFits(const SurfaceCopyPlan& plan, const SDL_Surface* target) {
    return plan.direct && target->format->format == plan.targetFormat;
}

int copySurface(const SurfaceCopyPlan& plan, SDL_Surface* source, const SDL_Rect* sourceRect,
                SDL_Surface* target, SDL_Rect* targetRect) {
    if (!source || !target || !source->pixels || !target->pixels || !planFits(plan, target) ||
        !isPlainCopy(source, target)) {
        return SDL_BlitSurface(source, sourceRect, target, targetRect);
    }
    const SDL_PixelFormat* format = source->format;
    const bool vram15 = isSourceFormat(format, kVram15Source);
    const bool rgb24 = isSourceFormat(format, kRgb24Source);
    if (!vram15 && !rgb24 && !isIndex8Source(format)) {
        return SDL_BlitSurface(source, sourceRect, target, targetRect);
    }
    SDL_Rect whole = {0, 0, target->w, target->h};
    SDL_Rect& to = targetRect ? *targetRect : whole;
    SDL_Rect from;
    if (!clipSurfaceCopy(source, sourceRect, target, from, to)) return 0;
    const Uint8* in = pixelAt(source, from.x, from.y);
    Uint8* out = pixelAt(target, to.x, to.y);
    const WindowLoops& into = plan.loops;
    if (vram15) {
        into.copyVram15Rows(in, source->pitch, out, target->pitch, from.w, from.h);
    } else if (rgb24) {
        into.copyRgb24Rows(in, source->pitch, out, target->pitch, from.w, from.h);
    } else {
        IndexTable table;
        into.fillIndexTable(format->palette, table);
        into.lookUpIndexRows(in, source->pitch, out, target->pitch, from.w, from.h, table);
    }
    return 0;
}

bool unpackIndexedAndCopy(const SurfaceCopyPlan& plan, IndexPacking packing, const Uint8* source,
                          int sourcePitch, int sourceBytes, int rows, SDL_Surface* indexed,
                          SDL_Surface* target) {
    const int perByte = packing == IndexPacking::Nibbles ? 2 : 1;
    if (!indexed || !target || !indexed->pixels || !target->pixels || sourceBytes <= 0 ||
        rows <= 0 || indexed->w != perByte * sourceBytes || indexed->h != rows ||
        !isIndex8Source(indexed->format) || !planFits(plan, target) ||
        !isPlainCopy(indexed, target)) {
        return false;
    }
    // Only a copy that copySurface's clipping leaves whole (and so at the target's origin) is
    // done here.
    SDL_Rect from, to = {0, 0, target->w, target->h};
    if (!clipSurfaceCopy(indexed, nullptr, target, from, to) || from.w != indexed->w ||
        from.h != indexed->h) {
        return false;
    }
    const IndexRows r = {source,      sourcePitch, sourceBytes,
                         rows,        static_cast<Uint8*>(indexed->pixels),
                         indexed->pitch, static_cast<Uint8*>(target->pixels), target->pitch};
    IndexTable table;
    plan.loops.fillIndexTable(indexed->format->palette, table);
    if (packing == IndexPacking::Bytes) plan.loops.unpackByteRows(r, table);
    else plan.loops.unpackNibbleRows(r, table);
    return true;
}
