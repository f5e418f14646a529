#include "app/program_driver.hpp"

#include "platform/io_status.hpp"

namespace morvane::app {

std::array<std::string, 3> FarewellLines() {
  return {
      "Program pro konverzi soubor\u016F BMP (256x192 1bit) na soubory typu "
      "SCR",
      "(ZX Spectrum monochrome 6144 byt\u016F) napsal TOBREK v dubnu roku "
      "2000.",
      "Nav\u0161tivte str\u00E1nku " + std::string(kAuthorAddress) + ".",
  };
}

void ShowFarewell(platform::Console& console) {
  console.SetForeground(7);
  console.SetBackground(0);
  console.ClearWindow();
  const std::array<std::string, 3> lines = FarewellLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    console.SetForeground(kFarewellColours[i]);
    console.WriteText(lines[i]);
    console.WriteLineEnd();
    platform::CheckIo(console.Io());
  }
  console.SetForeground(7);
}

}  // namespace morvane::app
