/*
 * 03_terrain: a terrain from a height map, a ball that rolls down it, and mouse picking.
 *
 * The ball falls under a gravity of our own; the engine's collisions keep it on the ground and
 * tell us the slope it touches, which pushes it down the valley. Three crates stand on the
 * banks: the one under the mouse pointer lights up yellow.
 *
 *   ./example_terrain [--frames N] [--save frame.bmp]   (run from the folder that holds media/)
 */
#include <pelm3d.h>
#include <stdlib.h>
#include <string.h>

enum { kEscape = 1 };
enum { kBall = 1, kGround = 2 };            /* collision types: any numbers from 1 to 999 */
enum { kSphereToPolygons = 2, kSlide = 2 }; /* collision method and response */

int main(int argc, char** argv) {
  int frames = 0;
  const char* save = NULL;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--frames") == 0) frames = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--save") == 0) save = argv[i + 1];
  }

  pAppTitle("Pelm3D: terrain, collisions and picking");
  pGraphics3D(640, 480, 32, 0, 1);

  /* A 65 x 65 height map gives a grid of 65 x 65 points 4 units apart (256 x 256 units) with
   * heights 0..1 from the image's brightness; scaling by 60 makes hills of up to 60 units. */
  PHandle terrain = pLoadTerrain("media/heights.png", 0);
  pScaleEntity(terrain, 1, 60, 1, 0);
  pTerrainShading(terrain, 1); /* lit by the lights (terrains are drawn unlit by default) */
  pEntityTexture(terrain, pLoadTexture("media/reed.png", 1), 0, 0);

  PHandle light = pCreateLight(1);
  pRotateEntity(light, -25, -40, 0, 0);

  /* The crates: pick mode 2 tests their triangles. */
  static const float places[3][2] = {{128, 92}, {128, 164}, {180, 92}};
  PHandle crates[3];
  for (int i = 0; i < 3; ++i) {
    float x = places[i][0], z = places[i][1];
    crates[i] = pCreateCube(0);
    pScaleEntity(crates[i], 5, 5, 5, 0);
    pPositionEntity(crates[i], x, pTerrainY(terrain, x, 0, z) + 4, z, 0); /* on the ground */
    pEntityPickMode(crates[i], 2, 0);
  }

  /* The camera looks at the first crate, which is therefore in the middle of the window. */
  PHandle camera = pCreateCamera(0);
  pPositionEntity(camera, -30, 90, 128, 0); /* above the top of the valley */
  pPointEntity(camera, crates[0], 0);
  pCameraClsColor(camera, 170, 200, 240);

  /* The ball: a sphere of radius 1 scaled to 4, with a collision sphere of the same radius. */
  PHandle ball = pCreateSphere(16, 0);
  pScaleEntity(ball, 4, 4, 4, 0);
  pEntityTexture(ball, pLoadTexture("media/bricks.png", 1), 0, 0);
  pEntityRadius(ball, 4);
  pEntityType(ball, kBall, 0);
  pEntityType(terrain, kGround, 0);
  pCollisions(kBall, kGround, kSphereToPolygons, kSlide);
  float vx = 0, vy = 0, vz = 0;
  pPositionEntity(ball, 16, 70, 150, 0);

  pMoveMouse(320, 240); /* start with the pointer in the middle of the window */
  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    if (pKeyHit(kEscape)) break;

    /* Our own physics: gravity, and the slope of the ground pushing the ball along. */
    vy -= 0.05f;
    pTranslateEntity(ball, vx, vy, vz, 0); /* world axes, whatever the ball's rotation */
    /* pUpdateWorld runs the collision rules: the ball is pushed out of the terrain, and the
     * contacts are kept until the next update. */
    pUpdateWorld(1);
    if (pCountCollisions(ball) > 0) {
      vx = (vx + 0.2f * pCollisionNX(ball, 0)) * 0.98f;
      vz = (vz + 0.2f * pCollisionNZ(ball, 0)) * 0.98f;
      vy = 0;
    }
    /* Rolling: a turn of one radian for each radius travelled, as a roll about z (degrees). */
    pTurnEntity(ball, vz / 4 * 57.3f, 0, -vx / 4 * 57.3f, 1);
    if (pEntityX(ball, 1) > 240 || pEntityY(ball, 1) < -20) { /* at the low end: start again */
      pPositionEntity(ball, 16, 70, 150, 0);
      vx = vy = vz = 0;
    }

    /* The entity under the pointer, or 0. Picks use the camera's view of the last frame. */
    PHandle picked = pCameraPick(camera, (float)pMouseX(), (float)pMouseY());
    for (int i = 0; i < 3; ++i)
      if (crates[i] == picked)
        pEntityColor(crates[i], 255, 230, 0);
      else
        pEntityColor(crates[i], 150, 150, 170);

    pRenderWorld(0);
    pColor(0, 0, 0);
    pText(10, 10, picked != 0 ? "a crate is under the pointer" : "move the pointer over a crate", 0, 0);
    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }
  return 0;
}
