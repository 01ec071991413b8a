// Draws a dialog in the grey, bevelled look of its time.
#include <cmath>

#include "platform/dialog.h"
#include "platform/dialog_font.h"

namespace {

constexpr uint32_t FACE = 0xC0C0C0, LIGHT = 0xFFFFFF, HILIGHT = 0xDFDFDF, SHADOW = 0x808080, DARK = 0x000000,
                   TEXT = 0x000000, WINDOW = 0xFFFFFF;

// The target buffer with its bounds. Pitch counts pixels, not bytes, and may exceed width.
struct Canvas {
  uint32_t* pixels;
  int32_t pitch, width, height;
  int32_t points;

  VideoRect Bounds() const { return VideoRect{0, 0, width, height}; }
  // Shapes are clipped here pixel by pixel, so callers may pass rectangles that run over the edge
  // of the client area.
  void Put(int32_t x, int32_t y, uint32_t c) const {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * pitch + x] = c;
  }
  void Fill(const VideoRect& r, uint32_t c) const {
    for (int32_t y = r.top; y < r.bottom; y++)
      for (int32_t x = r.left; x < r.right; x++) Put(x, y, c);
  }
  void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t c) const {
    for (int32_t x = x0; x < x1; x++) Put(x, y, c);
  }
  void VLine(int32_t x, int32_t y0, int32_t y1, uint32_t c) const {
    for (int32_t y = y0; y < y1; y++) Put(x, y, c);
  }
  // A one-pixel frame: top and left in one colour, bottom and right in another.
  void Frame(const VideoRect& r, uint32_t topLeft, uint32_t bottomRight) const {
    // The top and left lines stop one pixel short, which gives the top-right and bottom-left
    // corners to the second colour. For a rectangle 10 wide and 5 high at (0, 0), the top line
    // covers x 0 to 8 and the bottom line x 0 to 9 at y 4.
    HLine(r.left, r.right - 1, r.top, topLeft);
    VLine(r.left, r.top, r.bottom - 1, topLeft);
    HLine(r.left, r.right, r.bottom - 1, bottomRight);
    VLine(r.right - 1, r.top, r.bottom, bottomRight);
  }
  void Dotted(const VideoRect& r) const {
    for (int32_t x = r.left; x < r.right; x += 2) Put(x, r.top, DARK), Put(x, r.bottom - 1, DARK);
    for (int32_t y = r.top; y < r.bottom; y += 2) Put(r.left, y, DARK), Put(r.right - 1, y, DARK);
  }
  void Text(int32_t x, int32_t y, const char* text, bool enabled, const VideoRect& clip) const {
    // Disabled text looks engraved: a light copy one pixel down and right goes first, so that the
    // grey text lies over it.
    if (!enabled) DialogDrawText(pixels, pitch, clip, x + 1, y + 1, text, LIGHT, points);
    DialogDrawText(pixels, pitch, clip, x, y, text, enabled ? TEXT : SHADOW, points);
  }
};

