/*
 * Covers the visual side of the engine as plain state, with nothing drawn: materials and
 * per-renderer overrides, scene fog and skybox, particle timing, camera choice and culling, and
 * rectangle corners. Most tests write small JSON assets to a temporary store, build a world on it
 * and read the values back through the components. The particle tests share a fixture with a
 * parent and a child effect, because calls on the parent can pass down to the child.
 */
#include <gtest/gtest.h>

#include "engine/presentation/camera.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "presentation_test_support.h"

namespace {

using present_test::RunUntil;
using present_test::TempAssets;

TEST(PresentationRender, SharedMaterialReachesEveryRendererAndBlocksStayOwn) {
  TempAssets assets;
  assets.Write("materials/Ground.json", R"({"shader": "Standard", "colours": {"_Color": [0.5, 0.5, 0.5, 1]},
                                            "textures": {"_MainTex": "Grass"}})");
  auto world = assets.MakeWorld();
  auto* a = world->CreateObject("A")->AddComponent<engine::Renderer>();
  auto* b = world->CreateObject("B")->AddComponent<engine::Renderer>();
  a->SetMaterial("Ground");
  b->SetMaterial("Ground");
  EXPECT_EQ(a->SharedMaterial().shader, "Standard");
  EXPECT_EQ(a->EffectiveTexture("_MainTex"), "Grass");

  // Night falls: one change of the shared material shows on both.
  a->SharedMaterial().properties.SetColour("_Color", engine::Colour(0.1f, 0.1f, 0.2f, 1));
  // Both renderers refer to one material, so a write through the first is read through the second.
  EXPECT_EQ(b->EffectiveColour("_Color"), engine::Colour(0.1f, 0.1f, 0.2f, 1));

  // A fading unit writes its own block: the other renderer keeps the material's value.
  engine::PropertyBlock block;
  block.SetFloat("_Alpha", 0.25f);
  block.SetTextureOffset("_MainTex", engine::Vec2(0.5f, 0));
  a->SetPropertyBlock(block);
  // The second argument is the fallback. Only the first renderer's block sets _Alpha and the
  // material does not, so the other one gets 1.
  EXPECT_FLOAT_EQ(a->EffectiveFloat("_Alpha", 1), 0.25f);
  EXPECT_FLOAT_EQ(b->EffectiveFloat("_Alpha", 1), 1.0f);
  EXPECT_EQ(a->EffectiveTextureOffset("_MainTex"), engine::Vec2(0.5f, 0));
  EXPECT_EQ(b->EffectiveTextureOffset("_MainTex"), engine::Vec2(0));

  b->SetEnabled(false);
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(a->Visible());
}

TEST(PresentationRender, MalformedMaterialAssetNamesFileAndPath) {
  TempAssets assets;
  assets.Write("materials/Bad.json", R"({"colours": {"_Color": [1, 1]}})");
  auto world = assets.MakeWorld();
  try {
    // The asset is read when it is asked for, so the error comes from here and not from making the
    // world. A colour of two numbers is refused.
    world->System<engine::MaterialLibrary>().Get("Bad");
    FAIL();
  } catch (const engine::LoadError& e) {
    EXPECT_NE(e.File().find("Bad.json"), std::string::npos);
    EXPECT_EQ(e.JsonPath(), "/colours/_Color");
  }
}

TEST(PresentationRender, SceneSetsFogAndSkybox) {
  TempAssets assets;
  assets.Write("scenes/Sky.json", R"({"objects": [{"name": "Render", "components": [
    {"type": "SceneRenderSettings", "fog": true, "fogColour": [0.2, 0.3, 0.4, 1], "skybox": "SkyDome"}]}]})");
  auto world = assets.MakeWorld();
  world->LoadScene("Sky");
  // The scene component only carries the data; the values end up in this one settings object of
  // the world.
  auto& rs = world->System<engine::RenderSettings>();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogColour, engine::Colour(0.2f, 0.3f, 0.4f, 1));
  EXPECT_EQ(rs.skybox, "SkyDome");
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    auto* o = world->CreateObject("Effect");
    fx = o->AddComponent<engine::ParticleSystem>();
    // Too late to prevent the first start, as AddComponent has already enabled the component.
    // Hence the Stop and Clear further down, which reach the child as well.
    fx->playOnEnable = false;
    fx->duration = 1;
    fx->startLifetime = 0.5f;
    child = world->CreateObject("Sparks", o)->AddComponent<engine::ParticleSystem>();
    child->playOnEnable = false;
    fx->Stop();  // added by code, both started on enable
    fx->Clear();
    world->Step();
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::ParticleSystem* fx = nullptr;
  engine::ParticleSystem* child = nullptr;
};

