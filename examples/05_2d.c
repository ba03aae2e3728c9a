/*
 * 05_2d: 2D images, fonts, lines and shapes, and sound.
 *
 * A ball bounces round the window and chimes at each wall, panned to the side it hit; a
 * spinner turns through the four frames of its image strip; a badge is drawn once into an
 * image of its own; a bold font writes the title. No camera: the frame is all 2D.
 *
 *   ./example_2d [--frames N] [--save frame.bmp]   (run from the folder that holds media/)
 */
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

  pAppTitle("Pelm3D: 2D and sound");
  /* pGraphics3D answers the default font (Arial, 12 points). */
  PHandle small_font = pGraphics3D(640, 480, 32, 0, 1);
  PHandle title_font = pLoadFont("Arial", 32, 1, 0, 0); /* bold; it becomes the current font */
  pClsColor(20, 60, 40);

  /* Images loaded from now on get their handle (the point drawn at x, y) in their middle.
   * Opaque black pixels of a loaded image are see-through. */
  pAutoMidHandle(1);
  PHandle ball = pLoadImage("media/ball.png");
  PHandle spinner = pLoadAnimImage("media/spinner.png", 32, 32, 0, 4); /* 4 frames of 32 x 32 */

  /* An image drawn in code: 2D drawing goes to the buffer chosen with pSetBuffer. */
  PHandle badge = pCreateImage(96, 48, 1);
  pSetBuffer(pImageBuffer(badge, 0));
  pColor(250, 250, 250);
  pRect(0, 0, 96, 48, 1);
  pColor(200, 30, 60);
  pOval(8, 8, 80, 32, 1);
  pSetBuffer(pBackBuffer());

  /* One sound for the side walls, one for the top and bottom: playing a sound again stops it
   * where it was, so a chime of one kind never cuts off the other. */
  PHandle side_chime = pLoadSound("media/chime.wav");
  PHandle end_chime = pLoadSound("media/chime.wav");

  int x = 100, y = 120, dx = 5, dy = 4;
  int side = 0, end = 0; /* the channels the chimes play on */
  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    if (pKeyHit(kEscape)) break;

    /* Move the ball; at a wall, bounce and chime, panned -1 (left) to 1 (right). */
    x += dx;
    y += dy;
    if (x < 32 || x > 640 - 32) {
      dx = -dx;
      side = pPlaySound(side_chime);
      pChannelPan(side, x < 320 ? -1.0f : 1.0f);
    }
    if (y < 32 || y > 480 - 32) {
      dy = -dy;
      end = pPlaySound(end_chime);
      pChannelPan(end, 0);
    }

    pCls(); /* clears to the pClsColor colour */
    pColor(90, 140, 110);
    for (int line = 0; line < 640; line += 40) pLine(line, 60, line, 480);
    pDrawImage(badge, 520, 20, 0);
    pDrawImage(spinner, 560, 420, (frame / 6) % 4);
    pDrawImage(ball, x, y, 0);

    pSetFont(title_font);
    pColor(255, 220, 120);
    pText(20, 12, "Pelm3D in 2D", 0, 0);
    pSetFont(small_font);
    pColor(255, 255, 255);
    /* Images collide by their pixels, not their rectangles. */
    pText(20, 452, pImagesCollide(ball, x, y, 0, spinner, 560, 420, 0) ? "the ball hits the spinner" : "", 0, 0);

    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }
  /* Let the chimes ring out before the program ends. */
  while ((side != 0 && pChannelPlaying(side)) || (end != 0 && pChannelPlaying(end))) pFlip();
  pFreeSound(side_chime);
  pFreeSound(end_chime);
  pFreeImage(badge);
  return 0;
}
