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
 *
 * The comment above each export is its documentation, and the comment after each family's
 * title introduces the family; `cmake -P tools/reference.cmake` turns them into the pages of
 * docs/reference.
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
/**
 * The library's own calls. Loading the library writes "Pelm3D engine loaded!" to standard
 * output; nothing else happens until `pGraphics3D` starts graphics, input and sound.
 *
 * Every export checks its arguments before it does anything. Numbers out of range are clamped,
 * never rejected (a flag becomes 0 or 1; any other value than 0 counts as set). A handle that
 * names no live object of the right kind (0, a freed object, an object of another kind) is a
 * report: the engine shows a box captioned "ENGINE::ERROR" with the text of the report, the
 * export's name and the source line (or, with no display, writes that text to standard error)
 * and ends the process with exit code 1. A report cannot be caught; it is never a return value.
 */

/**
 * Tells a host that the library it loaded is this engine.
 *
 * Writes the line "1" to standard output and flushes it.
 *
 * Returns 1, always.
 */
PELM_API int IsItAPelm3D(void);
/**
 * Does nothing; kept for hosts that call it before anything else.
 */
PELM_API void pInitialize(void);
/**
 * Does nothing; kept for hosts that call it.
 *
 * - `ignored`: any value.
 */
PELM_API void pStartDebug(int ignored);

/* ---- Math ---------------------------------------------------------------------------- */
/**
 * Angles of a direction, in degrees, with the engine's conventions: the axes are left-handed
 * (+X right, +Y up, +Z into the screen); a positive yaw turns +Z towards -X, a positive pitch
 * turns +Z towards -Y and a positive roll turns +X towards +Y. A rotation made of three angles
 * applies the roll first, then the pitch, then the yaw. Neither export checks its arguments.
 */

/**
 * The pitch of a direction.
 *
 * - `x`, `y`, `z`: the direction, any length.
 *
 * Returns the pitch in degrees (-90..90) of the turn that takes the forward axis (0, 0, 1)
 * onto the direction: positive for a direction that points down. The zero vector gives 0.
 */
PELM_API float pVectorPitch(float x, float y, float z);
/**
 * The yaw of a direction.
 *
 * - `x`, `y`, `z`: the direction, any length.
 *
 * Returns the yaw in degrees (-180..180) of the turn that takes the forward axis (0, 0, 1)
 * onto the direction: positive for a direction towards -X. The zero vector gives 0.
 */
PELM_API float pVectorYaw(float x, float y, float z);

/* ---- Graphics and device ------------------------------------------------------------- */
/**
 * Starting graphics and the device's settings. Call `pGraphics3D` before any export that
 * draws, creates device objects or reads the device; such exports called before it report
 * "Graphics are not started!". Before it only `pAppTitle`, `pSetWND`, `pSetRenderWindow`,
 * `pSetAntiAliasType`, `pGetMaxAntiAlias`, the size queries and `pBackBuffer` make sense.
 */

/**
 * Opens the window (or takes the host's, see `pSetRenderWindow`), starts the device, input and
 * sound.
 *
 * - `width`, `height`: the size of the drawing area in pixels (800, 600 for example).
 * - `depth`: colour depth in bits: 32 for a 32-bit back buffer with a 24-bit depth buffer;
 *   16 for a 16-bit back buffer with a 15-bit depth buffer; 24 for a 16-bit back buffer
 *   with a 24-bit depth buffer.
 * - `mode`: 0 a window centred on the screen, titled by `pAppTitle`; 1 full screen (clamped to
 *   0..1).
 * - `vertical_sync`: 1 waits for the display's refresh at each `pFlip`, 0 does not (clamped to
 *   0..1).
 *
 * Sets the defaults: projection with a 45-degree field of view and range 1..1000, lighting on,
 * back faces culled, clear colour black, ambient light at half strength (0.5 of each of red,
 * green and blue), skinning on the processor and linear texture filtering; settings made
 * earlier through `pSetSkinningMethod` and `pSetTextureFiltering` are lost. The anti-aliasing
 * level of `pSetAntiAliasType` is asked for; a display that lacks it gets none, without a
 * report. When `pSetWND` named a window, that window is destroyed first.
 *
 * Returns the handle of the default font (Arial, 12), which is also the current font.
 *
 * Reports "Can't register window class!" when graphics were started before without a host
 * window, "Can't create new window in windowed mode!" or "Can't create new window in
 * fullscrean mode!" when no window can be opened (no display), "Can't create Direct3D!" or
 * "Can't create Direct3D device!" when OpenGL cannot start, and "Can't initialize Squall!"
 * when sound cannot start at all (a machine without a sound device is not such a case).
 */
PELM_API PHandle pGraphics3D(int width, int height, int depth, int mode, int vertical_sync);
/**
 * Sets the title of the window `pGraphics3D` opens.
 *
 * - `title`: the text; it is copied, so the host may free it at once. 0 means an empty title.
 *
 * Call it before `pGraphics3D`; a window already open keeps its title.
 *
 * Returns `title` as given.
 */
PELM_API const char* pAppTitle(const char* title);
/**
 * Names a window that the next `pGraphics3D` destroys before it starts.
 *
 * - `window`: on Linux, named as `pSetRenderWindow` names a window: an `SDL_Window*` the host
 *   created with the same SDL 2 library (destroyed with `SDL_DestroyWindow`), or an X11 window
 *   id, of which only the engine's hold goes (SDL does not destroy a window it did not make).
 *   A window of the engine's own goes too; 0 destroys nothing.
 *
 * Returns `window` as given.
 */
PELM_API PHandle pSetWND(PHandle window);
/**
 * Makes the next `pGraphics3D` draw into a window the host made, instead of opening its own.
 *
 * - `window`: on Linux, either an `SDL_Window*` the host created with the same SDL 2 library
 *   the engine uses (create it with `SDL_WINDOW_OPENGL`), or an X11 window id (an X11
 *   `Window`, a 32-bit number). 0 returns to the engine's own window.
 *
 * The engine presents into that window; `pGraphics3D`'s `mode` has no effect on it, and
 * `pGraphics3D` may then be called more than once. The host keeps its window: the engine
 * never destroys an X11 window it did not make.
 *
 * Returns `window` as given.
 */
PELM_API PHandle pSetRenderWindow(PHandle window);
/**
 * Chooses the anti-aliasing (multisampling) of the next `pGraphics3D`.
 *
 * - `level`: 1..15 asks for `level + 1` samples per pixel; any other value means none.
 *
 * The default is 5 (six samples). A level the display lacks gives no multisampling, without a
 * report. Takes effect at the next `pGraphics3D` only.
 *
 * Returns the level stored: `level`, or 0.
 */
PELM_API int pSetAntiAliasType(int level);
/**
 * The highest anti-aliasing level the display offers, for `pSetAntiAliasType`.
 *
 * May be called before `pGraphics3D`.
 *
 * Returns 1..15 (the sample count less one), or 0 when the display offers no multisampling.
 */
PELM_API int pGetMaxAntiAlias(void);
/**
 * The highest pixel-shader version the device runs.
 *
 * Returns the version code of `pLoadPixelShader`: 0 (1.1), 1 (1.2), 2 (1.3), 3 (1.4),
 * 4 (2.0), 5 (3.0), or -1 for none.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API int pGetMaxPixelShaderVersion(void);
/**
 * The highest vertex-shader version the device runs.
 *
 * Returns the version code of `pLoadVertexShader`: 0 (1.1), 1 (2.0), 2 (3.0), or -1 for none.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API int pGetMaxVertexShaderVersion(void);
/**
 * The width in pixels given to the last `pGraphics3D` (0 before it).
 */
PELM_API int pGraphicsWidth(void);
/**
 * The height in pixels given to the last `pGraphics3D` (0 before it).
 */
PELM_API int pGraphicsHeight(void);
/**
 * The colour depth in bits given to the last `pGraphics3D` (0 before it).
 */
PELM_API int pGraphicsDepth(void);
/**
 * The buffer code of the back buffer, for `pSetBuffer` and the pixel exports.
 *
 * Returns 0, always.
 */
PELM_API int pBackBuffer(void);
/**
 * Sets the colour `pCls` clears to.
 *
 * - `r`, `g`, `b`: red, green and blue, 0..255 each (clamped).
 *
 * The default is black. Cameras clear with their own colour (`pCameraClsColor`).
 */
PELM_API void pClsColor(int r, int g, int b);
/**
 * Clears the current render target to the colour of `pClsColor` and its depth buffer to the
 * farthest depth.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pCls(void);
/**
 * Draws triangles as their edges only, or filled again.
 *
 * - `flag`: 1 wireframe, 0 solid (clamped to 0..1). The default is solid.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pWireframe(int flag);
/**
 * Turns dithering on or off.
 *
 * - `flag`: 1 on, 0 off (clamped to 0..1).
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pDither(int flag);
/**
 * Turns multisample anti-aliasing on or off, on a back buffer made with samples
 * (`pSetAntiAliasType`).
 *
 * - `flag`: 1 on, 0 off (clamped to 0..1). `pGraphics3D` leaves it off.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pAntiAlias(int flag);
/**
 * The engine's device object, for hosts and tools that work with it directly.
 *
 * Returns the address of the device, or 0 before `pGraphics3D`.
 */
PELM_API PHandle pGetDevice(void);

/* ---- Entities ------------------------------------------------------------------------ */
/**
 * Entities are the objects of the scene: cameras, meshes, pivots, particle systems, lights,
 * terrains and 3D sprites. Each has a position, a rotation and a scale relative to its parent
 * (or to the world when it has none). Positions are in world units, angles in degrees: pitch
 * about X (positive looks down), yaw about Y (positive turns left, +Z towards -X), roll about Z
 * (positive turns +X towards +Y). The axes are left-handed: +X right, +Y up, +Z into the screen.
 * A new entity sits at the origin facing +Z. Every entity export given a handle that names no
 * live entity reports "Entity does not exists!" (the exports taking two entities report "First
 * entity does not exists!" or "Second entity does not exists!").
 */

/**
 * Places an entity.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the position in world units.
 * - `global`: 0 relative to the parent, 1 in world space (clamped to 0..1). An entity without
 *   a parent is in world space either way.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global);
/**
 * Moves an entity along its own axes: `z` forward (where it faces), `x` to its right, `y` up.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the step in world units, turned by the entity's rotation.
 * - `ignored`: any value.
 *
 * The step also counts as the entity's movement for the collision pass of the next
 * `pUpdateWorld`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pMoveEntity(PHandle entity, float x, float y, float z, int ignored);
/**
 * Moves an entity along its parent's axes (the world's without a parent), whatever way the
 * entity faces.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the step in world units.
 * - `ignored`: any value.
 *
 * Unlike `pMoveEntity`, the step is not seen by collisions.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pTranslateEntity(PHandle entity, float x, float y, float z, int ignored);
/**
 * Sets an entity's rotation.
 *
 * - `entity`: the entity.
 * - `pitch`, `yaw`, `roll`: degrees; roll applies first, then pitch, then yaw.
 * - `global`: 0 relative to the parent, 1 in world space (clamped to 0..1).
 *
 * A 3D sprite keeps its rotation (see `pRotateSprite`). A light shines along its own -Y
 * axis (straight down when new): a pitch of -90 makes it shine along +Z.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pRotateEntity(PHandle entity, float pitch, float yaw, float roll, int global);
/**
 * Turns an entity from its current rotation.
 *
 * - `entity`: the entity.
 * - `pitch`, `yaw`, `roll`: the turn in degrees.
 * - `global`: 0 about the entity's own axes, 1 adds the angles to its world-space angles
 *   (clamped to 0..1).
 *
 * A 3D sprite is not turned (see `pRotateSprite`).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pTurnEntity(PHandle entity, float pitch, float yaw, float roll, int global);
/**
 * Scales an entity along its own axes, and with it the inner parts of a loaded model.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the scale factors (1 is the size as made).
 * - `ignored`: any value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pScaleEntity(PHandle entity, float x, float y, float z, int ignored);
/**
 * The x coordinate of an entity.
 *
 * - `entity`: the entity.
 * - `global`: 0 relative to the parent, 1 in world space (clamped to 0..1).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityX(PHandle entity, int global);
/**
 * The y coordinate of an entity; the arguments are those of `pEntityX`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityY(PHandle entity, int global);
/**
 * The z coordinate of an entity; the arguments are those of `pEntityX`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityZ(PHandle entity, int global);
/**
 * The pitch of an entity in degrees (-90..90).
 *
 * - `entity`: the entity.
 * - `global`: 0 relative to the parent, 1 in world space (clamped to 0..1).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityPitch(PHandle entity, int global);
/**
 * The yaw of an entity in degrees (-180..180); the arguments are those of `pEntityPitch`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityYaw(PHandle entity, int global);
/**
 * The roll of an entity in degrees (-180..180); the arguments are those of `pEntityPitch`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pEntityRoll(PHandle entity, int global);
/**
 * Gives an entity a new parent, or none.
 *
 * - `child`: the entity to attach.
 * - `parent`: the new parent; 0 (or a handle that names no entity) detaches the child.
 * - `global`: 1 keeps the child where it is in the world (its position and angles are
 *   recomputed); 0 keeps its local position and rotation, so it moves with the new parent
 *   (clamped to 0..1).
 *
 * A parent inside the child's own subtree is refused without a report: nothing changes.
 *
 * Reports "Child entity does not exists!" for a bad `child`.
 */
PELM_API void pEntityParent(PHandle child, PHandle parent, int global);
/**
 * The pitch by which the first entity would turn to face the second.
 *
 * - `first`: the entity that would turn.
 * - `second`: the entity to face.
 *
 * Returns the pitch in degrees, measured in the first entity's own frame.
 *
 * Reports "First entity does not exists!" or "Second entity does not exists!".
 */
PELM_API float pDeltaPitch(PHandle first, PHandle second);
/**
 * The yaw by which the first entity would turn to face the second; as `pDeltaPitch`.
 *
 * Reports "First entity does not exists!" or "Second entity does not exists!".
 */
PELM_API float pDeltaYaw(PHandle first, PHandle second);
/**
 * Turns the first entity so that its +Z axis points at the second.
 *
 * - `first`: the entity to turn.
 * - `second`: the entity to point at.
 * - `roll`: the roll in degrees it is given about that direction.
 *
 * Reports "First entity does not exists!" or "Second entity does not exists!".
 */
PELM_API void pPointEntity(PHandle first, PHandle second, float roll);
/**
 * Turns an entity about one of its axes towards a direction, part of the way.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the direction in world space, any length.
 * - `axis`: 1 turns only its pitch, 2 only its yaw, 3 only its roll (clamped to 1..3).
 * - `rate`: the share of the turn taken, 0 none to 1 all of it (clamped to 0..1).
 *
 * A 3D sprite is not turned.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pAlingToVector(PHandle entity, float x, float y, float z, int axis, float rate);
/**
 * Transforms a point from one entity's space to another's; read the result with `pTFormedX`,
 * `pTFormedY` and `pTFormedZ`.
 *
 * - `x`, `y`, `z`: the point in the source's space.
 * - `source`: the entity whose space the point is in; 0 for the world.
 * - `destination`: the entity whose space the result is in; 0 for the world. A destination
 *   scaled to 0 has no inverse and is left out.
 *
 * Handles are not checked: one that names no entity counts as the world.
 */
PELM_API void pTFormPoint(float x, float y, float z, PHandle source, PHandle destination);
/**
 * Transforms a direction from one entity's space to another's (rotation and scale, no
 * translation); the arguments and the results are those of `pTFormPoint`.
 */
PELM_API void pTFormVector(float x, float y, float z, PHandle source, PHandle destination);
/**
 * Transforms a direction as `pTFormVector` does, then makes it 1 long (a zero vector stays
 * zero); the arguments and the results are those of `pTFormPoint`.
 */
PELM_API void pTFormNormal(float x, float y, float z, PHandle source, PHandle destination);
/**
 * The x of the last `pTFormPoint`, `pTFormVector` or `pTFormNormal` (0 before any).
 */
PELM_API float pTFormedX(void);
/**
 * The y of the last `pTFormPoint`, `pTFormVector` or `pTFormNormal` (0 before any).
 */
PELM_API float pTFormedY(void);
/**
 * The z of the last `pTFormPoint`, `pTFormVector` or `pTFormNormal` (0 before any).
 */
PELM_API float pTFormedZ(void);

/* ---- Entity management --------------------------------------------------------------- */
/**
 * Shows an entity and all its descendants again (entities start shown).
 *
 * - `entity`: the entity.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pShowEntity(PHandle entity);
/**
 * Hides an entity and all its descendants: they are not drawn while hidden.
 *
 * - `entity`: the entity.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pHideEntity(PHandle entity);
/**
 * Names an entity.
 *
 * - `entity`: the entity.
 * - `name`: the name, copied; 0 gives an empty name. A loaded model's parts carry the names
 *   of the file's nodes.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pNameEntity(PHandle entity, const char* name);
/**
 * The name of an entity.
 *
 * - `entity`: the entity.
 *
 * Returns the engine's copy of the name ("" when it has none), valid until the entity is
 * renamed or freed.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API const char* pEntityName(PHandle entity);
/**
 * The kind of an entity, as text.
 *
 * - `entity`: the entity.
 *
 * Returns "Camera", "Mesh", "Pivot", "PSystem", "Light", "Terrain" or "Sprite" (a 3D sprite);
 * "None" for a handle that names no entity. Never reports.
 */
