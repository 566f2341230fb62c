// The renderer's shaders: GLSL ES 3.00 bodies, shared by every backend that draws (desktop GL
// 3.3 core, GLES 3 and WebGL 2); the backend puts the #version line in front.
#pragma once

namespace qt::render::shaders {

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
