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
PELM_API PHandle pGraphics3D(int width, int height, int depth, int mode, int vertical_sync);
PELM_API const char* pAppTitle(const char* title);
PELM_API PHandle pSetWND(PHandle window);
PELM_API PHandle pSetRenderWindow(PHandle window);
PELM_API int pSetAntiAliasType(int level);
PELM_API int pGetMaxAntiAlias(void);
PELM_API int pGetMaxPixelShaderVersion(void);
PELM_API int pGetMaxVertexShaderVersion(void);
PELM_API int pGraphicsWidth(void);
PELM_API int pGraphicsHeight(void);
PELM_API int pGraphicsDepth(void);
PELM_API int pBackBuffer(void);
PELM_API void pClsColor(int r, int g, int b);
PELM_API void pCls(void);
PELM_API void pWireframe(int flag);
PELM_API void pDither(int flag);
PELM_API void pAntiAlias(int flag);
PELM_API PHandle pGetDevice(void);

/* ---- Entities ------------------------------------------------------------------------ */
PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global);
PELM_API void pMoveEntity(PHandle entity, float x, float y, float z, int ignored);
PELM_API void pTranslateEntity(PHandle entity, float x, float y, float z, int ignored);
PELM_API void pRotateEntity(PHandle entity, float pitch, float yaw, float roll, int global);
PELM_API void pTurnEntity(PHandle entity, float pitch, float yaw, float roll, int global);
PELM_API void pScaleEntity(PHandle entity, float x, float y, float z, int ignored);
PELM_API float pEntityX(PHandle entity, int global);
PELM_API float pEntityY(PHandle entity, int global);
PELM_API float pEntityZ(PHandle entity, int global);
PELM_API float pEntityPitch(PHandle entity, int global);
PELM_API float pEntityYaw(PHandle entity, int global);
PELM_API float pEntityRoll(PHandle entity, int global);
PELM_API void pEntityParent(PHandle child, PHandle parent, int global);
PELM_API float pDeltaPitch(PHandle first, PHandle second);
PELM_API float pDeltaYaw(PHandle first, PHandle second);
PELM_API void pPointEntity(PHandle first, PHandle second, float roll);
PELM_API void pAlingToVector(PHandle entity, float x, float y, float z, int axis, float rate);
PELM_API void pTFormPoint(float x, float y, float z, PHandle source, PHandle destination);
PELM_API void pTFormVector(float x, float y, float z, PHandle source, PHandle destination);
PELM_API void pTFormNormal(float x, float y, float z, PHandle source, PHandle destination);
PELM_API float pTFormedX(void);
PELM_API float pTFormedY(void);
PELM_API float pTFormedZ(void);

/* ---- Entity management --------------------------------------------------------------- */
PELM_API void pShowEntity(PHandle entity);
PELM_API void pHideEntity(PHandle entity);
PELM_API void pNameEntity(PHandle entity, const char* name);
PELM_API const char* pEntityName(PHandle entity);
PELM_API const char* pEntityClass(PHandle entity);
PELM_API int pCountChildren(PHandle entity);
PELM_API PHandle pGetChild(PHandle entity, int index);
PELM_API PHandle pFindChild(PHandle entity, const char* name);
PELM_API PHandle pGetParent(PHandle entity);
PELM_API float pEntityDistance(PHandle first, PHandle second);
PELM_API float pGetMatElement(PHandle entity, int row, int column);
PELM_API PHandle pCreatePivot(PHandle parent);
PELM_API PHandle pCopyEntity(PHandle entity, PHandle parent);
PELM_API void pFreeEntity(PHandle entity);
PELM_API void pClearWorld(int entities, int brushes, int textures);

/* ---- Frame loop ---------------------------------------------------------------------- */
PELM_API void pUpdateWorld(float speed);
PELM_API void pRenderWorld(float tween);
PELM_API int pFlip(void);
PELM_API int pTrisRendered(void);
PELM_API int pGetFPS(void);

/* ---- Draw order and fade ------------------------------------------------------------- */
PELM_API void pEntityOrder(PHandle entity, int order);
PELM_API void pEntityAutoFade(PHandle entity, float near_distance, float far_distance);

