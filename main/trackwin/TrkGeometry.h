// The track window's arithmetic that needs no window: the zoom steps and limits of the block
// area, its scroll units, the strip margin of a row, and the pixel/tick conversion.
#pragma once

namespace zep::trackwin {

// Scrolling counts in units of this many pixels.
inline constexpr int kScrollUnit = 20;
inline constexpr int kMinRowZoom = 1, kMaxRowZoom = 25;
inline constexpr int kDefaultZoomX = 64, kDefaultZoomY = 8;

// What a zoom step does to a pair of zoom buttons: -1 leaves a button alone, 0 disables it,
// 1 enables it. For the horizontal zoom `larger` is button 102 and `smaller` 103; for the
// vertical zoom 104 and 105.
struct ZoomButtons {
  int larger = -1;
  int smaller = -1;
};

// The largest horizontal zoom (ticks per pixel) for a song end and the view's width: one and a
// half song lengths across the view, kept within 512 .. 65534; 512 for an empty song.
int HorizontalZoomMaximum(int songEndTick, int clientWidth);
// One step of the horizontal zoom: 1, 2, 3, 4, 6, .. 12, 16, .. 32, 48, .. 96, then doubling.
int StepHorizontalZoom(int zoom, int maximum, bool larger, ZoomButtons* buttons);
// One step of the row zoom within 1 .. 25.
int StepVerticalZoom(int zoom, bool larger, ZoomButtons* buttons);
// The scroll-bar position of an origin: whole units, a partly scrolled unit counting as one.
inline int ScrollPositionOf(int origin) { return (origin + kScrollUnit - 1) / kScrollUnit; }
// One sideways scroll of `code` (line, page or thumb) from scroll position `pos` with `page`
// units to the page and the pane at `origin` pixels: the new position and the shift in pixels.
// False for a code that does not scroll, or a step left at the start.
bool HorizontalScrollStep(unsigned code, int thumb, int pos, int page, int origin, int* next, int* shift);
// The gap above and below a row's strip of blocks.
inline int RowMargin(int height) { return height / 20 > 1 ? height / 20 : 2; }

// The activity meter: the shown value (0 .. 127) of an audio level (1.0 full scale), the next
// shown value of a MIDI track from its peak entry ((last raw level << 8) + shown; 0 for none),
// and the segments of a shown value: green, orange, red.
int AudioMeterValue(double level);
int MidiMeterStep(int* entry, int level);
struct MeterSegments {
  int green = 0, orange = 0, red = 0;
};
MeterSegments MeterSegmentsOf(int shown);

}  // namespace zep::trackwin
