/*
 * Makes small tool-button icons from text art compiled into the program. Each entry in kPictures
 * pairs an icon name with sixteen rows of characters, ColourOf turns each character into a colour,
 * and BundledToolIcon paints the picture whose name matches into a 16 by 16 ARGB image pixel by
 * pixel. ToolIcon asks the desktop theme first and falls back to that bundled picture, so a name
 * found in neither gives a null icon.
 */
#include "shell/tool_icons.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <array>
#include <cstring>

namespace sb::shell {
namespace {

// 16 by 16 pictures, one text row per pixel row:
// '.' clear, '#' outline, 'w' white, 'g' grey, 'b' blue, 'y' yellow, 'r' red.
using Art = std::array<const char*, 16>;

// One bundled picture; ToolIcon passes the same name to the theme and to the lookup here, so these
// names pair with theme icon names.
struct Picture {
    const char* name;
    Art art;
};

// Searched in order by BundledToolIcon; if two entries shared a name, only the first could ever be
// drawn.
const Picture kPictures[] = {
    {"document-edit",
     {"................", "...........##...", "..........#rr#..", ".........#yrrr#.", "........#yyy##..",
      ".......#yyy#....", "......#yyy#.....", ".....#yyy#......", "....#yyy#.......", "...#yyy#........",
      "..#wyy#.........", "..#ww#..........", ".###............", ".##.............", "................",
      "................"}},
    {"edit-copy",
     {"................", "#######.........", "#wwwww#.........", "#wgggw#.........", "#wwwww#######...",
      "#wggg#wwwwww#...", "#wwww#wggggw#...", "#wggg#wwwwww#...", "#wwww#wggggw#...", "######wwwwww#...",
      ".....#wggggw#...", ".....#wwwwww#...", ".....#wggggw#...", ".....#wwwwww#...", ".....########...",
      "................"}},
    {"edit-paste",
     {"................", ".....######.....", "..###gwwwwg###..", "..#yy######yy#..", "..#yy#wwwww#y#..",
      "..#yy#wgggw#y#..", "..#yy#wwwww#y#..", "..#yy#wgggw#y#..", "..#yy#wwwww#y#..", "..#yy#wgggw#y#..",
      "..#yy#wwwww#y#..", "..#yy#######y#..", "..#yyyyyyyyyy#..", "..############..", "................",
      "................"}},
    {"edit-cut",
     {"................", "...#.......#....", "...#.......#....", "...##.....##....", "....#.....#.....",
      "....##...##.....", ".....#...#......", ".....##.##......", "......###.......", "......###.......",
      ".....#r.r#......", "...rrr...rrr....", "..r..r...r..r...", "..r..r...r..r...", "...rr.....rr....",
      "................"}},
    {"preferences-desktop-font",
     {"................", "................", "......###.......", "......###.......", ".....#####......",
      ".....##.##......", "....###.###.....", "....##...##.....", "...#########....", "...##.....##....",
      "..###.....###...", "..##.......##...", "................", ".bbbbbbbbbbbbbb.", "................",
      "................"}},
    {"zoom-in",
     {"................", "....#####.......", "...#wwwww#......", "..#www#www#.....", ".#wwww#wwww#....",
      ".#w#######w#....", ".#wwww#wwww#....", "..#www#www#.....", "...#wwwww#......", "....######......",
      "........###.....", ".........###....", "..........###...", "...........###..", "............##..",
      "................"}},
    {"zoom-out",
     {"................", "....#####.......", "...#wwwww#......", "..#wwwwwww#.....", ".#wwwwwwwww#....",
      ".#w#######w#....", ".#wwwwwwwww#....", "..#wwwwwww#.....", "...#wwwww#......", "....######......",
      "........###.....", ".........###....", "..........###...", "...........###..", "............##..",
      "................"}},
    {"document-print",
     {"................", "....########....", "....#wwwwww#....", "....#wggggw#....", "....#wwwwww#....",
      ".##############.", "#gggggggggggggg#", "#gggggggggggbgg#", "#gggggggggggggg#", "################",
      "#gg#wwwwwwww#gg#", "...#wggggggw#...", "...#wwwwwwww#...", "...#wggggggw#...", "...##########...",
      "................"}},
    {"mail-send",
     {"................", "................", "................", "################", "##wwwwwwwwwwww##",
      "#w#wwwwwwwwww#w#", "#ww#wwwwwwww#ww#", "#www#wwwwww#www#", "#wwww#wwww#wwww#", "#wwww#####wwwww#",
      "#www#wwwwww#www#", "#ww#wwwwwwww#ww#", "#w#wwwwwwwwww#w#", "################", "................",
      "................"}},
    {"document-import",
     {"................", ".......bb.......", ".......bb.......", ".......bb.......", ".......bb.......",
      ".......bb.......", "....bbbbbbbb....", ".....bbbbbb.....", "......bbbb......", ".......bb.......",
      "#..............#", "#..............#", "#..............#", "#gggggggggggggg#", "################",
      "................"}},
    {"go-jump",
     {"................", "................", "................", "..........#.....", "..........##....",
      "..........#b#...", "############bb#..", "#bbbbbbbbbbbbbb#.", "#bbbbbbbbbbbbbb#.", "############bb#..",
      "..........#b#...", "..........##....", "..........#.....", "................", "................",
      "................"}},
};

// Every character not listed, '.' included, gives a fully transparent colour, so an unexpected
// character in the art leaves a clear pixel instead of failing.
QColor ColourOf(char c) {
    switch (c) {
    case '#': return QColor(0x2e, 0x34, 0x36);
    case 'w': return QColor(0xff, 0xff, 0xff);
    case 'g': return QColor(0xba, 0xbd, 0xb6);
    case 'b': return QColor(0x34, 0x65, 0xa4);
    case 'y': return QColor(0xed, 0xd4, 0x00);
    case 'r': return QColor(0xcc, 0x00, 0x00);
    default: return QColor(Qt::transparent);
    }
}

}  // namespace

QIcon BundledToolIcon(const QString& name) {
    for (const Picture& p : kPictures) {
        if (name != QLatin1String(p.name)) continue;
        // ARGB32 keeps the alpha channel that the clear pixels need. The image is filled
        // transparent first, so pixels that a short row does not reach stay clear.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < 16; ++y) {
            const char* row = p.art[static_cast<std::size_t>(y)];
            // strlen needs every row to be a non-null string. Rows shorter than 16 stop at their
            // end: a 12-character row paints x 0 to 11 and leaves 12 to 15 clear. Longer rows are
            // cut at 16.
            const int length = static_cast<int>(std::strlen(row));
            for (int x = 0; x < 16 && x < length; ++x) image.setPixelColor(x, y, ColourOf(row[x]));
        }
        return QIcon(QPixmap::fromImage(image));
    }
    // No picture of that name: a default-constructed, null icon.
    return {};
}

// The bundled picture is built on every call, even when the theme has the icon, because it is
// evaluated as the fallback argument before fromTheme runs.
QIcon ToolIcon(const QString& name) { return QIcon::fromTheme(name, BundledToolIcon(name)); }

}  // namespace sb::shell
