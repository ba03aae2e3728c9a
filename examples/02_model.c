/*
 * 02_model: a B3D model with skeletal animation, and a camera that orbits it.
 *
 * media/reed.b3d is a reed on a chain of four bones whose keys make it sway. The camera hangs
 * on a pivot at the reed's middle; turning the pivot carries the camera round in a circle,
 * always facing the centre.
 *
 *   ./example_model [--frames N] [--save frame.bmp]   (run from the folder that holds media/)
 */
#include <pelm3d.h>
#include <stdio.h>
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

  pAppTitle("Pelm3D: animated model");
  pGraphics3D(640, 480, 32, 0, 1);

  /* An entity made with a parent lives in its parent's space: the camera sits 14 units behind
   * the pivot (-Z) and looks along the pivot's +Z, at the pivot itself. */
  PHandle pivot = pCreatePivot(0);
  pPositionEntity(pivot, 0, 4, 0, 0);
  PHandle camera = pCreateCamera(pivot);
  pPositionEntity(camera, 0, 0, -14, 0);
  pRotateEntity(pivot, 15, 0, 0, 0); /* a positive pitch looks down */
  pCameraClsColor(camera, 150, 190, 230);

  PHandle light = pCreateLight(1); /* directional, shining down its -Y axis */
  pRotateEntity(light, -50, -30, 0, 0);

  /* A flat box for the reed to stand on. */
  PHandle ground = pCreateCube(0);
  pScaleEntity(ground, 8, 0.1f, 8, 0);
  pPositionEntity(ground, 0, -0.1f, 0, 0);
  pEntityColor(ground, 200, 180, 140);

  /* Relative file names start at the current folder; the model's texture (reed.png) is found
   * beside the model. pLoadAnimMesh keeps the model's bones and animation keys; pLoadMesh
   * would bake its transforms into the vertices and leave it still. */
  PHandle reed = pLoadAnimMesh("media/reed.b3d", 0);
  /* Mode 1 loops; speed 1 plays the keys at the file's frame rate; sequence 0 is the file's
   * first (here its whole animation); the empty bone name animates the whole skeleton. */
  pAnimate(reed, 1, 1.0f, 0, 0, "");

  char line[64];
  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    if (pKeyHit(kEscape)) break;
    pTurnEntity(pivot, 0, 0.4f, 0, 1); /* a global yaw: the orbit stays level */

    /* Animation steps happen in pUpdateWorld; without it the reed would stand still. */
    pUpdateWorld(1);
    pRenderWorld(0);

    snprintf(line, sizeof line, "animation time %.1f s of %.1f s", pAnimTime(reed, ""), pAnimLength(reed, ""));
    pColor(20, 30, 60);
    pText(10, 10, line, 0, 0);
    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }
  return 0;
}
