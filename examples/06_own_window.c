/*
 * 06_own_window: a host that makes its own windows and lets the engine draw into one.
 *
 * On Linux the engine takes an SDL_Window* made with the same SDL library (with
 * SDL_WINDOW_OPENGL), or a display server's window id (an X11 Window), in place of the window
 * it would make itself. pSetRenderWindow names the window to draw into; pSetWND names a window
 * that pGraphics3D destroys as graphics start, such as a start-up splash.
 *
 *   ./example_own_window [--frames N] [--save frame.bmp]
 */
#include <SDL.h>
#include <pelm3d.h>
#include <stdlib.h>
#include <string.h>

enum { kEscape = 1 };

int main(int argc, char** argv) {
  int frames = 0;
  const char* save = NULL;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--frames") == 0) frames = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--save") == 0) save = argv[i + 1];
  }

  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  /* A splash shown while the host starts; the engine closes it in pGraphics3D. */
  SDL_Window* splash =
      SDL_CreateWindow("Starting...", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 80, SDL_WINDOW_BORDERLESS);
  /* The window the engine draws into: its client size is the size graphics start with. */
  SDL_Window* window = SDL_CreateWindow("Pelm3D in a host window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480,
                                        360, SDL_WINDOW_OPENGL);
  if (window == NULL) return 1;
  Uint32 window_id = SDL_GetWindowID(window);

  pSetWND((PHandle)splash);
  pSetRenderWindow((PHandle)window);
  pGraphics3D(480, 360, 32, 0, 1);

  PHandle camera = pCreateCamera(0);
  pCameraClsColor(camera, 60, 20, 70);
  PHandle light = pCreateLight(1);
  pRotateEntity(light, -45, -30, 0, 0);
  PHandle cone = pCreateCone(24, 1, 0); /* solid: closed at the base */
  pPositionEntity(cone, 0, 0, 5, 0);
  pEntityColor(cone, 120, 220, 255);

  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    /* The engine pumps the window's messages in pFlip; its keys still reach pKeyDown. A host
     * window is not the engine's: closing it does not end the process, so the host looks
     * whether it is still there. */
    if (pKeyDown(kEscape) || SDL_GetWindowFromID(window_id) == NULL) break;
    pTurnEntity(cone, 1, 0.7f, 0, 0);
    pRenderWorld(0);
    pColor(255, 255, 255);
    pText(240, 20, "drawn into the host's own window", 1, 1);
    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }
  return 0;
}