VideoRect Inset(const VideoRect& r, int32_t by) {
  return VideoRect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

void DrawButton(const Canvas& cv, const Dialog& d, int32_t i) {
  const DialogControl& c = d.controls[i];
  VideoRect r = c.rect;
  // A held button rises again while the pointer is dragged off it, and sinks when the pointer
  // returns.
  const bool sunken = d.pressed == i && d.pressedInside;
  const bool framed = (c.source->style & DIALOG_STYLE_DEFAULT) || d.focus == i;
  cv.Fill(r, FACE);
  // The black frame takes the outermost pixel, so the bevel moves inwards by one and the button
  // keeps its size.
  if (framed) {
    cv.Frame(r, DARK, DARK);
    r = Inset(r, 1);
  }
  if (sunken) {
    cv.Frame(r, SHADOW, SHADOW);
  } else {
    cv.Frame(r, LIGHT, DARK);
    cv.Frame(Inset(r, 1), HILIGHT, SHADOW);
  }
  const int32_t lineHeight = DialogFontLineHeight(cv.points);
  // Centred on the control's own rectangle rather than the inset r, so the label stays put when
  // the frame comes and goes. With edges at 10 and 60 and a text 20 wide, x is (70 - 20) / 2 = 25;
  // a sunken button shifts it to 26.
  int32_t x = (c.rect.left + c.rect.right - DialogTextWidth(c.source->text, cv.points)) / 2;
  int32_t y = (c.rect.top + c.rect.bottom - lineHeight) / 2;
  if (sunken) x++, y++;
  cv.Text(x, y, c.source->text, c.enabled, Inset(c.rect, 2));
  if (d.focus == i) cv.Dotted(Inset(c.rect, 4));
}

void DrawGroupBox(const Canvas& cv, const DialogControl& c) {
  const int32_t lineHeight = DialogFontLineHeight(cv.points);
  VideoRect r = c.rect;
  // The frame starts half a line down so that the caption sits across its top edge.
  r.top += lineHeight / 2;
  // Two frames offset by one pixel make an etched groove. The light one must come second because
  // it covers the dark one where they cross.
  cv.Frame(VideoRect{r.left, r.top, r.right - 1, r.bottom - 1}, SHADOW, SHADOW);
  cv.Frame(VideoRect{r.left + 1, r.top + 1, r.right, r.bottom}, LIGHT, LIGHT);
  int32_t textWidth = DialogTextWidth(c.source->text, cv.points);
  // Erases the groove behind the caption, leaving a two-pixel gap on either side of the text,
  // which starts at left + 8.
  cv.Fill(VideoRect{c.rect.left + 6, c.rect.top, c.rect.left + 10 + textWidth, c.rect.top + lineHeight},
          FACE);
  cv.Text(c.rect.left + 8, c.rect.top - 3, c.source->text, c.enabled, cv.Bounds());
}

// The round check mark of a radio button, 12 pixels across.
void DrawRadioMark(const Canvas& cv, int32_t left, int32_t top, bool checked, bool enabled) {
  // Each pixel is coloured by its distance from the centre at (5.5, 5.5), testing the innermost
  // ring first. Pixel (5, 0) lies about 5.52 away, so it falls in the outer ring, and as 5 + 0 is
  // below 11 it gets SHADOW. Corner (0, 0) is about 7.78 away and keeps the background.
  for (int32_t y = 0; y < 12; y++) {
    for (int32_t x = 0; x < 12; x++) {
      float dx = x - 5.5f, dy = y - 5.5f, dist = std::sqrt(dx * dx + dy * dy);
      // Splits the rings along the diagonal from bottom left to top right, dark above and light
      // below, which makes the circle look sunken.
      bool upperLeft = x + y < 11;
      uint32_t colour;
      if (dist < 1.9f && checked)
        colour = enabled ? DARK : SHADOW;
      else if (dist < 4.4f)
        colour = enabled ? WINDOW : FACE;
      else if (dist < 5.3f)
        colour = upperLeft ? DARK : HILIGHT;
      else if (dist < 6.2f)
        colour = upperLeft ? SHADOW : LIGHT;
      else
        continue;
      cv.Put(left + x, top + y, colour);
    }
  }
}

void DrawRadio(const Canvas& cv, const Dialog& d, int32_t i) {
  const DialogControl& c = d.controls[i];
  const int32_t lineHeight = DialogFontLineHeight(cv.points);
  int32_t middle = (c.rect.top + c.rect.bottom) / 2;
  DrawRadioMark(cv, c.rect.left, middle - 6, c.checked, c.enabled);
  // The text starts 16 pixels in: 12 for the mark and 4 for the gap.
  int32_t textX = c.rect.left + 16, textY = middle - lineHeight / 2 - 1;
  cv.Text(textX, textY, c.source->text, c.enabled, cv.Bounds());
  if (d.focus == i) {
    int32_t w = DialogTextWidth(c.source->text, cv.points);
    cv.Dotted(VideoRect{textX - 2, textY + 1, textX + w + 3, textY + lineHeight});
  }
}

// Draws the picture at its own size from the control's top-left corner, without scaling it or
// clipping it to the control. Its rows are packed, so the image width is also its pitch.
void DrawBitmap(const Canvas& cv, const DialogControl& c, const VideoImage& image) {
  if (!image.pixels) return;
  for (int32_t y = 0; y < image.height; y++)
    for (int32_t x = 0; x < image.width; x++)
      cv.Put(c.rect.left + x, c.rect.top + y, image.pixels[y * image.width + x]);
}

}  // namespace

void DialogRender(const Dialog& dialog, uint32_t* pixels, int32_t pitch) {
  const int32_t points = dialog.source ? dialog.source->fontPoints : 8;
  const Canvas cv{pixels, pitch, dialog.width, dialog.height, points};
  // The background goes first because it covers everything. Controls follow in template order, so
  // later ones lie on top, matching the order in which the mouse hit test searches them.
  cv.Fill(cv.Bounds(), FACE);
  for (int32_t i = 0; i < dialog.controlCount; i++) {
    const DialogControl& c = dialog.controls[i];
    switch (c.source->kind) {
      case DIALOG_PUSH_BUTTON:
        DrawButton(cv, dialog, i);
        break;
      case DIALOG_GROUP_BOX:
        DrawGroupBox(cv, c);
        break;
      case DIALOG_AUTO_RADIO:
        DrawRadio(cv, dialog, i);
        break;
      case DIALOG_STATIC_TEXT:
        cv.Text(c.rect.left, c.rect.top - 3, c.source->text, c.enabled, cv.Bounds());
        break;
      case DIALOG_STATIC_BITMAP:
        DrawBitmap(cv, c, dialog.bitmap);
        break;
      default:
        break;
    }
  }
}
