// The program: the window kv58form with the tree generator running inside it.

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/ImageSurface.h"
#include "platform/PcgRandom.h"
#include "platform/StandardDescriptors.h"
#include "platform/SystemClock.h"
#include "platform/WindowColours.h"
#include "platform/sdl/SdlWindow.h"
#include "shell/GeneratorPorts.h"
#include "shell/Module1.h"
#include "shell/ProgramOptions.h"

int main(int argc, char* argv[]) {
  using namespace tilvera;
  reserveStandardDescriptors();
  // A warning written to a pipe whose reader has gone (a launcher's log that
  // was closed) must be lost, not end the program: it fails the write instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Help, version and bad arguments end here, before any window opens.
  if (const auto status = handleProgramArguments(argc, argv, std::cout, std::cerr)) return *status;

  Image image(imageWidth, imageHeight, backgroundColor);
  std::string error;
  // The face is found once the display is known to be there, so that a run
  // without one says that alone, and before the window is shown: on a cold
  // font cache fontconfig can take seconds, and a window on screen meanwhile
  // would stand grey, answering nothing, not even its close button.
  std::unique_ptr<Font> font;
  std::string warning;
  const std::unique_ptr<SdlWindow> window =
      SdlWindow::open(image, &error, [&] { font = Font::loadWindowFont(&warning); });
  if (!window) {
    std::cerr << "tilvera: cannot open a window: " << error << '\n';
    return 1;
  }
  // Without a face the trees are drawn all the same, only the banner is missing.
  if (!warning.empty()) std::cerr << "tilvera: " << warning << '\n';

  ImageSurface surface(image, font.get());
  PcgRandom random;
  SystemClock clock;
  GeneratorPorts ports{surface, random, clock, *window};
  // The window is on screen; from here on it is serviced only by the
  // generator's keyboard poll, which is also where the program ends.
  RunGenerator(ports);
}
