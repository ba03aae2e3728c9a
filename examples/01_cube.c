/*
 * 01_cube: a lit, textured cube that spins, with a line of text over it.
 *
 * The first program to read: it opens a window, builds a scene of a camera, a light and a cube,
 * paints the cube with a texture made in code, and runs the frame loop.
 *
 *   ./example_cube              runs until Escape or until the window is closed
 *   ./example_cube --frames 60  ends by itself after 60 frames
 *   --save frame.bmp            saves the last frame (with --frames) as a BMP file
 */
#include <pelm3d.h>
#include <stdlib.h>
#include <string.h>

enum { kEscape = 1 }; /* keys are keyboard scan codes: 1 is Escape */

int main(int argc, char** argv) {
  int frames = 0; /* 0: run until Escape */
  const char* save = NULL;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--frames") == 0) frames = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--save") == 0) save = argv[i + 1];
  }

  /* A 640 x 480 window (mode 0; 1 is full screen) with 32-bit colour and vertical sync. */
  pAppTitle("Pelm3D: spinning cube");
  pGraphics3D(640, 480, 32, 0, 1);

  /* The camera stands at the origin and looks along +Z: the axes are left-handed, +X to the
   * right, +Y up, +Z into the screen. */
  PHandle camera = pCreateCamera(0);
  pCameraClsColor(camera, 30, 40, 60); /* colours given as 0..255 */

  /* A directional light (type 1) shines along its own -Y axis: straight down until turned.
   * Pitching it by -60 degrees tips its beam forward (+Z), over the camera's shoulder, onto the
   * faces the camera sees; a yaw of -20 swings it towards +X, onto the left faces too. */
  PHandle light = pCreateLight(1);
  pRotateEntity(light, -60, -20, 0, 0);
  pAmbientLight(60, 60, 60); /* ambient colour of the meshes built from now on */

  /* A cube spans -1..1 on each axis; 5 units in front of the camera it fills the middle. */
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);

  /* A 64 x 64 texture (flags 1: plain colour) of 8 x 8 squares, written pixel by pixel. Pixels
   * are 32-bit ARGB values. The texture's buffer is locked around the fast writes and unlocked
   * to send the pixels to the device. */
  PHandle texture = pCreateTexture(64, 64, 1, 1);
  int buffer = pTextureBuffer(texture, 0);
  pLockBuffer(buffer);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      int light_square = ((x / 8) + (y / 8)) % 2 == 0;
      pWritePixelFast(x, y, light_square ? (int)0xFFF0E0C0u : (int)0xFFC03020u, buffer);
    }
  pUnlockBuffer(buffer);
  pEntityTexture(cube, texture, 0, 0); /* frame 0 into texture layer 0 */

  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    if (pKeyHit(kEscape)) break;

    /* Angles are degrees: half a degree of yaw and a third of pitch each frame. */
    pTurnEntity(cube, 0.33f, 0.5f, 0, 0);

    /* The frame: the 3D scene first, then 2D drawing over it, then the flip that shows it.
     * Nothing here animates or collides, so pUpdateWorld is not needed. */
    pRenderWorld(0);
    pColor(255, 230, 80);
    pText(320, 40, "Hello from Pelm3D", 1, 1); /* centred on (320, 40) */
    pText(10, 450, "Escape quits", 0, 0);
    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }

  /* Freeing lets go of what a host no longer needs; at its end a host may simply return
   * (exit code 0), and the engine's objects go with the process. */
  pFreeEntity(cube);
  pFreeTexture(texture);
  return 0;
}
