// Classes and windows as the engine's graphics start makes them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/window/cursor.h"
#include "platform/window/input_events.h"
#include "platform/window/messages.h"
#include "platform/window/native.h"
#include "platform/window/window.h"
#include "window_fixture.h"

namespace {

using namespace pwindow;

long Quiet(Window, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

TEST(WindowClass, RegisteringANameTwiceFails) {
  const unsigned style = kClassHorizontalRedraw | kClassVerticalRedraw | kClassSaveBits;
  EXPECT_NE(RegisterWindowClass({"DXWindow", style, Quiet, kArrowCursor}), 0);
  EXPECT_EQ(RegisterWindowClass({"DXWindow", style, Quiet, kArrowCursor}), 0);
  EXPECT_EQ(RegisterWindowClass({"dxwindow", style, Quiet, kArrowCursor}), 0) << "names ignore case";
  EXPECT_EQ(RegisterWindowClass({"", style, Quiet, kArrowCursor}), 0);

  Window w = CreateWindow("DXWindow", "t", kStyleVisible, 0, 0, 32, 32);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(UnregisterWindowClass("DXWindow")) << "a window still uses it";
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterWindowClass("DXWindow"));
  EXPECT_NE(RegisterWindowClass({"DXWindow", style, Quiet, kArrowCursor}), 0);
}

TEST(Window, UnknownClassMakesNoWindow) {
  EXPECT_EQ(CreateWindow("NoSuchClass", "t", kStyleVisible, 0, 0, 32, 32), nullptr);
  EXPECT_EQ(CreateFullScreenWindow("NoSuchClass", "t", kStyleVisible, 32, 32), nullptr);
}

// The engine's windowed start: create, fit the client area, centre on the screen, show.
TEST(Window, WindowedClientAreaIsExactlyTheSizeAskedAndCentred) {
  int screen_w = 0, screen_h = 0;
  GetScreenSize(&screen_w, &screen_h);
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(screen_w, desktop.w);
  EXPECT_EQ(screen_h, desktop.h);

  const unsigned style = kStyleOverlappedWindow | kStyleVisible;
  for (auto [w, h] : {std::pair{800, 600}, {640, 480}, {321, 203}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Window window = CreateWindow(testwin::ClassName(), "Render Window", style, 0, 0, w, h);
    ASSERT_NE(window, nullptr);
    Rect r{0, 0, w, h};
    ASSERT_TRUE(AdjustWindowRect(&r, GetWindowStyle(window), false));
    int x = (screen_w - w) >> 1, y = (screen_h - h) >> 1;
    ASSERT_TRUE(SetWindowPosition(window, x, y, r.right - r.left, r.bottom - r.top, kNoZOrder | kShowWindow));
    ShowWindow(window, kShow);
    UpdateWindow(window);

    SDL_Window* native = NativeWindow(window);
    ASSERT_NE(native, nullptr);
    int real_w = 0, real_h = 0, real_x = 0, real_y = 0;
    SDL_GetWindowSize(native, &real_w, &real_h);
    SDL_GetWindowPosition(native, &real_x, &real_y);
    EXPECT_EQ(real_w, w);
    EXPECT_EQ(real_h, h);
    EXPECT_EQ(real_x, x);
    EXPECT_EQ(real_y, y);
    Rect client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, w);
    EXPECT_EQ(client.bottom - client.top, h);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_RESIZABLE);
    DestroyWindow(window);
  }
}

TEST(Window, CarriesAnOpenGlContext) {
  Window window = CreateWindow(testwin::ClassName(), "gl", kStyleVisible, 0, 0, 64, 48);
  ASSERT_NE(window, nullptr);
  SDL_GLContext context = SDL_GL_CreateContext(NativeWindow(window));
  EXPECT_NE(context, nullptr) << SDL_GetError();
  if (context) SDL_GL_DeleteContext(context);
  DestroyWindow(window);
}

TEST(Window, TitleIsReadAtCreation) {
  char title[] = "First title";
  Window window = CreateWindow(testwin::ClassName(), title, kStyleVisible, 0, 0, 64, 48);
  ASSERT_NE(window, nullptr);
  std::strcpy(title, "Other");
  EXPECT_STREQ(SDL_GetWindowTitle(NativeWindow(window)), "First title");
  DestroyWindow(window);
}

TEST(Window, HiddenUntilShown) {
  Window window = CreateWindow(testwin::ClassName(), "", kStyleOverlappedWindow, 0, 0, 64, 48);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(NativeWindow(window)) & SDL_WINDOW_HIDDEN);
  EXPECT_FALSE(ShowWindow(window, kShow));
  EXPECT_TRUE(ShowWindow(window, kShow));
  EXPECT_TRUE(SDL_GetWindowFlags(NativeWindow(window)) & SDL_WINDOW_SHOWN);
  DestroyWindow(window);
}

TEST(Window, FullScreenHasTheSizeAskedAndHidesTheCursorForGood) {
  ASSERT_NE(RegisterWindowClass({"FullScreenClass", 0, Quiet, kArrowCursor}), 0);
  Window window = CreateFullScreenWindow("FullScreenClass", "fs", kStyleVisible, 800, 600);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(NativeWindow(window)) & SDL_WINDOW_FULLSCREEN);
  Rect client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);

  SetCursor(kNoCursor);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // A procedure answering WM_SETCURSOR with 0 leaves the cursor hidden.
  PushMouseMotionEvent(window, 100, 100);
  Message m{};
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, kRemove));
  DispatchMessage(&m);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // DefWindowProc would have set the class cursor again.
  DefWindowProc(window, WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(window),
                MakeLParam(kHitClient, WM_MOUSEMOVE));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  DestroyWindow(window);
}

