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
    std::filesystem::rename(img / "Image0.BMP", t / "Image/Trush/Image0.BMP");
    EXPECT_EQ(NextImageNumber(img), 0);
}

TEST(ImageFilesTest, BmpRoundTripAndSizeOfOddWidths) {
    TempFolder t;
    RgbImage img;
    img.width = 3;  // rows padded to 12 bytes
    img.height = 2;
    img.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(SaveBmp(t / "Image0.BMP", img));
    const std::string bytes = t.read("Image0.BMP");
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(bytes.size(), 54u + 12u * 2u);
    auto back = DecodeBmp(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgb, img.rgb);
}

TEST(ImageFilesTest, DamagedBmpIsRefusedAndEmptyImagesAreNotSaved) {
    RgbImage img;
    img.width = 2;
    img.height = 2;
    img.rgb.assign(12, 7);
    std::string bytes = EncodeBmp(img);
    EXPECT_FALSE(DecodeBmp(bytes.substr(0, 60)));
    EXPECT_FALSE(DecodeBmp("BM"));
    bytes[22] = '\x7F';  // absurd height
    EXPECT_FALSE(DecodeBmp(bytes));
    TempFolder t;
    EXPECT_FALSE(SaveBmp(t / "x.bmp", RgbImage{}));
    EXPECT_FALSE(std::filesystem::exists(t / "x.bmp"));
}

TEST(ImageFilesTest, PicturePathIsFoundWithoutRegardToCaseAndStaysInItsFolder) {
    TempFolder t;
    t.write("Image/image4.bmp", "x");
    EXPECT_EQ(*ImagePathForTitle(t / "Image", "Image4"), t / "Image/image4.bmp");
    EXPECT_FALSE(ImagePathForTitle(t / "Image", "../secret"));
    EXPECT_FALSE(ImagePathForTitle(t / "Image", ""));
}