PELM_API const char* pEntityClass(PHandle entity);
/**
 * The number of direct children of an entity.
 *
 * - `entity`: the entity.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pCountChildren(PHandle entity);
/**
 * A direct child of an entity.
 *
 * - `entity`: the entity.
 * - `index`: the child's place, from 0 to `pCountChildren` - 1.
 *
 * Returns the child, or 0 for an index out of range.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pGetChild(PHandle entity, int index);
/**
 * Finds a descendant by name: the direct children first, then their subtrees in order.
 *
 * - `entity`: the entity to search under.
 * - `name`: the name, compared without regard to case.
 *
 * Returns the first match, or 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pFindChild(PHandle entity, const char* name);
/**
 * The parent of a mesh.
 *
 * - `entity`: a mesh (a model, a primitive, a pivot, a listener).
 *
 * Returns the parent, or 0 when it has none.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for an
 * entity of another kind; both reports name the function "pEntityTexture()".
 */
PELM_API PHandle pGetParent(PHandle entity);
/**
 * The distance between two entities' world positions, in world units.
 *
 * Reports "First entity does not exists!" or "Second entity does not exists!".
 */
PELM_API float pEntityDistance(PHandle first, PHandle second);
/**
 * An element of an entity's world matrix as last computed, not brought up to date first:
 * right after a move it may still hold the old transform, until the next `pRenderWorld`.
 *
 * - `entity`: the entity.
 * - `row`, `column`: 1..4 each (clamped); row 4 holds the translation.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pGetMatElement(PHandle entity, int row, int column);
/**
 * Creates a pivot: an entity with no geometry, to group and move other entities.
 *
 * - `parent`: its parent, or 0.
 *
 * Returns the pivot (its kind is "Mesh" to `pEntityClass`).
 */
PELM_API PHandle pCreatePivot(PHandle parent);
/**
 * Copies a mesh, terrain or 3D sprite as an instance: the copy shares its geometry with the
 * original (use `pCopyMesh` for geometry of its own) and takes its position, rotation, scale
 * and materials. A copy of an animated mesh animates on its own.
 *
 * - `entity`: the entity to copy.
 * - `parent`: the copy's parent, or 0.
 *
 * Returns the copy.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "You can copy only meshes,
 * terrains and sprites!" for an entity of another kind.
 */
PELM_API PHandle pCopyEntity(PHandle entity, PHandle parent);
/**
 * Frees an entity with all its descendants. Their handles are dead afterwards: using one
 * reports.
 *
 * - `entity`: the entity.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pFreeEntity(PHandle entity);
/**
 * Frees everything of the chosen kinds at once.
 *
 * - `entities`: 1 frees every mesh, pivot, terrain, particle system, 3D sprite and camera
 *   (lights and the sound listener stay).
 * - `brushes`: 1 frees the brushes of `pCreateBrush` and `pLoadBrush`.
 * - `textures`: 1 frees the textures of `pCreateTexture`, `pLoadTexture` and `pLoadAnimTexture`
 *   and forgets the loaded-texture cache; a texture still in use by a surface, brush or
 *   particle system is drawn until its last user goes.
 *
 * Each flag is clamped to 0..1.
 */
PELM_API void pClearWorld(int entities, int brushes, int textures);

/* ---- Frame loop ---------------------------------------------------------------------- */
/**
 * A frame is `pUpdateWorld` (animation and collisions), `pRenderWorld` (the 3D scene), any 2D
 * drawing, then `pFlip` (present). 2D drawing (images, text, lines) draws at once, so it goes
 * after `pRenderWorld` to appear over the scene. Closing the window ends the process with exit
 * code 0.
 */

/**
 * Advances the world by one step: every animated mesh takes its animation step (skeletal and
 * node animation, measured by the system clock), then the collision pass moves the entities
 * set up with `pCollisions`. Call it once per frame, before `pRenderWorld`.
 *
 * - `speed`: accepted and not used; animation speed is set by `pAnimate` and `pSetAnimSpeed`.
 *
 * Animation runs only while a camera is active (shown, with a projection mode above 0): for
 * each active camera, it also chooses the surfaces of skinned meshes that camera sees. The
 * collision pass runs once per call, also without a camera.
 */
PELM_API void pUpdateWorld(float speed);
/**
 * Draws the scene: the lights are updated from their entities, then each active camera (shown,
 * projection mode above 0) draws every entity in its viewport, in the order cameras were
 * created, with the post effects when `pEnablePostProcessing` is on. Without a camera, the
 * scene is drawn from the origin with the default projection. Surfaces that are not opaque
 * are drawn after the others, far to near. Also places the sound listener.
 *
 * - `tween`: accepted and not used.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pRenderWorld(float tween);
/**
 * Ends the frame: presents the back buffer (waiting for the display's refresh when
 * `pGraphics3D` asked for vertical sync), takes one waiting window message (keys, mouse,
 * closing) and counts the frame for `pGetFPS`. When no `pRenderWorld` ran since the last
 * flip, it first runs an empty pass: once a camera was made current (by an earlier
 * `pRenderWorld` or `pUpdateWorld`), that pass clears as the camera's pass does, wiping the
 * frame's 2D drawing; before that it clears nothing.
 *
 * Returns the number of triangles drawn in the frame presented.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API int pFlip(void);
/**
 * The number of triangles drawn in the last frame presented by `pFlip`.
 */
PELM_API int pTrisRendered(void);
/**
 * Frames per second: the frames presented in the last complete interval of one second
 * (0 during the first second).
 */
PELM_API int pGetFPS(void);

/* ---- Draw order and fade ------------------------------------------------------------- */
/**
 * Takes a mesh, terrain or 3D sprite out of the normal draw and draws it before or after the
 * scene, without depth test (for skies, overlays and the like).
 *
 * - `entity`: the entity; other kinds are left as they are, without a report.
 * - `order`: above 0 draws it before the scene, higher orders first; below 0 after the scene
 *   (and after transparent surfaces), the most negative first; 0 (the default) returns it to
 *   the normal draw.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityOrder(PHandle entity, int order);
/**
 * Fades an entity out with its distance from the camera: fully opaque nearer than
 * `near_distance`, invisible beyond `far_distance`, linear between. The alpha is written into
 * the surfaces' own alpha each time the entity is drawn (and stays there); it also reaches the
 * inner parts of a model.
 *
 * - `entity`: the entity.
 * - `near_distance`, `far_distance`: distances in world units, `near_distance` below
 *   `far_distance` (not checked).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityAutoFade(PHandle entity, float near_distance, float far_distance);

/* ---- Input --------------------------------------------------------------------------- */
/**
 * Keys are named by PC set-1 scan codes (the US layout's places): Escape 1, the digits 1..0
 * are 2..11, Q 16, W 17, E 18, A 30, S 31, D 32, Enter 28, left Control 29, left Shift 42,
 * Space 57, and the cursor keys 72 (up), 75 (left), 77 (right), 80 (down), the codes of the
 * numeric keypad's arrows. Codes from 128 on name no key. Mouse buttons are 1 left, 2 right,
 * 3 middle.
 * The counters of `pKeyHit`, `pMouseHit` and the mouse speeds change as `pFlip` takes the
 * window's messages. None of these exports reports.
 */

/**
 * Whether a key is held now.
 *
 * - `scan_code`: the key's scan code.
 *
 * Returns 1 while the key is held, else 0.
 */
PELM_API int pKeyDown(int scan_code);
/**
 * Whether a key was pressed: each press is reported once, and a new press only after its
 * release was seen.
 *
 * - `scan_code`: the key's scan code.
 *
 * Returns the number of key-down messages (auto-repeats included) since the press was last
 * reported, or 0.
 */
PELM_API int pKeyHit(int scan_code);
/**
 * Whether a key that was pressed has been released.
 *
 * - `scan_code`: the key's scan code.
 *
 * Returns the number of key-down messages counted for it once it is no longer held (the same
 * count at each call until `pKeyHit` re-arms the key), else 0.
 */
PELM_API int pKeyUp(int scan_code);
/**
 * The last key pressed, as a virtual-key code (a letter key gives its capital's character
 * code), or 0. Cleared by `pUpdateIM` and by each `pFlip` that finds no message.
 */
PELM_API int pGetKey(void);
/**
 * Waits until any key is held, taking the window's messages meanwhile (closing the window
 * ends the process).
 *
 * Returns 1.
 */
PELM_API int pWaitKey(void);
/**
 * Whether a mouse button is held now.
 *
 * - `button`: 1 left, 2 right, 3 middle.
 *
 * Returns 1 while held, else 0.
 */
PELM_API int pMouseDown(int button);
/**
 * The number of presses of a mouse button since the last call for it; the count is then
 * cleared.
 *
 * - `button`: 1 left, 2 right, 3 middle; 0 is the wheel's notch count, so `pMouseHit(0)` also
 *   resets `pMouseZ`. Other values return 0.
 */
PELM_API int pMouseHit(int button);
/**
 * The cursor's x in the window's client area, in pixels, read now and limited to
 * 0..`pGraphicsWidth` - 1.
 */
PELM_API int pMouseX(void);
/**
 * The cursor's y in the window's client area, in pixels (0 at the top), read now and limited
 * to 0..`pGraphicsHeight` - 1.
 */
PELM_API int pMouseY(void);
/**
 * The wheel's position: notches turned in total (positive away from the user), until
 * `pMouseHit(0)` resets it.
 */
PELM_API int pMouseZ(void);
/**
 * The cursor's movement along x, in pixels, between the last two mouse updates (each `pFlip`
 * without a message, or each `pUpdateIM`).
 */
PELM_API int pMouseXSpeed(void);
/**
 * The cursor's movement along y, in pixels (positive downwards), as `pMouseXSpeed`.
 */
PELM_API int pMouseYSpeed(void);
/**
 * The wheel's notches turned in total since start; never reset.
 */
PELM_API int pMouseZSpeed(void);
/**
 * Moves the cursor, without the jump counting as movement for the mouse speeds.
 *
 * - `x`, `y`: the place in the window's client area, in pixels (not clamped).
 *
 * Returns 1 when the cursor moved, else 0.
 */
PELM_API int pMoveMouse(int x, int y);
/**
 * Updates the mouse speeds now and clears `pGetKey`. The first call hands the mouse update to
 * the host for good: `pFlip` no longer does it, so call this once per frame from then on.
 */
PELM_API void pUpdateIM(void);

/* ---- Cameras ------------------------------------------------------------------------- */
/**
 * A camera looks along its +Z axis with +Y up. Defaults: perspective projection, zoom 1
 * (a 45-degree vertical field of view), range 1..1000, a viewport of the whole graphics mode,
 * clearing colour (black) and depth before its pass, no fog. Several cameras draw in the order
 * they were created. The camera exports report "Entity is not camera!" for an entity of
 * another kind.
 */

/**
 * Creates a camera.
 *
 * - `parent`: its parent, or 0.
 *
 * Create cameras after `pGraphics3D`: one made before has a viewport of no size (until
 * `pCameraViewport`) and no clip planes.
 *
 * Returns the camera.
 */
PELM_API PHandle pCreateCamera(PHandle parent);
/**
 * Sets a camera's zoom: the vertical field of view is atan(1 / zoom), so 1 gives 45 degrees
 * and 2 about 26.6 degrees.
 *
 * - `camera`: the camera.
 * - `zoom`: above 0; the default is 1.
 *
 * Reports "Camera does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity.
 */
PELM_API void pCameraZoom(PHandle camera, float zoom);
/**
 * Sets the nearest and farthest distances a camera draws.
 *
 * - `camera`: the camera.
 * - `near_range`, `far_range`: world units, 0 < `near_range` < `far_range`; the defaults are 1
 *   and 1000.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity.
 */
PELM_API void pCameraRange(PHandle camera, float near_range, float far_range);
/**
 * Sets the rectangle of the window a camera draws into; its width and height also give the
 * projection's aspect ratio.
 *
 * - `camera`: the camera.
 * - `x`, `y`: the top-left corner in pixels.
 * - `width`, `height`: the size in pixels; the default is the whole graphics mode.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity.
 */
PELM_API void pCameraViewport(PHandle camera, int x, int y, int width, int height);
/**
 * Sets a camera's projection.
 *
 * - `camera`: the camera.
 * - `mode`: 0 none (the camera is switched off: no pass, and it animates nothing),
 *   1 perspective (the default), 2 orthographic, showing as many world units across and up as
 *   the viewport has pixels (clamped to 0..2).
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming the function "pCameraProjMode", without "()").
 */
PELM_API void pCameraProjMode(PHandle camera, int mode);
/**
 * Chooses what a camera clears before its pass.
 *
 * - `camera`: the camera.
 * - `colour`: 1 clears the viewport to `pCameraClsColor`, 0 keeps what is there.
 * - `depth`: 1 clears the depth buffer, 0 keeps it. Both default to 1 and are clamped to 0..1.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming "pCameraClsMode", without "()").
 */
PELM_API void pCameraClsMode(PHandle camera, int colour, int depth);
/**
 * Sets the colour a camera clears to.
 *
 * - `camera`: the camera.
 * - `r`, `g`, `b`: 0..255 each (clamped); the default is black.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming "pCameraClsColor", without "()").
 */
PELM_API void pCameraClsColor(PHandle camera, float r, float g, float b);
/**
 * Turns fog on or off in a camera's pass.
 *
 * - `camera`: the camera.
 * - `mode`: 1 linear fog by distance between the fog range's ends, 0 none (the default;
 *   clamped to 0..1).
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming "pCameraFogMode", without "()").
 */
PELM_API void pCameraFogMode(PHandle camera, int mode);
/**
 * Sets where a camera's fog starts and where it is complete.
 *
 * - `camera`: the camera.
 * - `near_range`, `far_range`: distances in world units; the defaults are 1 and 1000.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming "pCameraFogRange", without "()").
 */
PELM_API void pCameraFogRange(PHandle camera, float near_range, float far_range);
/**
 * Sets a camera's fog colour.
 *
 * - `camera`: the camera.
 * - `r`, `g`, `b`: 0..255 each (clamped); the default is black.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity (both naming "pCameraFogColor", without "()").
 */
PELM_API void pCameraFogColor(PHandle camera, float r, float g, float b);
/**
 * Sets one of a camera's user clip planes: points where a x + b y + c z + d is below 0 (in
 * world space) are cut away. The device sees the change at the camera's next pass.
 *
 * - `camera`: the camera.
 * - `index`: the plane, 0..`pMaxClipPlanes` - 1.
 * - `enabled`: non-zero turns the plane on, 0 off.
 * - `a`, `b`, `c`, `d`: the plane's coefficients.
 *
 * Reports "Camera does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity, and "Invalid clip plane index!" for an index out of range.
 */
PELM_API void pCameraClipPlane(PHandle camera, int index, int enabled, float a, float b, float c, float d);
/**
 * The number of user clip planes a camera has (those the device offers).
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API int pMaxClipPlanes(void);
/**
 * Projects a world point onto a camera's viewport; read the result with `pProjectedX`,
 * `pProjectedY` and `pProjectedZ`. Uses the camera as it was set up for its last pass or
 * `pUpdateWorld`, not where it has moved since.
 *
 * - `camera`: the camera.
 * - `x`, `y`, `z`: the point in world space.
 *
 * Reports "Entity does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity.
 */
PELM_API void pCameraProject(PHandle camera, float x, float y, float z);
/**
 * The screen x, in pixels, of the last `pCameraProject` (0 before any).
 */
PELM_API float pProjectedX(void);
/**
 * The screen y, in pixels from the top, of the last `pCameraProject` (0 before any).
 */
PELM_API float pProjectedY(void);
/**
 * The depth of the last `pCameraProject`: 0 at the near plane to 1 at the far plane (1 before
 * any).
 */
PELM_API float pProjectedZ(void);
/**
 * Whether an entity is inside a camera's view volume, as the camera was set up for its last
 * pass or `pUpdateWorld`.
 *
 * - `entity`: the entity (a mesh by its bounds, a light by its position).
 * - `camera`: the camera.
 *
 * Returns 1 when in view, else 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`, "Camera does not exists!" for a bad
 * `camera`, "Entity is not camera!" when `camera` is another kind of entity.
 */
PELM_API int pEntityInView(PHandle entity, PHandle camera);

