/*
 * Runs three process-wide preparations in a fixed order, then returns the result of renderMain as
 * exit status.
 */
#include "platform/StandardDescriptors.h"
#include "render/DescriptorPaths.h"
#include "render/PendingTemporaries.h"
#include "render/RenderMain.h"

int main(int argc, char* argv[]) {
  tilvera::reserveStandardDescriptors();
  tilvera::noteDescriptorsOpenAtStart();
  tilvera::removeTemporaryOutputsOnSignal();
  return tilvera::renderMain(argc, argv, stdout, stderr);
}