/* ---- Input --------------------------------------------------------------------------- */
PELM_API int pKeyDown(int scan_code);
PELM_API int pKeyHit(int scan_code);
PELM_API int pKeyUp(int scan_code);
PELM_API int pGetKey(void);
PELM_API int pWaitKey(void);
PELM_API int pMouseDown(int button);
PELM_API int pMouseHit(int button);
PELM_API int pMouseX(void);
PELM_API int pMouseY(void);
PELM_API int pMouseZ(void);
PELM_API int pMouseXSpeed(void);
PELM_API int pMouseYSpeed(void);
PELM_API int pMouseZSpeed(void);
PELM_API int pMoveMouse(int x, int y);
PELM_API void pUpdateIM(void);

/* ---- Cameras ------------------------------------------------------------------------- */
PELM_API PHandle pCreateCamera(PHandle parent);
PELM_API void pCameraZoom(PHandle camera, float zoom);
PELM_API void pCameraRange(PHandle camera, float near_range, float far_range);
PELM_API void pCameraViewport(PHandle camera, int x, int y, int width, int height);
PELM_API void pCameraProjMode(PHandle camera, int mode);
PELM_API void pCameraClsMode(PHandle camera, int colour, int depth);
PELM_API void pCameraClsColor(PHandle camera, float r, float g, float b);
PELM_API void pCameraFogMode(PHandle camera, int mode);
PELM_API void pCameraFogRange(PHandle camera, float near_range, float far_range);
PELM_API void pCameraFogColor(PHandle camera, float r, float g, float b);
PELM_API void pCameraClipPlane(PHandle camera, int index, int enabled, float a, float b, float c, float d);
PELM_API int pMaxClipPlanes(void);
PELM_API void pCameraProject(PHandle camera, float x, float y, float z);
PELM_API float pProjectedX(void);
PELM_API float pProjectedY(void);
PELM_API float pProjectedZ(void);
PELM_API int pEntityInView(PHandle entity, PHandle camera);

/* ---- Lights -------------------------------------------------------------------------- */
PELM_API PHandle pCreateLight(int type);
PELM_API void pLightRange(PHandle light, float range);
PELM_API void pLightColor(PHandle light, float r, float g, float b);
PELM_API void pLightConeAngles(PHandle light, float inner, float outer);
PELM_API void pAmbientLight(int r, int g, int b);

/* ---- Surfaces and meshes ------------------------------------------------------------- */
PELM_API int pAddVertex(PHandle surface, float x, float y, float z, float u, float v, float w);
PELM_API int pAddTriangle(PHandle surface, int i0, int i1, int i2);
PELM_API void pVertexCoords(PHandle surface, int vertex, float x, float y, float z);
PELM_API void pVertexNormal(PHandle surface, int vertex, float nx, float ny, float nz);
PELM_API void pVertexColor(PHandle surface, int vertex, float r, float g, float b, float a);
PELM_API void pVertexTexCoords(PHandle surface, int vertex, float u, float v, float w, int set);
PELM_API int pTriangleVertex(PHandle surface, int triangle, int corner);
PELM_API int pCountVertices(PHandle surface);
PELM_API int pCountTriangles(PHandle surface);
PELM_API float pVertexX(PHandle surface, int vertex);
PELM_API float pVertexY(PHandle surface, int vertex);
PELM_API float pVertexZ(PHandle surface, int vertex);
PELM_API float pVertexNX(PHandle surface, int vertex);
PELM_API float pVertexNY(PHandle surface, int vertex);
PELM_API float pVertexNZ(PHandle surface, int vertex);
PELM_API float pVertexU(PHandle surface, int vertex, int set);
PELM_API float pVertexV(PHandle surface, int vertex, int set);
PELM_API float pVertexW(PHandle surface, int vertex, int set);
PELM_API float pVertexRed(PHandle surface, int vertex);
PELM_API float pVertexGreen(PHandle surface, int vertex);
PELM_API float pVertexBlue(PHandle surface, int vertex);
PELM_API float pVertexAlpha(PHandle surface, int vertex);
PELM_API PHandle pGetSufraceBrush(PHandle surface);
PELM_API PHandle pFindSurface(PHandle entity, PHandle brush);
PELM_API void pClearSurface(PHandle surface, int vertices, int triangles);
PELM_API void pPaintSurface(PHandle surface, PHandle brush);
PELM_API void pSetMeshVNIB(PHandle mesh, const float* positions, const float* normals, const int* indices, const int* vertex_map, int vertex_count, int triangle_count);
PELM_API float* pGetMeshVB(PHandle mesh);
PELM_API int* pGetMeshIB(PHandle mesh);
PELM_API int pGetMeshVBSize(PHandle mesh);
PELM_API int pGetMeshIBSize(PHandle mesh);
PELM_API void pDeleteMeshVB(PHandle mesh);
PELM_API void pDeleteMeshIB(PHandle mesh);
PELM_API void pUpdateMeshVBPositions(PHandle mesh, const float* positions);
PELM_API void pUpdateMeshVBNormals(PHandle mesh, const float* normals);
PELM_API void pUpdateMeshIB(PHandle mesh, const int* indices);
PELM_API PHandle pCreateMesh(PHandle parent);
PELM_API PHandle pCreateCube(PHandle parent);
PELM_API PHandle pCreateSurface(PHandle entity, PHandle brush);
PELM_API int pCountSurfaces(PHandle entity);
PELM_API PHandle pGetSurface(PHandle entity, int index);
PELM_API void pAddMesh(PHandle destination, PHandle source);
PELM_API PHandle pCopyMesh(PHandle entity, PHandle parent);
PELM_API float pMeshWidth(PHandle entity);
PELM_API float pMeshHeight(PHandle entity);
PELM_API float pMeshDepth(PHandle entity);
PELM_API void pFlipMesh(PHandle entity);
PELM_API void pUpdateNormals(PHandle entity);
PELM_API void pScaleMesh(PHandle entity, float x, float y, float z);
PELM_API void pRotateMesh(PHandle entity, float pitch, float yaw, float roll);
PELM_API void pPositionMesh(PHandle entity, float x, float y, float z);
PELM_API void pSetNeedUpdateBoundingSphere(PHandle entity, int flag);

