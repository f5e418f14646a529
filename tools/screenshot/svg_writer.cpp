#include "svg_writer.hpp"

#include <cstdio>
#include <map>
#include <vector>

namespace morvane::screenshot {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 15;
constexpr int kFontSize = 16;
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

int CodePointCount(std::string_view text) {
  int count = 0;
  for (const char ch : text) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  }
  return count;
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
  auto operator<=>(const TextStyle&) const = default;
};

std::string TextAttributes(const TextStyle& style, int y) {
  return "y=\"" + Number(y + kBaseline) + "\" fill=\"" + Hex(style.colour) +
         "\"" + (style.bold ? " font-weight=\"bold\"" : "");
}

// One <text> element for the characters of one style in a row, each placed
// at its cell's x so that no font's advance width can shift the columns.
struct TextRun {
  std::string x_list;
  std::string characters;
};

}  // namespace

std::string PictureToSvg(const ScreenPicture& picture, std::string_view title) {
  const int width = picture.columns * kCellWidth;
  const int height = picture.rows * kCellHeight;
  const Rgb screen_background{};

  std::string backgrounds;
  std::map<Rgb, std::string> line_paths;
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

    std::map<TextStyle, TextRun> runs;
    std::vector<TextStyle> run_order;
    for (int column = 0; column < picture.columns; ++column) {
      const PictureCell& cell = picture.At(column, row);
      if (cell.text.empty() || cell.text == " ") continue;
      const int x = column * kCellWidth;
      if (AppendLineGlyph(cell.text, x, y, line_paths[cell.foreground])) {
        continue;
      }
      if (std::string points = ArrowPoints(cell.text, x, y); !points.empty()) {
        arrows[cell.foreground].push_back(std::move(points));
        continue;
      }
      const TextStyle style{cell.foreground, cell.bold};
      if (CodePointCount(cell.text) > 1) {
        // A character with combining marks keeps them at its own position.
        texts += "<text x=\"" + Number(x) + "\" " + TextAttributes(style, y) +
                 ">" + Escape(cell.text) + "</text>\n";
        continue;
      }
      auto [found, inserted] = runs.try_emplace(style);
      if (inserted) run_order.push_back(style);
      TextRun& run = found->second;
      if (!run.x_list.empty()) run.x_list += ' ';
      run.x_list += Number(x);
      run.characters += Escape(cell.text);
    }
    for (const TextStyle& style : run_order) {
      const TextRun& run = runs[style];
      texts += "<text x=\"" + run.x_list + "\" " + TextAttributes(style, y) +
               ">" + run.characters + "</text>\n";
    }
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
  for (const auto& [colour, triangles] : arrows) {
    for (const std::string& points : triangles) {
      svg +=
          "<polygon fill=\"" + Hex(colour) + "\" points=\"" + points + "\"/>\n";
    }
  }
  svg +=
      "</g>\n<g font-family=\"'DejaVu Sans Mono', Menlo, Consolas, "
      "monospace\" font-size=\"" +
      Number(kFontSize) + "\">\n" + texts + "</g>\n</svg>\n";
  return svg;
}

}  // namespace morvane::screenshot
