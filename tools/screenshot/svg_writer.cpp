#include "svg_writer.hpp"

#include <cstdio>
#include <map>
#include <vector>

namespace morvane::screenshot {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 15;
// DejaVu Sans Mono advances 0.602 em: one 10-unit cell at this size.
constexpr const char* kFontSize = "16.6";
// Half the distance between the two strokes of a double line.
constexpr int kDoubleOffset = 3;

std::string Hex(const Rgb& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green,
                colour.blue);
  return text;
}

std::string Number(int value) { return std::to_string(value); }

// Text for XML character data and attribute values. A byte that XML does
// not allow (a C0 control) becomes U+FFFD.
std::string Escape(std::string_view text) {
  std::string escaped;
  for (const char ch : text) {
    switch (ch) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          escaped += "\xEF\xBF\xBD";
        } else {
          escaped += ch;
        }
    }
  }
  return escaped;
}

// Appends the dots of a braille character (U+2800-U+28FF, E2 A0-A3 xx in
// UTF-8) in the cell at (x, y) as small squares, 2 x 4 to a cell, and
// returns true; false for any other character. Drawn, not set in a font:
// fonts give braille uneven widths or none, which would shift the dots.
bool AppendBrailleDots(std::string_view text, int x, int y, std::string& path) {
  if (text.size() != 3 || text[0] != '\xE2' ||
      (static_cast<unsigned char>(text[1]) & 0xFC) != 0xA0) {
    return false;
  }
  const unsigned bits = ((static_cast<unsigned char>(text[1]) & 0x03) << 6) |
                        (static_cast<unsigned char>(text[2]) & 0x3F);
  // Dots 1-3 and 4-6 down the two columns, 7 and 8 on the bottom row.
  constexpr unsigned kBits[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      if ((bits & kBits[row][column]) == 0) continue;
      path += "M" + Number(x + 1 + column * kCellWidth / 2) + " " +
              Number(y + 1 + row * kCellHeight / 4) + "h3v3h-3z";
    }
  }
  return true;
}

// Appends the strokes of a line-drawing character in the cell at (x, y) and
// returns true, or returns false for any other character.
bool AppendLineGlyph(std::string_view text, int x, int y, std::string& path) {
  const int left = x;
  const int right = x + kCellWidth;
  const int top = y;
  const int bottom = y + kCellHeight;
  const int cx = x + kCellWidth / 2;
  const int cy = y + kCellHeight / 2;
  const int d = kDoubleOffset;
  auto stroke = [&path](std::initializer_list<std::pair<int, int>> points) {
    char command = 'M';
    for (const auto& [px, py] : points) {
      path += command + Number(px) + " " + Number(py);
      command = 'L';
    }
  };
  if (text == "─") {
    stroke({{left, cy}, {right, cy}});
  } else if (text == "│") {
    stroke({{cx, top}, {cx, bottom}});
  } else if (text == "═") {
    stroke({{left, cy - d}, {right, cy - d}});
    stroke({{left, cy + d}, {right, cy + d}});
  } else if (text == "║") {
    stroke({{cx - d, top}, {cx - d, bottom}});
    stroke({{cx + d, top}, {cx + d, bottom}});
  } else if (text == "╔") {
    stroke({{right, cy - d}, {cx - d, cy - d}, {cx - d, bottom}});
    stroke({{right, cy + d}, {cx + d, cy + d}, {cx + d, bottom}});
  } else if (text == "╗") {
    stroke({{left, cy - d}, {cx + d, cy - d}, {cx + d, bottom}});
    stroke({{left, cy + d}, {cx - d, cy + d}, {cx - d, bottom}});
  } else if (text == "╚") {
    stroke({{cx - d, top}, {cx - d, cy + d}, {right, cy + d}});
    stroke({{cx + d, top}, {cx + d, cy - d}, {right, cy - d}});
  } else if (text == "╝") {
    stroke({{cx + d, top}, {cx + d, cy + d}, {left, cy + d}});
    stroke({{cx - d, top}, {cx - d, cy - d}, {left, cy - d}});
  } else {
    return false;
  }
  return true;
}

// The triangle of an arrow character in the cell at (x, y) as polygon
// points, or an empty string for any other character.
std::string ArrowPoints(std::string_view text, int x, int y) {
  auto points = [](std::initializer_list<std::pair<int, int>> corners) {
    std::string list;
    for (const auto& [px, py] : corners) {
      if (!list.empty()) list += ' ';
      list += Number(px) + "," + Number(py);
    }
    return list;
  };
  if (text == "►")
    return points({{x + 2, y + 4}, {x + 9, y + 10}, {x + 2, y + 16}});
  if (text == "◄")
    return points({{x + 8, y + 4}, {x + 1, y + 10}, {x + 8, y + 16}});
  return {};
}

struct TextStyle {
  Rgb colour;
  bool bold = false;
  bool operator==(const TextStyle&) const = default;
};