/* ---- Lights -------------------------------------------------------------------------- */
/**
 * Lights are entities. A light shines along its own -Y axis: a new directional or spot light
 * shines straight down; `pRotateEntity(light, -90, 0, 0, 0)` makes it shine along +Z (into the
 * screen) and a pitch of 90 along -Z. Position and direction are taken from the entity at each
 * `pRenderWorld`; a hidden light is off. Surfaces take the ambient colour of `pAmbientLight`
 * when they are built. The light exports report "Light does not exists!" for a bad handle and
 * "Entity is not light!" for an entity of another kind.
 */

/**
 * Creates a white light.
 *
 * - `type`: 1 directional (also any value other than 2 and 3), 2 point (range 1000),
 *   3 spot (range 100, inner cone 0, outer cone pi/2 radians).
 *
 * Returns the light. Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API PHandle pCreateLight(int type);
/**
 * Sets how far a point or spot light reaches.
 *
 * - `light`: the light.
 * - `range`: world units, 0 or more (clamped; a negative range reaches nothing, as 0 does).
 *
 * Reports "Light does not exists!" for a bad `light`, "Entity is not light!" for another kind
 * of entity.
 */
PELM_API void pLightRange(PHandle light, float range);
/**
 * Sets a light's colour.
 *
 * - `light`: the light.
 * - `r`, `g`, `b`: 0..255 each (clamped); the default is white.
 *
 * Reports "Light does not exists!" for a bad `light`, "Entity is not light!" for another kind
 * of entity.
 */
PELM_API void pLightColor(PHandle light, float r, float g, float b);
/**
 * Sets a spot light's cone. Unlike every other angle of the interface, these are radians, and
 * they are the cones' full widths.
 *
 * - `light`: the light.
 * - `inner`: the fully lit cone, 0..`outer` (clamped).
 * - `outer`: the cone outside which there is no light, 0..pi (clamped).
 *
 * Reports "Light does not exists!" for a bad `light`, "Entity is not light!" for another kind
 * of entity.
 */
PELM_API void pLightConeAngles(PHandle light, float inner, float outer);
/**
 * Sets the ambient light that surfaces built from now on take (those built before keep
 * theirs).
 *
 * - `r`, `g`, `b`: 0..255 each (clamped); `pGraphics3D` sets half strength (0.5 each).
 */
PELM_API void pAmbientLight(int r, int g, int b);

/* ---- Surfaces and meshes ------------------------------------------------------------- */
/**
 * A mesh holds surfaces; a surface holds vertices, triangles and one material (a brush's
 * colour, alpha, blend and textures). A triangle is front-facing when its three vertices go
 * clockwise as seen by the camera; back faces are not drawn. A surface indexes its vertices
 * with 16 bits, so it holds at most 65536 of them. New vertices are white, with the normal
 * (0, 0, 1) until `pVertexNormal` or `pUpdateNormals` set one. The surface exports
 * report "Surface does not exists!" for a bad surface handle; a vertex or triangle index the
 * surface does not hold reports "Can't lock surface vertex buffer!" or "Can't lock surface
 * index buffer!".
 */

/**
 * Adds a vertex to a surface.
 *
 * - `surface`: the surface.
 * - `x`, `y`, `z`: the position in the mesh's own space.
 * - `u`, `v`: texture coordinates of both coordinate sets (0..1 spans the texture once).
 * - `w`: accepted and not used.
 *
 * Returns the new vertex's index (0 for the first). The surface's buffer grows by doubling, so
 * adding N vertices takes time in proportion to N.
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API int pAddVertex(PHandle surface, float x, float y, float z, float u, float v, float w);
/**
 * Adds a triangle to a surface.
 *
 * - `surface`: the surface.
 * - `i0`, `i1`, `i2`: the indices of its three vertices, clockwise as seen from its front;
 *   only their low 16 bits are kept, and they are not checked against the vertex count.
 *
 * Returns the new triangle's index (0 for the first).
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API int pAddTriangle(PHandle surface, int i0, int i1, int i2);
/**
 * Moves a vertex.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index, 0..`pCountVertices` - 1.
 * - `x`, `y`, `z`: the new position in the mesh's own space.
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface vertex buffer!"
 * for a vertex out of range.
 */
PELM_API void pVertexCoords(PHandle surface, int vertex, float x, float y, float z);
/**
 * Sets a vertex's normal, the direction lighting takes as its outside.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 * - `nx`, `ny`, `nz`: the normal, best 1 long (the device normalises it).
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface vertex buffer!"
 * for a vertex out of range.
 */
PELM_API void pVertexNormal(PHandle surface, int vertex, float nx, float ny, float nz);
/**
 * Sets a vertex's colour; a surface shows vertex colours with the effect 2 (`pEntityFX`,
 * `pBrushFX`). A vertex alpha below 1 does not by itself make the surface drawn as
 * transparent: give the surface an alpha below 1 too (`pEntityAlpha`).
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 * - `r`, `g`, `b`: 0..255 each (clamped).
 * - `a`: alpha, 0 (clear) to 1 (opaque) (clamped).
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface vertex buffer!"
 * for a vertex out of range.
 */
PELM_API void pVertexColor(PHandle surface, int vertex, float r, float g, float b, float a);
/**
 * Sets a vertex's texture coordinates in one coordinate set.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 * - `u`, `v`: the coordinates.
 * - `w`: accepted and not used.
 * - `set`: 0 the first coordinate set, 1 the second (clamped to 0..1).
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface vertex buffer!"
 * for a vertex out of range.
 */
PELM_API void pVertexTexCoords(PHandle surface, int vertex, float u, float v, float w, int set);
/**
 * A vertex index of a triangle.
 *
 * - `surface`: the surface.
 * - `triangle`: the triangle index, 0..`pCountTriangles` - 1.
 * - `corner`: 0, 1 or 2 (clamped).
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface index buffer!"
 * for a triangle out of range.
 */
PELM_API int pTriangleVertex(PHandle surface, int triangle, int corner);
/**
 * The number of vertices of a surface.
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API int pCountVertices(PHandle surface);
/**
 * The number of triangles of a surface.
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API int pCountTriangles(PHandle surface);
/**
 * The x of a vertex's position.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Can't lock surface vertex buffer!"
 * for a vertex out of range.
 */
PELM_API float pVertexX(PHandle surface, int vertex);
/**
 * The y of a vertex's position; as `pVertexX`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexY(PHandle surface, int vertex);
/**
 * The z of a vertex's position; as `pVertexX`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexZ(PHandle surface, int vertex);
/**
 * The x of a vertex's normal; as `pVertexX`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexNX(PHandle surface, int vertex);
/**
 * The y of a vertex's normal; as `pVertexX`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexNY(PHandle surface, int vertex);
/**
 * The z of a vertex's normal; as `pVertexX`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexNZ(PHandle surface, int vertex);
/**
 * The u texture coordinate of a vertex.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 * - `set`: 0 the first coordinate set, 1 the second (clamped to 0..1).
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexU(PHandle surface, int vertex, int set);
/**
 * The v texture coordinate of a vertex; as `pVertexU`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexV(PHandle surface, int vertex, int set);
/**
 * A vertex's w texture coordinate: vertices have none, so the result is 0, always.
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API float pVertexW(PHandle surface, int vertex, int set);
/**
 * The red of a vertex's colour, 0..255.
 *
 * - `surface`: the surface.
 * - `vertex`: the vertex index.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexRed(PHandle surface, int vertex);
/**
 * The green of a vertex's colour, 0..255; as `pVertexRed`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexGreen(PHandle surface, int vertex);
/**
 * The blue of a vertex's colour, 0..255; as `pVertexRed`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexBlue(PHandle surface, int vertex);
/**
 * The alpha of a vertex's colour as a byte, 0..255 (although `pVertexColor` takes it as
 * 0..1); as `pVertexRed`.
 *
 * Reports "Surface does not exists!" or "Can't lock surface vertex buffer!".
 */
PELM_API float pVertexAlpha(PHandle surface, int vertex);
/**
 * The brush a surface was created with (the name is spelt so).
 *
 * - `surface`: the surface.
 *
 * Returns the brush, or 0 when it was made without one or the brush was freed since.
 *
 * Reports "Surface does not exists!" for a bad `surface`.
 */
PELM_API PHandle pGetSufraceBrush(PHandle surface);
/**
 * Finds the first surface of a mesh, terrain or 3D sprite that was created with a brush.
 *
 * - `entity`: the entity (its own surfaces only).
 * - `brush`: the brush.
 *
 * Returns the surface, or 0 when none (and for entities of other kinds).
 *
 * Reports "Entity does not exists!" for a bad `entity`, "Brush does not exists!" for a bad
 * `brush`.
 */
PELM_API PHandle pFindSurface(PHandle entity, PHandle brush);
/**
 * Empties a surface of its vertices, its triangles or both; it can be filled again.
 *
 * - `surface`: the surface.
 * - `vertices`: 1 removes every vertex (clamped to 0..1).
 * - `triangles`: 1 removes every triangle (clamped to 0..1).
 *
 * Reports "Surface does not exists!" for a bad `surface` (naming the function
 * "pCountTriangles()").
 */
PELM_API void pClearSurface(PHandle surface, int vertices, int triangles);
/**
 * Gives a surface a brush's material: colour, alpha, shininess, blend, effects and textures,
 * copied now (later changes to the brush do not reach the surface).
 *
 * - `surface`: the surface.
 * - `brush`: the brush.
 *
 * Reports "Surface does not exists!" for a bad `surface`, "Brush does not exists!" for a bad
 * `brush`.
 */
PELM_API void pPaintSurface(PHandle surface, PHandle brush);
/**
 * Rebuilds the geometry of every surface of a mesh (and of its inner parts) from flat arrays.
 *
 * - `mesh`: the mesh.
 * - `positions`, `normals`: 3 floats per vertex, `vertex_count` vertices.
 * - `indices`: 3 vertex indices per triangle, `triangle_count` triangles.
 * - `vertex_map`: one index per new vertex: the old vertex whose colour, texture coordinates
 *   and blend data it keeps (an index the surface does not hold gives the defaults).
 * - `vertex_count`, `triangle_count`: the counts; 0 empties the surfaces.
 *
 * When an array that the counts need is 0, nothing changes.
 *
 * Reports "Mesh does not exists!" for a bad `mesh` (naming the function "pGetMeshVB()").
 */
PELM_API void pSetMeshVNIB(PHandle mesh, const float* positions, const float* normals, const int* indices, const int* vertex_map, int vertex_count, int triangle_count);
/**
 * The positions of all the vertices of a mesh as one array: x, y, z per vertex, the surfaces
 * in order. For a mesh made on its own or a loaded model's root, the inner parts follow, depth
 * first; for an inner part, its own surfaces alone.
 *
 * - `mesh`: the mesh (or terrain, 3D sprite).
 *
 * Returns the engine's copy, built at the first call and kept, not refreshed, until
 * `pDeleteMeshVB`, `pMeshesIntersect` or the mesh is freed. `pGetMeshVBSize` gives its vertex
 * count.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API float* pGetMeshVB(PHandle mesh);
/**
 * The triangles of a mesh as one array: 3 vertex indices per triangle into the array of
 * `pGetMeshVB`, in the same order; kept as `pGetMeshVB`'s array is, until `pDeleteMeshIB`.
 *
 * - `mesh`: the mesh.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API int* pGetMeshIB(PHandle mesh);
/**
 * The number of vertices `pGetMeshVB` lists for a mesh now (counted afresh).
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API int pGetMeshVBSize(PHandle mesh);
/**
 * The number of triangles `pGetMeshIB` lists for a mesh now (counted afresh).
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API int pGetMeshIBSize(PHandle mesh);
/**
 * Frees the array `pGetMeshVB` handed out for a mesh; the next call builds a fresh one.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API void pDeleteMeshVB(PHandle mesh);
/**
 * Frees the array `pGetMeshIB` handed out for a mesh; the next call builds a fresh one.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API void pDeleteMeshIB(PHandle mesh);
/**
 * Overwrites the vertex positions of a mesh in the order of `pGetMeshVB`.
 *
 * - `mesh`: the mesh.
 * - `positions`: x, y, z for each of the `pGetMeshVBSize` vertices.
 *
 * The bounds used for culling are not recomputed.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API void pUpdateMeshVBPositions(PHandle mesh, const float* positions);
/**
 * Overwrites the vertex normals of a mesh in the order of `pGetMeshVB`.
 *
 * - `mesh`: the mesh.
 * - `normals`: x, y, z for each of the `pGetMeshVBSize` vertices.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API void pUpdateMeshVBNormals(PHandle mesh, const float* normals);
/**
 * Overwrites the triangles of a mesh in the order of `pGetMeshIB`.
 *
 * - `mesh`: the mesh.
 * - `indices`: 3 indices (into the array of `pGetMeshVB`) for each of the `pGetMeshIBSize`
 *   triangles.
 *
 * Reports "Mesh does not exists!" for a bad `mesh`.
 */
PELM_API void pUpdateMeshIB(PHandle mesh, const int* indices);
/**
 * Creates an empty mesh, to fill with `pCreateSurface`, `pAddVertex` and `pAddTriangle`.
 *
 * - `parent`: its parent, or 0.
 *
 * Returns the mesh.
 */
PELM_API PHandle pCreateMesh(PHandle parent);
/**
 * Creates a cube with corners at -1 and +1 on each axis (2 units wide), one surface, white.
 *
 * - `parent`: its parent, or 0.
 *
 * Returns the mesh. Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API PHandle pCreateCube(PHandle parent);
/**
 * Adds a surface to a mesh, terrain or 3D sprite.
 *
 * - `entity`: the entity.
 * - `brush`: the brush whose material the surface takes, or 0 for white.
 *
 * Returns the surface, or 0 for an entity of another kind.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pCreateSurface(PHandle entity, PHandle brush);
/**
 * The number of surfaces of a mesh, terrain or 3D sprite (its own, not its children's); 0
 * for other kinds.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pCountSurfaces(PHandle entity);
/**
 * A surface of a mesh, terrain or 3D sprite.
 *
 * - `entity`: the entity.
 * - `index`: 0..`pCountSurfaces` - 1.
 *
 * Returns the surface, or 0 for an index out of range.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pGetSurface(PHandle entity, int index);
/**
 * Copies the surfaces of one mesh (with its inner parts) into another, as new surfaces with
 * geometry of their own; the source is unchanged.
 *
 * - `destination`: a mesh, terrain or 3D sprite; other kinds are left as they are.
 * - `source`: the entity whose surfaces are copied.
 *
 * Reports "Destination entity does not exists!" or "Source entity does not exists!".
 */
PELM_API void pAddMesh(PHandle destination, PHandle source);
/**
 * Copies a mesh, terrain or 3D sprite with geometry of its own (unlike `pCopyEntity`), with
 * its inner parts and animation.
 *
 * - `entity`: the entity to copy.
 * - `parent`: the copy's parent, or 0.
 *
 * Returns the copy.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "You can copy only meshes,
 * terrains and sprites!" for an entity of another kind.
 */
PELM_API PHandle pCopyMesh(PHandle entity, PHandle parent);
/**
 * The width (extent along x) of the surfaces of a mesh, terrain or 3D sprite in its own space,
 * in world units before scaling; 0 for other kinds.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pMeshWidth(PHandle entity);
/**
 * The height (extent along y) of an entity's surfaces; as `pMeshWidth`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pMeshHeight(PHandle entity);
/**
 * The depth (extent along z) of an entity's surfaces; as `pMeshWidth`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pMeshDepth(PHandle entity);
/**
 * Reverses the winding of every triangle of a mesh (with its inner parts), terrain or 3D
 * sprite, so that their back faces show; other kinds are left as they are.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pFlipMesh(PHandle entity);
/**
 * Recomputes the vertex normals of a mesh (with its inner parts), terrain or 3D sprite from
 * its triangles, for smooth lighting; other kinds are left as they are.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pUpdateNormals(PHandle entity);
/**
 * Scales the vertices of a mesh (with its inner parts), terrain or 3D sprite themselves,
 * unlike `pScaleEntity`; other kinds are left as they are.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the scale factors.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pScaleMesh(PHandle entity, float x, float y, float z);
/**
 * Rotates the vertices (and normals) of a mesh, terrain or 3D sprite themselves, unlike
 * `pRotateEntity`; other kinds are left as they are.
 *
 * - `entity`: the entity.
 * - `pitch`, `yaw`, `roll`: degrees.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pRotateMesh(PHandle entity, float pitch, float yaw, float roll);
/**
 * Moves the vertices of a mesh, terrain or 3D sprite themselves, unlike `pPositionEntity`;
 * other kinds are left as they are.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the offset in the entity's own space.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pPositionMesh(PHandle entity, float x, float y, float z);
/**
 * Stores a flag on every surface of a mesh (with its inner parts), kept for hosts that call
 * it: nothing in the engine reads it, so it changes no drawing. The surface exports that move
 * vertices keep the bounds up to date themselves; `pUpdateMeshVBPositions` does not.
 *
 * - `entity`: the mesh; 0 or another kind of entity is ignored without a report.
 * - `flag`: any value; its low byte is stored.
 */
