#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "PixelProbe.h"
#include "platform/Font.h"
#include "platform/FontLookup.h"
#include "platform/ImageSurface.h"
#include "platform/Rounding.h"
#include "platform/Units.h"
#include "platform/WindowColours.h"

namespace tilvera {
namespace {

using testing::paintedPixels;

// The project installs Arapey; "Bodoni BT" wins wherever it is present.
class WindowText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string warning;
    font = Font::loadWindowFont(&warning).release();
    ASSERT_NE(font, nullptr) << warning;
  }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(font, nullptr);
    surface.clearSurface();
  }

  static inline const Font* font = nullptr;
  Image image{imageWidth, imageHeight};
  ImageSurface surface{image, font};
};

bool between(unsigned value, unsigned a, unsigned b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

// Each channel of a blend lies between the two colours it mixes.
bool blendOf(Colour c, Colour under, Colour over) {
  return between(redOf(c), redOf(under), redOf(over)) &&
         between(greenOf(c), greenOf(under), greenOf(over)) &&
         between(blueOf(c), blueOf(under), blueOf(over));
}

// What the file itself calls its family and style, read without fontconfig.
struct FaceNames {
  std::string family, style;
};

FaceNames namesInFile(const FontFace& face) {
  FaceNames names;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return names;
  FT_Face opened = nullptr;
  if (FT_New_Face(library, face.file.c_str(), face.index, &opened) == 0) {
    names.family = opened->family_name ? opened->family_name : "";
    names.style = opened->style_name ? opened->style_name : "";
    FT_Done_Face(opened);
  }
  FT_Done_FreeType(library);
  return names;
}

// The wanted face is the text cut of "Bodoni BT", else of "Arapey", as the
// file itself names it: Arapey also comes in a display cut and others under
// the same family, which fontconfig could hand over by mistake. The window
// font must then draw and measure text exactly as that file does, which any
// other face (the serif fallback among them) would not.
TEST_F(WindowText, TheWindowFontIsTheWantedFaceAtTwelvePoints) {
  std::optional<FontFace> face = findFontFace("Bodoni BT", true);
  if (!face) face = findFontFace("Arapey", true);
  ASSERT_TRUE(face.has_value()) << "the project installs Arapey";
  const FaceNames names = namesInFile(*face);
  EXPECT_TRUE(names.family == "Bodoni BT" || names.family == "Arapey")
      << face->file << ": " << names.family;
  EXPECT_TRUE(names.style == "Regular" || names.style == "Roman")
      << face->file << ": " << names.style;
  std::string error;
  const std::unique_ptr<Font> wanted = Font::loadFile(face->file, face->index, &error);
  ASSERT_NE(wanted, nullptr) << error;
  const char* const sample = "TILVERA. Trees, one after another; QWgjy 0123456789";
  EXPECT_EQ(font->advancePixels(sample), wanted->advancePixels(sample)) << face->file;
  EXPECT_EQ(font->lineHeightPixels(), wanted->lineHeightPixels()) << face->file;
  EXPECT_EQ(font->ascenderPixels(), wanted->ascenderPixels()) << face->file;
  Image drawn(imageWidth, 40, rgb(0, 0, 0)), fromFile(imageWidth, 40, rgb(0, 0, 0));
  font->drawText(drawn, 2, 4, sample, rgb(255, 255, 255));
  wanted->drawText(fromFile, 2, 4, sample, rgb(255, 255, 255));
  EXPECT_FALSE(paintedPixels(drawn).empty());
  const std::size_t pixels = static_cast<std::size_t>(drawn.width()) * drawn.height();
  EXPECT_TRUE(std::equal(drawn.data(), drawn.data() + pixels, fromFile.data()))
      << "the window font draws other glyphs than " << face->file;
  // 12 points are 16 pixels to the em; the line is a little taller.
  EXPECT_GE(font->lineHeightPixels(), 16);
  EXPECT_LE(font->lineHeightPixels(), 24);
  EXPECT_GT(font->ascenderPixels(), 8);
  EXPECT_LT(font->ascenderPixels(), font->lineHeightPixels());
  EXPECT_EQ(font->advancePixels(""), 0);
  EXPECT_LT(font->advancePixels("ii"), font->advancePixels("WW"));
}

// Fontconfig finds a family whatever capitals it is written in, and the check
// that the face it hands over is of the wanted family must agree with it:
// were the check to mind the case, a family installed in other capitals than
// the program asks for would be passed over for the serif fallback.
TEST(FontFamily, IsFoundWhateverItsCapitals) {
  const std::optional<FontFace> wanted = findFontFace("Arapey", true);
  ASSERT_TRUE(wanted.has_value()) << "the project installs Arapey";
  for (const char* family : {"arapey", "ARAPEY", "aRAPEy"}) {
    const std::optional<FontFace> face = findFontFace(family, true);
    ASSERT_TRUE(face.has_value()) << family << " is not found as Arapey";
    EXPECT_EQ(face->file, wanted->file) << family;
    EXPECT_EQ(face->index, wanted->index) << family;
  }
}

TEST_F(WindowText, ALinePaintsOnlyStrokesInTheTextColourInsideItsBox) {
  surface.printLine("TILVERA. Trees, one after another");
  const int left = pixelIndex(pixelX(0)), top = pixelIndex(pixelY(0));
  const int right = left + font->advancePixels("TILVERA. Trees, one after another");
  const int bottom = top + font->lineHeightPixels();
  int dark = 0, changed = 0;
  for (const auto& [x, y] : paintedPixels(image, backgroundColor)) {
    ++changed;
    EXPECT_TRUE(x >= left - 1 && x <= right + 1 && y >= top && y < bottom) << x << "," << y;
    const Colour c = image.pixel(x, y);
    EXPECT_TRUE(blendOf(c, backgroundColor, textColor)) << std::hex << c;
    dark += blendOf(c, textColor, rgb(40, 40, 160));
  }
  EXPECT_GT(dark, 50) << "solid strokes in the text colour";
  EXPECT_LT(changed, (right - left) * (bottom - top) / 2) << "the gaps keep the background";
}

TEST_F(WindowText, TheBannerStartsAtTheTextPositionAndMovesToTheNextLine) {
  surface.plotPoint(127.8f, 20, rgb(255, 255, 255));
  surface.printLine("TILVERA.");
  const int left = pixelIndex(pixelX(127.8)), top = pixelIndex(pixelY(20));
  int first = imageWidth, highest = imageHeight;
  for (const auto& [x, y] : paintedPixels(image, backgroundColor)) {
    if (image.pixel(x, y) == rgb(255, 255, 255)) continue;  // the point
    first = std::min(first, x);
    highest = std::min(highest, y);
  }
  EXPECT_NEAR(first, left, 2) << "the T's stem starts at the left of the box";
  EXPECT_NEAR(highest, top + font->ascenderPixels() - 12, 3) << "capitals rise from the baseline";
  EXPECT_GE(highest, top);
  EXPECT_EQ(surface.textPosition().x, 0);
  EXPECT_FLOAT_EQ(surface.textPosition().y, 20 + font->lineHeightPixels() / pixelsPerUnitY);

  const Image afterFirst = image;
  surface.printLine("TILVERA.");  // the next line starts at x 0, below the first
  int changedAbove = 0;
  for (int y = 0; y < imageHeight; ++y)
    for (int x = 0; x < imageWidth; ++x) {
      if (image.pixel(x, y) != afterFirst.pixel(x, y)) {
        changedAbove += y < top + font->lineHeightPixels() - 1;
        EXPECT_LT(x, left) << "the second line starts at the left edge";
      }
    }
  EXPECT_EQ(changedAbove, 0);
}

// The text's box starts at the pixel nearest to the text position, ties to
// the even pixel, exactly and not just about there. A unit is 191/192 pixel
// across and 329/360 pixel down: x 127.8 is pixel 127.13 and y 20 is 18.28
// (the banner); x 288 is 286.5 and x 96 is 95.5, both exact in double, so
// they go to 286 and 96; y 180 is 164.5 in exact arithmetic, but 329/360 is
// stored a little too large, which makes it 164.50000000000003 and so 165.
TEST_F(WindowText, TheTextBoxStartsAtThePixelNearestToTheTextPosition) {
  const struct {
    float x, y;
    int left, top;
  } cases[] = {
      {127.8f, 20, 127, 18}, {288, 20, 286, 18}, {96, 20, 96, 18}, {127.8f, 180, 127, 165}};
  for (const auto& c : cases) {
    surface.clearSurface();
    surface.plotPoint(c.x, c.y, rgb(255, 255, 255));
    surface.printLine("TILVERA.");
    Image expected(imageWidth, imageHeight);
    ImageSurface pointOnly(expected, font);
    pointOnly.clearSurface();
    pointOnly.plotPoint(c.x, c.y, rgb(255, 255, 255));
    const Image pointAlone = expected;
    font->drawText(expected, c.left, c.top, "TILVERA.", textColor);
    ASSERT_NE(paintedPixels(expected, backgroundColor), paintedPixels(pointAlone, backgroundColor));
    int wrong = 0;
    for (int y = 0; y < imageHeight; ++y)
      for (int x = 0; x < imageWidth; ++x)
        if (image.pixel(x, y) != expected.pixel(x, y) && ++wrong <= 3)
          ADD_FAILURE() << "text at " << c.x << "," << c.y << " (pixel " << c.left << "," << c.top
                        << "): pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y)
                        << ", not " << expected.pixel(x, y) << std::dec;
    EXPECT_EQ(wrong, 0) << "text at " << c.x << "," << c.y;
  }
}

TEST_F(WindowText, StrokesBlendWithWhatIsAlreadyThere) {
  surface.drawCircle(320, 240, 200, rgb(255, 255, 255));
  surface.plotPoint(250, 200, rgb(255, 255, 255));
  const Image before = image;
  surface.printLine("Arapey on white");
  int changed = 0;
  for (int y = 0; y < imageHeight; ++y)
    for (int x = 0; x < imageWidth; ++x)
      if (image.pixel(x, y) != before.pixel(x, y)) {
        ++changed;
        EXPECT_TRUE(blendOf(image.pixel(x, y), fillColor, textColor)) << x << "," << y;
      }
  EXPECT_GT(changed, 100);
}

TEST_F(WindowText, TextOverTheBordersIsClipped) {
  for (const UnitPoint at : {UnitPoint{600, 470}, UnitPoint{-20, -6}, UnitPoint{635, -3}}) {
    surface.clearSurface();
    surface.plotPoint(at.x, at.y, backgroundColor);
    surface.printLine("WWWWWWWWWWWW gjpq");
    EXPECT_FALSE(paintedPixels(image, backgroundColor).empty()) << at.x << "," << at.y;
  }
  // Each coordinate alone far out of reach, too: it is never taken to a pixel.
  for (const UnitPoint at : {UnitPoint{1e30f, -1e30f}, UnitPoint{-1e30f, 100}, UnitPoint{50, 1e30f},
                             UnitPoint{2000, 100}, UnitPoint{50, -40}}) {
    surface.clearSurface();
    surface.plotPoint(at.x, at.y, backgroundColor);
    surface.printLine("nothing of this shows");
    EXPECT_TRUE(paintedPixels(image, backgroundColor).empty()) << at.x << "," << at.y;
  }
}

// A line longer than the image is wide, begun far beyond its left edge,
// shows the part of it that reaches the image, as drawn at that place.
TEST_F(WindowText, ALongLineBegunFarOffTheLeftShowsItsEnd) {
  std::string text;
  while (font->advancePixels(text) < 3000) text += "W";
  const float x = static_cast<float>(-2500 / pixelsPerUnitX), y = 40;
  surface.plotPoint(x, y, backgroundColor);
  surface.printLine(text);
  Image expected(imageWidth, imageHeight, backgroundColor);
  font->drawText(expected, pixelIndex(pixelX(x)), pixelIndex(pixelY(y)), text, textColor);
  ASSERT_FALSE(paintedPixels(expected, backgroundColor).empty());
  int wrong = 0;
  for (int py = 0; py < imageHeight; ++py)
    for (int px = 0; px < imageWidth; ++px)
      if (image.pixel(px, py) != expected.pixel(px, py) && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << image.pixel(px, py)
                      << ", not " << expected.pixel(px, py) << std::dec;
  EXPECT_EQ(wrong, 0);
}

// Drawn in white on black, a pixel's channels give the glyph's coverage
// there; in any other colour over any other background each channel must be
// the mix of the two by that coverage, to the nearest level. The letters stand
// apart, so that no pixel is blended twice.
TEST_F(WindowText, EachPixelIsTheCoverageBlendRoundedToTheNearestLevel) {
  const std::string text = "T  I  L  V  E  R  A  g  &  @  Q  s";
  Image coverage(300, 30, rgb(0, 0, 0));
  font->drawText(coverage, 2, 3, text, rgb(255, 255, 255));
  const Colour under = rgb(200, 31, 90), over = rgb(13, 230, 128);
  Image blended(300, 30, under);
  font->drawText(blended, 2, 3, text, over);
  int partial = 0;
  for (int y = 0; y < coverage.height(); ++y) {
    for (int x = 0; x < coverage.width(); ++x) {
      const unsigned c = redOf(coverage.pixel(x, y));
      ASSERT_EQ(coverage.pixel(x, y), rgb(c, c, c)) << x << "," << y;
      partial += c > 0 && c < 255;
      const auto mixed = [c](unsigned u, unsigned o) {
        return roundHalfEven<unsigned>((u * (255.0 - c) + o * double(c)) / 255);
      };
      ASSERT_EQ(blended.pixel(x, y),
                rgb(mixed(redOf(under), redOf(over)), mixed(greenOf(under), greenOf(over)),
                    mixed(blueOf(under), blueOf(over))))
          << x << "," << y << ", coverage " << c;
    }
  }
  EXPECT_GT(partial, 100) << "anti-aliased edges";
}

// Text cut by a border shows what a larger image shows through the same
// window: no stroke is lost at the border and none wraps round to the other side.
TEST_F(WindowText, TextOverABorderShowsWhatALargerImageShows) {
  constexpr int width = 90, height = 24, margin = 40;
  const std::string text = "Wgjq|TILVERA";
  const struct {
    int left, top;
  } places[] = {{-9, 2}, {-30, -7}, {3, -5}, {-2, 0}, {width - 25, 4}, {10, height - 12}, {60, 14}};
  for (const auto& at : places) {
    Image small(width, height, backgroundColor),
        big(width + 2 * margin, height + 2 * margin, backgroundColor);
    font->drawText(small, at.left, at.top, text, textColor);
    font->drawText(big, at.left + margin, at.top + margin, text, textColor);
    int shown = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(small.pixel(x, y), big.pixel(x + margin, y + margin))
            << "text at " << at.left << "," << at.top << ", pixel " << x << "," << y;
        shown += small.pixel(x, y) != backgroundColor;
      }
    }
    EXPECT_GT(shown, 0) << "text at " << at.left << "," << at.top;
  }
}