// A run of characters of one style in adjacent cells of a row, written as one
// <text> at the run's first cell and stretched to the run's cells exactly
// (textLength), so that no font's advance width can shift the columns; at
// kFontSize the advance of the usual monospace fonts is one cell already.
struct TextRun {
  TextStyle style;
  int first_column = 0;
  int cells = 0;
  std::string characters;
};

std::string TextElement(const TextRun& run, int y) {
  std::string element = "<text x=\"" + Number(run.first_column * kCellWidth) +
                        "\" y=\"" + Number(y + kBaseline) + "\"";
  if (run.cells > 1) {
    element += " textLength=\"" + Number(run.cells * kCellWidth) + "\"";
  }
  element += " fill=\"" + Hex(run.style.colour) + "\"";
  if (run.style.bold) element += " font-weight=\"bold\"";
  return element + ">" + run.characters + "</text>\n";
}

}  // namespace

std::string PictureToSvg(const ScreenPicture& picture, std::string_view title) {
  const int width = picture.columns * kCellWidth;
  const int height = picture.rows * kCellHeight;
  const Rgb screen_background{};

  std::string backgrounds;
  std::map<Rgb, std::string> line_paths;
  std::map<Rgb, std::string> dot_paths;
  std::map<Rgb, std::vector<std::string>> arrows;
  std::string texts;
  for (int row = 0; row < picture.rows; ++row) {
    const int y = row * kCellHeight;
    for (int column = 0; column < picture.columns;) {
      const Rgb colour = picture.At(column, row).background;
      int end = column + 1;
      while (end < picture.columns &&
             picture.At(end, row).background == colour) {
        ++end;
      }
      if (colour != screen_background) {
        backgrounds += "<rect x=\"" + Number(column * kCellWidth) + "\" y=\"" +
                       Number(y) + "\" width=\"" +
                       Number((end - column) * kCellWidth) + "\" height=\"" +
                       Number(kCellHeight) + "\" fill=\"" + Hex(colour) +
                       "\"/>\n";
      }
      column = end;
    }

    TextRun run;  // no run while run.cells is 0
    auto end_run = [&] {
      if (run.cells > 0) texts += TextElement(run, y);
      run = TextRun{};
    };
    for (int column = 0; column < picture.columns; ++column) {
      const PictureCell& cell = picture.At(column, row);
      if (cell.width == 0) {
        if (run.cells > 0) ++run.cells;  // the right half of a wide character
        continue;
      }
      const int x = column * kCellWidth;
      if (cell.text.empty() || cell.text == " ") {
        end_run();
        continue;
      }
      if (AppendBrailleDots(cell.text, x, y, dot_paths[cell.foreground])) {
        end_run();
        continue;
      }
      if (AppendLineGlyph(cell.text, x, y, line_paths[cell.foreground])) {
        end_run();
        continue;
      }
      if (std::string points = ArrowPoints(cell.text, x, y); !points.empty()) {
        end_run();
        arrows[cell.foreground].push_back(std::move(points));
        continue;
      }
      const TextStyle style{cell.foreground, cell.bold};
      if (run.cells > 0 && !(run.style == style)) end_run();
      if (run.cells == 0) {
        run.style = style;
        run.first_column = column;
      }
      ++run.cells;
      run.characters += Escape(cell.text);
    }
    end_run();
  }

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    Number(width) + "\" height=\"" + Number(height) +
                    "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) +
                    "\" role=\"img\">\n<title>" + Escape(title) + "</title>\n";
  svg += "<g shape-rendering=\"crispEdges\">\n<rect width=\"" + Number(width) +
         "\" height=\"" + Number(height) + "\" fill=\"" +
         Hex(screen_background) + "\"/>\n" + backgrounds + "</g>\n";
  svg +=
      "<g fill=\"none\" stroke-width=\"2\" shape-rendering=\"crispEdges\">\n";
  for (const auto& [colour, path] : line_paths) {
    if (!path.empty()) {
      svg += "<path stroke=\"" + Hex(colour) + "\" d=\"" + path + "\"/>\n";
    }
  }
  svg += "</g>\n<g>\n";
  for (const auto& [colour, path] : dot_paths) {
    if (!path.empty()) {
      svg += "<path fill=\"" + Hex(colour) + "\" d=\"" + path + "\"/>\n";
    }
  }
  for (const auto& [colour, triangles] : arrows) {
    for (const std::string& points : triangles) {
      svg +=
          "<polygon fill=\"" + Hex(colour) + "\" points=\"" + points + "\"/>\n";
    }
  }
  svg +=
      "</g>\n<g font-family=\"'DejaVu Sans Mono', Menlo, Consolas, "
      "monospace\" font-size=\"" +
      std::string(kFontSize) + "\">\n" + texts + "</g>\n</svg>\n";
  return svg;
}

}  // namespace morvane::screenshot