/* ---- Primitives ---------------------------------------------------------------------- */
PELM_API PHandle pCreateSphere(int segments, PHandle parent);
PELM_API PHandle pCreateCylinder(int segments, int solid, PHandle parent);
PELM_API PHandle pCreateCone(int segments, int solid, PHandle parent);

/* ---- Model loading ------------------------------------------------------------------- */
PELM_API PHandle pLoadMesh(const char* file_name, PHandle parent);
PELM_API PHandle pLoadAnimMesh(const char* file_name, PHandle parent);
PELM_API PHandle pLoadMeshTest(const char* file_name, PHandle parent);
PELM_API PHandle pLoadMeshInThread(const char* file_name, PHandle parent);

/* ---- Animation ----------------------------------------------------------------------- */
PELM_API void pAnimate(PHandle entity, int mode, float speed, int sequence, int transition, const char* bone_name);
PELM_API int pExtractAnimSeq(PHandle entity, int first_frame, int last_frame, int sequence);
PELM_API int pAnimating(PHandle entity, const char* bone_name);
PELM_API float pAnimTime(PHandle entity, const char* bone_name);
PELM_API int pAnimSeq(PHandle entity, const char* bone_name);
PELM_API float pAnimLength(PHandle entity, const char* bone_name);
PELM_API void pSetAnimTime(PHandle entity, float time, const char* bone_name);
PELM_API float pAnimSpeed(PHandle entity, const char* bone_name);
PELM_API void pSetAnimSpeed(PHandle entity, float speed, const char* bone_name);
PELM_API int pLoadAnimSeq(PHandle entity, const char* file_name);
PELM_API void pSetSkinningMethod(int method);
PELM_API void pSetBonesArrayName(PHandle entity, const char* name);

/* ---- Terrains ------------------------------------------------------------------------ */
PELM_API PHandle pCreateTerrain(int size, PHandle parent);
PELM_API PHandle pLoadTerrain(const char* file_name, PHandle parent);
PELM_API void pModifyTerrain(PHandle terrain, int x, int z, float height, int real_time);
PELM_API void pTerrainShading(PHandle terrain, int enable);
PELM_API float pTerrainHeight(PHandle terrain, int column, int row);
PELM_API float pTerrainSize(PHandle terrain);
PELM_API float pTerrainX(PHandle terrain, float x, float y, float z);
PELM_API float pTerrainY(PHandle terrain, float x, float y, float z);
PELM_API float pTerrainZ(PHandle terrain, float x, float y, float z);