TEST_F(WindowText, CharactersBeyondLatin1AreDrawnToo) {
  // Each alone, so that the Latin-1 letter below cannot make up for one left out.
  // (Arapey has no lambda: it would show as the face's box for a missing glyph.)
  for (const char* beyond : {"\xCE\xA9", "\xE2\x80\x94"}) {  // Omega, a dash
    surface.clearSurface();
    surface.printLine(beyond);
    EXPECT_GT(paintedPixels(image, backgroundColor).size(), 5u) << beyond;
  }
  surface.clearSurface();
  surface.printLine("\xCE\xA9\xCE\xBB \xE2\x80\x94 \xC3\xB1");  // Omega lambda, a dash, n tilde
  EXPECT_GT(paintedPixels(image, backgroundColor).size(), 30u);
  Image again(imageWidth, imageHeight);
  ImageSurface second(again, font);
  second.clearSurface();
  second.printLine("\xCE\xA9\xCE\xBB \xE2\x80\x94 \xC3\xB1");
  EXPECT_EQ(paintedPixels(again, backgroundColor), paintedPixels(image, backgroundColor));
}

// Each glyph drawn alone in white on black is FreeType's own bitmap of it,
// pixel for pixel, at the place its offsets give from the pen on the
// baseline, and nothing else: no column or row lost or added at its edges,
// whether the glyph comes from the cache of Latin-1 or is rendered on demand.
TEST(GlyphPlacement, EachGlyphIsFreeTypesOwnBitmapAtItsPlace) {
  std::optional<FontFace> face = findFontFace("Bodoni BT", true);
  if (!face) face = findFontFace("Arapey", true);
  ASSERT_TRUE(face.has_value()) << "the project installs Arapey";
  std::string error;
  const std::unique_ptr<Font> font = Font::loadFile(face->file, face->index, &error);
  ASSERT_NE(font, nullptr) << error;

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face reference = nullptr;
  ASSERT_EQ(FT_New_Face(library, face->file.c_str(), face->index, &reference), 0);
  ASSERT_EQ(FT_Set_Char_Size(reference, 0, 12 * 64, 96, 96), 0);

  constexpr int left = 9, top = 6;
  // '!' is the first glyph cached and 0xFF the last; the others stand out at
  // some edge (a descender, a tall stem, a bowl); the Greek letters are not
  // cached.
  const struct {
    const char* utf8;
    char32_t codePoint;
  } glyphs[] = {{"!", U'!'},        {"T", U'T'},         {"g", U'g'},
                {"|", U'|'},        {"Q", U'Q'},         {"W", U'W'},
                {"\xC3\xBF", 0xFF}, {"\xCE\xA9", 0x3A9}, {"\xCE\xBB", 0x3BB}};
  for (const auto& glyph : glyphs) {
    ASSERT_EQ(FT_Load_Char(reference, glyph.codePoint, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = reference->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    ASSERT_GT(bitmap.rows * bitmap.width, 0u)
        << "U+" << std::hex << static_cast<unsigned>(glyph.codePoint);
    const int x0 = left + slot->bitmap_left, y0 = top + font->ascenderPixels() - slot->bitmap_top;
    Image image(48, 48, rgb(0, 0, 0));
    font->drawText(image, left, top, glyph.utf8, rgb(255, 255, 255));
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const int column = x - x0, row = y - y0;
        unsigned coverage = 0;
        if (column >= 0 && column < static_cast<int>(bitmap.width) && row >= 0 &&
            row < static_cast<int>(bitmap.rows))
          coverage = bitmap.buffer[row * bitmap.pitch + column];
        ASSERT_EQ(image.pixel(x, y), rgb(coverage, coverage, coverage))
            << "U+" << std::hex << static_cast<unsigned>(glyph.codePoint) << std::dec << ", pixel "
            << x << "," << y;
      }
    }
  }
  FT_Done_Face(reference);
  FT_Done_FreeType(library);
}

TEST(FontFile, AMissingFileIsReported) {
  std::string error;
  EXPECT_EQ(Font::loadFile("/nonexistent/font.otf", 0, &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/font.otf"), std::string::npos) << error;
}

}  // namespace
}  // namespace tilvera
