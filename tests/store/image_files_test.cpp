/*
 * Checks how image files are numbered, written as BMP, read back, refused when damaged, and found
 * by title. NextImageNumber runs against files whose names differ only in case. SaveBmp and
 * DecodeBmp round-trip both an RgbImage and raw PixelRows in three layouts. EncodeBmp output is
 * cut or altered so that DecodeBmp must refuse it. ImagePathForTitle is checked for case and for
 * titles that would leave the folder.
 */
#include "store/file_io.h"
#include "store/image_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::store;
using sb::test::TempFolder;

TEST(ImageFilesTest, NumbersAreTheSmallestFreeAndReused) {
    TempFolder t;
    t.makeDataFolder();
    const auto img = t / "Image";
    EXPECT_EQ(NextImageNumber(img), 0);
    t.write("Image/Image0.BMP", "x");
    t.write("Image/image1.bmp", "x");  // another spelling of the same name
    EXPECT_EQ(NextImageNumber(img), 2);
    // Once Image0.BMP is moved into the Trush subfolder, 0 is free again, so files below Trush are
    // not counted.
    std::filesystem::rename(img / "Image0.BMP", t / "Image/Trush/Image0.BMP");
    EXPECT_EQ(NextImageNumber(img), 0);
}

TEST(ImageFilesTest, BmpRoundTripAndSizeOfOddWidths) {
    TempFolder t;
    RgbImage img;
    // Three pixels of 3 bytes give 9 bytes, rounded up to a multiple of 4, which gives 12.
    img.width = 3;  // rows padded to 12 bytes
    img.height = 2;
    img.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(SaveBmp(t / "Image0.BMP", img));
    const std::string bytes = t.read("Image0.BMP");
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The 54-byte header plus two padded rows of 12 gives 78 bytes.
    EXPECT_EQ(bytes.size(), 54u + 12u * 2u);
    auto back = DecodeBmp(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // The padding is dropped on decode, so the 18 bytes come back in the order they were given.
    EXPECT_EQ(back->rgb, img.rgb);
}

// Rows taken straight from another program's image: each layout, rows
// with bytes past the picture's width, and a second picture of another size
// through the buffer the first one left behind.
TEST(ImageFilesTest, BmpFromRowsOfEachLayout) {
    // Each case is 2 x 2 pixels, and stride is the distance in bytes from the start of one source
    // row to the next.
    struct Case {
        const char* name;
        PixelLayout layout;
        std::size_t stride;
        std::vector<std::uint8_t> pixels;  // 2 x 2
        std::vector<std::uint8_t> expectedRgb;
    };
    const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
    // Rgb24 with stride 8 has 6 pixel bytes per row and then 2 bytes (99) that must be skipped.
    // The Bgrx32 fourth byte varies (0, 7, 255) and must be ignored, so both give the same rgb.
    const std::vector<Case> cases = {
        {"RGB, padded rows", PixelLayout::Rgb24, 8, {10, 20, 30, 40, 50, 60, 99, 99, 70, 80, 90, 1, 2, 3, 99, 99}, rgb},
        {"BGRX", PixelLayout::Bgrx32, 8, {30, 20, 10, 0, 60, 50, 40, 7, 90, 80, 70, 0, 3, 2, 1, 255}, rgb},
        // Opaque, transparent (white), half transparent black and red over white.
        {"BGRA on white", PixelLayout::Bgra32, 8, {30, 20, 10, 255, 60, 50, 40, 0, 0, 0, 0, 128, 0, 0, 255, 128},
         {10, 20, 30, 255, 255, 255, 127, 127, 127, 255, 127, 127}},
    };
    TempFolder t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same Image1.BMP.
        ASSERT_TRUE(SaveBmp(DefaultEnv(), t / "Image1.BMP", PixelRows{2, 2, c.pixels.data(), c.stride, c.layout}));
        const auto back = DecodeBmp(t.read("Image1.BMP"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, 2);
        EXPECT_EQ(back->height, 2);
        EXPECT_EQ(back->rgb, c.expectedRgb);
    }
    const std::vector<std::uint8_t> one = {5, 6, 7};
    ASSERT_TRUE(SaveBmp(DefaultEnv(), t / "Image2.BMP", PixelRows{1, 1, one.data(), 3, PixelLayout::Rgb24}));
    // One pixel of 3 bytes is padded to 4, so the file is 54 + 4 = 58 bytes.
    EXPECT_EQ(t.read("Image2.BMP").size(), 54u + 4u);
    EXPECT_EQ(DecodeBmp(t.read("Image2.BMP"))->rgb, one);
    // A width of 2 needs 6 bytes per row, but the stride and buffer give only 3, so SaveBmp fails
    // and creates no file.
    EXPECT_FALSE(SaveBmp(DefaultEnv(), t / "Image3.BMP", PixelRows{2, 1, one.data(), 3, PixelLayout::Rgb24}));
    EXPECT_FALSE(std::filesystem::exists(t / "Image3.BMP"));
}

TEST(ImageFilesTest, DamagedBmpIsRefusedAndEmptyImagesAreNotSaved) {
    RgbImage img;
    img.width = 2;
    img.height = 2;
    img.rgb.assign(12, 7);
    std::string bytes = EncodeBmp(img);
    // A 2 x 2 image has rows of 6 bytes padded to 8, so the file is 54 + 16 = 70 bytes, and
    // cutting it at 60 loses pixel data.
    EXPECT_FALSE(DecodeBmp(bytes.substr(0, 60)));
    EXPECT_FALSE(DecodeBmp("BM"));
    // Offset 22 holds the low byte of the little-endian height field, so the height becomes 127
    // rows with data for only 2.
    bytes[22] = '\x7F';  // absurd height
    EXPECT_FALSE(DecodeBmp(bytes));
    TempFolder t;
    // A default RgbImage has no pixels, and saving it fails without leaving a file.
    EXPECT_FALSE(SaveBmp(t / "x.bmp", RgbImage{}));
    EXPECT_FALSE(std::filesystem::exists(t / "x.bmp"));
}

// The result has the spelling found on disk ("image4.bmp"), not the spelling of the title. A title
// that climbs out with ".." or is empty gets no path.
TEST(ImageFilesTest, PicturePathIsFoundWithoutRegardToCaseAndStaysInItsFolder) {
    TempFolder t;
    t.write("Image/image4.bmp", "x");
    EXPECT_EQ(*ImagePathForTitle(t / "Image", "Image4"), t / "Image/image4.bmp");
    EXPECT_FALSE(ImagePathForTitle(t / "Image", "../secret"));
    EXPECT_FALSE(ImagePathForTitle(t / "Image", ""));
}