/* ---- Particles ----------------------------------------------------------------------- */
PELM_API PHandle pCreateParticleSystem(PHandle texture, int frame, float point_size, float max_point_size, PHandle parent);
PELM_API void pParticleSystemTexture(PHandle system, PHandle texture, int frame);
PELM_API int pParticlesCounter(PHandle system);
PELM_API int pCreateParticle(PHandle system, int life);
PELM_API void pFreeParticle(PHandle system, int id);
PELM_API void pPositionParticle(PHandle system, int id, float x, float y, float z);
PELM_API void pMoveParticle(PHandle system, int id, float dx, float dy, float dz);
PELM_API float pParticleX(PHandle system, int id);
PELM_API float pParticleY(PHandle system, int id);
PELM_API float pParticleZ(PHandle system, int id);
PELM_API void pParticleDirection(PHandle system, int id, float x, float y, float z);
PELM_API float pParticleDX(PHandle system, int id);
PELM_API float pParticleDY(PHandle system, int id);
PELM_API float pParticleDZ(PHandle system, int id);
PELM_API void pSetParticleVelocity(PHandle system, int id, float velocity);
PELM_API float pParticleVelocity(PHandle system, int id);
PELM_API void pSetParticleAcceleration(PHandle system, int id, float acceleration);
PELM_API float pParticleAcceleration(PHandle system, int id);
PELM_API void pSetParticleAge(PHandle system, int id, int age);
PELM_API int pParticleAge(PHandle system, int id);
PELM_API void pParticleColor(PHandle system, int id, float red, float green, float blue);
PELM_API float pParticleRed(PHandle system, int id);
PELM_API float pParticleGreen(PHandle system, int id);
PELM_API float pParticleBlue(PHandle system, int id);

/* ---- 3D sprites ---------------------------------------------------------------------- */
PELM_API PHandle pCreateSprite(PHandle parent);
PELM_API PHandle pLoadSprite(const char* file, int flags, PHandle parent);
PELM_API void pSpriteViewMode(PHandle sprite, int mode);
PELM_API void pHandleSprite(PHandle sprite, float x, float y);
PELM_API void pRotateSprite(PHandle sprite, float angle);
PELM_API void pScaleSprite(PHandle sprite, float x, float y);

/* ---- Collisions ---------------------------------------------------------------------- */
PELM_API void pCollisions(int source_type, int destination_type, int method, int response);
PELM_API void pEntityType(PHandle entity, int type, int ignored);
PELM_API int pGetEntityType(PHandle entity);
PELM_API void pEntityRadius(PHandle entity, float radius);
/* The box origin is kept but plays no part: a collision box is centred on its entity. */
PELM_API void pEntityBox(PHandle entity, float x, float y, float z, float width, float height, float depth);
PELM_API int pCountCollisions(PHandle entity);
PELM_API float pCollisionX(PHandle entity, int index);
PELM_API float pCollisionY(PHandle entity, int index);
PELM_API float pCollisionZ(PHandle entity, int index);
PELM_API float pCollisionNX(PHandle entity, int index);
PELM_API float pCollisionNY(PHandle entity, int index);
PELM_API float pCollisionNZ(PHandle entity, int index);
PELM_API int pCollisionTime(PHandle entity, int index);
PELM_API int pCollisionTriangle(PHandle entity, int index);
PELM_API PHandle pCollisionEntity(PHandle entity, int index);
PELM_API PHandle pCollisionSurface(PHandle entity, int index);
/* Frees the arrays pGetMeshVB and pGetMeshIB handed out for either mesh, whatever the answer. */
PELM_API int pMeshesIntersect(PHandle first, PHandle second);

/* ---- Picking ------------------------------------------------------------------------- */
PELM_API void pEntityPickMode(PHandle entity, int mode, int ignored);
PELM_API PHandle pEntityPick(PHandle entity, float range);
PELM_API PHandle pLinePick(float x, float y, float z, float dx, float dy, float dz, float range);
PELM_API PHandle pCameraPick(PHandle camera, float x, float y);
PELM_API float pPickedX(void);
PELM_API float pPickedY(void);
PELM_API float pPickedZ(void);
PELM_API float pPickedNX(void);
PELM_API float pPickedNY(void);
PELM_API float pPickedNZ(void);
PELM_API PHandle pPickedEntity(void);
PELM_API PHandle pPickedSurface(void);
PELM_API int pPickedTriangle(void);
PELM_API int pPickedTime(void);