// Where the display cannot take the mode asked for, the real window differs in size; the
// engine still sees pixels of the size it asked for.
TEST(Window, FullScreenCoordinatesArePixelsOfTheSizeAsked) {
  ASSERT_NE(RegisterWindowClass({"ScaledClass", 0, Quiet, kArrowCursor}), 0);
  Window window = CreateFullScreenWindow("ScaledClass", "fs", kStyleVisible, 800, 600);
  ASSERT_NE(window, nullptr);
  SDL_Window* native = NativeWindow(window);
  SDL_SetWindowFullscreen(native, 0);
  SDL_SetWindowSize(native, 400, 300);  // a mode of half the size
  SDL_SetWindowPosition(native, 0, 0);
  Message m{};
  // Its procedure never validates: take what waits, then stop the painting.
  auto drain = [&] {
    for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, kRemove); ++i) ValidateRect(window);
  };
  drain();

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(native);
  motion.motion.x = 200;
  motion.motion.y = 150;
  SDL_PushEvent(&motion);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, kRemove));
  EXPECT_EQ(m.lparam, MakeLParam(400, 300));
  Rect client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);

  struct Case { int x, y; };
  for (Case c : {Case{799, 599}, {0, 0}, {-10, 612}, {402, 300}}) {
    SetCursorPosition(window, c.x, c.y);
    drain();
    int x = 0, y = 0;
    GetCursorPosition(window, &x, &y);
    // One real pixel is two client pixels: the point read back is the even one at or below.
    EXPECT_EQ(x, c.x - (((c.x % 2) + 2) % 2)) << c.x;
    EXPECT_EQ(y, c.y - (((c.y % 2) + 2) % 2)) << c.y;
  }
  DestroyWindow(window);
}

TEST(Window, UpdateWindowPaintsAtOnceAndShowingNeedsPaint) {
  Window window = CreateWindow(testwin::ClassName(), "", kStyleOverlappedWindow, 0, 0, 64, 48);
  ASSERT_NE(window, nullptr);
  testwin::Log().clear();
  UpdateWindow(window);
  EXPECT_TRUE(testwin::Log().empty()) << "a hidden window has nothing to paint";
  ShowWindow(window, kShow);
  UpdateWindow(window);
  ASSERT_EQ(testwin::Log().size(), 1u);
  EXPECT_EQ(testwin::Log()[0].message, WM_PAINT);
  Message m{};
  EXPECT_FALSE(PeekMessage(&m, window, WM_PAINT, WM_PAINT, kNoRemove)) << "painted and validated";
  DestroyWindow(window);
}

TEST(Window, DestroySendsWmDestroyAndTheHandleDies) {
  Window window = CreateWindow(testwin::ClassName(), "", kStyleVisible, 0, 0, 64, 48);
  ASSERT_NE(window, nullptr);
  testwin::Log().clear();
  EXPECT_TRUE(DestroyWindow(window));
  ASSERT_EQ(testwin::Log().size(), 1u);
  EXPECT_EQ(testwin::Log()[0].message, WM_DESTROY);
  EXPECT_EQ(testwin::Log()[0].window, window);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(NativeWindow(window), nullptr);
  Rect r{};
  EXPECT_FALSE(GetClientRect(window, &r));
  // A later window never takes over the dead handle.
  for (int i = 0; i < 3; ++i) {
    Window later = CreateWindow(testwin::ClassName(), "", kStyleVisible, 0, 0, 64, 48);
    EXPECT_NE(later, window);
    DestroyWindow(later);
  }
  EXPECT_FALSE(IsWindow(window));
}

TEST(Window, HostWindowIsAdoptedAndDestroyedLikeAnyOther) {
  GetScreenSize(nullptr, nullptr);  // starts the video system
  SDL_Window* host = SDL_CreateWindow("host", 0, 0, 200, 100, SDL_WINDOW_OPENGL);
  ASSERT_NE(host, nullptr);
  const Uint32 host_id = SDL_GetWindowID(host);
  Window adopted = AdoptHostWindow(reinterpret_cast<std::uintptr_t>(host));
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(NativeWindow(adopted), host);
  EXPECT_EQ(AdoptHostWindow(reinterpret_cast<std::uintptr_t>(host)), adopted);
  EXPECT_EQ(AdoptHostWindow(reinterpret_cast<std::uintptr_t>(adopted)), adopted);
  Rect client{};
  ASSERT_TRUE(GetClientRect(adopted, &client));
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);

  // Its input reaches the queue; with no procedure, dispatch ends in DefWindowProc.
  PushKeyEvent(adopted, 16, true);
  PushKeyEvent(adopted, 16, false);
  Message m{};
  ASSERT_TRUE(PeekMessage(&m, adopted, 0, 0, kRemove));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(DispatchMessage(&m), 0);
  ASSERT_TRUE(PeekMessage(&m, adopted, 0, 0, kRemove));

  // The host handed its window over to be closed (a start-up window, say).
  EXPECT_TRUE(DestroyWindow(adopted));
  EXPECT_EQ(SDL_GetWindowFromID(host_id), nullptr);

  EXPECT_EQ(AdoptHostWindow(0), nullptr);
  // Offscreen there are no native windows to wrap; a value that is no window is refused.
  EXPECT_EQ(AdoptHostWindow(0x1234567), nullptr);
  EXPECT_EQ(AdoptHostWindow(0x7F0000001230), nullptr);
}

}  // namespace