PELM_API void pSetNeedUpdateBoundingSphere(PHandle entity, int flag);

/* ---- Primitives ---------------------------------------------------------------------- */
/**
 * Creates a sphere of radius 1 centred on its origin, one white surface.
 *
 * - `segments`: its smoothness: rings and slices, 2..180 (clamped); 16 looks round.
 * - `parent`: its parent, or 0.
 *
 * Returns the mesh.
 */
PELM_API PHandle pCreateSphere(int segments, PHandle parent);
/**
 * Creates a cylinder of radius 1 along the y axis from y = -1 to y = +1, one white surface.
 *
 * - `segments`: the number of sides, 2..16000 (clamped).
 * - `solid`: non-zero closes both ends, 0 leaves them open.
 * - `parent`: its parent, or 0.
 *
 * Returns the mesh.
 */
PELM_API PHandle pCreateCylinder(int segments, int solid, PHandle parent);
/**
 * Creates a cone of base radius 1 at y = -1 and tip at y = +1, one white surface.
 *
 * - `segments`: the number of sides, 2..16000 (clamped).
 * - `solid`: non-zero closes the base, 0 leaves it open.
 * - `parent`: its parent, or 0.
 *
 * Returns the mesh.
 */
PELM_API PHandle pCreateCone(int segments, int solid, PHandle parent);

/* ---- Model loading ------------------------------------------------------------------- */
/**
 * Models are B3D files (the first chunk "BB3D", versions 1 and 2). A file name may use either
 * slash and any case; it is found from the current folder. A model's textures are looked for
 * in the model's own folder. A model loads as a tree of meshes: the root returned, with the
 * file's nodes as its inner parts (named as in the file, see `pFindChild`). Each load reports,
 * naming its own loader, "Can't load mesh! File does not exists!" for a file that cannot be
 * opened, "Unsupported mesh file type!" for a file that is not B3D, and "File is not B3D
 * model!", "Unsuported B3D file version!" or "Expected "VRTS" chunk!" for a broken file. A
 * texture of the model that cannot be loaded is left out without a report.
 */

/**
 * Loads a B3D model as a static mesh: the file's node transforms are baked in and its
 * animation is not kept.
 *
 * - `file_name`: the file.
 * - `parent`: the model's parent, or 0.
 *
 * Returns the model's root mesh.
 *
 * Reports as the family does (see above).
 */
PELM_API PHandle pLoadMesh(const char* file_name, PHandle parent);
/**
 * Loads a B3D model with its animation: a skeleton with skinned meshes, or nodes animated
 * by keys. Play it with `pAnimate`; it moves at each `pUpdateWorld`.
 *
 * - `file_name`: the file.
 * - `parent`: the model's parent, or 0.
 *
 * Returns the model's root mesh. Skinning follows `pSetSkinningMethod` as it is at the load.
 *
 * Reports as the family does (see above).
 */
PELM_API PHandle pLoadAnimMesh(const char* file_name, PHandle parent);
/**
 * Loads a model as `pLoadMesh` does, for a host that runs the load as a thread of its own:
 * called on any thread but the process's main one, it ends that thread once the model is
 * built and does not return. On the main thread it returns the model.
 *
 * - `file_name`: the file.
 * - `parent`: the model's parent, or 0.
 *
 * Reports as the family does (see above).
 */
PELM_API PHandle pLoadMeshTest(const char* file_name, PHandle parent);
/**
 * The same as `pLoadMeshTest`, on the calling thread (it starts no thread).
 *
 * Reports as the family does (see above).
 */
PELM_API PHandle pLoadMeshInThread(const char* file_name, PHandle parent);

/* ---- Animation ----------------------------------------------------------------------- */
/**
 * Animated meshes come from `pLoadAnimMesh`. A model has one or more sequences (numbered from
 * 0, the file's first); `pExtractAnimSeq` and `pLoadAnimSeq` add more. Times are seconds.
 * A skeleton can play different sequences on different parts: the exports taking a bone name
 * act on the track that starts at that bone (0 or "" for the whole skeleton; names compare
 * without regard to case). The animation exports report "Entity does not exists!" for a bad
 * handle, "Entity is not mesh!" for an entity of another kind and "Entity is not animated
 * mesh!" for a mesh without animation.
 */

/**
 * Starts, changes or stops the animation of a model, and of its inner parts.
 *
 * - `entity`: the animated mesh.
 * - `mode`: 0 stop, 1 loop, 2 ping-pong (forwards then backwards), 3 once (clamped to 0..3).
 * - `speed`: the rate, 1 as made, 2 twice as fast.
 * - `sequence`: the sequence, 0..count - 1.
 * - `transition`: non-zero cross-fades from what the track played over a quarter of a second;
 *   0 switches at once (skeletons only).
 * - `bone_name`: the bone whose subtree plays it; 0 or "" for the whole skeleton. A name that
 *   names no bone starts nothing. Node-animated models ignore it.
 *
 * Reports as the family does (see above), and "Animation sequence does not exists!" for a
 * sequence the model lacks.
 */
PELM_API void pAnimate(PHandle entity, int mode, float speed, int sequence, int transition, const char* bone_name);
/**
 * Cuts a new sequence out of an existing one, by frame numbers of the file.
 *
 * - `entity`: the animated mesh.
 * - `first_frame`, `last_frame`: the frames kept, both included; any int (a length beyond the
 *   int range is held at its largest).
 * - `sequence`: the sequence they are taken from.
 *
 * Returns the new sequence's number.
 *
 * Reports as the family does (see above), and "Animation sequence does not exists!" for a
 * sequence the model lacks.
 */
PELM_API int pExtractAnimSeq(PHandle entity, int first_frame, int last_frame, int sequence);
/**
 * Whether a skeleton's track is playing.
 *
 * - `entity`: the animated mesh.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Returns 1 while it plays, else 0 (also for node-animated models).
 *
 * Reports as the family does (see above).
 */
PELM_API int pAnimating(PHandle entity, const char* bone_name);
/**
 * The time reached in the sequence playing, in seconds.
 *
 * - `entity`: the animated mesh.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above).
 */
PELM_API float pAnimTime(PHandle entity, const char* bone_name);
/**
 * The number of the sequence playing (0 when none).
 *
 * - `entity`: the animated mesh.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above).
 */
PELM_API int pAnimSeq(PHandle entity, const char* bone_name);
/**
 * The length in seconds of the sequence playing (0 when none).
 *
 * - `entity`: the animated mesh.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above).
 */
PELM_API float pAnimLength(PHandle entity, const char* bone_name);
/**
 * Jumps to a time in the sequence playing, on the model and its inner parts.
 *
 * - `entity`: the animated mesh.
 * - `time`: seconds from the sequence's start.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above).
 */
PELM_API void pSetAnimTime(PHandle entity, float time, const char* bone_name);
/**
 * The rate of a skeleton's track (1 as made).
 *
 * - `entity`: a mesh with a skeleton.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above); a node-animated model reports "Entity is not
 * animated mesh!".
 */
PELM_API float pAnimSpeed(PHandle entity, const char* bone_name);
/**
 * Sets the rate of a skeleton's track.
 *
 * - `entity`: a mesh with a skeleton.
 * - `speed`: 1 as made, 0.5 half as fast.
 * - `bone_name`: the track's bone; 0 or "" for the whole skeleton.
 *
 * Reports as the family does (see above); a node-animated model reports "Entity is not
 * animated mesh!".
 */
PELM_API void pSetAnimSpeed(PHandle entity, float speed, const char* bone_name);
/**
 * Adds the animation of another B3D file as a new sequence; the file's bones or nodes are
 * matched to the model's by name.
 *
 * - `entity`: the animated mesh.
 * - `file_name`: the B3D file.
 *
 * Returns the new sequence's number.
 *
 * Reports as the family does (see above), the load reports of the model-loading family, and
 * "Animation does not found in file!" when the file holds no animation for the model.
 */
PELM_API int pLoadAnimSeq(PHandle entity, const char* file_name);
/**
 * Chooses how skinned models loaded from now on are skinned.
 *
 * - `method`: 0 by the device's vertex blending, 1 in a vertex shader (the mesh's shader
 *   receives the bones, see `pSetBonesArrayName`), any other value on the processor (the
 *   default after `pGraphics3D`).
 */
PELM_API void pSetSkinningMethod(int method);
/**
 * Names the vertex-shader constant array that receives a skinned mesh's bone matrices under
 * shader skinning; it also reaches the inner meshes directly below.
 *
 * - `entity`: the mesh.
 * - `name`: the array's name in the shader, copied.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "This function avaliable only for
 * meshes with skeleton!" for an entity that is not a mesh.
 */
PELM_API void pSetBonesArrayName(PHandle entity, const char* name);

/* ---- Terrains ------------------------------------------------------------------------ */
/**
 * A terrain is a grid of heights lying on the XZ plane from its origin towards +X and +Z, grid
 * points 4 world units apart; scale it (`pScaleEntity`) to change its extent and height. Its
 * base texture repeats every 8 cells. The terrain exports report "Terrain does not exists!"
 * for a bad handle and "Entity is not terrain!" for an entity of another kind, both naming the
 * function "pTerrainShading()".
 */

/**
 * Creates a flat terrain of `size` by `size` cells, 4 x `size` world units on a side.
 *
 * - `size`: cells along each side; its heights are the grid points 0..`size` - 1 of each
 *   side (a size of 0 or less makes an empty terrain).
 * - `parent`: its parent, or 0.
 *
 * Returns the terrain.
 *
 * Reports "Can't create vertex buffer!" (naming "Terrain::Create()"), before anything is
 * allocated, for a size whose (`size` + 1) x (`size` + 1) grid points are more than the device
 * can number (16,777,216: sizes above 4,095).
 */
PELM_API PHandle pCreateTerrain(int size, PHandle parent);
/**
 * Creates a terrain from a height map: one grid point per pixel (columns along +X, image rows
 * along +Z), so a W by H image gives W - 1 by H - 1 cells; the height 0..1 is the pixel's
 * blue channel divided by 255 (grey images give their grey). Scale the terrain along y for
 * taller hills.
 *
 * - `file_name`: the image (BMP, PNG, JPEG, TGA and the other formats textures load), found
 *   as texture files are.
 * - `parent`: its parent, or 0.
 *
 * Returns the terrain.
 *
 * Reports "Can't load height map texture from file!" for an image that cannot be read, and
 * "Can't create vertex buffer!" (naming "Terrain::LoadHeightMap()") for a map of more pixels
 * than the device can number as grid points (16,777,216).
 */
PELM_API PHandle pLoadTerrain(const char* file_name, PHandle parent);
/**
 * Changes the height of one grid point.
 *
 * - `terrain`: the terrain.
 * - `x`, `z`: the grid column and row, from 0; a point outside the grid is ignored.
 * - `height`: the new height, in the terrain's own units (0..1 for a loaded map's range).
 * - `real_time`: 1 changes the drawn surface now, 0 at its next draw (clamped to 0..1). The
 *   heights `pTerrainHeight` and `pTerrainY` read change at once either way.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API void pModifyTerrain(PHandle terrain, int x, int z, float height, int real_time);
/**
 * Turns lighting of a terrain on or off.
 *
 * - `terrain`: the terrain.
 * - `enable`: 1 lit by the scene's lights, 0 (the default) drawn unlit in its own colours
 *   (clamped to 0..1).
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API void pTerrainShading(PHandle terrain, int enable);
/**
 * The height of one grid point, times the terrain's scale along y.
 *
 * - `terrain`: the terrain.
 * - `column`, `row`: the grid point, from 0; 0 for a point outside the grid.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API float pTerrainHeight(PHandle terrain, int column, int row);
/**
 * The number of heights along the terrain's x side, as a float: `size` for `pCreateTerrain`,
 * the image's width for `pLoadTerrain`.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API float pTerrainSize(PHandle terrain);
/**
 * The world x of a point given in the terrain's own space.
 *
 * - `terrain`: the terrain.
 * - `x`, `y`, `z`: the point in the terrain's space.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API float pTerrainX(PHandle terrain, float x, float y, float z);
/**
 * The world height of the terrain's surface under a world point (the point's own y does not
 * matter): the terrain's triangles interpolated, through its position, rotation and scale.
 *
 * - `terrain`: the terrain.
 * - `x`, `y`, `z`: the point in world space.
 *
 * Returns the height, or 0 for a point outside the terrain.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API float pTerrainY(PHandle terrain, float x, float y, float z);
/**
 * The world z of a point given in the terrain's own space; as `pTerrainX`.
 *
 * Reports "Terrain does not exists!" or "Entity is not terrain!".
 */
PELM_API float pTerrainZ(PHandle terrain, float x, float y, float z);

/* ---- Particles ----------------------------------------------------------------------- */
/**
 * A particle system draws its particles as additive point sprites, all with its one texture.
 * There is no emitter: the host creates each particle and steers it. Each time the system is
 * drawn, every particle moves by its direction times its velocity (in the system's own space),
 * its velocity grows by its acceleration and its age by 1; a particle whose age reaches its
 * life goes. Particles are named by ids from 1, never reused. The exports taking a system
 * report "Entity does not exists!" for a bad handle and "Entity is not pasrticle system!" (so
 * spelt) for an entity of another kind; those taking an id report "Particle does not exists!"
 * for an id the system does not hold.
 */

/**
 * Creates a particle system.
 *
 * - `texture`: the particles' texture, or 0 for none (a handle that names no texture draws
 *   untextured).
 * - `frame`: the texture's frame, from 0; a frame out of range draws untextured.
 * - `point_size`: the size of a particle; drawn sizes grow with the viewport's height and
 *   shrink with the distance from the camera, and never fall below this many pixels.
 * - `max_point_size`: the largest size in pixels a particle is drawn at.
 * - `parent`: its parent, or 0.
 *
 * Returns the system. Nothing is checked.
 */
PELM_API PHandle pCreateParticleSystem(PHandle texture, int frame, float point_size, float max_point_size, PHandle parent);
/**
 * Gives a particle system another texture.
 *
 * - `system`: the particle system.
 * - `texture`: the texture.
 * - `frame`: its frame, from 0; a frame out of range draws untextured.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" or "Texture does not
 * exists!".
 */
PELM_API void pParticleSystemTexture(PHandle system, PHandle texture, int frame);
/**
 * The number of live particles of a system.
 *
 * Reports "Entity does not exists!" or "Entity is not pasrticle system!".
 */
PELM_API int pParticlesCounter(PHandle system);
/**
 * Creates a particle at the system's origin, still (direction, velocity and acceleration 0),
 * white, age 0.
 *
 * - `system`: the particle system.
 * - `life`: the number of draws it lives.
 *
 * Returns the new particle's id.
 *
 * Reports "Entity does not exists!" or "Entity is not pasrticle system!".
 */
PELM_API int pCreateParticle(PHandle system, int life);
/**
 * Removes a particle.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pFreeParticle(PHandle system, int id);
/**
 * Places a particle.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `x`, `y`, `z`: the position in the system's own space.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pPositionParticle(PHandle system, int id, float x, float y, float z);
/**
 * Moves a particle by a step.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `dx`, `dy`, `dz`: the step in the system's own space.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pMoveParticle(PHandle system, int id, float dx, float dy, float dz);
/**
 * The x of a particle's position in the system's own space.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleX(PHandle system, int id);
/**
 * The y of a particle's position in the system's own space.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleY(PHandle system, int id);
/**
 * The z of a particle's position in the system's own space.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleZ(PHandle system, int id);
/**
 * Sets the direction a particle moves in; its length times the velocity is the step per draw.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `x`, `y`, `z`: the direction (not normalised).
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pParticleDirection(PHandle system, int id, float x, float y, float z);
/**
 * The x of a particle's direction.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleDX(PHandle system, int id);
/**
 * The y of a particle's direction.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleDY(PHandle system, int id);
/**
 * The z of a particle's direction.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleDZ(PHandle system, int id);
/**
 * Sets a particle's velocity: how many direction lengths it moves per draw.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `velocity`: the velocity.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pSetParticleVelocity(PHandle system, int id, float velocity);
/**
 * A particle's velocity.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleVelocity(PHandle system, int id);
/**
 * Sets a particle's acceleration: what its velocity gains per draw (negative slows it).
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `acceleration`: the acceleration.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pSetParticleAcceleration(PHandle system, int id, float acceleration);
/**
 * A particle's acceleration.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleAcceleration(PHandle system, int id);
/**
 * Sets a particle's age, in draws; it goes once its age reaches its life.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `age`: the age; one past the life counts on and wraps round from the largest int to the
 *   smallest, so the particle goes when the count comes round to its life.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pSetParticleAge(PHandle system, int id, int age);
/**
 * A particle's age: the draws it has lived.
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API int pParticleAge(PHandle system, int id);
/**
 * Sets a particle's colour, which tints the texture (additively drawn: black is invisible).
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 * - `red`, `green`, `blue`: 0..255 each (clamped); new particles are white.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API void pParticleColor(PHandle system, int id, float red, float green, float blue);
/**
 * The red of a particle's colour, 0..255 (a value within 0.00001 of 0 reads as 0).
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleRed(PHandle system, int id);
/**
 * The green of a particle's colour, 0..255 (a value within 0.00001 of 0 reads as 0).
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleGreen(PHandle system, int id);
/**
 * The blue of a particle's colour, 0..255 (a value within 0.00001 of 0 reads as 0).
 *
 * - `system`: the particle system.
 * - `id`: the particle's id.
 *
 * Reports "Entity does not exists!", "Entity is not pasrticle system!" (so spelt) or
 * "Particle does not exists!".
 */
