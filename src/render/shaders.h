// The renderer's shaders: GLSL ES 3.00 bodies, shared by every backend that draws (desktop GL
// 3.3 core, GLES 3 and WebGL 2); the backend puts the #version line in front.
#pragma once

#include <cstddef>
#include <iterator>

#include "render/device.h"

namespace qt::render::shaders {

// Each shader's uniforms, listed once. X(Name) makes the enum value Name, whose number is the
// index SetUniform takes, and the GLSL name "uName" at that index of the pipeline's list.
// clang-format off
#define QT_LIT_UNIFORMS(X)                                                        \
  X(Model) X(NormalMatrix) X(ViewProj) X(LightViewProj) X(Color) X(TextureOffset) \
  X(UseTexture) X(ReceiveShadows) X(LightDirection) X(LightColor) X(SkyColor)     \
  X(GroundColor) X(Eye) X(ShadowTexel)
// clang-format on
#define QT_SHADOW_UNIFORMS(X) X(Model) X(LightViewProj)
#define QT_UNLIT_UNIFORMS(X) X(Model) X(ViewProj) X(Color) X(UvRect) X(Shape)
#define QT_SKY_UNIFORMS(X) \
  X(Colors) X(Positions) X(Count) X(Direction) X(Center) X(Radius) X(Aspect) X(Baked)
#define QT_UI_UNIFORMS(X) X(Screen)

#define QT_UNIFORM_VALUE(name) name,
#define QT_UNIFORM_NAME(name) "u" #name,
#define QT_UNIFORM_LIST(Type, LIST)                                             \
  enum class Type { LIST(QT_UNIFORM_VALUE) };                                   \
  inline constexpr const char* k##Type##Names[] = {LIST(QT_UNIFORM_NAME)};      \
  static_assert(std::size(k##Type##Names) <= static_cast<size_t>(kMaxUniforms), \
                #Type " lists more uniforms than a pipeline holds");            \
  constexpr auto& NamesOf(Type) { return k##Type##Names; }

QT_UNIFORM_LIST(LitUniform, QT_LIT_UNIFORMS)
QT_UNIFORM_LIST(ShadowUniform, QT_SHADOW_UNIFORMS)
QT_UNIFORM_LIST(UnlitUniform, QT_UNLIT_UNIFORMS)
QT_UNIFORM_LIST(SkyUniform, QT_SKY_UNIFORMS)
QT_UNIFORM_LIST(UiUniform, QT_UI_UNIFORMS)

#undef QT_UNIFORM_LIST
#undef QT_UNIFORM_NAME
#undef QT_UNIFORM_VALUE

// Names a pipeline's uniforms from its shader's list.
template <class Uniform>
void NameUniforms(PipelineDesc& desc) {
  const auto& names = NamesOf(Uniform{});
  for (size_t i = 0; i < std::size(names); ++i) desc.uniforms[i] = names[i];
}

// Sets one uniform of the applied pipeline by its name in the shader's list.
template <class Uniform>
void SetUniform(Device& device, Uniform uniform, UniformType type, const float* values,
                int count = 1) {
  device.SetUniform(static_cast<int>(uniform), type, values, count);
}

// Lit meshes: soft directional light, sky and ground ambient, a shadow map.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Unlit coloured and textured triangles and lines in the world: sprites, particles, debug.
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;
// The full-screen background gradient.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Screen-space UI: images, distance-field text and shine bands.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace qt::render::shaders