/* ---- Textures ------------------------------------------------------------------------ */
PELM_API PHandle pCreateTexture(int width, int height, int flags, int unused);
PELM_API PHandle pLoadTexture(const char* file, int flags);
PELM_API PHandle pLoadAnimTexture(const char* file, int flags, int frame_width, int frame_height, int first_frame, int frame_count);
PELM_API void pFreeTexture(PHandle texture);
PELM_API int pTextureWidth(PHandle texture);
PELM_API int pTextureHeight(PHandle texture);
PELM_API int pGetTextureFrames(PHandle texture);
PELM_API void pTextureBlend(PHandle texture, int blend);
PELM_API void pTextureCoords(PHandle texture, int set);
PELM_API void pPositionTexture(PHandle texture, float u, float v);
PELM_API void pScaleTexture(PHandle texture, float u, float v);
PELM_API void pRotateTexture(PHandle texture, float angle);
PELM_API const char* pTextureName(PHandle texture);
PELM_API int pSetTextureFiltering(int mode);

/* ---- Texture buffers ----------------------------------------------------------------- */
PELM_API void pSetCubeFace(PHandle texture, int face);
PELM_API PHandle pGetTextureSurface(PHandle texture, int frame);

/* ---- Pixel buffers ------------------------------------------------------------------- */
PELM_API int pGraphicsBuffer(void);
PELM_API int pImageBuffer(PHandle image, int frame);
PELM_API int pTextureBuffer(PHandle texture, int frame);
PELM_API void pSetBuffer(int code);
PELM_API void pLockBuffer(int code);
PELM_API void pUnlockBuffer(int code);
PELM_API int pReadPixel(int x, int y, int code);
PELM_API int pReadPixelFast(int x, int y, int code);
PELM_API void pWritePixel(int x, int y, int pixel, int code);
PELM_API void pWritePixelFast(int x, int y, int pixel, int code);
PELM_API void pCopyPixel(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code);
PELM_API void pCopyPixelFast(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code);
PELM_API void pCopyRect(int source_x, int source_y, int width, int height, int dest_x, int dest_y, int source_code, int dest_code);
PELM_API void pSaveBuffer(int code, const char* file);
PELM_API void pLoadBuffer(int code, const char* file);
PELM_API int pGetColor(int x, int y);
PELM_API void pStretchRect(PHandle source, int source_left, int source_top, int source_right, int source_bottom, PHandle dest, int dest_left, int dest_top, int dest_right, int dest_bottom, int ignored);
PELM_API void pStretchBackBuffer(PHandle texture, int left, int top, int right, int bottom, int ignored);

/* ---- Brushes and materials ----------------------------------------------------------- */
PELM_API PHandle pGetEntityBrush(PHandle entity);
PELM_API void pPaintEntity(PHandle entity, PHandle brush);
PELM_API void pPaintMesh(PHandle entity, PHandle brush);
PELM_API void pEntityColor(PHandle entity, float r, float g, float b);
PELM_API void pEntityAlpha(PHandle entity, float alpha);
PELM_API void pEntityShininess(PHandle entity, float shininess);
PELM_API void pEntityBlend(PHandle entity, int blend);
PELM_API void pEntityFX(PHandle entity, int fx);
PELM_API void pEntityTexture(PHandle entity, PHandle texture, int frame, int index);
PELM_API void pEntitySpecularColor(PHandle entity, float r, float g, float b);
PELM_API void pEntityAmbientColor(PHandle entity, float r, float g, float b);
PELM_API void pEntityEmissiveColor(PHandle entity, float r, float g, float b);
PELM_API float pGetEntityAlpha(PHandle entity);
PELM_API PHandle pCreateBrush(float r, float g, float b);
PELM_API PHandle pLoadBrush(const char* file, int flags, int unused1, int unused2);
PELM_API void pFreeBrush(PHandle brush);
PELM_API void pBrushColor(PHandle brush, float r, float g, float b);
PELM_API void pBrushAlpha(PHandle brush, float alpha);
PELM_API void pBrushShininess(PHandle brush, float shininess);
PELM_API void pBrushBlend(PHandle brush, int blend);
PELM_API void pBrushFX(PHandle brush, int fx);
PELM_API void pBrushTexture(PHandle brush, PHandle texture, int frame, int index);
PELM_API PHandle pGetBrushTexture(PHandle brush, int index);

