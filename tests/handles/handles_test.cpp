// Handles the host freed, and handles of another family, are reported by the export that gets
// them ("... does not exists!") instead of being used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/scene.h"

namespace {

using Handles = pelm_test::HeadlessScene;

struct ReportCase {
  const char* what;
  void (*call)();
  const char* text;
};

TEST_F(Handles, FreedAndForeignHandlesAreReported) {
  const ReportCase cases[] = {
      {"entity freed twice",
       [] {
         PHandle p = pCreatePivot(0);
         pFreeEntity(p);
         pFreeEntity(p);
       },
       "pFreeEntity\\(\\)(.|\n)*Entity does not exists!"},
      {"position of a freed entity",
       [] {
         PHandle m = pCreateCube(0);
         pFreeEntity(m);
         pEntityX(m, 0);
       },
       "pEntityX\\(\\)(.|\n)*Entity does not exists!"},
      {"child freed with its parent",
       [] {
         PHandle parent = pCreatePivot(0);
         PHandle child = pCreateCube(parent);
         pFreeEntity(parent);
         pPositionEntity(child, 1, 2, 3, 0);
       },
       "pPositionEntity\\(\\)(.|\n)*Entity does not exists!"},
      {"texture as an entity", [] { pPositionEntity(pCreateTexture(8, 8, 0, 0), 1, 2, 3, 0); },
       "pPositionEntity\\(\\)(.|\n)*Entity does not exists!"},
      {"mesh as a surface", [] { pCountVertices(pCreateCube(0)); },
       "pCountVertices\\(\\)(.|\n)*Surface does not exists!"},
      {"image drawn after its free",
       [] {
         PHandle image = pCreateImage(8, 8, 1);
         pFreeImage(image);
         pDrawImage(image, 0, 0, 0);
       },
       "pDrawImage\\(\\)(.|\n)*Image does not exists!"},
      {"brush freed under a surface",
       [] {
         PHandle mesh = pCreateCube(0);
         PHandle brush = pCreateBrush(255, 0, 0);
         pPaintEntity(mesh, brush);
         pFreeBrush(brush);
         pBrushAlpha(brush, 0.5f);
       },
       "pBrushAlpha\\(\\)(.|\n)*Brush does not exists!"},
      {"texture used after its free",
       [] {
         PHandle t = pCreateTexture(8, 8, 0, 0);
         pFreeTexture(t);
         pTextureWidth(t);
       },
       "pTextureWidth\\(\\)(.|\n)*Texture does not exists!"},
      {"brush as a texture", [] { pTextureWidth(pCreateBrush(1, 2, 3)); },
       "pTextureWidth\\(\\)(.|\n)*Texture does not exists!"},
      {"freed camera", [] {
         PHandle c = pCreateCamera(0);
         pFreeEntity(c);
         pCameraZoom(c, 2);
       },
       "pCameraZoom\\(\\)(.|\n)*does not exists!"},
      {"an address that is no object", [] { pEntityX(reinterpret_cast<PHandle>(&pEntityX), 0); },
       "pEntityX\\(\\)(.|\n)*Entity does not exists!"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.text);
  }
}

// A surface still names the brush it was made from while the host has it; once freed, the
// brush is gone from the host's view.
TEST_F(Handles, SurfaceBrushAfterTheBrushIsFreedIsNone) {
  PHandle mesh = pCreateMesh(0);
  PHandle brush = pCreateBrush(255, 0, 0);
  PHandle surface = pCreateSurface(mesh, brush);
  EXPECT_EQ(pGetSufraceBrush(surface), brush);
  pFreeBrush(brush);
  EXPECT_EQ(pGetSufraceBrush(surface), 0);
}

// Null texts are empty texts; null arrays change nothing; NaN reaches no int conversion.
TEST_F(Handles, NullTextsArraysAndNaNsAreHarmless) {
  pText(0, 0, nullptr, 1, 1);
  EXPECT_EQ(pStringWidth(nullptr), 0);
  EXPECT_EQ(pStringHeight(nullptr), pStringHeight(""));
  PHandle mesh = pCreateCube(0);
  const int vertices = pGetMeshVBSize(mesh);
  pSetMeshVNIB(mesh, nullptr, nullptr, nullptr, nullptr, 4, 2);
  pUpdateMeshVBPositions(mesh, nullptr);
  pUpdateMeshVBNormals(mesh, nullptr);
  pUpdateMeshIB(mesh, nullptr);
  EXPECT_EQ(pGetMeshVBSize(mesh), vertices);
  EXPECT_EQ(pelm::Clamp(std::nanf(""), 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(pelm::Clamp(std::nanf(""), -1.0f, 1.0f), -1.0f);
  PHandle camera = pCreateCamera(0);
  pCameraClsColor(camera, std::nanf(""), 300, -5);
  pCameraFogColor(camera, std::nanf(""), 1, 2);
  for (const char* what : {"texture", "anim texture", "brush", "sprite"}) {
    SCOPED_TRACE(what);
    EXPECT_EXIT(
        {
          if (what[0] == 't') pLoadTexture(nullptr, 0);
          if (what[0] == 'a') pLoadAnimTexture(nullptr, 0, 8, 8, 0, 1);
          if (what[0] == 'b') pLoadBrush(nullptr, 0, 0, 0);
          if (what[0] == 's') pLoadSprite(nullptr, 0, 0);
        },
        testing::ExitedWithCode(1), "Can't load");
  }
}

// Before pGraphics3D there is no device: the exports that need one say so.
TEST(BeforeGraphics, ExportsThatNeedTheDeviceReportIt) {
  const ReportCase cases[] = {
      {"pCls", [] { pCls(); }, "pCls\\(\\)"},
      {"pFlip", [] { pFlip(); }, "pFlip\\(\\)"},
      {"pRenderWorld", [] { pRenderWorld(0); }, "pRenderWorld\\(\\)"},
      {"pCreateCube", [] { pCreateCube(0); }, "pCreateCube\\(\\)"},
      {"pCreateLight", [] { pCreateLight(1); }, "pCreateLight\\(\\)"},
      {"pLoadTexture", [] { pLoadTexture("a.png", 0); }, "pLoadTexture\\(\\)"},
      {"pLoadImage", [] { pLoadImage("a.png"); }, "pLoadImage\\(\\)"},
      {"pLoadFont", [] { pLoadFont("Arial", 12, 0, 0, 0); }, "pLoadFont\\(\\)"},
      {"pLine", [] { pLine(0, 0, 5, 5); }, "pLine\\(\\)"},
      {"pWireframe", [] { pWireframe(1); }, "pWireframe\\(\\)"},
      {"pDither", [] { pDither(1); }, "pDither\\(\\)"},
      {"pAntiAlias", [] { pAntiAlias(1); }, "pAntiAlias\\(\\)"},
      {"pGetMaxPixelShaderVersion", [] { pGetMaxPixelShaderVersion(); }, "pGetMaxPixelShaderVersion\\(\\)"},
      {"pGetMaxVertexShaderVersion", [] { pGetMaxVertexShaderVersion(); }, "pGetMaxVertexShaderVersion\\(\\)"},
      {"pMaxClipPlanes", [] { pMaxClipPlanes(); }, "pMaxClipPlanes\\(\\)"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(1),
                std::string(c.text) + "(.|\n)*Graphics are not started!");
  }
  EXPECT_EXIT(pSetCubeFace(0, 1), testing::ExitedWithCode(1), "pSetCubeFace\\(\\)(.|\n)*Texture does not exists!");
  EXPECT_EXIT(pGetTextureSurface(0, 0), testing::ExitedWithCode(1),
              "pGetTextureSurface\\(\\)(.|\n)*Texture does not exists!");
}

// The window title is the engine's own copy: the host may free its text at once.
TEST(BeforeGraphics, TheTitleIsCopied) {
  char* title = strdup("Mine");
  EXPECT_EQ(pAppTitle(title), title);
  std::free(title);
  EXPECT_STREQ(pelm::WindowTitle, "Mine");
}

}  // namespace
