#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/WindowColours.h"
#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/KeyTranslation.h"
#include "platform/sdl/PresentGeometry.h"
#include "platform/sdl/ShowingWatch.h"
#include "platform/sdl/VideoStart.h"
#include "platform/sdl/WindowIcon.h"
#include "platform/sdl/X11WindowName.h"
#include "platform/sdl/X11WindowPlacement.h"

namespace tilvera {

namespace {

constexpr const char* windowTitle =
    "TILVERA. Pulse Q para acabar. Otra para parar. (árboles fractales al azar)";

// In step with the display's refresh where a renderer offers it; else any
// renderer, and software as the last resort.
SDL_Renderer* createRenderer(SDL_Window* window) {
  for (Uint32 flags :
       {Uint32{SDL_RENDERER_PRESENTVSYNC}, Uint32{0}, Uint32{SDL_RENDERER_SOFTWARE}}) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags)) return renderer;
  }
  return nullptr;
}

// Where the window manager places it, as long as the window fits the screen
// (see leavePlacementToX11WindowManager). On a smaller screen SDL would centre
// it, its top left and title bar off the screen and out of reach; there it
// starts at the screen's top left instead, along each axis that does not fit.
SDL_Point startPosition(int width, int height) {
  SDL_Point at{static_cast<int>(SDL_WINDOWPOS_UNDEFINED),
               static_cast<int>(SDL_WINDOWPOS_UNDEFINED)};
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return at;
  if (width > usable.w) at.x = usable.x;
  if (height > usable.h) at.y = usable.y;
  return at;
}

// SDL's software renderer accepts the request to wait for the refresh and
// reports it granted, but it cannot wait: it only copies to the window.
bool waitsForRefresh(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && SDL_strcmp(info.name, "software") != 0;
}

int refreshRateOf(SDL_Window* window) {
  SDL_DisplayMode mode{};
  return SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
}

// Sleeps off what is left of the refresh before a present, if anything.
void keepPace(FramePacer& pacer) {
  using namespace std::chrono;
  const auto now = steady_clock::now().time_since_epoch();
  const auto wait =
      pacer.waitBefore(static_cast<std::uint64_t>(duration_cast<nanoseconds>(now).count()));
  if (wait > 0) std::this_thread::sleep_for(nanoseconds(wait));
}

// Events the window has no use for. Left enabled, each would wake a pause
// only to show the same image again.
void ignoreUnusedEvents() {
  for (Uint32 type :
       {SDL_KEYUP, SDL_TEXTEDITING, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
        SDL_MOUSEWHEEL, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION}) {
    SDL_EventState(type, SDL_IGNORE);
  }
}

bool asksToClose(const SDL_Event& event) {
  // The close button comes as a window event; SIGINT and SIGTERM, and the
  // last window closing, as a quit event.
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Exposures, size changes and moves to another display need nothing here:
// every call that takes events shows the image afterwards, and each showing
// measures the window and the renderer's output afresh.
void take(const SDL_Event& event, SDL_Window* window, LastKey& lastKey, bool& closeRequested) {
  if (const std::optional<char32_t> key = characterFromEvent(event)) lastKey = *key;
  if (!asksToClose(event)) return;
  // A compositor that went away is a failure, not a user's close.
  if (event.type == SDL_QUIT && waylandConnectionBroken(window)) endForLostDisplay();
  closeRequested = true;
}

}  // namespace