PELM_API float pParticleBlue(PHandle system, int id);

/* ---- 3D sprites ---------------------------------------------------------------------- */
/**
 * A 3D sprite is a textured square of 2 by 2 units (corners at -1 and +1 on x and y) that
 * turns to face the camera when drawn, as its view mode says. Its lasting orientation is its
 * roll (`pRotateSprite`): `pRotateEntity` and `pTurnEntity` leave it as it is. It has
 * surfaces, so the painting and texturing exports work on it. The sprite exports
 * report "Sprite does not exists!" for a bad handle and "Entity is not sprite!" for an
 * entity of another kind.
 */

/**
 * Creates an untextured 3D sprite.
 *
 * - `parent`: its parent, or 0.
 *
 * Returns the sprite.
 */
PELM_API PHandle pCreateSprite(PHandle parent);
/**
 * Creates a 3D sprite showing an image file.
 *
 * - `file`: the image, found as `pLoadTexture` finds it.
 * - `flags`: texture flags, as `pLoadTexture` takes them (2 for an alpha channel).
 * - `parent`: its parent, or 0.
 *
 * Returns the sprite. Reports what `pLoadTexture` reports for a file it cannot load.
 */
PELM_API PHandle pLoadSprite(const char* file, int flags, PHandle parent);
/**
 * Chooses how a 3D sprite faces the camera.
 *
 * - `sprite`: the sprite.
 * - `mode`: 1 faces the camera fully (the default); 2 keeps its own orientation; 3 takes the
 *   camera's pitch and yaw and keeps its own roll; 4 stays upright and turns about the
 *   vertical axis only (trees, for example) (clamped to 1..4).
 *
 * Reports "Sprite does not exists!" or "Entity is not sprite!".
 */
PELM_API void pSpriteViewMode(PHandle sprite, int mode);
/**
 * Offsets where a 3D sprite is drawn from its position, along its parent's x and y axes,
 * without moving the entity.
 *
 * - `sprite`: the sprite.
 * - `x`, `y`: the offset in world units; the default is 0, 0.
 *
 * Reports "Sprite does not exists!" or "Entity is not sprite!".
 */
PELM_API void pHandleSprite(PHandle sprite, float x, float y);
/**
 * Sets a 3D sprite's roll, replacing its rotation.
 *
 * - `sprite`: the sprite.
 * - `angle`: the roll in degrees.
 *
 * Reports "Sprite does not exists!" or "Entity is not sprite!".
 */
PELM_API void pRotateSprite(PHandle sprite, float angle);
/**
 * Sets a 3D sprite's scale: (2, 3) makes it 4 units wide and 6 high.
 *
 * - `sprite`: the sprite.
 * - `x`, `y`: the scale across and up (the z scale becomes 1).
 *
 * Reports "Sprite does not exists!" or "Entity is not sprite!".
 */
PELM_API void pScaleSprite(PHandle sprite, float x, float y);

/* ---- Collisions ---------------------------------------------------------------------- */
/**
 * Collisions work between types: give entities a collision type (`pEntityType`, 1..999) and a
 * size (`pEntityRadius`, `pEntityBox`), then declare which types collide (`pCollisions`). Each
 * `pUpdateWorld` tests the rules in the order they were made and moves the entities of the
 * source type out of those of the destination type; only source entities move and only they
 * get collision records, which stay readable until the next `pUpdateWorld`. Move entities with
 * `pMoveEntity` for the responses that push back along the last movement. Hidden entities do
 * not collide. Sizes are not scaled with the entity.
 */

/**
 * Declares (or changes) a collision rule.
 *
 * - `source_type`: the type that moves, 0..999 (clamped).
 * - `destination_type`: the type it collides with, 0..999 (clamped).
 * - `method`: 1 sphere against sphere (both radii); 2 sphere against the destination's
 *   triangles (meshes and terrains); 3 sphere against the destination's box, turned with it
 *   (clamped to 1..3).
 * - `response`: 1 stops the source, pushing it back along its last movement; 2 slides it,
 *   pushing it out along the contact normal; 3 as 1 when its last movement was straight up or
 *   down, else as 2 (clamped to 1..3).
 *
 * A rule for the same two types replaces the earlier one's method and response.
 */
PELM_API void pCollisions(int source_type, int destination_type, int method, int response);
/**
 * Gives an entity a collision type.
 *
 * - `entity`: the entity.
 * - `type`: 1..999 to take part in the rules of that type, 0 (the default) none (clamped to
 *   0..999).
 * - `ignored`: any value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityType(PHandle entity, int type, int ignored);
/**
 * An entity's collision type (0 for none).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pGetEntityType(PHandle entity);
/**
 * Sets the radius of the sphere an entity collides with (every method uses it for the source).
 *
 * - `entity`: the entity.
 * - `radius`: world units; a negative radius counts as its absolute value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityRadius(PHandle entity, float radius);
/**
 * Sets the box an entity is collided with by method 3.
 *
 * - `entity`: the entity.
 * - `x`, `y`, `z`: the box origin; it is kept but plays no part: a collision box is centred on
 *   its entity.
 * - `width`, `height`, `depth`: the box's size along the entity's x, y and z, in world units.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityBox(PHandle entity, float x, float y, float z, float width, float height, float depth);
/**
 * The number of collisions an entity had, as a source, in the last `pUpdateWorld`.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pCountCollisions(PHandle entity);
/**
 * The world x of the contact point of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionX(PHandle entity, int index);
/**
 * The world y of the contact point of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionY(PHandle entity, int index);
/**
 * The world z of the contact point of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionZ(PHandle entity, int index);
/**
 * The x of the contact normal of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionNX(PHandle entity, int index);
/**
 * The y of the contact normal of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionNY(PHandle entity, int index);
/**
 * The z of the contact normal of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API float pCollisionNZ(PHandle entity, int index);
/**
 * The time in milliseconds the test took of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pCollisionTime(PHandle entity, int index);
/**
 * The index, in its surface, of the triangle hit (method 2; 0 otherwise) by a collision of
 * the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API int pCollisionTriangle(PHandle entity, int index);
/**
 * The entity collided with of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pCollisionEntity(PHandle entity, int index);
/**
 * The surface hit (method 2; 0 otherwise) of a collision of the last `pUpdateWorld`.
 *
 * - `entity`: the moving (source) entity.
 * - `index`: the collision, 0..`pCountCollisions` - 1; out of range gives 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pCollisionSurface(PHandle entity, int index);
/**
 * Whether two meshes intersect, triangle against triangle, in their current world positions.
 *
 * - `first`, `second`: the meshes.
 *
 * Returns 1 when they intersect, else 0. Frees the arrays `pGetMeshVB` and `pGetMeshIB` handed
 * out for either mesh, whatever the answer.
 *
 * Reports "Mesh does not exists!" for a bad handle and "Entity is not mesh!" when either is
 * another kind of entity.
 */
PELM_API int pMeshesIntersect(PHandle first, PHandle second);

/* ---- Picking ------------------------------------------------------------------------- */
/**
 * Picks find the nearest mesh a line or a screen point hits. Only meshes whose pick mode is
 * not 0 (`pEntityPickMode`) can be picked; the results of the last pick are read with
 * `pPickedX` and the others below (0 everywhere when nothing was hit).
 */

/**
 * Sets how an entity is picked; on a mesh it reaches its inner parts' surfaces.
 *
 * - `entity`: the entity.
 * - `mode`: 0 not pickable (the default), 1 by its bounding sphere, 2 by its triangles, 3 by
 *   its bounding box (clamped to 0..3). A sphere or box pick gives the bounds' centre as the
 *   point and no normal.
 * - `ignored`: any value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityPickMode(PHandle entity, int mode, int ignored);
/**
 * The nearest pickable entity (of any kind, pick mode not 0) within a distance of another,
 * measured between their positions; the pick results are not changed.
 *
 * - `entity`: the entity to measure from (never returned).
 * - `range`: the largest distance, in world units.
 *
 * Returns the entity found, or 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pEntityPick(PHandle entity, float range);
/**
 * Picks along a line in world space.
 *
 * - `x`, `y`, `z`: where the line starts.
 * - `dx`, `dy`, `dz`: its direction, any length.
 * - `range`: the largest distance from the start that counts, in world units; 0 for no limit.
 *
 * Returns the nearest mesh hit, or 0. Never reports.
 */
PELM_API PHandle pLinePick(float x, float y, float z, float dx, float dy, float dz, float range);
/**
 * Picks along the ray from a camera through a point of the screen (as the camera was set up
 * for its last pass or `pUpdateWorld`).
 *
 * - `camera`: the camera.
 * - `x`, `y`: the point in pixels (a mouse position, for example), truncated to whole pixels.
 *
 * Returns the nearest mesh hit, or 0.
 *
 * Reports "Camera does not exists!" for a bad `camera`, "Entity is not camera!" for another
 * kind of entity.
 */
PELM_API PHandle pCameraPick(PHandle camera, float x, float y);
/**
 * The world x of the point the last pick hit.
 */
PELM_API float pPickedX(void);
/**
 * The world y of the point the last pick hit.
 */
PELM_API float pPickedY(void);
/**
 * The world z of the point the last pick hit.
 */
PELM_API float pPickedZ(void);
/**
 * The x of the normal of the triangle the last pick hit (0 for a sphere or box pick).
 */
PELM_API float pPickedNX(void);
/**
 * The y of the normal of the triangle the last pick hit.
 */
PELM_API float pPickedNY(void);
/**
 * The z of the normal of the triangle the last pick hit.
 */
PELM_API float pPickedNZ(void);
/**
 * The mesh the last pick hit, or 0.
 */
PELM_API PHandle pPickedEntity(void);
/**
 * The surface the last pick hit, or 0.
 */
PELM_API PHandle pPickedSurface(void);
/**
 * The index, in its surface, of the triangle the last pick hit (-1 for a sphere or box pick).
 */
PELM_API int pPickedTriangle(void);
/**
 * The time in milliseconds the last pick took.
 */
PELM_API int pPickedTime(void);

/* ---- Textures ------------------------------------------------------------------------ */
/**
 * A texture is one or more frames of an image that surfaces, brushes, particles and shaders
 * draw with. Files are read in BMP, PNG, JPEG, TGA, DDS, HDR, PFM and PPM; a name may use
 * either slash and any case and is found from the current folder. Texture flags add up:
 * 1 colour (the default, also 0), 2 alpha (the texture's alpha channel is used), 4 masked
 * (opaque black becomes transparent and is not drawn), 16 clamp u, 32 clamp v (instead of
 * repeating), 64 sphere map (coordinates from the normals, for reflections), 128 cube map,
 * 256 a single-channel float texture (`pCreateTexture`), 512 volume texture (`pLoadTexture`).
 * Textures are shared: a texture freed while surfaces, brushes or particle systems still use
 * it is drawn until its last user goes, but its handle is dead at once.
 */

/**
 * Creates an empty texture of one frame, to draw into (`pSetBuffer`) or to fill pixel by
 * pixel.
 *
 * - `width`, `height`: its size in pixels.
 * - `flags`: texture flags (above); 128 makes a cube map of six square faces of `width`,
 *   256 a float texture.
 * - `unused`: accepted and not used.
 *
 * Call it after `pGraphics3D`. Returns the texture.
 *
 * Reports "You can't create volume textures!" for flag 512, and "Can't create texture!" (or
 * "Can't create cubemap texture!") when the device cannot make it.
 */
PELM_API PHandle pCreateTexture(int width, int height, int flags, int unused);
/**
 * Loads a texture from an image file.
 *
 * - `file`: the image file.
 * - `flags`: texture flags (above); 512 loads a volume texture from a DDS file.
 *
 * Returns the texture; its name (`pTextureName`) is the current folder, a backslash and
 * `file`.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`, "Can't load texture from file!"
 * (or "Can't load volume texture from file!") for a file that cannot be read.
 */
PELM_API PHandle pLoadTexture(const char* file, int flags);
/**
 * Loads a texture of several frames cut from one image: cells of `frame_width` by
 * `frame_height` pixels, left to right and top to bottom, from cell `first_frame` on.
 *
 * - `file`: the image file.
 * - `flags`: texture flags (above); cube maps and volume textures are refused.
 * - `frame_width`, `frame_height`: a cell's size in pixels.
 * - `first_frame`: the first cell taken, from 0.
 * - `frame_count`: the number of frames.
 *
 * Call it after `pGraphics3D`. Returns the texture.
 *
 * Reports "You can't load animated volume textures!" (flag 512), "You can't load cubic
 * textures!" (flag 128), "Can't load texture info from file!" or "Can't load texture from
 * file!" for a file that cannot be read, "Texture too small!" when no cell fits across the
 * image, and "Can't create anim texture - frame size is WxH, but device support only WxH
 * textures" (on two lines, with the sizes) for cells larger than the device's textures.
 */
PELM_API PHandle pLoadAnimTexture(const char* file, int flags, int frame_width, int frame_height, int first_frame, int frame_count);
/**
 * Frees a texture made by `pCreateTexture`, `pLoadTexture` or `pLoadAnimTexture`. What still
 * draws with it keeps it until its last user goes.
 *
 * - `texture`: the texture.
 *
 * Reports "Texture does not exists!" for a handle that names no texture of these three (a
 * model's or a 3D sprite's textures cannot be freed by the host).
 */
PELM_API void pFreeTexture(PHandle texture);
/**
 * The width in pixels of a texture's first frame.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API int pTextureWidth(PHandle texture);
/**
 * The height in pixels of a texture's first frame.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API int pTextureHeight(PHandle texture);
/**
 * The number of frames of a texture (1 for a cube map or volume texture).
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API int pGetTextureFrames(PHandle texture);
/**
 * Sets how a texture combines with what is below it (the surface colour, or the texture of
 * the layer before).
 *
 * - `texture`: the texture.
 * - `blend`: 0 not drawn (the colour below is kept), 1 mixed by the texture's alpha,
 *   2 multiplied (the default), 3 added, 4 dot3 (bump mapping), 5 multiplied twice,
 *   6 mixed by the alpha below (clamped to 0..6).
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API void pTextureBlend(PHandle texture, int blend);
/**
 * Chooses which of a vertex's two texture coordinate sets a texture uses.
 *
 * - `texture`: the texture.
 * - `set`: 0 (the default) or 1 (clamped to 0..1).
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API void pTextureCoords(PHandle texture, int set);
/**
 * Offsets a texture on the surfaces that draw it.
 *
 * - `texture`: the texture.
 * - `u`, `v`: the offset in texture widths and heights (1 is the whole texture).
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API void pPositionTexture(PHandle texture, float u, float v);
/**
 * Scales a texture's coordinates on the surfaces that draw it.
 *
 * - `texture`: the texture.
 * - `u`, `v`: the factors (2 repeats the texture twice as often); the default is 1, 1.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API void pScaleTexture(PHandle texture, float u, float v);
/**
 * Rotates a texture on the surfaces that draw it.
 *
 * - `texture`: the texture.
 * - `angle`: degrees.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API void pRotateTexture(PHandle texture, float angle);
/**
 * The name of a texture: for one loaded from a file, the current folder at the load, a
 * backslash and the file name as given; "" for a created texture.
 *
 * - `texture`: the texture.
 *
 * Returns the engine's text, valid while the texture lives.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API const char* pTextureName(PHandle texture);
/**
 * Chooses how every texture is filtered from now on.
 *
 * - `mode`: 1 nearest pixel, 2 linear (what `pGraphics3D` sets), 3, 4, 5 and 6 anisotropic
 *   with 2, 4, 8 and 16 samples; any other value no filtering.
 *
 * Returns the engine's code of the mode stored: `mode` - 1, or 6 for no filtering.
 */
PELM_API int pSetTextureFiltering(int mode);

/* ---- Texture buffers ----------------------------------------------------------------- */
/**
 * Chooses which face of a cube-map texture the buffer exports (`pSetBuffer`, the pixel
 * exports) reach.
 *
 * - `texture`: a cube-map texture (flag 128).
 * - `face`: 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z (clamped to 0..5).
 *
 * Reports "Texture does not exists!" for a bad `texture`, "Texture is not cubemap!" for a
 * texture of another kind.
 */
