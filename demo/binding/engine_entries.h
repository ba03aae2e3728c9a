// Every engine function the program knows, in the order the binding looks them up:
//   X(result, plain name, argument bytes, (parameters))
// The decorated export name is "_" + plain name + "@" + argument bytes. The parameter lists
// are the exports' own C signatures; a slot whose name the engine does not export keeps the
// signature its callers use.
//
// Kept as the engine's interface was first published: the seven "DX" names, the correctly
// spelt _pGetSurfaceBrush@4 and _pAlignToVector@24 (exported as pGetSufraceBrush and
// pAlingToVector) and _pGraphicsBuffer@4 (exported without arguments) are looked up but never
// found, so their slots stay unbound.
#pragma once

#define PELM_ENGINE_ENTRIES(X) \
  X(PHandle, pGraphics3D, 20, (int width, int height, int depth, int mode, int vertical_sync)) \
  X(int, pGraphicsWidth, 0, ()) \
  X(int, pGraphicsHeight, 0, ()) \
  X(int, pGraphicsDepth, 0, ()) \
  X(PHandle, pLoadDXmesh, 12, (const char* file, PHandle parent, int flags)) \
  X(PHandle, pCreateDXCube, 4, (PHandle parent)) \
  X(PHandle, pCreateDXSprite, 4, (PHandle parent)) \
  X(void, pDXSpritePosition, 16, (PHandle sprite, float x, float y, float z)) \
  X(void, pDXSpriteRotate, 16, (PHandle sprite, float pitch, float yaw, float roll)) \
  X(void, pDXSpriteScale, 12, (PHandle sprite, float x, float y)) \
  X(void, pDXSpriteAlpha, 8, (PHandle sprite, float alpha)) \
  X(int, pMouseDown, 4, (int button)) \
  X(int, pMouseX, 0, ()) \
  X(int, pMouseY, 0, ()) \
  X(int, pMouseZ, 0, ()) \
  X(int, pMouseXSpeed, 0, ()) \
  X(int, pMouseYSpeed, 0, ()) \
  X(int, pMouseZSpeed, 0, ()) \
  X(int, pMoveMouse, 8, (int x, int y)) \
  X(int, pMouseHit, 4, (int button)) \
  X(PHandle, pLoadAnimMesh, 8, (const char* file_name, PHandle parent)) \
  X(void, pPositionEntity, 20, (PHandle entity, float x, float y, float z, int global)) \
  X(void, pMoveEntity, 20, (PHandle entity, float x, float y, float z, int ignored)) \
  X(void, pScaleEntity, 20, (PHandle entity, float x, float y, float z, int ignored)) \
  X(void, pRotateEntity, 20, (PHandle entity, float pitch, float yaw, float roll, int global)) \
  X(void, pTurnEntity, 20, (PHandle entity, float pitch, float yaw, float roll, int global)) \
  X(PHandle, pLoadMesh, 8, (const char* file_name, PHandle parent)) \
  X(void, pEntityParent, 12, (PHandle child, PHandle parent, int global)) \
  X(PHandle, pCopyEntity, 8, (PHandle entity, PHandle parent)) \
  X(void, pEntityPickMode, 12, (PHandle entity, int mode, int ignored)) \
  X(void, pTranslateEntity, 20, (PHandle entity, float x, float y, float z, int ignored)) \
  X(void, pPointEntity, 12, (PHandle first, PHandle second, float roll)) \
  X(void, pShowEntity, 4, (PHandle entity)) \
  X(void, pHideEntity, 4, (PHandle entity)) \
  X(void, pNameEntity, 8, (PHandle entity, const char* name)) \
  X(void, pEntityAlpha, 8, (PHandle entity, float alpha)) \
  X(void, pEntityColor, 16, (PHandle entity, float r, float g, float b)) \
  X(void, pEntityBlend, 8, (PHandle entity, int blend)) \
  X(void, pEntityFX, 8, (PHandle entity, int fx)) \
  X(void, pFreeEntity, 4, (PHandle entity)) \
  X(void, pEntityOrder, 8, (PHandle entity, int order)) \
  X(float, pEntityDistance, 8, (PHandle first, PHandle second)) \
  X(void, pEntitySpecularColor, 16, (PHandle entity, float r, float g, float b)) \
  X(void, pEntityAutoFade, 12, (PHandle entity, float near_distance, float far_distance)) \
  X(void, pEntityShininess, 8, (PHandle entity, float shininess)) \
  X(float, pEntityX, 8, (PHandle entity, int global)) \
  X(float, pEntityY, 8, (PHandle entity, int global)) \
  X(float, pEntityZ, 8, (PHandle entity, int global)) \
  X(float, pEntityRoll, 8, (PHandle entity, int global)) \
  X(float, pEntityYaw, 8, (PHandle entity, int global)) \
  X(float, pEntityPitch, 8, (PHandle entity, int global)) \
  X(const char*, pEntityName, 4, (PHandle entity)) \
  X(PHandle, pGetParent, 4, (PHandle entity)) \
  X(int, pCountChildren, 4, (PHandle entity)) \
  X(PHandle, pGetChild, 8, (PHandle entity, int index)) \
  X(PHandle, pFindChild, 8, (PHandle entity, const char* name)) \
  X(int, pEntityInView, 8, (PHandle entity, PHandle camera)) \
  X(PHandle, pEntityPick, 8, (PHandle entity, float range)) \
  X(PHandle, pCreateCamera, 4, (PHandle parent)) \
  X(void, pCameraFogMode, 8, (PHandle camera, int mode)) \
  X(void, pCameraFogRange, 12, (PHandle camera, float near_range, float far_range)) \
  X(void, pCameraFogColor, 16, (PHandle camera, float r, float g, float b)) \
  X(void, pCameraClsColor, 16, (PHandle camera, float r, float g, float b)) \
  X(void, pCameraClsMode, 12, (PHandle camera, int colour, int depth)) \
  X(void, pCameraViewport, 20, (PHandle camera, int x, int y, int width, int height)) \
  X(void, pCameraProjMode, 8, (PHandle camera, int mode)) \
  X(void, pCameraRange, 12, (PHandle camera, float near_range, float far_range)) \
  X(void, pCameraProject, 16, (PHandle camera, float x, float y, float z)) \
  X(PHandle, pCameraPick, 12, (PHandle camera, float x, float y)) \
  X(void, pCameraZoom, 8, (PHandle camera, float zoom)) \
  X(void, pDrawImage, 16, (PHandle image, int x, int y, int frame)) \
  X(void, pDrawImageRect, 32, (PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height, int frame)) \
  X(void, pSaveImage, 12, (PHandle image, const char* file, int frame)) \
  X(void, pTileImage, 16, (PHandle image, int x, int y, int frame)) \
  X(PHandle, pLoadImage, 4, (const char* file)) \
  X(PHandle, pLoadAnimImage, 20, (const char* file, int frame_width, int frame_height, int first_frame, int frame_count)) \
  X(void, pScaleImage, 12, (PHandle image, float x_scale, float y_scale)) \
  X(void, pRotateImage, 8, (PHandle image, float angle)) \
  X(int, pImageWidth, 4, (PHandle image)) \
  X(int, pImageHeight, 4, (PHandle image)) \
  X(int, pImagesCollide, 32, (PHandle image1, int x1, int y1, int frame1, PHandle image2, int x2, int y2, int frame2)) \
  X(int, pImagesOverlap, 24, (PHandle image1, int x1, int y1, PHandle image2, int x2, int y2)) \
  X(int, pImageRectCollide, 32, (PHandle image, int x, int y, int frame, int rect_x, int rect_y, int rect_width, int rect_height)) \
  X(int, pImageRectOverlap, 28, (PHandle image, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height)) \
  X(int, pImageXHandle, 4, (PHandle image)) \
  X(int, pImageYHandle, 4, (PHandle image)) \
  X(void, pHandleImage, 12, (PHandle image, int x, int y)) \
  X(void, pMidHandle, 4, (PHandle image)) \
  X(int, pAutoMidHandle, 4, (int flag)) \
  X(void, pFreeImage, 4, (PHandle image)) \
  X(PHandle, pCreateImage, 12, (int width, int height, int frames)) \
  X(void, pWritePixel, 16, (int x, int y, int pixel, int code)) \
  X(void, pWritePixelFast, 16, (int x, int y, int pixel, int code)) \
  X(int, pReadPixel, 12, (int x, int y, int code)) \
  X(int, pReadPixelFast, 12, (int x, int y, int code)) \
  X(void, pCopyPixel, 24, (int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code)) \
  X(void, pCopyPixelFast, 24, (int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code)) \
  X(int, pColorRed, 0, ()) \
  X(int, pColorBlue, 0, ()) \
  X(int, pColorGreen, 0, ()) \
  X(void, pCopyRect, 32, (int source_x, int source_y, int width, int height, int dest_x, int dest_y, int source_code, int dest_code)) \
  X(void, pStretchRect, 44, (PHandle source, int source_left, int source_top, int source_right, int source_bottom, PHandle dest, int dest_left, int dest_top, int dest_right, int dest_bottom, int ignored)) \
  X(void, pStretchBackBuffer, 24, (PHandle texture, int left, int top, int right, int bottom, int ignored)) \
  X(int, pGetColor, 8, (int x, int y)) \
  X(void, pCollisions, 16, (int source_type, int destination_type, int method, int response)) \
  X(void, pEntityType, 12, (PHandle entity, int type, int ignored)) \
  X(void, pEntityRadius, 8, (PHandle entity, float radius)) \
  X(int, pGetEntityType, 4, (PHandle entity)) \
  X(int, pCountCollisions, 4, (PHandle entity)) \
  X(float, pCollisionX, 8, (PHandle entity, int index)) \
  X(float, pCollisionY, 8, (PHandle entity, int index)) \
  X(float, pCollisionZ, 8, (PHandle entity, int index)) \
  X(float, pCollisionNX, 8, (PHandle entity, int index)) \
  X(float, pCollisionNY, 8, (PHandle entity, int index)) \
  X(float, pCollisionNZ, 8, (PHandle entity, int index)) \
  X(int, pCollisionTime, 8, (PHandle entity, int index)) \
  X(PHandle, pCollisionEntity, 8, (PHandle entity, int index)) \
  X(PHandle, pCollisionSurface, 8, (PHandle entity, int index)) \
  X(void, pEntityBox, 28, (PHandle entity, float x, float y, float z, float width, float height, float depth)) \
  X(PHandle, pCreateParticleSystem, 20, (PHandle texture, int frame, float point_size, float max_point_size, PHandle parent)) \
  X(void, pParticleSystemTexture, 12, (PHandle system, PHandle texture, int frame)) \
  X(int, pCreateParticle, 8, (PHandle system, int life)) \
  X(void, pPositionParticle, 20, (PHandle system, int id, float x, float y, float z)) \
  X(void, pMoveParticle, 20, (PHandle system, int id, float dx, float dy, float dz)) \
  X(float, pParticleX, 8, (PHandle system, int id)) \
  X(float, pParticleY, 8, (PHandle system, int id)) \
  X(float, pParticleZ, 8, (PHandle system, int id)) \
  X(float, pParticleDX, 8, (PHandle system, int id)) \
  X(float, pParticleDY, 8, (PHandle system, int id)) \
  X(float, pParticleDZ, 8, (PHandle system, int id)) \
  X(void, pParticleDirection, 20, (PHandle system, int id, float x, float y, float z)) \
  X(void, pSetParticleAge, 12, (PHandle system, int id, int age)) \
  X(int, pParticleAge, 8, (PHandle system, int id)) \
  X(void, pSetParticleAcceleration, 12, (PHandle system, int id, float acceleration)) \
  X(float, pParticleAcceleration, 8, (PHandle system, int id)) \
  X(void, pSetParticleVelocity, 12, (PHandle system, int id, float velocity)) \
  X(float, pParticleVelocity, 8, (PHandle system, int id)) \
  X(int, pParticlesCounter, 4, (PHandle system)) \
  X(void, pParticleColor, 20, (PHandle system, int id, float red, float green, float blue)) \
  X(float, pParticleRed, 8, (PHandle system, int id)) \
  X(float, pParticleGreen, 8, (PHandle system, int id)) \
  X(float, pParticleBlue, 8, (PHandle system, int id)) \
  X(void, pFreeParticle, 8, (PHandle system, int id)) \
  X(int, pAddVertex, 28, (PHandle surface, float x, float y, float z, float u, float v, float w)) \
  X(PHandle, pCreateSurface, 8, (PHandle entity, PHandle brush)) \
  X(void, pVertexTexCoords, 24, (PHandle surface, int vertex, float u, float v, float w, int set)) \
  X(float, pVertexU, 12, (PHandle surface, int vertex, int set)) \
  X(float, pVertexV, 12, (PHandle surface, int vertex, int set)) \
  X(float, pVertexW, 12, (PHandle surface, int vertex, int set)) \
  X(void, pClearSurface, 12, (PHandle surface, int vertices, int triangles)) \
  X(int, pAddTriangle, 16, (PHandle surface, int i0, int i1, int i2)) \
  X(void, pVertexCoords, 20, (PHandle surface, int vertex, float x, float y, float z)) \
  X(void, pVertexNormal, 20, (PHandle surface, int vertex, float nx, float ny, float nz)) \
  X(void, pVertexColor, 24, (PHandle surface, int vertex, float r, float g, float b, float a)) \
  X(int, pCountVertices, 4, (PHandle surface)) \
  X(int, pCountTriangles, 4, (PHandle surface)) \
  X(float, pVertexX, 8, (PHandle surface, int vertex)) \
  X(float, pVertexY, 8, (PHandle surface, int vertex)) \
  X(float, pVertexZ, 8, (PHandle surface, int vertex)) \
  X(float, pVertexNX, 8, (PHandle surface, int vertex)) \
  X(float, pVertexNY, 8, (PHandle surface, int vertex)) \
  X(float, pVertexNZ, 8, (PHandle surface, int vertex)) \
  X(float, pVertexRed, 8, (PHandle surface, int vertex)) \
  X(float, pVertexGreen, 8, (PHandle surface, int vertex)) \
  X(float, pVertexBlue, 8, (PHandle surface, int vertex)) \
  X(float, pVertexAlpha, 8, (PHandle surface, int vertex)) \
  X(int, pTriangleVertex, 12, (PHandle surface, int triangle, int corner)) \
  X(void, pPaintSurface, 8, (PHandle surface, PHandle brush)) \
  X(PHandle, pFindSurface, 8, (PHandle entity, PHandle brush)) \
  X(int, pCountSurfaces, 4, (PHandle entity)) \
  X(PHandle, pGetSurface, 8, (PHandle entity, int index)) \
  X(void, pUpdateNormals, 4, (PHandle entity)) \
  X(PHandle, pGetSurfaceBrush, 4, (PHandle surface)) \
  X(PHandle, pLoadTexture, 8, (const char* file, int flags)) \
  X(PHandle, pCreateTexture, 16, (int width, int height, int flags, int unused)) \
  X(void, pEntityTexture, 16, (PHandle entity, PHandle texture, int frame, int index)) \
  X(int, pTextureWidth, 4, (PHandle texture)) \
  X(int, pTextureHeight, 4, (PHandle texture)) \
  X(void, pTextureBlend, 8, (PHandle texture, int blend)) \
  X(void, pTextureCoords, 8, (PHandle texture, int set)) \
  X(PHandle, pLoadAnimTexture, 24, (const char* file, int flags, int frame_width, int frame_height, int first_frame, int frame_count)) \
  X(void, pFreeTexture, 4, (PHandle texture)) \
  X(int, pSetTextureFiltering, 4, (int mode)) \
  X(void, pPositionTexture, 12, (PHandle texture, float u, float v)) \
  X(void, pRotateTexture, 8, (PHandle texture, float angle)) \
  X(void, pScaleTexture, 12, (PHandle texture, float u, float v)) \
  X(const char*, pTextureName, 4, (PHandle texture)) \
  X(PHandle, pGetTextureSurface, 8, (PHandle texture, int frame)) \
  X(int, pGetTextureFrames, 4, (PHandle texture)) \
  X(PHandle, pCreateCube, 4, (PHandle parent)) \
  X(PHandle, pCreateSphere, 8, (int segments, PHandle parent)) \
  X(PHandle, pCreateCylinder, 12, (int segments, int solid, PHandle parent)) \
  X(PHandle, pCreatePivot, 4, (PHandle parent)) \
  X(PHandle, pCreateCone, 12, (int segments, int solid, PHandle parent)) \
  X(void, pAnimate, 24, (PHandle entity, int mode, float speed, int sequence, int transition, const char* bone_name)) \
  X(int, pExtractAnimSeq, 16, (PHandle entity, int first_frame, int last_frame, int sequence)) \
  X(int, pAnimating, 8, (PHandle entity, const char* bone_name)) \
  X(float, pAnimTime, 8, (PHandle entity, const char* bone_name)) \
  X(int, pAnimSeq, 8, (PHandle entity, const char* bone_name)) \
  X(float, pAnimLength, 8, (PHandle entity, const char* bone_name)) \
  X(void, pSetAnimTime, 12, (PHandle entity, float time, const char* bone_name)) \
  X(float, pAnimSpeed, 8, (PHandle entity, const char* bone_name)) \
  X(void, pSetAnimSpeed, 12, (PHandle entity, float speed, const char* bone_name)) \
  X(int, pLoadAnimSeq, 8, (PHandle entity, const char* file)) \
  X(void, pSetSkinningMethod, 4, (int method)) \
  X(PHandle, pCreateLight, 4, (int type)) \
  X(void, pLightRange, 8, (PHandle light, float range)) \
  X(void, pLightColor, 16, (PHandle light, float r, float g, float b)) \
  X(void, pLightConeAngles, 12, (PHandle light, float inner, float outer)) \
  X(void, pAmbientLight, 12, (int r, int g, int b)) \
  X(PHandle, pCreateMesh, 4, (PHandle parent)) \
  X(PHandle, pCopyMesh, 8, (PHandle entity, PHandle parent)) \
  X(void, pUpdateMeshVBPositions, 8, (PHandle mesh, const float* positions)) \
  X(void, pUpdateMeshVBNormals, 8, (PHandle mesh, const float* normals)) \
  X(void, pUpdateMeshIB, 8, (PHandle mesh, const int* indices)) \
  X(void, pScaleMesh, 16, (PHandle entity, float x, float y, float z)) \
  X(void, pRotateMesh, 16, (PHandle entity, float pitch, float yaw, float roll)) \
  X(void, pPositionMesh, 16, (PHandle entity, float x, float y, float z)) \
  X(float, pMeshWidth, 4, (PHandle entity)) \
  X(float, pMeshHeight, 4, (PHandle entity)) \
  X(float, pMeshDepth, 4, (PHandle entity)) \
  X(void, pFlipMesh, 4, (PHandle entity)) \
  X(void, pAddMesh, 8, (PHandle destination, PHandle source)) \
  X(int, pMeshesIntersect, 8, (PHandle mesh_a, PHandle mesh_b)) \
  X(float*, pGetMeshVB, 4, (PHandle mesh)) \
  X(int*, pGetMeshIB, 4, (PHandle mesh)) \
  X(int, pGetMeshVBSize, 4, (PHandle mesh)) \
  X(int, pGetMeshIBSize, 4, (PHandle mesh)) \
  X(void, pDeleteMeshVB, 4, (PHandle mesh)) \
  X(void, pDeleteMeshIB, 4, (PHandle mesh)) \
  X(void, pSetPostEffect, 8, (PHandle post_effect, int slot)) \
  X(void, pSetPostEffectVector, 24, (PHandle post_effect, const char* name, float x, float y, float z, float w)) \
  X(PHandle, pLoadPostEffect, 12, (const char* file, const char* function, int version)) \
  X(void, pSetPostEffectBaseSampler, 8, (PHandle post_effect, const char* sampler)) \
  X(void, pFreePostEffect, 4, (PHandle post_effect)) \
  X(void, pSetPostEffectInt, 12, (PHandle post_effect, const char* name, int value)) \
  X(void, pSetPostEffectBool, 12, (PHandle post_effect, const char* name, int value)) \
  X(void, pSetPostEffectFloat, 12, (PHandle post_effect, const char* name, float value)) \
  X(void, pSetPostEffectDefaults, 4, (PHandle post_effect)) \
  X(void, pSetPostEffectTexture, 12, (PHandle post_effect, const char* sampler, PHandle texture)) \
  X(void, pEnablePostProcessing, 4, (int flag)) \
  X(void, pSetPostEffectSceneSampler, 8, (PHandle post_effect, const char* sampler)) \
  X(void, pSetPostEffectBaseSamplerScale, 12, (PHandle post_effect, float x, float y)) \
  X(void, pSetVertexShaderVector, 24, (PHandle entity, const char* name, float x, float y, float z, float w)) \
  X(void, pSetPixelShaderVector, 24, (PHandle entity, const char* name, float x, float y, float z, float w)) \
  X(void, pSetPixelShaderTexture, 16, (PHandle entity, const char* name, PHandle texture, int frame)) \
  X(void, pSetPixelShaderEntityTexture, 12, (PHandle entity, const char* sampler, int slot)) \
  X(PHandle, pLoadVertexShader, 12, (const char* file, const char* entry, int version)) \
  X(PHandle, pLoadPixelShader, 12, (const char* file, const char* entry, int version)) \
  X(void, pSetEntityVertexShader, 8, (PHandle entity, PHandle shader)) \
  X(void, pSetEntityPixelShader, 8, (PHandle entity, PHandle shader)) \
  X(void, pSetVertexShaderBool, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetPixelShaderBool, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetVertexShaderInt, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetPixelShaderInt, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetVertexShaderFloat, 12, (PHandle entity, const char* name, float value)) \
  X(void, pSetPixelShaderFloat, 12, (PHandle entity, const char* name, float value)) \
  X(void, pSetVertexShaderMatrix, 72, (PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)) \
  X(void, pSetPixelShaderMatrix, 72, (PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)) \
  X(void, pSetVertexShaderDefaults, 4, (PHandle shader)) \
  X(void, pSetPixelShaderDefaults, 4, (PHandle shader)) \
  X(void, pSetVertexShaderMatrixSemantic, 12, (PHandle entity, const char* name, int semantic)) \
  X(void, pSetPixelShaderMatrixSemantic, 12, (PHandle entity, const char* name, int semantic)) \
  X(void, pDeleteVertexShaderConstant, 8, (PHandle entity, const char* name)) \
  X(void, pDeletePixelShaderConstant, 8, (PHandle entity, const char* name)) \
  X(void, pClearVertexShaderConstants, 4, (PHandle entity)) \
  X(void, pClearPixelShaderConstants, 4, (PHandle entity)) \
  X(int, pGetMaxPixelShaderVersion, 0, ()) \
  X(int, pGetMaxVertexShaderVersion, 0, ()) \
  X(PHandle, pLoadTerrain, 8, (const char* file, PHandle parent)) \
  X(void, pModifyTerrain, 20, (PHandle terrain, int x, int z, float height, int real_time)) \
  X(PHandle, pCreateTerrain, 8, (int size, PHandle parent)) \
  X(void, pTerrainShading, 8, (PHandle terrain, int enable)) \
  X(float, pTerrainHeight, 12, (PHandle terrain, int column, int row)) \
  X(float, pTerrainSize, 4, (PHandle terrain)) \
  X(float, pTerrainX, 16, (PHandle terrain, float x, float y, float z)) \
  X(float, pTerrainY, 16, (PHandle terrain, float x, float y, float z)) \
  X(float, pTerrainZ, 16, (PHandle terrain, float x, float y, float z)) \
  X(PHandle, pCreateBrush, 12, (float r, float g, float b)) \
  X(void, pBrushTexture, 16, (PHandle brush, PHandle texture, int frame, int index)) \
  X(PHandle, pLoadBrush, 16, (const char* file, int flags, int unused1, int unused2)) \
  X(void, pBrushColor, 16, (PHandle brush, float r, float g, float b)) \
  X(void, pBrushAlpha, 8, (PHandle brush, float alpha)) \
  X(void, pBrushShininess, 8, (PHandle brush, float shininess)) \
  X(void, pBrushBlend, 8, (PHandle brush, int blend)) \
  X(void, pBrushFX, 8, (PHandle brush, int fx)) \
  X(void, pPaintEntity, 8, (PHandle entity, PHandle brush)) \
  X(PHandle, pGetBrushTexture, 8, (PHandle brush, int index)) \
  X(PHandle, pGetEntityBrush, 4, (PHandle entity)) \
  X(void, pPaintMesh, 8, (PHandle entity, PHandle brush)) \
  X(void, pFreeBrush, 4, (PHandle brush)) \
  X(int, pImageBuffer, 8, (PHandle image, int frame)) \
  X(int, pTextureBuffer, 8, (PHandle texture, int frame)) \
  X(void, pSaveBuffer, 8, (int code, const char* file)) \
  X(void, pLoadBuffer, 8, (int code, const char* file)) \
  X(void, pSetBuffer, 4, (int code)) \
  X(int, pGraphicsBuffer, 4, (int unused)) \
  X(int, pBackBuffer, 0, ()) \
  X(void, pLockBuffer, 4, (int code)) \
  X(void, pUnlockBuffer, 4, (int code)) \
  X(void, pSetEffectTexture, 16, (PHandle entity, const char* name, PHandle texture, int frame)) \
  X(void, pSetEffectVector, 24, (PHandle entity, const char* name, float x, float y, float z, float w)) \
  X(PHandle, pLoadFXFile, 4, (const char* file)) \
  X(void, pFreeEffect, 4, (PHandle effect)) \
  X(void, pSetEntityEffect, 8, (PHandle entity, PHandle effect)) \
  X(void, pSetEffectInt, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetEffectBool, 12, (PHandle entity, const char* name, int value)) \
  X(void, pSetEffectFloat, 12, (PHandle entity, const char* name, float value)) \
  X(void, pSetEffectMatrix, 72, (PHandle entity, const char* name, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)) \
  X(void, pSetEffectMatrixSemantic, 12, (PHandle entity, const char* name, int semantic)) \
  X(void, pDeleteEffectConstant, 8, (PHandle entity, const char* name)) \
  X(void, pClearEffectConstants, 4, (PHandle entity)) \
  X(int, pValidateEffectTechnique, 8, (PHandle effect, const char* technique)) \
  X(void, pSetEffectTechnique, 8, (PHandle entity, const char* technique)) \
  X(PHandle, pLoadSprite, 12, (const char* file, int flags, PHandle parent)) \
  X(PHandle, pCreateSprite, 4, (PHandle parent)) \
  X(void, pRotateSprite, 8, (PHandle sprite, float angle)) \
  X(void, pScaleSprite, 12, (PHandle sprite, float x, float y)) \
  X(void, pHandleSprite, 12, (PHandle sprite, float x, float y)) \
  X(void, pSpriteViewMode, 8, (PHandle sprite, int mode)) \
  X(PHandle, pLinePick, 28, (float x, float y, float z, float dx, float dy, float dz, float range)) \
  X(float, pPickedX, 0, ()) \
  X(float, pPickedY, 0, ()) \
  X(float, pPickedZ, 0, ()) \
  X(float, pPickedNX, 0, ()) \
  X(float, pPickedNY, 0, ()) \
  X(float, pPickedNZ, 0, ()) \
  X(PHandle, pPickedEntity, 0, ()) \
  X(PHandle, pPickedSurface, 0, ()) \
  X(int, pPickedTriangle, 0, ()) \
  X(int, pPickedTime, 0, ()) \
  X(void, pAlignToVector, 24, (PHandle entity, float x, float y, float z, int axis, float rate)) \
  X(float, pVectorPitch, 12, (float x, float y, float z)) \
  X(float, pVectorYaw, 12, (float x, float y, float z)) \
  X(float, pDeltaPitch, 8, (PHandle first, PHandle second)) \
  X(float, pDeltaYaw, 8, (PHandle first, PHandle second)) \
  X(float, pTFormedX, 0, ()) \
  X(float, pTFormedY, 0, ()) \
  X(float, pTFormedZ, 0, ()) \
  X(void, pTFormPoint, 20, (float x, float y, float z, PHandle source, PHandle destination)) \
  X(void, pTFormVector, 20, (float x, float y, float z, PHandle source, PHandle destination)) \
  X(void, pTFormNormal, 20, (float x, float y, float z, PHandle source, PHandle destination)) \
  X(PHandle, pCreateListener, 16, (PHandle parent, float rolloff, float doppler, float distance)) \
  X(PHandle, pLoadSound, 4, (const char* file_name)) \
  X(PHandle, pLoad3DSound, 4, (const char* file_name)) \
  X(int, pEmitSound, 8, (PHandle sound, PHandle entity)) \
  X(void, pFreeSound, 4, (PHandle sound)) \
  X(void, pLoopSound, 4, (PHandle sound)) \
  X(void, pSoundPitch, 8, (PHandle sound, int frequency)) \
  X(void, pSoundVolume, 8, (PHandle sound, float volume)) \
  X(void, pSoundPan, 8, (PHandle sound, float pan)) \
  X(int, pPlaySound, 4, (PHandle sound)) \
  X(int, pPlayMusic, 4, (const char* file_name)) \
  X(void, pStopChannel, 4, (int channel)) \
  X(void, pPauseChannel, 4, (int channel)) \
  X(void, pResumeChannel, 4, (int channel)) \
  X(void, pChannelPitch, 8, (int channel, int frequency)) \
  X(void, pChannelPan, 8, (int channel, float pan)) \
  X(void, pChannelVolume, 8, (int channel, float volume)) \
  X(int, pChannelPlaying, 4, (int channel)) \
  X(PHandle, pLoadFont, 20, (const char* face_name, int size, int bold, int italic, int underline)) \
  X(PHandle, pSetFont, 4, (PHandle font)) \
  X(int, pFontWidth, 0, ()) \
  X(int, pFontHeight, 0, ()) \
  X(void, pFreeFont, 4, (PHandle font)) \
  X(void, pRenderWorld, 4, (float tween)) \
  X(void, pUpdateWorld, 4, (float speed)) \
  X(void, pRect, 20, (int x, int y, int width, int height, int solid)) \
  X(void, pOval, 20, (int x, int y, int width, int height, int solid)) \
  X(void, pText, 20, (int x, int y, const char* text, int centre_x, int centre_y)) \
  X(int, pStringWidth, 4, (const char* text)) \
  X(int, pStringHeight, 4, (const char* text)) \
  X(void, pLine, 16, (int x1, int y1, int x2, int y2)) \
  X(void, pOrigin, 8, (int x, int y)) \
  X(int, pTrisRendered, 0, ()) \
  X(void, pInitialize, 0, ()) \
  X(void, pCls, 0, ()) \
  X(int, pFlip, 0, ()) \
  X(void, pStartDebug, 4, (int ignored)) \
  X(const char*, pAppTitle, 4, (const char* title)) \
  X(void, pColor, 12, (int red, int green, int blue)) \
  X(void, pClsColor, 12, (int r, int g, int b)) \
  X(void, pDither, 4, (int flag)) \
  X(void, pClearWorld, 12, (int entities, int brushes, int textures)) \
  X(void, pWireframe, 4, (int flag)) \
  X(float, pProjectedX, 0, ()) \
  X(float, pProjectedY, 0, ()) \
  X(float, pProjectedZ, 0, ()) \
  X(float, pGetMatElement, 12, (PHandle entity, int row, int column)) \
  X(void, pAntiAlias, 4, (int flag)) \
  X(int, pSetAntiAliasType, 4, (int level)) \
  X(int, pGetMaxAntiAlias, 0, ()) \
  X(PHandle, pSetWND, 4, (PHandle window)) \
  X(void, pSetAdditionalMatrix, 12, (PHandle entity, int slot, int source)) \
  X(void, pSetBonesArrayName, 8, (PHandle entity, const char* name)) \
  X(void, pSetCubeFace, 8, (PHandle texture, int face)) \
  X(int, pKeyHit, 4, (int scan_code)) \
  X(int, pKeyDown, 4, (int scan_code)) \
  X(int, pGetKey, 0, ()) \
  X(int, pGetFPS, 0, ()) \
  X(PHandle, pSetRenderWindow, 4, (PHandle window)) \
  X(void, pCameraClipPlane, 28, (PHandle camera, int index, int enabled, float a, float b, float c, float d)) \
  X(int, pMaxClipPlanes, 0, ()) \
  X(PHandle, pGetDevice, 0, ()) \
  X(void, pUpdateIM, 0, ())