struct SdlWindow::Native {
  Native() = default;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native() {
    stopWatchingWindow();
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // The hidden window at the image's size, its renderer, the pacer that
  // suits the renderer, and the texture the image goes up through. On failure
  // says why; what was made by then goes with the destructor.
  bool createDrawingTarget(const Image& image, SDL_Point at, std::string& whyNot);

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::optional<FramePacer> pacer;  // set with the renderer, whose waiting it depends on
};

namespace {

// Measured at every present, not only on size and display events: the
// renderer's output can change size without an event of its own, when the
// window moves to a display of another density. Two queries of stored sizes,
// nothing allocated.
PixelRectangle placementNow(SDL_Window* shown, SDL_Renderer* renderer, const Image& image) {
  Extent window{0, 0};
  SDL_GetWindowSize(shown, &window.width, &window.height);
  Extent drawable{0, 0};
  if (SDL_GetRendererOutputSize(renderer, &drawable.width, &drawable.height) != 0) {
    drawable = window;  // no measure of the density: one to one
  }
  return imagePlacement({image.width(), image.height()}, window, drawable);
}

}  // namespace

bool SdlWindow::Native::createDrawingTarget(const Image& image, SDL_Point at, std::string& whyNot) {
  const auto fail = [&whyNot](std::string reason) {
    whyNot = std::move(reason);
    return false;
  };
  // The image is 9550 x 6580 twips at 96 dpi, and SDL's window units are
  // 96-dpi points on every display: a window of the image's size in those
  // units keeps that physical size on a high-density display too, where the
  // window system gives it more pixels. The DPI that X reports is not read to
  // size the window: it is often wrong, and on X11 SDL2 hands out no larger
  // drawable anyway.
  //
  // Users set SDL_VIDEO_HIGHDPI_DISABLED for older games that open tiny
  // windows. It would take the high density away from this one too: on a
  // scaled Wayland output, a buffer of single density that the compositor
  // stretches and smooths. This window keeps its size in points either way.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0", SDL_HINT_OVERRIDE);
  // SDL asks an X11 compositor to step aside for every window, as a
  // full-screen game wants; KWin then turns compositing off for the whole
  // desktop while this window is open. A window among others has no cause
  // to ask. At default priority, so a user's SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR
  // still decides.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  window = SDL_CreateWindow(windowTitle, at.x, at.y, image.width(), image.height(),
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return fail(SDL_GetError());
  renderer = createRenderer(window);
  // SDL's own words ("Couldn't find matching render driver") do not say that
  // the screen is the cause; a screen of 256 colours is the usual one.
  if (renderer == nullptr)
    return fail(std::string("cannot draw on this screen (") + SDL_GetError() + ")");
  // One present a refresh where the renderer cannot wait for it; two where it
  // says it does, as a bound in case the driver does not (a setting can turn
  // the wait off behind the renderer's back).
  pacer.emplace(refreshRateOf(window), waitsForRefresh(renderer) ? 2 : 1);
  // The image's own layout (0x00BBGGRR in memory order of a 32-bit word), so
  // nothing is converted on the way.
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING,
                              image.width(), image.height());
  if (texture == nullptr) return fail(SDL_GetError());
  // On a high-density display the 96-dpi image is enlarged block by block, so
  // every pixel stays sharp. Drawing the tree at the higher density instead
  // would not do: branches are filled with fans of one-pixel lines, which at
  // more pixels per unit leave gaps in the fill, and lines made thicker to
  // close them would change the tree's look. Smoothing would blur it.
  if (SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest) != 0) return fail(SDL_GetError());
  return true;
}