TEST_F(ParticleTest, CycleEndsAndParticlesLiveTheirLifetime) {
  const double t0 = world->Clock().time;
  fx->Play();
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_TRUE(child->IsPlaying());  // children play with it
  // Emission ends after the duration of 1 s, but the last particles live 0.5 s longer. At 1.2 s
  // the effect is alive without playing, and by 1.6 s all are gone.
  RunUntil(*world, t0 + 1.2);
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_TRUE(fx->IsAlive());
  RunUntil(*world, t0 + 1.6);
  EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleTest, StopLetsParticlesDieAndClearRemovesThem) {
  const double t0 = world->Clock().time;
  // A baseline is needed because the setup has already started the effect once.
  const int plays = fx->PlayCount();
  // False leaves the children out, here and in the Stop, Clear and Restart calls below.
  fx->Play(false);
  EXPECT_FALSE(child->IsPlaying());
  // Gives the effect time to emit, so that Stop has particles to leave behind.
  RunUntil(*world, t0 + 0.3);
  fx->Stop(false);
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_TRUE(fx->IsAlive());
  fx->Clear(false);
  EXPECT_FALSE(fx->IsAlive());

  fx->Restart(false);  // a collect effect: back to 0 and play
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_EQ(fx->Time(), 0);
  EXPECT_EQ(fx->PlayCount(), plays + 2);
}

TEST_F(ParticleTest, EmissionPrewarmAndDeactivation) {
  fx->looping = true;
  fx->SetPrewarm(true);
  // Switches emission off without stopping the system: it counts as playing while it emits
  // nothing.
  fx->SetEmission(false);
  fx->Play(false);
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_FALSE(fx->IsEmitting());
  EXPECT_TRUE(fx->StartedPrewarmed());
  fx->SetEmission(true);
  EXPECT_TRUE(fx->IsEmitting());
  // Five times the duration of 1 s, so a system that did not loop would have ended.
  world->RunSeconds(5);
  EXPECT_TRUE(fx->IsPlaying());  // a loop plays until stopped
  // Deactivating drops the living particles at once, unlike Stop, which lets them run out.
  fx->gameObject().SetActive(false);
  EXPECT_FALSE(fx->IsAlive());
  fx->playOnEnable = true;
  fx->gameObject().SetActive(true);  // activated: plays on enable
  EXPECT_TRUE(fx->IsPlaying());
}

TEST(PresentationCamera, CullDistancesMainAndPreviewCameras) {
  TempAssets assets;
  assets.Write("scenes/Cams.json", R"({"objects": [
    {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "far": 500, "layerCullDistances": [0, 40, 120]}]},
    {"name": "WeaponPreview", "components": [{"type": "Camera", "targetPicture": "WeaponPicture"}]},
    {"name": "Idle", "components": [{"type": "Camera", "enabled": false, "targetPicture": "WeaponPicture"}]}]})");
  auto world = assets.MakeWorld();
  world->LoadScene("Cams");
  engine::Camera* main = engine::Camera::Main(*world);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().Name(), "Main");
  EXPECT_FLOAT_EQ(main->LayerCullDistance(0), 500);  // 0: the far plane
  EXPECT_FLOAT_EQ(main->LayerCullDistance(1), 40);
  // Layers past the end of the list fall back to the far plane, just as an entry of 0 does.
  EXPECT_FLOAT_EQ(main->LayerCullDistance(31), 500);
  // Layer 2 is drawn up to 120, so 100 is in range. Layer 1 ends at 40, so 41 is not.
  EXPECT_TRUE(main->WouldDraw(2, 100));
  EXPECT_FALSE(main->WouldDraw(1, 41));
  // Two cameras name this picture, but the disabled one is left out.
  EXPECT_EQ(engine::Camera::RenderingInto(*world, "WeaponPicture").size(), 1u);
  main->SetEnabled(false);
  // A disabled main camera is not replaced by another, so callers must be ready for null.
  EXPECT_EQ(engine::Camera::Main(*world), nullptr);
}

TEST(PresentationCanvas, RectCornersFollowThePivot) {
  TempAssets assets;
  auto world = assets.MakeWorld();
  auto* rect = world->CreateObject("Map")->AddComponent<engine::RectTransform>();
  rect->size = engine::Vec2(200, 100);
  // Corners are measured from the pivot, which starts in the middle: half of 200 by 100 gives 100
  // and 50 to each side. The order runs clockwise from the bottom left.
  auto c = rect->LocalCorners();
  EXPECT_EQ(c[0], engine::Vec3(-100, -50, 0));  // bottom left
  EXPECT_EQ(c[1], engine::Vec3(-100, 50, 0));   // top left
  EXPECT_EQ(c[2], engine::Vec3(100, 50, 0));    // top right
  EXPECT_EQ(c[3], engine::Vec3(100, -50, 0));   // bottom right
  rect->pivot = engine::Vec2(0, 0);
  // With the pivot in the bottom left corner, the opposite corner lies a full size away.
  EXPECT_EQ(rect->LocalCorners()[2], engine::Vec3(200, 100, 0));
  rect->transform().SetLocalScale(engine::Vec3(2));
  // World corners include the object's scale: (200, 100) doubled, with the object itself at the
  // origin.
  EXPECT_EQ(rect->WorldCorners()[2], engine::Vec3(400, 200, 0));
}

}  // namespace
