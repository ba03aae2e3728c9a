/*
 * Pelm3D: a real-time 3D engine with a flat C interface.
 *
 * Every object comes back as an opaque handle (the address of the engine object, 0 for none).
 * Integers are 32-bit, floats single precision, texts 0-terminated 8-bit strings owned by the
 * caller. A bad call never returns an error code: the engine reports it and ends the process.
 *
 * Each export is declared on one line; the build reads this file to give every export the
 * symbol version PELM3D_<argument bytes> (4 per argument), so that a host can look an export
 * up by its decorated name, such as _pGraphics3D@20.
 */
#ifndef PELM3D_H
#define PELM3D_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PELM_BUILDING_LIBRARY)
#define PELM_API __attribute__((visibility("default")))
#else
#define PELM_API
#endif

/* An engine object; 0 is none. */
typedef uintptr_t PHandle;

/* ---- Library frame ---------------------------------------------------------------------- */
PELM_API int IsItAPelm3D(void);
PELM_API void pInitialize(void);
PELM_API void pStartDebug(int ignored);

/* ---- Math ---------------------------------------------------------------------------- */
PELM_API float pVectorPitch(float x, float y, float z);
PELM_API float pVectorYaw(float x, float y, float z);

/* ---- Graphics and device ------------------------------------------------------------- */

/* ---- Entities ------------------------------------------------------------------------ */

/* ---- Entity management --------------------------------------------------------------- */

/* ---- Frame loop ---------------------------------------------------------------------- */

/* ---- Draw order and fade ------------------------------------------------------------- */

/* ---- Input --------------------------------------------------------------------------- */

/* ---- Cameras ------------------------------------------------------------------------- */

/* ---- Lights -------------------------------------------------------------------------- */

/* ---- Surfaces and meshes ------------------------------------------------------------- */

/* ---- Primitives ---------------------------------------------------------------------- */

/* ---- Model loading ------------------------------------------------------------------- */

/* ---- Animation ----------------------------------------------------------------------- */

/* ---- Terrains ------------------------------------------------------------------------ */

/* ---- Particles ----------------------------------------------------------------------- */

/* ---- 3D sprites ---------------------------------------------------------------------- */

/* ---- Collisions ---------------------------------------------------------------------- */

/* ---- Picking ------------------------------------------------------------------------- */

/* ---- Textures ------------------------------------------------------------------------ */

/* ---- Texture buffers ----------------------------------------------------------------- */

/* ---- Pixel buffers ------------------------------------------------------------------- */

/* ---- Brushes and materials ----------------------------------------------------------- */

/* ---- Shaders ------------------------------------------------------------------------- */

/* ---- Effects ------------------------------------------------------------------------- */

/* ---- Shader constants ---------------------------------------------------------------- */

/* ---- Post effects -------------------------------------------------------------------- */

/* ---- 2D images ----------------------------------------------------------------------- */

/* ---- Fonts and text ------------------------------------------------------------------ */

/* ---- 2D drawing ---------------------------------------------------------------------- */

/* ---- Sound --------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* PELM3D_H */