namespace {

// Name, placement, icon and the events the window takes, all before it is
// shown. Only once the renderer exists: an OpenGL renderer makes SDL create
// the X window afresh, and SDL names the new one the old way again.
void prepareForShowing(SDL_Window* window, SDL_Point at) {
  nameX11WindowInLatin1(window, windowTitle);
  if (at.x == static_cast<int>(SDL_WINDOWPOS_UNDEFINED) &&
      at.y == static_cast<int>(SDL_WINDOWPOS_UNDEFINED))
    leavePlacementToX11WindowManager(window);
  giveWindowItsIcon(window);
  ignoreUnusedEvents();
  SDL_StartTextInput();
}

// A desktop lists who keeps the screen awake and why, in its power menu or
// its lock screen's notice. SDL's own words there ("My SDL application",
// "Playing a game") say neither; the request is made as the video starts, so
// the names go in before it. At default priority, so a user's own
// SDL_APP_NAME or SDL_SCREENSAVER_INHIBIT_ACTIVITY_NAME still decides.
void nameInScreenSaverRequests() {
  SDL_SetHint(SDL_HINT_APP_NAME, "Tilvera");
  SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Drawing trees");
}

// Shown only once it is complete: created visible, the window would flash
// up and vanish again as the OpenGL renderer replaces it, and whoever looks
// for it in that moment (a window manager, a test) would find the one that
// is about to go.
void showWatched(SDL_Window* window) {
  const ShowingWatch watch(window);
  SDL_ShowWindow(window);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const Image& image, std::string* error,
                                           const std::function<void()>& beforeShowing) {
  const auto fail = [error](std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return std::unique_ptr<SdlWindow>();
  };
  // Before the first connection: a server that goes away while SDL is still
  // setting up its window is a lost display too, not Xlib's own two lines. The
  // handler is the process's, and harmless where no X connection is made.
  endOnLostDisplay();
  nameInScreenSaverRequests();
  std::string whyNot;
  if (!startVisibleVideo(whyNot)) return fail(std::move(whyNot));
  auto native = std::make_unique<Native>();  // from here on, failing shuts SDL down again
  const SDL_Point at = startPosition(image.width(), image.height());
  if (!native->createDrawingTarget(image, at, whyNot)) return fail(std::move(whyNot));
  prepareForShowing(native->window, at);
  if (beforeShowing) beforeShowing();
  showWatched(native->window);
  endOnLostWindow(native->window);
  std::unique_ptr<SdlWindow> opened(new SdlWindow(image, std::move(native)));
  opened->present();
  return opened;
}

SdlWindow::SdlWindow(const Image& image, std::unique_ptr<Native> native)
    : image_(image), native_(std::move(native)) {}

SdlWindow::~SdlWindow() = default;

namespace {

// Drawing, the program keeps the screen awake, as a film does (SDL's way from
// the start). Paused, nobody is watching the trees grow: the screen may blank
// and lock as the desktop is set to. Each change is a request to the desktop,
// so it is made only when the state changes. A user who lets the screen blank
// under every SDL program (SDL_VIDEO_ALLOW_SCREENSAVER=1) is not overruled.
void keepScreenAwake(bool awake) {
  if (SDL_GetHintBoolean(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, SDL_FALSE)) awake = false;
  const bool awakeNow = !SDL_IsScreenSaverEnabled();
  if (awake == awakeNow) return;
  if (awake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

// Minimised or hidden, the trees grow unseen: as in a pause, nobody watches,
// and a user who minimised the window and walked away expects the screen to
// lock. The flags follow the window system's map and state events.
bool watchable(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

}  // namespace

void SdlWindow::processPendingEvents() {
  takePendingEventsAndPresent();
  keepScreenAwake(watchable(native_->window));
}

void SdlWindow::takePendingEventsAndPresent() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) take(event, native_->window, lastKey, closeRequested_);
  present();
}

void SdlWindow::waitForEvents() {
  keepScreenAwake(false);
  SDL_Event event;
  // Blocks on the window system's connection: no timer, no spinning. A signal
  // interrupts the wait, and SDL turns SIGINT and SIGTERM into a quit event.
  if (SDL_WaitEvent(&event)) {
    take(event, native_->window, lastKey, closeRequested_);
  } else if (waylandConnectionBroken(native_->window)) {
    // SDL ends the wait with an error, and no event, when the compositor's
    // connection breaks; waiting again would return at once, for ever. Under
    // X11 a failed wait on the server does not come back here: SDL goes on
    // waiting by polling, and a lost server ends the program through the
    // display-loss handler.
    endForLostDisplay();
  }
  takePendingEventsAndPresent();
}

void SdlWindow::endProgram() {
  native_.reset();  // the window closes before the process ends: nothing more is drawn
  std::exit(0);
}

// The whole client area is drawn on every present: after a present the
// renderer's back buffer holds nothing to build on.
void SdlWindow::present() {
  keepPace(*native_->pacer);
  SDL_UpdateTexture(native_->texture, nullptr, image_.data(),
                    image_.width() * static_cast<int>(sizeof(Colour)));
  SDL_SetRenderDrawColor(native_->renderer, redOf(backgroundColor), greenOf(backgroundColor),
                         blueOf(backgroundColor), SDL_ALPHA_OPAQUE);
  SDL_RenderClear(native_->renderer);
  const PixelRectangle placed = placementNow(native_->window, native_->renderer, image_);
  const SDL_Rect topLeft{placed.x, placed.y, placed.width, placed.height};
  SDL_RenderCopy(native_->renderer, native_->texture, nullptr, &topLeft);
  SDL_RenderPresent(native_->renderer);
}

}  // namespace tilvera