PELM_API void pSetCubeFace(PHandle texture, int face);
/**
 * The device surface of a texture's frame, for hosts and tools that work with the device
 * directly; it lives as long as the texture.
 *
 * - `texture`: the texture.
 * - `frame`: the frame, from 0.
 *
 * Reports "Texture does not exists!" for a bad `texture`, "You can't get volume texture
 * surface!" for a volume texture and "Can't get texture surface!" for a frame it lacks.
 */
PELM_API PHandle pGetTextureSurface(PHandle texture, int frame);

/* ---- Pixel buffers ------------------------------------------------------------------- */
/**
 * Pixel buffers are named by codes: 0 the back buffer (`pBackBuffer`), 1 the image frame last
 * chosen by `pImageBuffer`, 2 the texture frame last chosen by `pTextureBuffer`; any other
 * code means the buffer `pSetBuffer` last made current. Pixels are 32-bit ARGB values
 * (0xAARRGGBB); x grows to the right and y downwards from the top-left corner. A pixel
 * outside the buffer reads as 0 and is not written. The managed exports lock and unlock the
 * buffer around each pixel; the fast ones need `pLockBuffer` first, and are much quicker for
 * many pixels. Saved pictures are BMP files.
 */

/**
 * The code of the buffer `pSetBuffer` last made current (0 at start).
 */
PELM_API int pGraphicsBuffer(void);
/**
 * Chooses a frame of a 2D image as buffer 1.
 *
 * - `image`: the image.
 * - `frame`: its frame, from 0.
 *
 * Returns 1, the code to pass to the buffer exports.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageBuffer(PHandle image, int frame);
/**
 * Chooses a frame of a texture as buffer 2.
 *
 * - `texture`: the texture.
 * - `frame`: its frame, from 0.
 *
 * Returns 2, the code to pass to the buffer exports.
 *
 * Reports "Texture does not exists!" for a bad `texture`.
 */
PELM_API int pTextureBuffer(PHandle texture, int frame);
/**
 * Makes a buffer the render target: 3D and 2D drawing go there until the next `pSetBuffer`.
 * Leaving an image frame copies what was drawn back into the image.
 *
 * - `code`: 0 the back buffer, 1 the image frame of `pImageBuffer`, 2 the texture frame of
 *   `pTextureBuffer`.
 *
 * Reports "Unknown buffer type!" for any other code (nothing changes), "Can't set texture
 * as render target!" or "You can't use volume textures as render target!" for a texture that
 * cannot be drawn into.
 */
PELM_API void pSetBuffer(int code);
/**
 * Locks a buffer for the fast pixel exports.
 *
 * - `code`: the buffer code.
 *
 * Reports "Can't get back buffer!" or "Can't lock back buffer!" for the back buffer, "You
 * can't lock volume textures!" for a volume texture.
 */
PELM_API void pLockBuffer(int code);
/**
 * Unlocks a buffer locked by `pLockBuffer`, putting its pixels back.
 *
 * - `code`: the buffer code.
 *
 * Reports "Can't unlock back buffer!" for the back buffer, "You can't unlock volume
 * textures!" for a volume texture.
 */
PELM_API void pUnlockBuffer(int code);
/**
 * Reads a pixel, locking and unlocking the buffer when it is not locked.
 *
 * - `x`, `y`: the pixel, in pixels from the top-left corner.
 * - `code`: the buffer code.
 *
 * Returns the pixel as 0xAARRGGBB.
 */
PELM_API int pReadPixel(int x, int y, int code);
/**
 * Reads a pixel of a buffer locked with `pLockBuffer` (the back buffer reads 0 when it is
 * not locked); arguments and result as `pReadPixel`.
 */
PELM_API int pReadPixelFast(int x, int y, int code);
/**
 * Writes a pixel, locking and unlocking the buffer when it is not locked.
 *
 * - `x`, `y`: the pixel, in pixels from the top-left corner.
 * - `pixel`: the colour, 0xAARRGGBB.
 * - `code`: the buffer code.
 */
PELM_API void pWritePixel(int x, int y, int pixel, int code);
/**
 * Writes a pixel of a buffer locked with `pLockBuffer`; arguments as `pWritePixel`.
 */
PELM_API void pWritePixelFast(int x, int y, int pixel, int code);
/**
 * Copies one pixel from one buffer to another (or within one), locking as `pReadPixel`.
 *
 * - `source_x`, `source_y`, `source_code`: the pixel read.
 * - `dest_x`, `dest_y`, `dest_code`: where it is written.
 */
PELM_API void pCopyPixel(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code);
/**
 * Copies one pixel between buffers locked with `pLockBuffer`; arguments as `pCopyPixel`.
 */
PELM_API void pCopyPixelFast(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code);
/**
 * Copies a rectangle of pixels between buffers. Lock the back buffer first when it takes
 * part; image and texture frames are locked as needed.
 *
 * - `source_x`, `source_y`: the rectangle's top-left corner in the source.
 * - `width`, `height`: its size in pixels; 0 or less copies nothing.
 * - `dest_x`, `dest_y`: where its top-left corner goes in the destination.
 * - `source_code`, `dest_code`: the buffer codes.
 *
 * The rectangle is clipped to both buffers.
 */
PELM_API void pCopyRect(int source_x, int source_y, int width, int height, int dest_x, int dest_y, int source_code, int dest_code);
/**
 * Saves a buffer as a BMP file.
 *
 * - `code`: the buffer code.
 * - `file`: the file written.
 *
 * Reports "Can't get back buffer!" for the back buffer, "You can't save volume textures!"
 * for a volume texture and "Frame does not exists!" for an image frame the image lacks.
 */
PELM_API void pSaveBuffer(int code, const char* file);
/**
 * Loads an image file into a buffer, stretched to fill it.
 *
 * - `code`: the buffer code.
 * - `file`: the image file.
 *
 * Reports "Can't load texture from file!" or "Can't read data from file!" for a file that
 * cannot be read, "You can't load volume texture buffer!" for a volume texture.
 */
PELM_API void pLoadBuffer(int code, const char* file);
/**
 * Reads a pixel of the current render target and makes its colour the 2D drawing colour
 * (`pColor`).
 *
 * - `x`, `y`: the pixel, in pixels from the top-left corner.
 *
 * Returns the pixel as 0xAARRGGBB.
 */
PELM_API int pGetColor(int x, int y);
/**
 * Copies a rectangle of one texture's first frame into a rectangle of another's, stretched
 * to fit, without filtering. A rectangle the device refuses copies nothing, without a
 * report.
 *
 * - `source`: the texture read.
 * - `source_left`, `source_top`, `source_right`, `source_bottom`: its rectangle in pixels
 *   (right and bottom excluded).
 * - `dest`: the texture written.
 * - `dest_left`, `dest_top`, `dest_right`, `dest_bottom`: the rectangle written.
 * - `ignored`: any value.
 *
 * Reports "Destination texture does not exists!" for a bad `dest`, then "Source texture does
 * not exists!" for a bad `source`.
 */
PELM_API void pStretchRect(PHandle source, int source_left, int source_top, int source_right, int source_bottom, PHandle dest, int dest_left, int dest_top, int dest_right, int dest_bottom, int ignored);
/**
 * Copies the whole back buffer into a rectangle of a texture's first frame, stretched to fit.
 *
 * - `texture`: the texture written.
 * - `left`, `top`, `right`, `bottom`: the rectangle in pixels (right and bottom excluded).
 * - `ignored`: any value.
 *
 * Reports "Texture does not exists!" for a bad `texture`, "Can't get back buffer!", and
 * "StretchRect failed" when the device refuses the rectangle.
 */
PELM_API void pStretchBackBuffer(PHandle texture, int left, int top, int right, int bottom, int ignored);

/* ---- Brushes and materials ----------------------------------------------------------- */
/**
 * A brush is a material to paint surfaces with: colour (0..255 each, white by default),
 * alpha (0..1, default 1), shininess (0..1, default 0), blend, effects and eight texture
 * layers (0..7, drawn in order, each combined by its texture's `pTextureBlend`). Painting
 * copies the brush: later changes to it do not reach what was painted. The entity material
 * exports write straight into the surfaces of a mesh (and of its inner parts), terrain or 3D
 * sprite; other kinds of entity are left as they are.
 *
 * Blend modes: 1 alpha (the default: blended by alpha when alpha is below 1), 2 multiply
 * (darkens what is behind), 3 add (brightens it). Effects add up: 1 full bright (no lighting),
 * 2 vertex colours (`pVertexColor`), 4 flat shaded, 8 no fog, 16 two-sided (back faces drawn
 * too). Surfaces that are not opaque (alpha below 1, blend 2 or 3) are drawn after the others,
 * far to near, without writing depth.
 */

/**
 * A new brush holding an entity's material, read from its first surface (a brush without
 * textures for an entity with no surface). The brush is never freed, nor its textures: call it
 * sparingly.
 *
 * - `entity`: the entity.
 *
 * Returns the brush.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API PHandle pGetEntityBrush(PHandle entity);
/**
 * Paints every surface of an entity (a mesh with its inner parts, a terrain, a 3D sprite) with
 * a brush: colour, alpha, shininess, blend, effects and the eight texture layers.
 *
 * - `entity`: the entity.
 * - `brush`: the brush; 0 (or a freed brush) paints nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pPaintEntity(PHandle entity, PHandle brush);
/**
 * Paints an entity as `pPaintEntity` does, and also every instance copy of it
 * (`pCopyEntity`).
 *
 * - `entity`: the entity.
 * - `brush`: the brush; 0 paints nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pPaintMesh(PHandle entity, PHandle brush);
/**
 * Sets the colour of an entity's surfaces.
 *
 * - `entity`: the entity.
 * - `r`, `g`, `b`: 0..255 each (clamped); surfaces start white.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityColor(PHandle entity, float r, float g, float b);
/**
 * Sets the alpha of an entity's surfaces; below 1 they are drawn blended, after the opaque
 * ones.
 *
 * - `entity`: the entity.
 * - `alpha`: 0 invisible to 1 opaque (clamped to 0..1).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityAlpha(PHandle entity, float alpha);
/**
 * Sets how shiny an entity's surfaces are: the strength of their specular highlight.
 *
 * - `entity`: the entity.
 * - `shininess`: 0 matt (the default) to 1 (clamped to 0..1).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pEntityShininess(PHandle entity, float shininess);
/**
 * Sets the blend mode of an entity's surfaces.
 *
 * - `entity`: the entity.
 * - `blend`: 1 alpha, 2 multiply, 3 add (clamped to 1..3).
 *
 * Reports "Entity does not exists!" for a bad `entity` (naming the function
 * "pEntityAlpha()").
 */
PELM_API void pEntityBlend(PHandle entity, int blend);
/**
 * Sets the effects of an entity's surfaces.
 *
 * - `entity`: the entity.
 * - `fx`: the sum of the effect bits (1 full bright, 2 vertex colours, 4 flat shaded, 8 no
 *   fog, 16 two-sided); 0 none (not clamped).
 *
 * Reports "Entity does not exists!" for a bad `entity` (naming the function
 * "pEntityTexture()").
 */
PELM_API void pEntityFX(PHandle entity, int fx);
/**
 * Puts a texture into one texture layer of an entity's surfaces.
 *
 * - `entity`: the entity.
 * - `texture`: the texture.
 * - `frame`: its frame, from 0.
 * - `index`: the layer, 0..7 (clamped); layer 0 is the base texture.
 *
 * Reports "Texture does not exists!" for a bad `texture`, then "Entity does not exists!" for
 * a bad `entity`.
 */
PELM_API void pEntityTexture(PHandle entity, PHandle texture, int frame, int index);
/**
 * Sets the colour of the specular highlight of a mesh's surfaces (with its inner parts).
 *
 * - `entity`: the mesh.
 * - `r`, `g`, `b`: 0..255 each (clamped).
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for another
 * kind of entity (both naming the function "pEntitySpecularColor()").
 */
PELM_API void pEntitySpecularColor(PHandle entity, float r, float g, float b);
/**
 * Sets how a mesh's surfaces (with its inner parts) reflect ambient light; surfaces start with
 * the `pAmbientLight` colour of the time they were built.
 *
 * - `entity`: the mesh.
 * - `r`, `g`, `b`: 0..255 each (clamped).
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for another
 * kind of entity (both naming the function "pEntitySpecularColor()").
 */
PELM_API void pEntityAmbientColor(PHandle entity, float r, float g, float b);
/**
 * Sets the light a mesh's surfaces (with its inner parts) give off by themselves, lit or not.
 *
 * - `entity`: the mesh.
 * - `r`, `g`, `b`: 0..255 each (clamped); the default is black.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for another
 * kind of entity (both naming the function "pEntitySpecularColor()").
 */
PELM_API void pEntityEmissiveColor(PHandle entity, float r, float g, float b);
/**
 * The alpha of an entity's first surface (1 when it has none).
 *
 * - `entity`: the entity.
 *
 * Reports "Entity does not exists!" for a bad `entity` (naming the function "pEntityX()").
 */
PELM_API float pGetEntityAlpha(PHandle entity);
/**
 * Creates a brush of a colour, with the other fields at their defaults.
 *
 * - `r`, `g`, `b`: 0..255 each (clamped).
 *
 * Returns the brush.
 */
PELM_API PHandle pCreateBrush(float r, float g, float b);
/**
 * Creates a white brush with a texture loaded from a file in layer 0. The texture is also a
 * texture of the host's (freed by `pFreeTexture` or `pClearWorld`).
 *
 * - `file`: the image file, as `pLoadTexture` takes it.
 * - `flags`: texture flags, as `pLoadTexture` takes them.
 * - `unused1`, `unused2`: accepted and not used.
 *
 * Returns the brush. Reports what `pLoadTexture` reports.
 */
PELM_API PHandle pLoadBrush(const char* file, int flags, int unused1, int unused2);
/**
 * Frees a brush of `pCreateBrush` or `pLoadBrush`; its textures stay. What was painted with it
 * keeps its material.
 *
 * - `brush`: the brush.
 *
 * Reports "Brush does not exists!" for a handle that names no such brush.
 */
PELM_API void pFreeBrush(PHandle brush);
/**
 * Sets a brush's colour.
 *
 * - `brush`: the brush.
 * - `r`, `g`, `b`: 0..255 each (clamped).
 *
 * Reports "Brush does not exists!" for a bad `brush`.
 */
PELM_API void pBrushColor(PHandle brush, float r, float g, float b);
/**
 * Sets a brush's alpha.
 *
 * - `brush`: the brush.
 * - `alpha`: 0 invisible to 1 opaque (clamped to 0..1).
 *
 * Reports "Brush does not exists!" for a bad `brush`.
 */
PELM_API void pBrushAlpha(PHandle brush, float alpha);
/**
 * Sets a brush's shininess.
 *
 * - `brush`: the brush.
 * - `shininess`: 0 matt to 1 (clamped to 0..1).
 *
 * Reports "Brush does not exists!" for a bad `brush`.
 */
PELM_API void pBrushShininess(PHandle brush, float shininess);
/**
 * Sets a brush's blend mode.
 *
 * - `brush`: the brush.
 * - `blend`: 1 alpha, 2 multiply, 3 add (clamped to 1..3).
 *
 * Reports "Brush does not exists!" for a bad `brush`.
 */
PELM_API void pBrushBlend(PHandle brush, int blend);
/**
 * Sets a brush's effects.
 *
 * - `brush`: the brush.
 * - `fx`: the sum of the effect bits (1 full bright, 2 vertex colours, 4 flat shaded, 8 no
 *   fog, 16 two-sided); not clamped.
 *
 * Reports "Brush does not exists!" for a bad `brush`.
 */
PELM_API void pBrushFX(PHandle brush, int fx);
/**
 * Puts a texture into one of a brush's layers.
 *
 * - `brush`: the brush.
 * - `texture`: the texture.
 * - `frame`: its frame, from 0.
 * - `index`: the layer, 0..7 (clamped).
 *
 * Reports "Brush does not exists!" for a bad `brush`, then "Texture does not exists!" for a
 * bad `texture`.
 */
PELM_API void pBrushTexture(PHandle brush, PHandle texture, int frame, int index);
/**
 * The texture in one of a brush's layers.
 *
 * - `brush`: the brush.
 * - `index`: the layer, 0..7 (clamped).
 *
 * Returns the texture, or 0 for an empty layer.
 *
 * Reports "Brush does not exists!" for a bad `brush` (naming the function "pBrushColor()").
 */
PELM_API PHandle pGetBrushTexture(PHandle brush, int index);

/* ---- Shaders ------------------------------------------------------------------------- */
/**
 * Vertex and pixel shaders are HLSL files compiled at load (no macros, no include files).
 * Attach them to a mesh, terrain or 3D sprite; their constants are stored on the entity by
 * name and sent each time it is drawn (see the shader-constant family). Attaching a shader
 * discards the constants stored for the previous one. A shader that fails to compile shows
 * the compiler's messages in its report.
 */