/* ---- Shaders ------------------------------------------------------------------------- */
PELM_API PHandle pLoadVertexShader(const char* file, const char* entry, int version);
PELM_API PHandle pLoadPixelShader(const char* file, const char* entry, int version);
PELM_API void pSetVertexShaderDefaults(PHandle shader);
PELM_API void pSetPixelShaderDefaults(PHandle shader);
PELM_API void pSetEntityVertexShader(PHandle entity, PHandle shader);
PELM_API void pSetEntityPixelShader(PHandle entity, PHandle shader);

/* ---- Effects ------------------------------------------------------------------------- */
PELM_API PHandle pLoadFXFile(const char* file);
PELM_API void pFreeEffect(PHandle effect);
PELM_API void pSetEntityEffect(PHandle entity, PHandle effect);
PELM_API void pSetEffectTechnique(PHandle entity, const char* technique);
PELM_API int pValidateEffectTechnique(PHandle effect, const char* technique);

/* ---- Shader constants ---------------------------------------------------------------- */
PELM_API void pSetVertexShaderFloat(PHandle entity, const char* name, float value);
PELM_API void pSetVertexShaderInt(PHandle entity, const char* name, int value);
PELM_API void pSetVertexShaderBool(PHandle entity, const char* name, int value);
PELM_API void pSetVertexShaderVector(PHandle entity, const char* name, float x, float y, float z, float w);
PELM_API void pSetVertexShaderMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
PELM_API void pSetVertexShaderMatrixSemantic(PHandle entity, const char* name, int semantic);
PELM_API void pSetPixelShaderFloat(PHandle entity, const char* name, float value);
PELM_API void pSetPixelShaderInt(PHandle entity, const char* name, int value);
PELM_API void pSetPixelShaderBool(PHandle entity, const char* name, int value);
PELM_API void pSetPixelShaderVector(PHandle entity, const char* name, float x, float y, float z, float w);
PELM_API void pSetPixelShaderMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
PELM_API void pSetPixelShaderMatrixSemantic(PHandle entity, const char* name, int semantic);
PELM_API void pSetEffectFloat(PHandle entity, const char* name, float value);
PELM_API void pSetEffectInt(PHandle entity, const char* name, int value);
PELM_API void pSetEffectBool(PHandle entity, const char* name, int value);
PELM_API void pSetEffectVector(PHandle entity, const char* name, float x, float y, float z, float w);
PELM_API void pSetEffectMatrix(PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
PELM_API void pSetEffectMatrixSemantic(PHandle entity, const char* name, int semantic);
PELM_API void pSetPixelShaderTexture(PHandle entity, const char* name, PHandle texture, int frame);
PELM_API void pSetEffectTexture(PHandle entity, const char* name, PHandle texture, int frame);
PELM_API void pDeleteVertexShaderConstant(PHandle entity, const char* name);
PELM_API void pDeletePixelShaderConstant(PHandle entity, const char* name);
PELM_API void pDeleteEffectConstant(PHandle entity, const char* name);
PELM_API void pClearVertexShaderConstants(PHandle entity);
PELM_API void pClearPixelShaderConstants(PHandle entity);
PELM_API void pClearEffectConstants(PHandle entity);
PELM_API void pSetPixelShaderEntityTexture(PHandle entity, const char* sampler, int slot);
PELM_API void pSetAdditionalMatrix(PHandle entity, int slot, int source);

/* ---- Post effects -------------------------------------------------------------------- */
PELM_API void pEnablePostProcessing(int flag);
PELM_API PHandle pLoadPostEffect(const char* file, const char* entry, int version);
PELM_API void pSetPostEffect(PHandle effect, int slot);
PELM_API void pFreePostEffect(PHandle effect);
PELM_API void pSetPostEffectBaseSampler(PHandle effect, const char* name);
PELM_API void pSetPostEffectSceneSampler(PHandle effect, const char* name);
PELM_API void pSetPostEffectBaseSamplerScale(PHandle effect, float x, float y);
PELM_API void pSetPostEffectDefaults(PHandle effect);
PELM_API void pSetPostEffectInt(PHandle effect, const char* name, int value);
PELM_API void pSetPostEffectFloat(PHandle effect, const char* name, float value);
PELM_API void pSetPostEffectBool(PHandle effect, const char* name, int value);
PELM_API void pSetPostEffectVector(PHandle effect, const char* name, float x, float y, float z, float w);
PELM_API void pSetPostEffectTexture(PHandle effect, const char* name, PHandle texture);

/* ---- 2D images ----------------------------------------------------------------------- */
PELM_API PHandle pLoadImage(const char* file);
PELM_API PHandle pLoadAnimImage(const char* file, int frame_width, int frame_height, int first_frame, int frame_count);
PELM_API PHandle pCreateImage(int width, int height, int frames);
PELM_API void pFreeImage(PHandle image);
PELM_API int pAutoMidHandle(int flag);
PELM_API void pScaleImage(PHandle image, float x_scale, float y_scale);
PELM_API void pRotateImage(PHandle image, float angle);
PELM_API int pImageWidth(PHandle image);
PELM_API int pImageHeight(PHandle image);
PELM_API int pImageXHandle(PHandle image);
PELM_API int pImageYHandle(PHandle image);
PELM_API void pHandleImage(PHandle image, int x, int y);
PELM_API void pMidHandle(PHandle image);
PELM_API void pDrawImage(PHandle image, int x, int y, int frame);
PELM_API void pDrawImageRect(PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height, int frame);
PELM_API void pTileImage(PHandle image, int x, int y, int frame);
PELM_API void pSaveImage(PHandle image, const char* file, int frame);
PELM_API int pImageRectOverlap(PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height);
PELM_API int pImagesOverlap(PHandle image1, int x1, int y1, PHandle image2, int x2, int y2);
PELM_API int pImageRectCollide(PHandle image, int x, int y, int frame, int rect_x, int rect_y, int rect_width, int rect_height);
PELM_API int pImagesCollide(PHandle image1, int x1, int y1, int frame1, PHandle image2, int x2, int y2, int frame2);

/* ---- Fonts and text ------------------------------------------------------------------ */
PELM_API PHandle pLoadFont(const char* face_name, int size, int bold, int italic, int underline);
PELM_API PHandle pSetFont(PHandle font);
PELM_API void pFreeFont(PHandle font);
PELM_API int pFontWidth(void);
PELM_API int pFontHeight(void);
PELM_API int pStringWidth(const char* text);
PELM_API int pStringHeight(const char* text);
PELM_API void pText(int x, int y, const char* text, int centre_x, int centre_y);

/* ---- 2D drawing ---------------------------------------------------------------------- */
PELM_API void pOrigin(int x, int y);
PELM_API void pColor(int red, int green, int blue);
PELM_API int pColorRed(void);
PELM_API int pColorGreen(void);
PELM_API int pColorBlue(void);
PELM_API void pLine(int x1, int y1, int x2, int y2);
PELM_API void pRect(int x, int y, int width, int height, int solid);
PELM_API void pOval(int x, int y, int width, int height, int solid);

/* ---- Sound --------------------------------------------------------------------------- */
PELM_API PHandle pLoadSound(const char* file_name);
PELM_API PHandle pLoad3DSound(const char* file_name);
PELM_API void pFreeSound(PHandle sound);
PELM_API void pLoopSound(PHandle sound);
PELM_API void pSoundPitch(PHandle sound, int frequency);
PELM_API void pSoundVolume(PHandle sound, float volume);
PELM_API void pSoundPan(PHandle sound, float pan);
PELM_API int pPlaySound(PHandle sound);
PELM_API int pEmitSound(PHandle sound, PHandle entity);
PELM_API int pPlayMusic(const char* file_name);
PELM_API void pStopChannel(int channel);
PELM_API void pPauseChannel(int channel);
PELM_API void pResumeChannel(int channel);
PELM_API void pChannelPitch(int channel, int frequency);
PELM_API void pChannelVolume(int channel, float volume);
PELM_API void pChannelPan(int channel, float pan);
PELM_API int pChannelPlaying(int channel);
PELM_API PHandle pCreateListener(PHandle parent, float rolloff, float doppler, float distance);

#ifdef __cplusplus
}
#endif

#endif /* PELM3D_H */
