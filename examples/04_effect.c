/*
 * 04_effect: an effect file with a normal map, and a post effect over the whole picture.
 *
 * media/bricks.fx lights a brick texture per pixel from a normal map; media/post.hlsl holds a
 * full-screen pixel shader that tones the finished 3D picture like an old photograph. The 2D
 * text drawn after pRenderWorld is not touched by it.
 *
 *   ./example_effect [--frames N] [--save frame.bmp]   (run from the folder that holds media/)
 */
#include <pelm3d.h>
#include <stdlib.h>
#include <string.h>

enum { kEscape = 1, kSpace = 57 };
enum { kWorld = 0, kWorldViewProjection = 1 }; /* matrix semantics computed at every draw */
enum { kPixelShader20 = 4 };                   /* version code of ps_2_0 */

int main(int argc, char** argv) {
  int frames = 0;
  const char* save = NULL;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--frames") == 0) frames = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--save") == 0) save = argv[i + 1];
  }

  pAppTitle("Pelm3D: effect file and post effect");
  pGraphics3D(640, 480, 32, 0, 1);

  PHandle camera = pCreateCamera(0);
  pPositionEntity(camera, 0, 0, -6, 0);
  pCameraClsColor(camera, 40, 60, 120);

  /* The effect does its own lighting, so the cube needs no engine light. */
  PHandle cube = pCreateCube(0);
  pRotateEntity(cube, 20, 30, 0, 0);

  /* An effect is attached to an entity; the values it needs are stored on the entity by name
   * and sent each time the entity is drawn. */
  PHandle effect = pLoadFXFile("media/bricks.fx");
  pSetEntityEffect(cube, effect);
  pSetEffectTechnique(cube, "Bump");
  pSetEffectMatrixSemantic(cube, "WorldViewProj", kWorldViewProjection);
  pSetEffectMatrixSemantic(cube, "World", kWorld);
  pSetEffectTexture(cube, "DiffuseMap", pLoadTexture("media/bricks.png", 1), 0);
  pSetEffectTexture(cube, "NormalMap", pLoadTexture("media/bricks_n.png", 1), 0);

  /* The post effect reads the picture through its sampler "Base"; slot 0 runs first of eight. */
  PHandle sepia = pLoadPostEffect("media/post.hlsl", "Sepia", kPixelShader20);
  pSetPostEffectBaseSampler(sepia, "Base");
  pSetPostEffect(sepia, 0);
  pEnablePostProcessing(1);
  int post = 1;

  PHandle swing = pCreatePivot(0);
  PHandle lamp = pCreatePivot(swing);
  pPositionEntity(lamp, 0, 2, -4, 0);

  for (int frame = 1; frames == 0 || frame <= frames; ++frame) {
    if (pKeyHit(kEscape)) break;
    if (pKeyHit(kSpace)) pEnablePostProcessing(post = !post);

    /* The light circles the cube: the lamp rides on a turning pivot, and the effect is given
     * the lamp's world position (global 1) each frame. */
    pTurnEntity(swing, 0, 1.5f, 0, 0);
    pSetEffectVector(cube, "LightPosition", pEntityX(lamp, 1), pEntityY(lamp, 1), pEntityZ(lamp, 1), 1);
    pTurnEntity(cube, 0, 0.3f, 0, 0);

    pRenderWorld(0);
    pColor(255, 255, 255);
    pText(10, 10, post ? "post effect on (Space switches it)" : "post effect off (Space switches it)", 0, 0);
    if (save != NULL && frame == frames) pSaveBuffer(pBackBuffer(), save);
    pFlip();
  }
  return 0;
}