/**
 * Loads and compiles a vertex shader.
 *
 * - `file`: the HLSL file.
 * - `entry`: the name of its entry function.
 * - `version`: the profile: 0 (and any value other than 1 and 2) `vs_1_1`, 1 `vs_2_0`,
 *   2 `vs_3_0`.
 *
 * Returns the shader.
 *
 * Reports "Can't compile shader fron file!" (so spelt) followed by the compiler's messages,
 * or "Can't create vertex shader from file!".
 */
PELM_API PHandle pLoadVertexShader(const char* file, const char* entry, int version);
/**
 * Loads and compiles a pixel shader.
 *
 * - `file`: the HLSL file.
 * - `entry`: the name of its entry function.
 * - `version`: the profile: 0 (and any value outside 0..5) `ps_1_1`, 1 `ps_1_2`, 2 `ps_1_3`,
 *   3 `ps_1_4`, 4 `ps_2_0`, 5 `ps_3_0` (`pGetMaxPixelShaderVersion` gives the highest).
 *
 * Returns the shader.
 *
 * Reports "Can't compile shader from file!" followed by the compiler's messages, or "Can't
 * create pixel shader!".
 */
PELM_API PHandle pLoadPixelShader(const char* file, const char* entry, int version);
/**
 * Puts a vertex shader's constants back to the default values its file gives them.
 *
 * - `shader`: the vertex shader.
 *
 * Reports "Vertex Shader does not exists!" for a bad `shader`.
 */
PELM_API void pSetVertexShaderDefaults(PHandle shader);
/**
 * Puts a pixel shader's constants back to the default values its file gives them.
 *
 * - `shader`: the pixel shader.
 *
 * Reports "Pixel Shader does not exists!" for a bad `shader` (naming the function
 * "pSetVertexShaderDefaults()").
 */
PELM_API void pSetPixelShaderDefaults(PHandle shader);
/**
 * Draws an entity with a vertex shader instead of the fixed pipeline's transform and
 * lighting.
 *
 * - `entity`: a mesh, terrain or 3D sprite.
 * - `shader`: the vertex shader, or 0 to go back to the fixed pipeline.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for an
 * entity of another kind.
 */
PELM_API void pSetEntityVertexShader(PHandle entity, PHandle shader);
/**
 * Draws an entity with a pixel shader instead of the fixed pipeline's texture stages.
 *
 * - `entity`: a mesh, terrain or 3D sprite.
 * - `shader`: the pixel shader, or 0 to go back to the fixed pipeline.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for an
 * entity of another kind.
 */
PELM_API void pSetEntityPixelShader(PHandle entity, PHandle shader);

/* ---- Effects ------------------------------------------------------------------------- */
/**
 * Effect files hold techniques of one or more passes, each with its own shaders and render
 * states. Attach an effect to a mesh (it reaches the inner parts of a model), choose its
 * technique, and set its parameters through the effect constants of the next family; they are
 * sent, with the technique, each time the mesh is drawn.
 */

/**
 * Loads and compiles an effect file.
 *
 * - `file`: the effect file.
 *
 * Returns the effect.
 *
 * Reports "Can't create effect from file!" followed by the compiler's messages (a constant
 * value nested more than 256 brackets or signs deep is one, with its file and line).
 */
PELM_API PHandle pLoadFXFile(const char* file);
/**
 * Frees an effect; its handle is dead afterwards. Detach it from the meshes that carry it
 * first (`pSetEntityEffect` with 0), or they lose its passes; its record goes with the last
 * mesh it is attached to.
 *
 * - `effect`: the effect.
 *
 * Reports "Effect does not exists!" for a handle that names no loaded effect.
 */
PELM_API void pFreeEffect(PHandle effect);
/**
 * Draws a mesh, and the inner parts of its model, with an effect.
 *
 * - `entity`: the mesh (a terrain or 3D sprite is accepted and left as it is).
 * - `effect`: the effect, or 0 to draw without one.
 *
 * Reports "Entity does not exists!" for a bad `entity` and "Entity is not mesh!" for an
 * entity of another kind.
 */
PELM_API void pSetEntityEffect(PHandle entity, PHandle effect);
/**
 * Chooses the technique a mesh's effect draws with, for the mesh and the inner parts of its
 * model (other kinds of entity are left as they are).
 *
 * - `entity`: the mesh.
 * - `technique`: the technique's name, copied. A name the effect lacks is reported when the
 *   mesh is drawn: "Technique does not exists!".
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectTechnique(PHandle entity, const char* technique);
/**
 * Whether a technique of an effect can run on this device.
 *
 * - `effect`: the effect.
 * - `technique`: the technique's name.
 *
 * Returns 1 when it can, else 0.
 *
 * Reports "Effect does not exists!" for a bad `effect` and "Technique does not exists!" for a
 * name the effect lacks.
 */
PELM_API int pValidateEffectTechnique(PHandle effect, const char* technique);

/* ---- Shader constants ---------------------------------------------------------------- */
/**
 * Constants are stored on an entity by name, one store for its vertex shader, one for its
 * pixel shader and one for its effect, and sent to the program each time the entity is drawn
 * (in the byte order of their names). A setter writes the entity's store and those of its
 * direct children that belong to its model; a name set again takes the new value and kind.
 * A name the program does not have is reported when the entity is drawn: "Vertex shader
 * constant 'NAME' not found!", "Pixel shader constant 'NAME' not found!" or "Effect constant
 * 'NAME' not found!". Every export of this family reports "Entity does not exists!" for a bad
 * `entity`.
 *
 * Matrices are given row by row (`m11`, `m12`, ... `m44`, the translation in `m41`..`m43`),
 * for row vectors. Matrix semantics name a matrix the engine fills at each draw, W the
 * entity's world matrix, V and P the current camera's view and projection:
 * 0 (and any value outside 1..30) W, 1 W V P, 2 V P, 3 V, 4 P, 5 W V, 6 inverse(V),
 * 7..14 the additional matrices 0..7 (`pSetAdditionalMatrix`), 15 transpose(inverse(W)),
 * 16 inverse(W), 17 transpose(W), 18 inverse(V P), 19 transpose(inverse(V P)),
 * 20 transpose(V), 21 transpose(inverse(V)), 22 inverse(P), 23 transpose(P),
 * 24 transpose(inverse(P)), 25 transpose(W V P), 26 inverse(W V P),
 * 27 transpose(inverse(W V P)), 28 transpose(W V), 29 inverse(W V),
 * 30 transpose(inverse(W V)).
 */

/**
 * Sets a float constant of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderFloat(PHandle entity, const char* name, float value);
/**
 * Sets an integer constant of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderInt(PHandle entity, const char* name, int value);
/**
 * Sets a boolean constant of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: only its low byte is kept; non-zero is true.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderBool(PHandle entity, const char* name, int value);
/**
 * Sets a four-float vector constant of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `x`, `y`, `z`, `w`: the components.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderVector(PHandle entity, const char* name, float x, float y, float z, float w);
/**
 * Sets a 4 by 4 matrix constant of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `m11` ... `m44`: the matrix, row by row.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
/**
 * Sets a matrix constant the engine fills at each draw of an entity's vertex shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `semantic`: the matrix semantic (see the family's list above).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetVertexShaderMatrixSemantic(PHandle entity, const char* name, int semantic);
/**
 * Sets a float constant of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderFloat(PHandle entity, const char* name, float value);
/**
 * Sets an integer constant of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderInt(PHandle entity, const char* name, int value);
/**
 * Sets a boolean constant of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: only its low byte is kept; non-zero is true.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderBool(PHandle entity, const char* name, int value);
/**
 * Sets a four-float vector constant of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `x`, `y`, `z`, `w`: the components.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderVector(PHandle entity, const char* name, float x, float y, float z, float w);
/**
 * Sets a 4 by 4 matrix constant of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `m11` ... `m44`: the matrix, row by row.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
/**
 * Sets a matrix constant the engine fills at each draw of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `semantic`: the matrix semantic (see the family's list above).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetPixelShaderMatrixSemantic(PHandle entity, const char* name, int semantic);
/**
 * Sets a float constant of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectFloat(PHandle entity, const char* name, float value);
/**
 * Sets an integer constant of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: the value.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectInt(PHandle entity, const char* name, int value);
/**
 * Sets a boolean constant of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `value`: only its low byte is kept; non-zero is true.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectBool(PHandle entity, const char* name, int value);
/**
 * Sets a four-float vector constant of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `x`, `y`, `z`, `w`: the components.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectVector(PHandle entity, const char* name, float x, float y, float z, float w);
/**
 * Sets a 4 by 4 matrix constant of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `m11` ... `m44`: the matrix, row by row.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
/**
 * Sets a matrix constant the engine fills at each draw of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name in the program, copied.
 * - `semantic`: the matrix semantic (see the family's list above).
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pSetEffectMatrixSemantic(PHandle entity, const char* name, int semantic);
/**
 * Binds a texture to a sampler of an entity's pixel shader.
 *
 * - `entity`: the entity.
 * - `name`: the sampler's name in the shader. A name that is not a sampler is reported when
 *   the entity is drawn: "Pixel shader constant 'NAME' is not a sampler!".
 * - `texture`: the texture.
 * - `frame`: its frame, from 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`, then "Texture does not exists!" for a
 * bad `texture`.
 */
PELM_API void pSetPixelShaderTexture(PHandle entity, const char* name, PHandle texture, int frame);
/**
 * Binds a texture to a texture parameter of an entity's effect.
 *
 * - `entity`: the entity.
 * - `name`: the parameter's name in the effect.
 * - `texture`: the texture.
 * - `frame`: its frame, from 0.
 *
 * Reports "Entity does not exists!" for a bad `entity`, then "Texture does not exists!" for a
 * bad `texture`.
 */
PELM_API void pSetEffectTexture(PHandle entity, const char* name, PHandle texture, int frame);
/**
 * Removes one constant from an entity's vertex-shader store.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name; a name not stored changes nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pDeleteVertexShaderConstant(PHandle entity, const char* name);
/**
 * Removes one constant from an entity's pixel-shader store.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name; a name not stored changes nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pDeletePixelShaderConstant(PHandle entity, const char* name);
/**
 * Removes one constant from an entity's effect store.
 *
 * - `entity`: the entity.
 * - `name`: the constant's name; a name not stored changes nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pDeleteEffectConstant(PHandle entity, const char* name);
/**
 * Removes every constant of an entity's vertex-shader store.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pClearVertexShaderConstants(PHandle entity);
/**
 * Removes every constant of an entity's pixel-shader store.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pClearPixelShaderConstants(PHandle entity);
/**
 * Removes every constant of an entity's effect store.
 *
 * Reports "Entity does not exists!" for a bad `entity`.
 */
PELM_API void pClearEffectConstants(PHandle entity);
/**
 * Binds one of an entity's own texture layers to a sampler of its pixel shader (or effect),
 * on the entity and the direct children of its model, so that each surface draws with its own
 * texture.
 *
 * - `entity`: the entity.
 * - `sampler`: the sampler's name in the shader.
 * - `slot`: the texture layer, 0..7; any other slot changes nothing.
 *
 * Reports "Entity does not exists!" for a bad `entity` (naming the function
 * "pSetPixelShaderTexture()").
 */
PELM_API void pSetPixelShaderEntityTexture(PHandle entity, const char* sampler, int slot);
/**
 * Copies a matrix of an entity into one of the eight additional matrices, which the matrix
 * semantics 7..14 hand to shaders (a light's view for shadow maps, for example).
 *
 * - `entity`: the entity.
 * - `slot`: the additional matrix, 0..7; any other slot stores nothing (the checks still run).
 * - `source`: 1 the entity's world matrix; 2 the view matrix of a camera; any other value the
 *   projection matrix of a camera.
 *
 * Reports "Entity does not exists!" for a bad `entity`; for the sources 2 and others, "You
 * can get view matrix only from the camera entity!" or "You can get projection matrix only
 * from the" and "camera entity!" on a second line, for an entity that is not a camera (both
 * naming the function "pSetAddCamera()").
 */
PELM_API void pSetAdditionalMatrix(PHandle entity, int slot, int source);

/* ---- Post effects -------------------------------------------------------------------- */
/**
 * A post effect is a full-screen pixel shader run over each camera's picture. Put post effects
 * into the eight slots (`pSetPostEffect`) and turn post-processing on: after the opaque
 * entities of each camera pass, every filled slot in slot order draws the screen again through
 * its shader, which reads the picture so far through its base sampler (so later slots work on
 * the output of earlier ones) and, through its scene sampler, the picture as the scene left
 * it, before any post effect. A constant name the shader lacks reports "Post effect constant
 * 'NAME' not found!"; a sampler name that is not a sampler reports "Post effect constant
 * 'NAME' is not a sampler!".
 */

/**
 * Turns post-processing on or off (off at start).
 *
 * - `flag`: non-zero on, 0 off.
 */
PELM_API void pEnablePostProcessing(int flag);
/**
 * Loads and compiles a post effect from an HLSL pixel shader.
 *
 * - `file`: the HLSL file.
 * - `entry`: the name of its entry function.
 * - `version`: the pixel-shader profile, as `pLoadPixelShader` takes it.
 *
 * Returns the post effect.
 *
 * Reports "Can't compile shader from file!" followed by the compiler's messages.
 */
PELM_API PHandle pLoadPostEffect(const char* file, const char* entry, int version);
/**
 * Puts a post effect into a slot, replacing what the slot held; one effect may fill several
 * slots.
 *
 * - `effect`: the post effect.
 * - `slot`: 0..7 (clamped); slots run in order.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffect(PHandle effect, int slot);
/**
 * Takes a post effect out of every slot and frees it with its shader; its handle stays usable
 * for nothing but this family's reports.
 *
 * - `effect`: the post effect.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pFreePostEffect(PHandle effect);
/**
 * Names the sampler of a post effect that receives the picture so far.
 *
 * - `effect`: the post effect.
 * - `name`: the sampler's name in the shader, copied.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectBaseSampler(PHandle effect, const char* name);
/**
 * Names the sampler of a post effect that receives the scene's picture before any post
 * effect.
 *
 * - `effect`: the post effect.
 * - `name`: the sampler's name in the shader, copied.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectSceneSampler(PHandle effect, const char* name);
/**
 * Scales the base sampler's texture coordinates: they run from 0 to 1/x across the screen and
 * from 0 to 1/y down it.
 *
 * - `effect`: the post effect.
 * - `x`, `y`: the factors; the default is 1, 1.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectBaseSamplerScale(PHandle effect, float x, float y);
/**
 * Puts a post effect's constants back to the default values its file gives them.
 *
 * - `effect`: the post effect.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectDefaults(PHandle effect);
/**
 * Sets an integer constant of a post effect now.
 *
 * - `effect`: the post effect.
 * - `name`: the constant's name.
 * - `value`: the value.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectInt(PHandle effect, const char* name, int value);
/**
 * Sets a float constant of a post effect now.
 *
 * - `effect`: the post effect.
 * - `name`: the constant's name.
 * - `value`: the value.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectFloat(PHandle effect, const char* name, float value);
/**
 * Sets a boolean constant of a post effect now.
 *
 * - `effect`: the post effect.
 * - `name`: the constant's name.
 * - `value`: only its low byte counts; non-zero is true.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectBool(PHandle effect, const char* name, int value);
/**
 * Sets a four-float vector constant of a post effect now.
 *
 * - `effect`: the post effect.
 * - `name`: the constant's name.
 * - `x`, `y`, `z`, `w`: the components.
 *
 * Reports "Post effect does not exists!" for a bad `effect`.
 */
PELM_API void pSetPostEffectVector(PHandle effect, const char* name, float x, float y, float z, float w);
/**
 * Binds a texture (its first frame) to a sampler of a post effect, filtered as
 * `pSetTextureFiltering` says.
 *
 * - `effect`: the post effect.
 * - `name`: the sampler's name.
 * - `texture`: the texture.
 *
 * Reports "Post effect does not exists!" for a bad `effect`, then "Texture does not exists!"
 * for a bad `texture`.
 */
PELM_API void pSetPostEffectTexture(PHandle effect, const char* name, PHandle texture);

/* ---- 2D images ----------------------------------------------------------------------- */
/**
 * Images are drawn in 2D over the frame, at pixel positions from the top-left corner of the
 * screen (x to the right, y down), at once: draw them after `pRenderWorld` and before
 * `pFlip`. An image is placed by its handle, a point of the image (its top-left corner by
 * default, see `pMidHandle` and `pAutoMidHandle`). Loaded images treat opaque black as
 * transparent. Frames are numbered from 0. The image exports report "Image does not exists!"
 * for a bad handle and, naming "DX9_DrawImage()" and the like, "Frame does not exists!" for a
 * frame the image lacks.
 */

/**
 * Loads an image file (BMP, PNG, JPEG, TGA and the other texture formats), found as texture
 * files are.
 *
 * - `file`: the image file.
 *
 * Returns the image, with its handle in the middle when `pAutoMidHandle` is on.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`, "Can't load image from file!"
 * for a file that cannot be read.
 */
PELM_API PHandle pLoadImage(const char* file);
/**
 * Loads an image of several frames cut from one file: cells of `frame_width` by
 * `frame_height` pixels, left to right and top to bottom, from cell `first_frame` on.
 *
 * - `file`: the image file.
 * - `frame_width`, `frame_height`: a cell's size in pixels.
 * - `first_frame`: the first cell, from 0.
 * - `frame_count`: the number of frames, 1 or more.
 *
 * Returns the image.
 *
 * Reports "Can't load image from file!", "First frame can't be less than 1!" (for a first
 * frame below 0) or "You can't load less than 1 frame!".
 */
PELM_API PHandle pLoadAnimImage(const char* file, int frame_width, int frame_height, int first_frame, int frame_count);
/**
 * Creates a blank image, to draw into (`pImageBuffer`, `pSetBuffer`) or to fill pixel by pixel.
 *
 * - `width`, `height`: a frame's size in pixels.
 * - `frames`: the number of frames.
 *
 * Returns the image. Reports "Can't create image!" when the device cannot make it.
 */
PELM_API PHandle pCreateImage(int width, int height, int frames);
/**
 * Frees an image.
 *
 * - `image`: the image.
 *
 * Reports "Image does not exists!" for a handle that names no image.
 */
PELM_API void pFreeImage(PHandle image);
/**
 * Chooses whether images loaded from now on get their handle in their middle.
 *
 * - `flag`: 1 in the middle, 0 at the top-left corner (the default) (clamped to 0..1).
 *
 * Returns the flag stored, 0 or 1.
 */
PELM_API int pAutoMidHandle(int flag);
/**
 * Scales an image when it is drawn, about its handle.
 *
 * - `image`: the image.
 * - `x_scale`, `y_scale`: the factors (1 as loaded; negative mirrors).
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API void pScaleImage(PHandle image, float x_scale, float y_scale);
/**
 * Rotates an image when it is drawn, about its handle.
 *
 * - `image`: the image.
 * - `angle`: degrees, clockwise on the screen.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API void pRotateImage(PHandle image, float angle);
/**
 * The width in pixels of an image's frame.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageWidth(PHandle image);
/**
 * The height in pixels of an image's frame.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageHeight(PHandle image);
/**
 * The x of an image's handle, in pixels from its left edge.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageXHandle(PHandle image);
/**
 * The y of an image's handle, in pixels from its top edge.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageYHandle(PHandle image);
/**
 * Sets an image's handle: the point of the image that drawing places at the given position
 * and that scaling and rotation turn about.
 *
 * - `image`: the image.
 * - `x`, `y`: pixels from the image's top-left corner.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API void pHandleImage(PHandle image, int x, int y);
/**
 * Puts an image's handle in the middle of its frame (half its width and height, rounded
 * down).
 *
 * - `image`: the image.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API void pMidHandle(PHandle image);
/**
 * Draws a frame of an image on the current buffer.
 *
 * - `image`: the image.
 * - `x`, `y`: where its handle goes, in pixels.
 * - `frame`: the frame, from 0.
 *
 * Reports "Image does not exists!" for a bad `image`, "Frame does not exists!" for a frame it
 * lacks.
 */
PELM_API void pDrawImage(PHandle image, int x, int y, int frame);
/**
 * Draws part of a frame of an image.
 *
 * - `image`: the image.
 * - `x`, `y`: where the part goes, in pixels.
 * - `rect_x`, `rect_y`: the part's top-left corner within the frame, in pixels.
 * - `rect_width`, `rect_height`: the part's size in pixels.
 * - `frame`: the frame, from 0.
 *
 * Reports "Image does not exists!" for a bad `image`, "Frame does not exists!" for a frame it
 * lacks.
 */
PELM_API void pDrawImageRect(PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height, int frame);
/**
 * Fills the screen with copies of a frame of an image, side by side, one of them at (x, y).
 *
 * - `image`: the image.
 * - `x`, `y`: where one copy goes, in pixels.
 * - `frame`: the frame, from 0.
 *
 * Reports "Image does not exists!" for a bad `image`, "Frame does not exists!" for a frame it
 * lacks.
 */
PELM_API void pTileImage(PHandle image, int x, int y, int frame);
/**
 * Saves a frame of an image as a BMP file.
 *
 * - `image`: the image.
 * - `file`: the file written.
 * - `frame`: the frame, from 0.
 *
 * Reports "Image does not exists!" for a bad `image` (naming the function "pDrawImage()"),
 * "Frame does not exists!" for a frame it lacks and "Can't save image to file!" when the file
 * cannot be written.
 */
PELM_API void pSaveImage(PHandle image, const char* file, int frame);
/**
 * Whether an image placed at (x, y) overlaps a rectangle, by their bounds.
 *
 * - `image`: the image.
 * - `x`, `y`: where its handle is, in pixels.
 * - `rect_x`, `rect_y`, `rect_width`, `rect_height`: the rectangle, in pixels.
 *
 * Returns 1 when they overlap, else 0.
 *
 * Reports "Image does not exists!" for a bad `image`.
 */
PELM_API int pImageRectOverlap(PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height);
/**
 * Whether two images overlap, by their bounds.
 *
 * - `image1`, `x1`, `y1`: the first image and where its handle is, in pixels.
 * - `image2`, `x2`, `y2`: the second image and where its handle is.
 *
 * Returns 1 when they overlap, else 0.
 *
 * Reports "First image does not exists!" or "Second image does not exists!".
 */
PELM_API int pImagesOverlap(PHandle image1, int x1, int y1, PHandle image2, int x2, int y2);
/**
 * Whether a solid (not transparent) pixel of an image's frame lies in a rectangle.
 *
 * - `image`: the image.
 * - `x`, `y`: where its handle is, in pixels.
 * - `frame`: the frame tested.
 * - `rect_x`, `rect_y`, `rect_width`, `rect_height`: the rectangle, in pixels.
 *
 * Returns 1 on a hit, else 0.
 *
 * Reports "Image does not exists!" for a bad `image`, "Frame does not exists!" for a frame it
 * lacks.
 */
PELM_API int pImageRectCollide(PHandle image, int x, int y, int frame, int rect_x, int rect_y, int rect_width, int rect_height);
/**
 * Whether two images' frames overlap where both have solid (not transparent) pixels.
 *
 * - `image1`, `x1`, `y1`, `frame1`: the first image, where its handle is and its frame.
 * - `image2`, `x2`, `y2`, `frame2`: the second image, where its handle is and its frame.
 *
 * Returns 1 on a hit, else 0.
 *
 * Reports "First image does not exists!" or "Second image does not exists!", and "Frame does
 * not exists!" for a frame an image lacks.
 */
PELM_API int pImagesCollide(PHandle image1, int x1, int y1, int frame1, PHandle image2, int x2, int y2, int frame2);

/* ---- Fonts and text ------------------------------------------------------------------ */
/**
 * Text is drawn in 2D over the frame, like images: after `pRenderWorld` and before `pFlip`,
 * in the colour of `pColor`, at pixel positions from the top-left corner. Texts are 8-bit
 * strings; "\n" starts a new line. Fonts are found by face name through fontconfig (a face
 * that is not installed gives the nearest one). `pGraphics3D` loads Arial at 12 as the
 * current font. Without a current font, text draws nothing and measures 0.
 */

/**
 * Loads a font and makes it the current font.
 *
 * - `face_name`: the face, such as "Arial" or "DejaVu Sans" (at most 31 characters count).
 * - `size`: its height in points.
 * - `bold`, `italic`, `underline`: 1 on, 0 off (each clamped to 0..1).
 *
 * Returns the font. Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API PHandle pLoadFont(const char* face_name, int size, int bold, int italic, int underline);
/**
 * Makes a font the current font for `pText` and the measures.
 *
 * - `font`: the font; a handle that names no font leaves no current font.
 *
 * Returns `font` as given. Never reports.
 */
PELM_API PHandle pSetFont(PHandle font);
/**
 * Frees a font. The current font may be freed: it stays current until another is set.
 *
 * - `font`: the font.
 *
 * Reports "Font does not exists!" for a handle that names no loaded font.
 */
PELM_API void pFreeFont(PHandle font);
/**
 * The width in pixels of the widest character of the current font (0 without one).
 */
PELM_API int pFontWidth(void);
/**
 * The size the current font was loaded at, in points (0 without one); use `pStringHeight`
 * for a line's height in pixels.
 */
PELM_API int pFontHeight(void);
/**
 * The width in pixels of a text in the current font: of its widest line.
 *
 * - `text`: the text; 0 counts as "".
 *
 * Returns the width, 0 without a current font.
 */
PELM_API int pStringWidth(const char* text);
/**
 * The height in pixels of a text in the current font, all its lines together (0 for "").
 *
 * - `text`: the text; 0 counts as "".
 *
 * Returns the height, 0 without a current font.
 */
PELM_API int pStringHeight(const char* text);
/**
 * Draws a text in the current font and colour, smoothly filtered, moved by `pOrigin`.
 *
 * - `x`, `y`: where the text's top-left corner goes, in pixels.
 * - `text`: the text; 0 counts as "".
 * - `centre_x`: 1 centres each line on `x` instead (clamped to 0..1).
 * - `centre_y`: 1 centres the whole text on `y` instead (clamped to 0..1).
 */
PELM_API void pText(int x, int y, const char* text, int centre_x, int centre_y);

/* ---- 2D drawing ---------------------------------------------------------------------- */
/**
 * Lines, rectangles and ovals are drawn in 2D over the frame, at once, in the colour of
 * `pColor`, at pixel positions from the top-left corner moved by `pOrigin`: draw them after
 * `pRenderWorld` and before `pFlip`.
 */

/**
 * Moves the origin of the 2D drawing exports (lines, rectangles, ovals, text).
 *
 * - `x`, `y`: the new origin in pixels from the top-left corner; the default is 0, 0.
 */
PELM_API void pOrigin(int x, int y);
/**
 * Sets the colour of 2D drawing and text.
 *
 * - `red`, `green`, `blue`: 0..255 each (clamped); the default is white.
 */
PELM_API void pColor(int red, int green, int blue);
/**
 * The red of the 2D drawing colour, 0..255.
 */
PELM_API int pColorRed(void);
/**
 * The green of the 2D drawing colour, 0..255.
 */
PELM_API int pColorGreen(void);
/**
 * The blue of the 2D drawing colour, 0..255.
 */
PELM_API int pColorBlue(void);
/**
 * Draws a line between two points.
 *
 * - `x1`, `y1`, `x2`, `y2`: the ends, in pixels.
 *
 * Reports "Graphics are not started!" before `pGraphics3D`.
 */
PELM_API void pLine(int x1, int y1, int x2, int y2);
/**
 * Draws a rectangle.
 *
 * - `x`, `y`: its top-left corner, in pixels.
 * - `width`, `height`: its size in pixels.
 * - `solid`: non-zero fills it, 0 draws its outline.
 */
PELM_API void pRect(int x, int y, int width, int height, int solid);
/**
 * Draws an oval (an ellipse) fitting a rectangle.
 *
 * - `x`, `y`: the rectangle's top-left corner, in pixels.
 * - `width`, `height`: its size in pixels.
 * - `solid`: non-zero fills it, 0 draws its outline.
 */
PELM_API void pOval(int x, int y, int width, int height, int solid);

/* ---- Sound --------------------------------------------------------------------------- */
/**
 * Sounds are WAV, OGG, FLAC or MP3 files (mono or stereo), loaded whole. Playing a sound gives
 * a channel, a number above 0 that the channel exports take; 0 means no channel. 3D sounds
 * are placed at entities (`pEmitSound`) and heard from the listener (`pCreateListener`),
 * which follows its entity at each `pRenderWorld`. Sound starts with `pGraphics3D`: load and
 * play sounds after it. Without a sound device the engine writes "Pelm3D: no sound device
 * found, sound is off" to standard error and plays nothing, without reports.
 */

/**
 * Loads a sound for 2D playing (volume and pan, no position).
 *
 * - `file_name`: the sound file (at most 255 characters).
 *
 * Returns the sound. Reports "Can't load sound from file!" for a file that cannot be read.
 */
PELM_API PHandle pLoadSound(const char* file_name);
/**
 * Loads a sound for 3D playing, placed in the world by `pEmitSound`.
 *
 * - `file_name`: the sound file (at most 255 characters; mono sounds place best).
 *
 * Returns the sound. Reports "Can't load 3D sound from file!" for a file that cannot be read.
 */
PELM_API PHandle pLoad3DSound(const char* file_name);
/**
 * Frees a sound; its handle is dead afterwards.
 *
 * - `sound`: the sound.
 *
 * Reports "Sound does not exists!" for a handle that names no loaded sound.
 */
PELM_API void pFreeSound(PHandle sound);
/**
 * Makes a sound play in a loop, from its next play (and on its channel playing now).
 *
 * - `sound`: the sound.
 *
 * Reports "Sound does not exists!" for a bad `sound`.
 */
PELM_API void pLoopSound(PHandle sound);
/**
 * Sets the playback rate of a sound's next plays.
 *
 * - `sound`: the sound.
 * - `frequency`: samples per second, 100..100000 (clamped); the default is the file's own
 *   rate (twice it plays an octave higher).
 *
 * Reports "Sound does not exists!" for a bad `sound`.
 */
PELM_API void pSoundPitch(PHandle sound, int frequency);
/**
 * Sets the volume of a sound's next plays.
 *
 * - `sound`: the sound.
 * - `volume`: 0 silent to 1 full (the default) (clamped to 0..1).
 *
 * Reports "Sound does not exists!" for a bad `sound`.
 */
PELM_API void pSoundVolume(PHandle sound, float volume);
/**
 * Sets the pan of a 2D sound's next plays.
 *
 * - `sound`: the sound.
 * - `pan`: -1 left, 0 centre (the default), 1 right (clamped to -1..1).
 *
 * Reports "Sound does not exists!" for a bad `sound`.
 */
PELM_API void pSoundPan(PHandle sound, float pan);
/**
 * Plays a sound with its pitch, volume, pan and loop settings. A play of the same sound still
 * going is stopped first (a paused one is left).
 *
 * - `sound`: the sound.
 *
 * Returns the channel, or 0 when nothing could play.
 *
 * Reports "Sound does not exists!" for a bad `sound`.
 */
PELM_API int pPlaySound(PHandle sound);
/**
 * Plays a 3D sound at an entity's world position.
 *
 * - `sound`: the sound (made by `pLoad3DSound`).
 * - `entity`: the entity it comes from.
 *
 * Returns the channel, or 0 when nothing could play.
 *
 * Reports "Entity does not exists!" for a bad `entity`, then "Sound does not exists!" for a
 * bad `sound`.
 */
PELM_API int pEmitSound(PHandle sound, PHandle entity);
/**
 * Loads a sound file and plays it in a loop, for music.
 *
 * - `file_name`: the sound file (at most 255 characters).
 *
 * Returns the channel.
 *
 * Reports "Can't load sound from file!" for a file that cannot be read.
 */
PELM_API int pPlayMusic(const char* file_name);
/**
 * Stops a channel.
 *
 * - `channel`: the channel of `pPlaySound`, `pEmitSound` or `pPlayMusic`.
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pStopChannel(int channel);
/**
 * Pauses a channel; `pResumeChannel` continues it.
 *
 * - `channel`: the channel.
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pPauseChannel(int channel);
/**
 * Continues a paused channel.
 *
 * - `channel`: the channel.
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pResumeChannel(int channel);
/**
 * Changes the playback rate of a channel while it plays.
 *
 * - `channel`: the channel.
 * - `frequency`: samples per second, 100..100000 (clamped).
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pChannelPitch(int channel, int frequency);
/**
 * Changes the volume of a channel while it plays.
 *
 * - `channel`: the channel.
 * - `volume`: 0 silent to 1 full (clamped to 0..1).
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pChannelVolume(int channel, float volume);
/**
 * Changes the pan of a channel while it plays.
 *
 * - `channel`: the channel.
 * - `pan`: -1 left, 0 centre, 1 right (clamped to -1..1).
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API void pChannelPan(int channel, float pan);
/**
 * Whether a channel is playing.
 *
 * - `channel`: the channel.
 *
 * Returns 1 while it plays or is paused, 0 once it has ended or was stopped.
 *
 * Reports "Channel does not exists!" for channel 0.
 */
PELM_API int pChannelPlaying(int channel);
/**
 * Creates the listener, the entity 3D sounds are heard from (its position, and its +Z and +Y
 * axes as the ears' front and top), replacing the previous listener. It is a pivot; a camera
 * is a good parent.
 *
 * - `parent`: its parent, or 0.
 * - `rolloff`: how fast sounds fade with distance (1 as in nature, 0 not at all).
 * - `doppler`: the strength of the Doppler shift (1 as in nature, 0 none).
 * - `distance`: the length of a world unit in metres (1 for metres).
 *
 * Returns the listener.
 */
PELM_API PHandle pCreateListener(PHandle parent, float rolloff, float doppler, float distance);

#ifdef __cplusplus
}
#endif

#endif /* PELM3D_H */
